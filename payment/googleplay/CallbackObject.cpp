/*
 * Routes named text messages to typed calls on the attached receiver. The constructor binds each
 * message name to a handler through On; an arriving message passes Dispatch, which checks FuncObj,
 * and the handler then decodes the text and makes one receiver call. The handlers use FuncObj
 * without testing it, so they must be reached only through Dispatch. Init and Release keep no
 * static pointer: they look the object up by its fixed name each time.
 */
#include "payment/googleplay/CallbackObject.h"

#include <optional>

#include "engine/Errors.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/text/Format.h"

namespace KVPublic::Purchasing::GooglePlay {

namespace {

// The record in `text`, or none (logged) when the text is not a JSON object of that record.
template <class T>
std::optional<T> Decode(const std::string& method, const std::string& text) {
    // Parsing and mapping share one try, so bad JSON and a record of the wrong shape both come
    // back as none. Only FormatError is handled; other exceptions pass on.
    try {
        return engine::json::FromJson<T>(engine::json::Parse(text));
    } catch (const engine::FormatError& e) {
        engine::log::Warning(
            engine::text::Format("GooglePlayIAPListener: {0} payload not readable (length {1}): {2}", method,
                                 text.size(), e.what()));
        return std::nullopt;
    }
}

// The code and message of an error payload; a payload not readable carries no code.
JsonFormatA ErrorPayload(const std::string& method, const std::string& text) {
    // The fallback record has a null code and an empty message, so the error handlers need no
    // separate branch for bad text.
    return Decode<JsonFormatA>(method, text).value_or(JsonFormatA{});
}

// An object already marked for destruction counts as absent, so Init soon after Release builds a
// new one and does not attach the receiver to one about to disappear.
CallbackObject* FindComponent() {
    engine::GameObject* object = engine::scene::Find(CallbackObject::kObjectName, true);
    if (!object || object->DestroyRequested()) return nullptr;
    auto* c = object->GetComponent<CallbackObject>();
    return c ? c : object->AddComponent<CallbackObject>();
}

}  // namespace

// The strings are the names the sender uses. A handler may be renamed freely, but its string must
// stay as it is or the message no longer arrives.
CallbackObject::CallbackObject() {
    On("OnInitSucceed", &CallbackObject::InitSucceed);
    On("OnInitError", &CallbackObject::InitError);
    On("OnQueryCallback", &CallbackObject::QueryCallback);
    On("OnQueryError", &CallbackObject::QueryError);
    On("OnConsumeResult", &CallbackObject::ConsumeResult);
    On("OnConsumeError", &CallbackObject::ConsumeError);
    On("OnBuyCanceled", &CallbackObject::BuyCanceled);
    On("OnBuyError", &CallbackObject::BuyError);
    On("OnBuySucceed", &CallbackObject::BuySucceed);
    On("OnGetSkuDetailsSucceed", &CallbackObject::SkuDetailsSucceed);
    On("OnGetSkuDetailsError", &CallbackObject::SkuDetailsError);
    On("OnCloseBuyActivityFinish", &CallbackObject::CloseBuyActivityFinish);
    // Registered directly and not through On, so log text gets through even while no receiver is
    // attached.
    OnMessage("OnLog", [](const std::string& text) { engine::log::Info(text); });
}

CallbackObject* CallbackObject::Init(GameObjectListener* receiver) {
    CallbackObject* c = FindComponent();
    if (!c) {
        // Created under the same name FindComponent searches for, which is how the next Init finds
        // this object again.
        auto* object = engine::GameObject::Create(kObjectName);
        engine::KeepAcrossSceneLoads(object);
        c = object->AddComponent<CallbackObject>();
    }
    c->FuncObj = receiver;
    return c;
}

void CallbackObject::Release() {
    engine::GameObject* object = engine::scene::Find(kObjectName, true);
    if (!object) return;
    // Detached before the destroy request, so a message that still reaches the component meets the
    // null test in Dispatch and not a receiver that may be gone.
    if (auto* c = object->GetComponent<CallbackObject>()) c->FuncObj = nullptr;
    engine::Destroy(object);
}

// Removes only this component, where Release destroys the whole scene object.
void CallbackObject::OnQuit() {
    FuncObj = nullptr;
    engine::Destroy(this);
}

void CallbackObject::On(const char* method,
                        void (CallbackObject::*handle)(const std::string& method, const std::string&)) {
    // The lambda keeps its own copy of the name for logging and a member pointer to the handler,
    // so one registration form serves handlers for every kind of payload.
    OnMessage(method, [this, m = std::string(method), handle](const std::string& text) {
        Dispatch(m, text, handle);
    });
}

// The receiver is checked before any decoding, so a dropped message leaves one log line and its
// payload is not parsed.
void CallbackObject::Dispatch(const std::string& method, const std::string& text,
                              void (CallbackObject::*handle)(const std::string& method, const std::string&)) {
    if (!FuncObj) {
        engine::log::Warning(
            engine::text::Format("GooglePlayIAPListener: {0} dropped, no receiver attached", method));
        return;
    }
    (this->*handle)(method, text);
}

void CallbackObject::InitSucceed(const std::string&, const std::string&) {
    FuncObj->OnInitSucceed();
}

void CallbackObject::InitError(const std::string& method, const std::string& text) {
    const JsonFormatA e = ErrorPayload(method, text);
    // The operation is passed along because a missing code maps to a different result for each
    // kind, for example 1999 for Init and 3999 for Consume.
    FuncObj->OnInitError(MapJavaCode(Operation::Init, e.code), e.msg);
}

// Missing keys keep their defaults, so "{}" is a success with an empty list; only text that fails
// to decode takes the error branch.
void CallbackObject::QueryCallback(const std::string& method, const std::string& text) {
    if (auto r = Decode<JsonFormatArray<QueryItem>>(method, text))
        FuncObj->OnQuerySucceed(r->list);
    else
        FuncObj->OnQueryError(ResultCode::CODE_ERROR_QUERY_UNKNOWN, "");
}

void CallbackObject::QueryError(const std::string& method, const std::string& text) {
    const JsonFormatA e = ErrorPayload(method, text);
    FuncObj->OnQueryError(MapJavaCode(Operation::Query, e.code), e.msg);
}

// Both lists travel in one call. A payload with only "failed" still counts as a result, with an
// empty succeed list.
void CallbackObject::ConsumeResult(const std::string& method, const std::string& text) {
    if (auto r = Decode<JsonFormatConsumeArray<ConsumeItem>>(method, text))
        FuncObj->OnConsumeResult(r->failed, r->succeed);
    else
        FuncObj->OnConsumeError(ResultCode::CODE_ERROR_CONSUME_UNKNOWN, "");
}

void CallbackObject::ConsumeError(const std::string& method, const std::string& text) {
    const JsonFormatA e = ErrorPayload(method, text);
    FuncObj->OnConsumeError(MapJavaCode(Operation::Consume, e.code), e.msg);
}

// Cancelling is an outcome of its own, with no code, so the payload is not read.
void CallbackObject::BuyCanceled(const std::string&, const std::string&) {
    FuncObj->OnBuyCanceled();
}

void CallbackObject::BuyError(const std::string& method, const std::string& text) {
    const JsonFormatA e = ErrorPayload(method, text);
    FuncObj->OnBuyError(MapJavaCode(Operation::Buy, e.code), e.msg);
}

void CallbackObject::BuySucceed(const std::string& method, const std::string& text) {
    // Not readable: the purchase ends as failed; the store keeps what was paid and the next commit run
    // finds it among the owned purchases.
    if (auto r = Decode<BuyInfoItem>(method, text))
        FuncObj->OnBuySucceed(*r);
    else
        FuncObj->OnBuyError(ResultCode::CODE_ERROR_BUY_UNKNOWN, "");
}

void CallbackObject::SkuDetailsSucceed(const std::string& method, const std::string& text) {
    if (auto r = Decode<JsonFormatArray<DetailItem>>(method, text)) {
        engine::log::Info(
            engine::text::Format("OnGetSkuDetailsSucceed string={0}, listLength={1}", text, r->list.size()));
        FuncObj->OnGetSkuDetailsSucceed(r->list);
    } else {
        FuncObj->OnGetSkuDetailsError(ResultCode::CODE_ERROR_GET_UNKNOWN, "");
    }
}

// Unlike the other error handlers, this one reports a fixed result code and moves the Java code
// into the message: code 3 with message "x" becomes "GP_Code=3, Msg=x".
void CallbackObject::SkuDetailsError(const std::string& method, const std::string& text) {
    const JsonFormatA e = ErrorPayload(method, text);
    int32_t java = 0;
    ReadJavaCode(e.code, java);
    FuncObj->OnGetSkuDetailsError(ResultCode::CODE_ERROR_GET_UNKNOWN,
                                  engine::text::Format("GP_Code={0}, Msg={1}", java, e.msg));
}

void CallbackObject::CloseBuyActivityFinish(const std::string& method, const std::string& text) {
    const JsonFormatA e = ErrorPayload(method, text);
    // Starts at 0 so that a payload without a usable code still reports the window as closed.
    int32_t java = 0;
    ReadJavaCode(e.code, java);
    FuncObj->OnCloseBuyActivityFinish(java);
}

}  // namespace KVPublic::Purchasing::GooglePlay
