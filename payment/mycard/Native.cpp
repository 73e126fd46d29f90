/*
 * Starts a MyCard payment through the Java activity and turns its answers into calls of the stored
 * callbacks. The answers arrive as engine messages to the game object that carries this component,
 * so GetInstance must have created it under the expected name. A paid result goes to the receipt
 * callback first and then to the result callback.
 */
#include "payment/mycard/Native.h"

#include "engine/Errors.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/java/Bridge.h"
#include "engine/text/Format.h"
#include "payment/mycard/Code.h"
#include "payment/mycard/SDKResult.h"

namespace KVPublic::Purchasing::MyCard {

Native::Native() {
    OnMessage("PayCompleted", [this](const std::string& text) {
        // The raw text is available in CurrentPayload only while the handler, and the callbacks it
        // calls, are running.
        CurrentPayload = text;
        PayCompleted(text);
        CurrentPayload.clear();
    });
    OnMessage("PayCancel", [this](const std::string& text) {
        CurrentPayload = text;
        PayCancel(text);
        CurrentPayload.clear();
    });
    OnMessage("AndroidCallLog", [](const std::string& text) {
        engine::log::Info(engine::text::Format("java log: {0}", text));
    });
}

Native* Native::GetInstance() {
    engine::GameObject* object = engine::scene::Find(GameObjectName, true);
    // An object waiting to be destroyed can still be found, but would soon be gone with its
    // handlers, so a new one is made.
    if (object && object->DestroyRequested()) object = nullptr;
    if (!object) {
        object = engine::GameObject::Create(GameObjectName);
        engine::KeepAcrossSceneLoads(object);
    }
    auto* native = object->GetComponent<Native>();
    return native ? native : object->AddComponent<Native>();
}

void Native::StartPayment(bool sandbox, const std::string& authCode, ResultFunc result, ReceiptFunc receipt) {
    // Stored before the Java call so that they are in place for any answer. They replace those of
    // an earlier payment and are not cleared by an answer, so a repeated message calls them again.
    CallFunc = std::move(result);
    ReceiptCallFunc = std::move(receipt);
    engine::java::ObjectRef activity = engine::java::CurrentActivity();
    try {
        engine::java::ClassRef(kJavaClass)
            .CallStatic("StartPayment", activity, std::string(GameObjectName), sandbox, authCode);
    } catch (...) {
        // The activity reference is released on both ways out; the exception still reaches the
        // caller.
        if (activity) activity.Release();
        throw;
    }
    if (activity) activity.Release();
}

void Native::PayCompleted(const std::string& text) {
    if (!CallFunc) {
        engine::log::Warning(engine::text::Format(
            "MyCardPay_GameObject: PayCompleted dropped, no payment was started (length {0})", text.size()));
        return;
    }
    SDKResult result;
    try {
        engine::json::FromJson(engine::json::Parse(text), result);
    } catch (const engine::FormatError&) {
        engine::log::Error("sdkOBJ is Null");
        engine::log::Error(engine::text::Format("MyCard result not readable (length {0})", text.size()));
        // An unreadable answer is reported as failed, so the caller is not left waiting; no
        // receipt is kept for it.
        CallFunc(ToTypedCode(Code::Failed), "sdkOBJ is Null");
        return;
    }
    const std::optional<std::string> returnCode = SDKResult::Text(result.ReturnCode);
    if (!returnCode) engine::log::Error("sdkOBJ.ReturnCode is Null");
    // These lines only log, at error level even for a good code; Paid() alone decides the outcome
    // below.
    if (returnCode == "1")
        engine::log::Error("sdkOBJ.ReturnCode = 1");
    else
        engine::log::Error(engine::text::Format("sdkOBJ.ReturnCode={0}", returnCode.value_or("")));
    const std::string message = SDKResult::Text(result.ReturnMsg).value_or("");
    if (result.Paid()) {
        // Kept first: a kill or an exception after this line loses no paid receipt.
        if (ReceiptCallFunc) ReceiptCallFunc(text);
        CallFunc(ToTypedCode(Code::Succeed), message);
    } else {
        CallFunc(ToTypedCode(Code::Failed), message);
    }
}

void Native::PayCancel(const std::string& text) {
    engine::log::Info(engine::text::Format("Mycard SDK PayCancel ret={0}", text));
    if (!CallFunc) {
        engine::log::Warning("MyCardPay_GameObject: PayCancel dropped, no payment was started");
        return;
    }
    CallFunc(ToTypedCode(Code::Cancel), "PayCancel");
}

}  // namespace KVPublic::Purchasing::MyCard
