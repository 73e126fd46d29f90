#pragma once
// KVPublic::Purchasing::WxPay::MessageMono: the receiver of the Java WeChat Pay class's answers, a component
// on the scene object "WxPay_NativeMessage" (kept across scene loads), which the Java side was told by name
// (Native's setListener). Every answer is the engine message "OnGetMessage" with a JSON text of the form of
// NativeResult (docs/formats.md, "WeChat Pay answers"). OnGetMessage writes "getStr=<text>" and
// "code=<code>, msg=<msg>" to the engine log at info level and calls Callfunc, when set, with the code (a
// CodeType::PlainInt number, as the Java side sent it) and the msg ("" when absent).
//
// Sound forms of the answer: an answer without "code" (also "{}") is no payment result: it reaches Callfunc
// as Error_SDKError with its msg, never as Succeed. A text that is not a JSON object of that form (not JSON,
// a member of the wrong kind) is logged with its length and reaches Callfunc as Error_SDKError with "", so
// that the purchase never stays open waiting. A "msg" of null counts as absent.
//
// Main thread only.
#include <functional>
#include <string>

#include "engine/Component.h"
#include "payment/public/TypedCode.h"

namespace KVPublic::Purchasing::WxPay {

class MessageMono : public engine::Component {
public:
    static constexpr const char* GameObjectName = "WxPay_NativeMessage";
    static constexpr const char* kMethod = "OnGetMessage";

    using Callback = std::function<void(TypedCode code, const std::string& text)>;

    MessageMono();

    // Finds the scene object "WxPay_NativeMessage" or makes it (kept across scene loads) with its
    // MessageMono, and returns the component.
    static MessageMono* Instance();

    void SetCallback(Callback callFunc) { Callfunc = std::move(callFunc); }
    void OnGetMessage(const std::string& str);

    Callback Callfunc;
};

}  // namespace KVPublic::Purchasing::WxPay
