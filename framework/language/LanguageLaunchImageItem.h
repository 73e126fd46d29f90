#pragma once
// VAvivozozo::LanguageLaunchImageItem: the launch screen's localised image. Its value is a sprite reference
// "<bundle>@<asset>" loaded through the boot-time loader (ResourceLoader, which counts no reference and keeps
// the sprite until its bundles are let go); a value without exactly one "@" is logged ("language load sprite
// failed ! because value = {0}") and leaves the image's sprite as it was.
#include <string>

#include "engine/ui/Graphic.h"
#include "framework/language/LanguageItemBase.h"

namespace VAvivozozo {

class LanguageLaunchImageItem : public LanguageItemBase {
protected:
    void OnLanguageChange(const std::string& value) override;

private:
    engine::Ref<engine::ui::Image> uiImage;
};

}  // namespace VAvivozozo
