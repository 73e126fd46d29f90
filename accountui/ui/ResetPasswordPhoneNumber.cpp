/*
 * Builds the controller of the reset by phone for the current build and forwards the panel's calls
 * to it. The controller is shared-owned because its button actions and service replies find it
 * again through weak pointers; replacing it here is what makes those of an earlier opening expire.
 */
#include "accountui/ui/ResetPasswordPhoneNumber.h"

#include "accounts/olsdk/OLConfig.h"
#include "accountui/ui/DialogControls.h"
#include "accountui/ui/ResetPasswordPhoneNumberCN.h"
#include "accountui/ui/ResetPasswordPhoneNumberTW.h"

namespace KVPublic::OlSdk::Plinth::UI::Common {

void ResetPasswordPhoneNumber::Open(const std::string& acct, const std::string& areaCode,
                                    const std::string& mobile) {
    PanelBase::Open();
    m_account = acct;
    m_areaCode = areaCode;
    m_mobile = mobile;
    auto* phone = ControlAt<ResetPasswordInputPhone>(Owner(), "PanelInputPhone");
    auto* newPassword = ControlAt<ResetPasswordInputNewPassword>(Owner(), "PanelInputNewPassword");
    if (OLConfig::IsOverseaVersion)
        resetPasswordPhoneNumberBase = std::make_shared<ResetPasswordPhoneNumberTW>(phone, newPassword);
    else
        resetPasswordPhoneNumberBase = std::make_shared<ResetPasswordPhoneNumberCN>(phone, newPassword);
    // Must come after make_shared: inside the constructor weak_from_this is still empty, so
    // actions bound there would never reach the controller.
    resetPasswordPhoneNumberBase->Open(acct, areaCode, mobile);
}

void ResetPasswordPhoneNumber::Close() {
    PanelBase::Close();
    if (resetPasswordPhoneNumberBase) resetPasswordPhoneNumberBase->Close();
}

void ResetPasswordPhoneNumber::BackToInputMobileFromInputNewPassword() {
    if (resetPasswordPhoneNumberBase) resetPasswordPhoneNumberBase->BackToInputMobileFromInputNewPassword();
}

}  // namespace KVPublic::OlSdk::Plinth::UI::Common
