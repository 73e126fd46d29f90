/*
 * Forwards each billing request to one Java object and turns a refused request into the engine
 * message the Java side would have sent. The constructor creates that object, the request methods
 * go through Call, and PostFailure logs the refusal and posts the message. A caller therefore
 * learns of a refusal the way it learns of a store error, later and through CallbackObject, not as
 * a bridge exception at the call.
 */
#include "payment/googleplay/Native.h"

#include "engine/Log.h"
#include "engine/Player.h"
#include "engine/text/Format.h"
#include "engine/text/Json.h"
#include "payment/googleplay/CallbackObject.h"

namespace KVPublic::Purchasing::GooglePlay {

namespace {

// Posts the failure `message` of a refused call, as the Java side answers one without a code.
void PostFailure(const char* call, const char* message, const std::string& why,
                 const engine::Json& code = {}) {
    engine::log::Error(engine::text::Format("GooglePlay Java call {0} failed: {1}", call, why));
    engine::Json payload = {{"msg", why}};
    if (!code.is_null()) payload["code"] = code;
    engine::PostEngineMessage(CallbackObject::kObjectName, message, payload.dump());
}

}  // namespace

Native::Native(const std::string& publicKey) {
    try {
        NativeObject =
            engine::java::ClassRef(kJavaClass).CallStatic<engine::java::ObjectRef>("New", publicKey);
    } catch (const engine::java::Exception& e) {
        PostFailure("New", "OnInitError", e.what());
    }
}

Native::~Native() {
    // Not live when New threw in the constructor; there is then nothing to release.
    if (NativeObject.IsLive()) NativeObject.Release();
}

template <class... A>
void Native::Call(const char* method, const char* failure, A&&... args) {
    try {
        NativeObject.Call(method, std::forward<A>(args)...);
    } catch (const engine::java::Exception& e) {
        PostFailure(method, failure, e.what());
    }
}

void Native::QueryAll() {
    Call("QueryAll", "OnQueryError");
}

void Native::GetSkuDetails(const std::vector<std::string>& skus) {
    Call("GetSkuDetails", "OnGetSkuDetailsError", skus);
}

void Native::Buy(const std::string& sku, const std::string& orderId) {
    Call("Buy", "OnBuyError", sku, orderId);
}

void Native::Consume(const std::vector<std::string>& skus, const std::vector<std::string>& tokens) {
    // Each sku needs its token, so 2 skus with 1 token are not sent. The posted code -2 maps to
    // 3000 + 2, CODE_ERROR_CONSUME_PARAMS.
    if (skus.size() != tokens.size()) {
        PostFailure("Consume", "OnConsumeError",
                    engine::text::Format("{0} skus and {1} tokens", skus.size(), tokens.size()), -2);
        return;
    }
    Call("Consume", "OnConsumeError", skus, tokens);
}

void Native::Query(const std::vector<std::string>& skus) {
    Call("Query", "OnQueryError", skus);
}

}  // namespace KVPublic::Purchasing::GooglePlay
