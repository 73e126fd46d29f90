/*
 * Writes the localised text into the input field, if one is found.
 */
#include "framework/language/LanguageInputItem.h"

namespace VAvivozozo {

void LanguageInputItem::OnLanguageChange(const std::string& value) {
    if (auto* input = Widget(uiInput, "input field")) input->Text(value);
}

}  // namespace VAvivozozo
