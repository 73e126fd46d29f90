/*
 * Splits the localised value into bundle and asset and shows the sprite loaded from them.
 */
#include "framework/language/LanguageLaunchImageItem.h"

#include "engine/text/Text.h"
#include "framework/language/LanguageMgr.h"
#include "framework/log/Log.h"
#include "framework/resources/ResourceLoader.h"

namespace VAvivozozo {

void LanguageLaunchImageItem::OnLanguageChange(const std::string& value) {
    engine::ui::Image* image = Widget(uiImage, "image widget");
    if (!image) return;
    const std::vector<std::string> parts = engine::text::SplitText(value, LanguageMgr::FILE_SYMBOL[0]);
    // "ui@icon" gives two parts and is loaded; "icon" gives one and "a@b@c" three, so both are
    // logged and refused.
    if (parts.size() != 2) {
        Log::Error("language load sprite failed ! because value = {0}", value);
        return;
    }
    image->sprite = ResourceLoader::Load<engine::Sprite>(parts[0], parts[1]);
}

}  // namespace VAvivozozo
