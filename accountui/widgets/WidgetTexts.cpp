/*
 * Shows toasts and drives the label of a cooldown button. A label goes through Take, Start,
 * repeated Update and End, and End can only restore what Take kept.
 */
#include "accountui/widgets/WidgetTexts.h"

#include "accountui/AccountTexts.h"
#include "accountui/i18n/UguiTextTranslator.h"
#include "accountui/ui/OLDialogBehavior.h"
#include "engine/ui/Text.h"

namespace KVPublic::OlSdk::Plinth::UI::Common {

void Toast(std::string_view text, bool translate) {
    OLDialogBehavior::PopMsg(translate ? AccountTexts::GetLan(text) : std::string(text));
}

void CooldownLabel::Take(engine::ui::Text* label) {
    if (label) m_rawText = label->GetText();
}

void CooldownLabel::Start(engine::ui::Text* label) {
    // No countdown value is -1, so the first Update after a start always writes.
    m_shown = -1;
    if (label) label->SetText(AccountTexts::GetLan("已发送"));
}

void CooldownLabel::Update(engine::ui::Text* label, int seconds) {
    // Repeated calls within the same second stop here and build no text.
    if (seconds == m_shown) return;
    m_shown = seconds;
    if (label) label->SetText(std::to_string(seconds) + AccountTexts::GetLan(m_suffix));
}

void CooldownLabel::End(engine::ui::Text* label) {
    m_shown = -1;
    if (!label) return;
    label->SetText(m_rawText);
    // This runs after the kept text is back, so the translation has the last word.
    if (auto* translator = label->Owner().GetComponent<KVPublic::OlSdk::I18N::UguiTextTranslator>())
        translator->Translate();
}

}  // namespace KVPublic::OlSdk::Plinth::UI::Common
