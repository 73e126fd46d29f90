/*
 * Confirms a phone registration and offers a login with the new account. Open() stores the
 * credentials, the listener attached at creation reads them at click time, and disabling the panel
 * wipes the password, so each showing needs a fresh Open() with arguments before the login button
 * has a password to send.
 */
#include "accountui/ui/RemindPanelRegisterSuccessfullyMobile.h"

#include "accounts/olsdk/OLConfig.h"
#include "accounts/plinth/OLImplGS.h"
#include "accountui/AccountTexts.h"
#include "accountui/ui/DialogControls.h"
#include "engine/GameObject.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace KVPublic::OlSdk::Plinth::UI {

void RemindPanelRegisterSuccessfullyMobile::OnCreate() {
    engine::Ref<RemindPanelRegisterSuccessfullyMobile> self(this);
    ControlAt<engine::ui::Button>(Owner(), "ButtonLogin")->onClick.AddListener([self] {
        if (auto* p = self.get()) OLImplGS::LogInWithOrlan(p->m_olAcct, p->m_olPwd);
    });
}

void RemindPanelRegisterSuccessfullyMobile::OnDisabled() {
    m_olPwd.clear();
}

void RemindPanelRegisterSuccessfullyMobile::Open(const std::string& olAcct, const std::string& olPwd,
                                                 bool canLogin) {
    PanelBase::Open();
    m_olAcct = olAcct;
    m_olPwd = olPwd;
    m_canLogin = canLogin;
    // The translated text is appended, not formatted, so the account comes first in every
    // language.
    ControlAt<engine::ui::Text>(Owner(), "TextDesc9")->SetText(olAcct + AccountTexts::GetLan("注册成功！"));
    ControlAt<engine::ui::Button>(Owner(), "ButtonLogin")->Owner().SetActive(canLogin);
    // The overseas flag picks the source sentence first, and GetLan() then translates the chosen
    // one.
    ControlAt<engine::ui::Text>(Owner(), "TextDesc10")
        ->SetText(AccountTexts::GetLan(OLConfig::IsOverseaVersion ? "该手机号可登录游戏"
                                                                  : "该手机号可登录游戏和7315邮箱"));
}

}  // namespace KVPublic::OlSdk::Plinth::UI
