/*
 * Takes a sprite only once the image widget is found, then shows it.
 */
#include "framework/language/LanguageImageItem.h"

namespace VAvivozozo {

void LanguageImageItem::OnLanguageChange(const std::string& value) {
    if (auto* image = Widget(uiImage, "image widget")) image->sprite = SwapSprite(value);
}

}  // namespace VAvivozozo
