/*
 * Opens the account step by collecting its controls, building the controller that suits the build
 * and handing it the area code and number. The panel owns that controller through a unique_ptr and
 * replaces it at each opening, while closing is passed on to the current one.
 */
#include "accountui/ui/ResetPasswordPanelInputAccount.h"

#include "accounts/olsdk/OLConfig.h"
#include "accountui/ui/DialogControls.h"
#include "engine/GameObject.h"

namespace KVPublic::OlSdk::Plinth::UI {

void ResetPasswordPanelInputAccount::Open(const std::string& acct, const std::string& areaCode,
                                          const std::string& mobile) {
    PanelBase::Open();
    DialogResetPassword::mode = DialogResetPassword::Mode::InputAccount;
    m_args = {acct, areaCode, mobile};
    // Looked up on both builds, since the mainland branch needs the dropdown in order to hide it.
    // A missing control throws before the previous controller is replaced.
    auto* dropdown = ControlAt<engine::ui::Dropdown>(Owner(), "ImageInputBg/DropdownAreaCode");
    InputAccountBase::Controls c;
    c.ifAccount = ControlAt<engine::ui::InputField>(Owner(), "ImageInputBg/InputFieldAccount");
    c.btnNext = ControlAt<engine::ui::Button>(Owner(), "ButtonNext");
    c.panelCaptcha = ControlAt<Common::PanelCaptcha>(Owner(), "PanelVerificationCode");
    // The new controller takes the next button over before the previous one goes.
    std::unique_ptr<InputAccountBase> controller;
    if (OLConfig::IsOverseaVersion) {
        controller = std::make_unique<InputAccountTW>(acct, c, dropdown);
    } else {
        dropdown->Owner().SetActive(false);
        controller = std::make_unique<InputAccountCN>(acct, c);
    }
    inputAccountBase = std::move(controller);
    inputAccountBase->Open(areaCode, mobile);
}

void ResetPasswordPanelInputAccount::Close() {
    PanelBase::Close();
    // Closing is allowed before the first Open, when there is no controller yet.
    if (inputAccountBase) inputAccountBase->Close();
}

}  // namespace KVPublic::OlSdk::Plinth::UI
