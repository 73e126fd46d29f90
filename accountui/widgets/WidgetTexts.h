#pragma once
// The widgets' texts (KVPublic::OlSdk::Plinth::UI::Common). Toast shows a text for 3 seconds, translated
// first (AccountTexts::GetLan) unless told otherwise. RestoreLabel puts a cooldown button's label back when
// its cooldown ends: through the label's template translator when it has one (so the authored key is
// translated again), else the text taken at Reg.
#include <string>
#include <string_view>

namespace engine::ui {
class Text;
}

namespace KVPublic::OlSdk::Plinth::UI::Common {

void Toast(std::string_view text, bool translate = true);
void RestoreLabel(engine::ui::Text* label, const std::string& rawText);

}  // namespace KVPublic::OlSdk::Plinth::UI::Common
