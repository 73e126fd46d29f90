#pragma once
// KVPublic::OlSdk::Plinth::UI::RegisterPanelMailRegisterTW: registration by mail on overseas builds (an
// address, a password and, when the service asks, an image code), opened for an address with the opener's
// flags. This is the frame: it opens as every panel opens; its inputs and buttons come with its own flows.
#include <string>

#include "accountui/ui/DialogRegist.h"
#include "accountui/ui/PanelBase.h"

namespace KVPublic::OlSdk::Plinth::UI {

class RegisterPanelMailRegisterTW : public PanelBase {
public:
    using PanelBase::Open;
    virtual void Open(const std::string& regAcct, bool regAndBind, bool normalBack,
                      bool isOpenedByDialogLogin) {
        PanelBase::Open();
        DialogRegist::mode = DialogRegist::Mode::Level2;
        m_regAcct = regAcct;
        m_regAndBind = regAndBind;
        m_normalBack = normalBack;
        m_isOpenedByDialogLogin = isOpenedByDialogLogin;
    }

protected:
    std::string m_regAcct;
    bool m_regAndBind = false, m_normalBack = true, m_isOpenedByDialogLogin = false;
};

}  // namespace KVPublic::OlSdk::Plinth::UI
