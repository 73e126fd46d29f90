#pragma once
// VAvivozozo::LanguageTextItem: a localised item that sets the text widget's text to the value.
#include <string>

#include "engine/ui/Text.h"
#include "framework/language/LanguageItemBase.h"

namespace VAvivozozo {

class LanguageTextItem : public LanguageItemBase {
protected:
    void OnLanguageChange(const std::string& value) override;

private:
    engine::Ref<engine::ui::Text> uiText;
};

}  // namespace VAvivozozo
