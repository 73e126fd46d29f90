/*
 * Asks the player to confirm a mail address, keeping the raw address in m_acct and showing an
 * escaped one.
 */
#include "accountui/ui/RemindConfirmPanelRegAndBind.h"

#include "accountui/AccountTexts.h"
#include "accountui/ui/DialogControls.h"
#include "engine/GameObject.h"
#include "engine/ui/Text.h"

namespace KVPublic::OlSdk::Plinth::UI {

void RemindConfirmPanelRegAndBind::Open(const std::string& acct) {
    PanelBase::Open();
    m_acct = acct;
    // Only the address is escaped, before the colour tags are wrapped around it; escaping the
    // finished string would disable those tags too.
    ControlAt<engine::ui::Text>(Owner(), "TextDesc3")
        ->SetText(AccountTexts::Format("<color=#D93C2FFF>{0}</color>", engine::ui::richtext::Escape(acct)) +
                  "\n" +
                  AccountTexts::Format("<color=#323232FF>{0}</color>",
                                       AccountTexts::GetLan("请确认该邮箱地址是否正确")));
}

}  // namespace KVPublic::OlSdk::Plinth::UI
