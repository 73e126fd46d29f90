#pragma once
// VAvivozozo::LanguageImageItem: a localised item whose value is a sprite reference ("<bundle>@<asset>"); it
// sets the image widget's sprite to LanguageMgr::GetSprite of the value (none for an empty or malformed
// reference), holding one reference on it (see LanguageItemBase::SwapSprite).
#include <string>

#include "engine/ui/Graphic.h"
#include "framework/language/LanguageItemBase.h"

namespace VAvivozozo {

class LanguageImageItem : public LanguageItemBase {
protected:
    void OnLanguageChange(const std::string& value) override;

private:
    engine::Ref<engine::ui::Image> uiImage;
};

}  // namespace VAvivozozo
