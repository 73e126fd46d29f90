#pragma once
// The did-not-get-the-SMS rules (KVPublic::OlSdk::Plinth::UI::Common): offer a voice code instead.
//
// OnBtnNoGetSMSClick: while the get-code button cools down, toast "验证码已发送, {0}秒后可重试" with the
// seconds left (truncated); "" toasts "请输入手机号"; a number that is neither the masked known number nor a
// phone number toasts "请输入正确的手机号"; else DialogRemindConfirm asks (confirm OnConfirm, cancel
// OnCancle, no countdown, "确 认"/"取 消") on its panel RemindConfirmPanelVocieVerification. OnConfirm
// (mainland) asks for a voice code for the known number (the field still showing it masked) or the trimmed
// text; accepted: toast "语音短信已发送成功, 请注意查收", the get-code button's cooldown starts (when it was
// ready), the question closes; refused: nothing, the question stays. The question's actions hold the rules
// weakly, and a reply after the widgets are gone is dropped. Held by a shared pointer (the question reaches
// it weakly).
#include <memory>
#include <string>

#include "engine/GameObject.h"
#include "engine/ui/InputField.h"

namespace KVPublic::OlSdk::Plinth::UI::Common {

class ButtonRequestSMSCode;

class NoGetSmsCodeBase : public std::enable_shared_from_this<NoGetSmsCodeBase> {
public:
    NoGetSmsCodeBase(engine::ui::InputField* ifMobile, std::string defalutMobile,
                     ButtonRequestSMSCode* btnReqSmsCode);
    virtual ~NoGetSmsCodeBase() = default;
    void OnBtnNoGetSMSClick();
    virtual void OnConfirm() = 0;
    void OnCancle();

protected:
    std::string Number() const;
    engine::Ref<engine::ui::InputField> m_ifMobile;
    std::string m_defalutMobile;
    engine::Ref<ButtonRequestSMSCode> m_btnReqSmsCode;
    bool m_autoFillMode = false;
};

class NoGetSmsCodeCN : public NoGetSmsCodeBase {
public:
    using NoGetSmsCodeBase::NoGetSmsCodeBase;
    void OnConfirm() override;
};

}  // namespace KVPublic::OlSdk::Plinth::UI::Common
