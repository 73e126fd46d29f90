#pragma once
// VAvivozozo::LanguageInputItem: a localised item that sets the input field's text to the value (its
// value-changed event runs as for any set).
#include <string>

#include "engine/ui/InputField.h"
#include "framework/language/LanguageItemBase.h"

namespace VAvivozozo {

class LanguageInputItem : public LanguageItemBase {
protected:
    void OnLanguageChange(const std::string& value) override;

private:
    engine::Ref<engine::ui::InputField> uiInput;
};

}  // namespace VAvivozozo
