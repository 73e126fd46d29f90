#pragma once
// KVPublic::OlSdk::Plinth::UI::Common::ResetPasswordPhoneNumber: the reset by phone, with its two
// sub-panels shown one at a time: the phone sub-step "PanelInputPhone" (ResetPasswordInputPhone) and the
// new-password sub-step "PanelInputNewPassword" (ResetPasswordInputNewPassword). Open(acct, areaCode, mobile)
// opens it for the account being reset. This is the frame: it opens as every panel opens; its sub-steps come
// with its own flows.
#include <string>

#include "accountui/ui/PanelBase.h"

namespace KVPublic::OlSdk::Plinth::UI::Common {

class ResetPasswordPhoneNumber : public PanelBase {
public:
    using PanelBase::Open;
    virtual void Open(const std::string& acct, const std::string& areaCode, const std::string& mobile) {
        PanelBase::Open();
        m_account = acct;
        m_areaCode = areaCode;
        m_mobile = mobile;
    }
    // Back from the new-password sub-step to the phone sub-step, with what was typed there kept.
    virtual void BackToInputMobileFromInputNewPassword() {}

protected:
    std::string m_account, m_areaCode, m_mobile;
};

}  // namespace KVPublic::OlSdk::Plinth::UI::Common
