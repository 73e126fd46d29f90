/*
 * Turns each JSON text the Java side sends into one callback call with a code and a message. The
 * constructor binds the engine message to OnGetMessage, and Instance finds or makes the one
 * component that receives it. Callfunc must be set before an answer arrives, or the answer is only
 * logged.
 */
#include "payment/wxpay/MessageMono.h"

#include <exception>
#include <optional>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/text/Format.h"
#include "engine/text/Json.h"
#include "payment/wxpay/Code.h"
#include "payment/wxpay/NativeResult.h"

namespace KVPublic::Purchasing::WxPay {

MessageMono::MessageMono() {
    OnMessage(kMethod, [this](const std::string& text) { OnGetMessage(text); });
}

MessageMono* MessageMono::Instance() {
    engine::GameObject* object = engine::scene::Find(GameObjectName, true);
    // An object already marked for destruction can still be found by name; a receiver on it would
    // vanish with it, so a new object is made.
    if (object && object->DestroyRequested()) object = nullptr;
    if (!object) {
        object = engine::GameObject::Create(GameObjectName);
        engine::KeepAcrossSceneLoads(object);
    }
    auto* mono = object->GetComponent<MessageMono>();
    return mono ? mono : object->AddComponent<MessageMono>();
}

void MessageMono::OnGetMessage(const std::string& str) {
    engine::log::Info("getStr=" + str);
    NativeResult result;
    bool hasCode = false;
    std::optional<engine::Json> json = engine::json::TryParse(str);
    if (json && json->is_object()) {
        // Erased so that the mapper keeps the default "" and does not reject null as a member of
        // the wrong kind.
        if (json->contains("msg") && (*json)["msg"].is_null()) json->erase("msg");
        // Taken from the JSON itself, because after mapping "{}" and {"code":0} both leave
        // result.code at 0.
        hasCode = json->contains("code");
        try {
            engine::json::FromJson(*json, result);
        } catch (const std::exception&) {
            json.reset();
        }
    } else {
        json.reset();
    }
    if (!json) {
        engine::log::Error(
            engine::text::Format("WxPay answer not readable (length {0})", static_cast<int64_t>(str.size())));
        if (Callfunc) Callfunc(Typed(Code::Error_SDKError), "");
        return;
    }
    engine::log::Info(engine::text::Format("code={0}, msg={1}", result.code, result.msg));
    if (!Callfunc) return;
    if (!hasCode) {
        engine::log::Error("WxPay answer without a code");
        Callfunc(Typed(Code::Error_SDKError), result.msg);
        return;
    }
    Callfunc({CodeType::PlainInt, result.code}, result.msg);
}

}  // namespace KVPublic::Purchasing::WxPay
