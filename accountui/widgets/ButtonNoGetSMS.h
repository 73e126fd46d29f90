#pragma once
// KVPublic::OlSdk::Plinth::UI::Common::ButtonNoGetSMS: the did-not-get-the-SMS button beside a get-code
// button. Reg (mainland: the number field, the known number, the get-code button) takes the voice-code rules
// (NoGetSmsCodeBase.h) and replaces every click action of the button with them. Open shows it exactly when
// the get-code button's first cooldown has run out (CooldownEnded), so once shown it stays available.
#include <memory>
#include <string>

#include "accountui/ui/OLDialogBehavior.h"
#include "accountui/widgets/NoGetSmsCodeBase.h"

namespace KVPublic::OlSdk::Plinth::UI::Common {

class ButtonNoGetSMS : public OLDialogBehavior {
public:
    void Reg(engine::ui::InputField* ifMobile, std::string defalutMobile,
             ButtonRequestSMSCode* btnReqSmsCode);
    void Open() override;
    void OnBtnNoGetSMSClick();

private:
    engine::Ref<ButtonRequestSMSCode> m_btnReqSmsCode;
    std::shared_ptr<NoGetSmsCodeBase> m_noGetSmsCodeBase;
};

}  // namespace KVPublic::OlSdk::Plinth::UI::Common
