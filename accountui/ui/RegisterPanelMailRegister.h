#pragma once
// KVPublic::OlSdk::Plinth::UI::RegisterPanelMailRegister: step 1 of registration by mail on mainland builds
// (an address and a password). Open() shows it; Open(acct, flags) opens it for an address. This is the frame:
// it opens as every panel opens; its inputs and buttons come with its own flows.
#include <string>

#include "accountui/ui/DialogRegist.h"
#include "accountui/ui/PanelBase.h"

namespace KVPublic::OlSdk::Plinth::UI {

class RegisterPanelMailRegister : public PanelBase {
public:
    void Open() override {
        PanelBase::Open();
        DialogRegist::mode = DialogRegist::Mode::Level2;
    }
    virtual void Open(const std::string& acct, bool regAndBind, bool normalBack, bool isOpenedByDialogLogin) {
        Open();
        m_acct = acct;
        m_regAndBind = regAndBind;
        m_normalBack = normalBack;
        m_isOpenedByDialogLogin = isOpenedByDialogLogin;
    }

protected:
    std::string m_acct;
    bool m_regAndBind = false, m_normalBack = true, m_isOpenedByDialogLogin = false;
};

}  // namespace KVPublic::OlSdk::Plinth::UI
