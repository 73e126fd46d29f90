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
// InputNewPassword). Without a controller (never opened) both leave things as they are. Main thread only.
#include <memory>
#include <string>

#include "accountui/ui/PanelBase.h"
#include "accountui/ui/ResetPasswordPhoneNumberBase.h"

namespace KVPublic::OlSdk::Plinth::UI::Common {

class ResetPasswordPhoneNumber : public PanelBase {
public:
    // The arguments of the last Open.
    struct OpenArgs {
        std::string acct, areaCode, mobile;
        bool operator==(const OpenArgs&) const = default;
    };

    using PanelBase::Open;
    virtual void Open(const std::string& acct, const std::string& areaCode, const std::string& mobile);
    void Close() override;
    void BackToInputMobileFromInputNewPassword();

    const OpenArgs& Args() const { return m_args; }
    // The controller of the last Open (none before one).
    ResetPasswordPhoneNumberBase* Controller() const { return resetPasswordPhoneNumberBase.get(); }

private:
    OpenArgs m_args;
    std::shared_ptr<ResetPasswordPhoneNumberBase> resetPasswordPhoneNumberBase;
};

}  // namespace KVPublic::OlSdk::Plinth::UI::Common
