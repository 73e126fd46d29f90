/*
 * Tells the player where the reset mail went and opens the matching webmail page. Open() stores
 * the address and the button's listener reads it back on each click.
 */
#include "accountui/ui/RemindPanelFindPassword.h"

#include "accounts/plinth/Utilities.h"
#include "accountui/AccountTexts.h"
#include "accountui/ui/DialogControls.h"
#include "engine/device/Device.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace KVPublic::OlSdk::Plinth::UI {

void RemindPanelFindPassword::Open(const std::string& email) {
    PanelBase::Open();
    m_email = email;
    ControlAt<engine::ui::Text>(Owner(), "TextAccount")->SetText(email);
}

void RemindPanelFindPassword::OnCreate() {
    engine::Ref<RemindPanelFindPassword> self(this);
    // Reads m_email through the panel when clicked, so the one listener attached at creation
    // follows the address of the latest Open().
    ControlAt<engine::ui::Button>(Owner(), "ButtonCheckMail2")->onClick.AddListener([self] {
        RemindPanelFindPassword* panel = self.get();
        if (!panel) return;
        if (const std::optional<std::string> url = Utilities::GetMailLoginUrl(panel->m_email))
            engine::OpenURL(*url);
        else
            OLDialogBehavior::PopMsg(
                AccountTexts::GetLan("抱歉!未找到对应的邮箱登录地址，请自己登录邮箱查看邮件！"));
    });
}

}  // namespace KVPublic::OlSdk::Plinth::UI
