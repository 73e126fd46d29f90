#pragma once
// VAvivozozo::LanguageSpriteItem: a localised item whose value is a sprite reference ("<bundle>@<asset>"); it
// sets the sprite renderer's sprite to LanguageMgr::GetSprite of the value, holding one reference on it (see
// LanguageItemBase::SwapSprite).
#include <string>

#include "engine/ui/Graphic.h"
#include "framework/language/LanguageItemBase.h"

namespace VAvivozozo {

class LanguageSpriteItem : public LanguageItemBase {
protected:
    void OnLanguageChange(const std::string& value) override;

private:
    engine::Ref<engine::ui::SpriteRenderer> sprite;
};

}  // namespace VAvivozozo
