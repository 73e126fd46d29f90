/*
 * Keeps a label's first text as its translation key and swaps in the host's answer on each enable.
 */
#include "accountui/i18n/UguiTextTranslator.h"

#include "accountui/AccountTexts.h"
#include "accountui/i18n/Localize.h"
#include "engine/assets/Font.h"
#include "engine/ui/Text.h"

namespace KVPublic::OlSdk::I18N {

void UguiTextTranslator::OnCreate() {
    textCom = GetComponent<engine::ui::Text>();
    if (textCom) key = textCom->GetText();
}

void UguiTextTranslator::OnEnabled() {
    Translate();
}

void UguiTextTranslator::Translate() {
    if (!textCom) return;
    std::string text = Plinth::AccountTexts::GetLan(key);
    // An empty answer leaves the label showing what it had, which may be an earlier translation.
    if (!text.empty()) textCom->SetText(std::move(text));
    if (engine::Font* font = Localize::GetFont()) {
        textCom->font = font;
        textCom->SetAllDirty();
    }
}

}  // namespace KVPublic::OlSdk::I18N
