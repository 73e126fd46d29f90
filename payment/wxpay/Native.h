#pragma once
// KVPublic::Purchasing::WxPay::Native: the bridge to the app's Java class "com.kovalt.wxpay.WXActivity",
// which opens WeChat with a payment request. Made by its store: it fetches the current activity, calls the
// static getInstance with it and keeps the object it answers as JavaObject (released with the Native), then
// tells that object where its answers go: setListener("WxPay_NativeMessage", "OnGetMessage"), the engine
// message to the receiver MessageMono. Java errors of these calls reach the maker of the Native.
//
// SetCallBack logs "SetCallBack=<the callback's text form>" ("function" for a set callback, "null" for none)
// and installs the callback as the receiver's Callfunc, making the receiver when it is missing.
// InitiatePurchase hands a payment request (the seven entries of docs/formats.md, "WeChat Pay payment
// request") to Java as a java.util.Hashtable of Strings in the request's order: logs "Native initiatePay",
// calls initiatePay; a Java error reaches the caller.
//
// PlinthCallBack is the host's implementation of the Java interface "com.kovalt.wxpay.Callback"
// (payResult(int, String)): MakeProxy gives the Java object, whose payResult calls reach CallbackFunc, when
// set, on the main thread. Nothing in the program makes one: the Java side is told the receiver by name.
//
// Main thread only (the proxy's Java calls are handed to it).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/java/Bridge.h"
#include "payment/public/LogUtil.h"
#include "payment/wxpay/MessageMono.h"

namespace KVPublic::Purchasing::WxPay {

class Native {
public:
    static constexpr const char* kJavaClass = "com.kovalt.wxpay.WXActivity";
    static constexpr const char* kCallbackInterface = "com.kovalt.wxpay.Callback";

    // A payment request: (key, value) pairs in the order they go into the Java table.
    using Request = std::vector<std::pair<std::string, std::string>>;

    explicit Native(const Public::LogUtil& logger);
    ~Native();
    Native(const Native&) = delete;
    Native& operator=(const Native&) = delete;

    void SetCallBack(MessageMono::Callback callBack);
    void InitiatePurchase(const Request& dict);

    engine::java::ObjectRef JavaObject;
    const Public::LogUtil& Logger;
    const std::string GameObjectName = MessageMono::GameObjectName;
    const std::string FuncName = MessageMono::kMethod;

    class PlinthCallBack {
    public:
        using Func = std::function<void(int32_t errorCode, const std::string& msg)>;
        explicit PlinthCallBack(Func callbackFunc) : CallbackFunc(std::move(callbackFunc)) {}

        void payResult(int32_t errorCode, const std::string& msg) const {
            if (CallbackFunc) CallbackFunc(errorCode, msg);
        }
        // A new Java object of the interface whose payResult calls (from any Java thread) run payResult of
        // a copy of this callback on the main thread. The handle is the caller's to release.
        engine::java::ObjectRef MakeProxy() const;

        Func CallbackFunc;
    };
};

}  // namespace KVPublic::Purchasing::WxPay
