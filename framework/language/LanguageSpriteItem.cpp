/*
 * SwapSprite runs only when Widget yields a renderer; otherwise no sprite is requested.
 */
#include "framework/language/LanguageSpriteItem.h"

namespace VAvivozozo {

void LanguageSpriteItem::OnLanguageChange(const std::string& value) {
    if (auto* renderer = Widget(sprite, "sprite renderer")) renderer->sprite = SwapSprite(value);
}

}  // namespace VAvivozozo
