/*
 * Shows which phone number an account is already bound to; if the label or its Text component is
 * missing, the panel still opens, with its text untouched.
 */
#include "accountui/ui/RemindPanelBindPhone.h"

#include "accountui/AccountTexts.h"
#include "engine/GameObject.h"
#include "engine/ui/Text.h"

namespace KVPublic::OlSdk::Plinth::UI {

void RemindPanelBindPhone::Open(const std::string& mobile) {
    PanelBase::Open();
    engine::GameObject* o = Owner().Find("TextDesc5");
    if (auto* textDesc = o ? o->GetComponent<engine::ui::Text>() : nullptr)
        textDesc->SetText(
            AccountTexts::Format(AccountTexts::GetLan("你的Orlan帐号已经绑定手机{0},"), mobile));
}

}  // namespace KVPublic::OlSdk::Plinth::UI
