/*
 * Writes the value to the text widget, or nothing when Widget returns null.
 */
#include "framework/language/LanguageTextItem.h"

namespace VAvivozozo {

void LanguageTextItem::OnLanguageChange(const std::string& value) {
    if (auto* text = Widget(uiText, "text widget")) text->SetText(value);
}

}  // namespace VAvivozozo
