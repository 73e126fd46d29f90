/*
 * Carries payment requests to the Java class and routes its answers back to the engine. The
 * constructor obtains the Java object and tells it the receiver's name; SetCallBack then makes
 * sure that receiver exists, so it belongs before the first InitiatePurchase.
 */
#include "payment/wxpay/Native.h"

#include "engine/Player.h"
#include "engine/text/Format.h"

namespace KVPublic::Purchasing::WxPay {

namespace java = engine::java;

namespace {

// Releases a handle when the scope ends, also when a Java call throws.
struct Released {
    java::ObjectRef ref;
    ~Released() {
        if (ref.IsLive()) ref.Release();
    }
};

}  // namespace

Native::Native(const Public::LogUtil& logger) : Logger(logger) {
    Released activity{java::CurrentActivity()};
    JavaObject = java::ClassRef(kJavaClass).CallStatic<java::ObjectRef>("getInstance", activity.ref);
    try {
        JavaObject.Call("setListener", GameObjectName, FuncName);
    } catch (...) {
        // The destructor does not run when the constructor throws, so the handle has to be
        // released here.
        if (JavaObject.IsLive()) JavaObject.Release();
        throw;
    }
}

Native::~Native() {
    if (JavaObject.IsLive()) JavaObject.Release();
}

void Native::SetCallBack(MessageMono::Callback callBack) {
    Logger.Logf("SetCallBack={0}", callBack ? "function" : "null");
    // The receiver is shared by name, so a later Native's callback replaces this one.
    MessageMono::Instance()->SetCallback(std::move(callBack));
}

void Native::InitiatePurchase(const Request& dict) {
    java::Hashtable table;
    table.reserve(dict.size());
    for (const auto& [key, value] : dict)
        table.emplace_back(key, value);
    Logger.Log("Native initiatePay");
    JavaObject.Call("initiatePay", java::Value(std::move(table)));
}

java::ObjectRef Native::PlinthCallBack::MakeProxy() const {
    // The proxy captures a copy of the function and not this, so it may outlive the
    // PlinthCallBack.
    Func func = CallbackFunc;
    return java::MakeProxy(
        kCallbackInterface, [func](std::string_view method, const std::vector<java::Value>& args) {
            if (method == "payResult" && args.size() == 2 && func) {
                const int32_t code = args[0].Int();
                std::string msg = args[1].IsNull() ? "" : args[1].String();
                // The arguments are read on the calling Java thread; only plain copies cross to
                // the main thread.
                engine::PostToMainThread([func, code, msg = std::move(msg)] { func(code, msg); });
            }
            return java::Value();
        });
}

}  // namespace KVPublic::Purchasing::WxPay
