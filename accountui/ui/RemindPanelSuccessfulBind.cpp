/*
 * Shows the bind notice: the plain panel opening runs first, then the text is written, or skipped
 * if the child or its Text component is absent.
 */
#include "accountui/ui/RemindPanelSuccessfulBind.h"

#include "accountui/AccountTexts.h"
#include "engine/GameObject.h"
#include "engine/ui/Text.h"

namespace KVPublic::OlSdk::Plinth::UI {

void RemindPanelSuccessfulBind::Open(const std::string& account) {
    PanelBase::Open();
    engine::GameObject* o = Owner().Find("TextDesc1");
    if (auto* label = o ? o->GetComponent<engine::ui::Text>() : nullptr)
        label->SetText(account + AccountTexts::GetLan(kBound));
}

}  // namespace KVPublic::OlSdk::Plinth::UI
