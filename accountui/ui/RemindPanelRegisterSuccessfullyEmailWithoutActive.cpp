/*
 * Confirms a mail registration that needs no activation and offers a direct login. Open()
 * refreshes the stored account, password and button visibility each time but attaches the click
 * listener once; the listener reads the stored values when clicked, so it uses those of the latest
 * open.
 */
#include "accountui/ui/RemindPanelRegisterSuccessfullyEmailWithoutActive.h"

#include "accounts/plinth/OLImplGS.h"
#include "accountui/AccountTexts.h"
#include "accountui/ui/DialogControls.h"
#include "engine/Errors.h"
#include "engine/GameObject.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace KVPublic::OlSdk::Plinth::UI {

void RemindPanelRegisterSuccessfullyEmailWithoutActive::Open(const std::string& mail,
                                                             const std::string& password, bool canLogin) {
    PanelBase::Open();
    m_account = mail;
    m_password = password;
    auto* button = ControlAt<engine::ui::Button>(Owner(), "ButtonLogin");
    ControlAt<engine::ui::Text>(Owner(), "TextMailDesc")
        ->SetText(AccountTexts::Format(AccountTexts::GetLan("{0}注册成功！"), mail));
    button->Owner().SetActive(canLogin);
    if (m_setUp) return;
    m_setUp = true;
    engine::Ref<RemindPanelRegisterSuccessfullyEmailWithoutActive> self(this);
    button->onClick.AddListener([self] {
        auto* p = self.get();
        if (!p) return;
        // Copies are taken because Login() receives references: if the panel were disabled during
        // the login, OnDisabled() would clear m_password while it was still being read.
        const std::string acct = p->m_account, pwd = p->m_password;
        p->Login(acct, pwd);
    });
}

void RemindPanelRegisterSuccessfullyEmailWithoutActive::Login(const std::string& acct,
                                                              const std::string& pwd) {
    OLImplGS::LogInWithOrlan(acct, pwd);
}

void RemindPanelRegisterSuccessfullyEmailWithoutActive::OnDisabled() {
    // Only the password is dropped; Account() still returns the address after closing, while
    // HoldsPassword() turns false.
    m_password.clear();
    PanelBase::OnDisabled();
}

}  // namespace KVPublic::OlSdk::Plinth::UI
