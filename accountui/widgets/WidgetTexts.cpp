#include "accountui/widgets/WidgetTexts.h"

#include "accountui/AccountTexts.h"
#include "accountui/i18n/UguiTextTranslator.h"
#include "accountui/ui/OLDialogBehavior.h"
#include "engine/ui/Text.h"

namespace KVPublic::OlSdk::Plinth::UI::Common {

void Toast(std::string_view text, bool translate) {
    OLDialogBehavior::PopMsg(translate ? AccountTexts::GetLan(text) : std::string(text));
}

void RestoreLabel(engine::ui::Text* label, const std::string& rawText) {
    if (!label) return;
    label->SetText(rawText);
    if (auto* translator = label->Owner().GetComponent<KVPublic::OlSdk::I18N::UguiTextTranslator>())
        translator->Translate();
}

}  // namespace KVPublic::OlSdk::Plinth::UI::Common
