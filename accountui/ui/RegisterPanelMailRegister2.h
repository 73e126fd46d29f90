#pragma once
// KVPublic::OlSdk::Plinth::UI::RegisterPanelMailRegister2: step 2 of registration by mail on mainland builds
// (a phone number with its SMS code for the new address), opened by step 1 for the address and its password.
// This is the frame: it opens as every panel opens; its inputs and buttons come with its own flows.
#include <string>

#include "accountui/ui/DialogRegist.h"
#include "accountui/ui/PanelBase.h"

namespace KVPublic::OlSdk::Plinth::UI {

class RegisterPanelMailRegister2 : public PanelBase {
public:
    void Open() override {
        PanelBase::Open();
        DialogRegist::mode = DialogRegist::Mode::Level3;
    }
    virtual void Open(const std::string& regAccount, const std::string& regPassword, bool regAndBind,
                      bool normalBack, bool canLogin) {
        (void)regAndBind;
        (void)normalBack;
        (void)canLogin;
        Open();
        m_regAccount = regAccount;
        m_regPassword = regPassword;
    }

protected:
    std::string m_regAccount, m_regPassword;
};

}  // namespace KVPublic::OlSdk::Plinth::UI
