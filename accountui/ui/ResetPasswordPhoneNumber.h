#pragma once
// KVPublic::OlSdk::Plinth::UI::Common::ResetPasswordPhoneNumber: the reset by phone, a panel of
// DialogResetPassword with two sub-panels shown one at a time: the phone sub-step "PanelInputPhone"
// (ResetPasswordInputPhone) and the new-password sub-step "PanelInputNewPassword"
// (ResetPasswordInputNewPassword).
//
// Open(acct, areaCode, mobile) opens it for the account being reset (the opener's number, without its area
// code, is the known one, shown masked): a new controller every time, ResetPasswordPhoneNumberTW on
// overseas builds (OLConfig::IsOverseaVersion) and ResetPasswordPhoneNumberCN on mainland ones
// (ResetPasswordPhoneNumberBase.h has the steps), then the controller's Open. Close hides it and closes the
// controller; BackToInputMobileFromInputNewPassword is the controller's (the dialog's Back in mode
// InputNewPassword). Before the first Open there is no controller: Close only hides the panel and Back does
// nothing. The arguments of the last Open are kept. Main thread only.
#include <memory>
#include <string>

#include "accountui/ui/PanelBase.h"
#include "accountui/ui/ResetPasswordPhoneNumberBase.h"

namespace KVPublic::OlSdk::Plinth::UI::Common {

class ResetPasswordPhoneNumber : public PanelBase {
public:
    using PanelBase::Open;
    virtual void Open(const std::string& acct, const std::string& areaCode, const std::string& mobile);
    void Close() override;
    // Back from the new-password sub-step to the phone sub-step, with what was typed there kept.
    virtual void BackToInputMobileFromInputNewPassword();

    // The controller of the last Open (none before one).
    ResetPasswordPhoneNumberBase* Controller() const { return resetPasswordPhoneNumberBase.get(); }

protected:
    // The arguments of the last Open.
    std::string m_account, m_areaCode, m_mobile;

private:
    std::shared_ptr<ResetPasswordPhoneNumberBase> resetPasswordPhoneNumberBase;
};

}  // namespace KVPublic::OlSdk::Plinth::UI::Common
