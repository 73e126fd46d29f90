#pragma once
// KVPublic::OlSdk::Plinth::UI::RegisterPanelPhoneRegister2: step 2 of registration by phone (the new
// password), opened by step 1 for the account and the SMS code it checked, with the opener's flags. This is
// the frame: it opens as every panel opens; its inputs and buttons come with its own flows.
#include <string>

#include "accountui/ui/DialogRegist.h"
#include "accountui/ui/PanelBase.h"

namespace KVPublic::OlSdk::Plinth::UI {

class RegisterPanelPhoneRegister2 : public PanelBase {
public:
    void Open() override {
        PanelBase::Open();
        DialogRegist::mode = DialogRegist::Mode::Level2;
    }
    virtual void Open(const std::string& regAccount, const std::string& smsCode, bool regAndBind,
                      bool normalBack, bool isOpenedByDialogLogin) {
        Open();
        m_regAccount = regAccount;
        m_smsCode = smsCode;
        m_regAndBind = regAndBind;
        m_normalBack = normalBack;
        m_isOpenedByDialogLogin = isOpenedByDialogLogin;
    }

protected:
    std::string m_regAccount, m_smsCode;
    bool m_regAndBind = false, m_normalBack = true, m_isOpenedByDialogLogin = false;
};

}  // namespace KVPublic::OlSdk::Plinth::UI
