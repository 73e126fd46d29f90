#pragma once
// KVPublic::OlSdk::I18N::UguiTextTranslator: translates a text label authored in a template. When created it
// takes the label on its own object and keeps the label's authored text as its key; every time it is
// enabled it asks the host for the key's translation (AccountTexts::GetLan: without a host interface, the
// exception the guard logs), and a non-empty answer replaces the label's text; a font from Localize, when a
// provider is installed, replaces the label's font. The key is taken once, so re-enabling after a language
// change translates from the authored text again.
#include <string>

#include "engine/Component.h"

namespace engine::ui {
class Text;
}

namespace KVPublic::OlSdk::I18N {

class UguiTextTranslator : public engine::Component {
public:
    const std::string& Key() const { return key; }
    // Translates the label now, as enabling does.
    void Translate();

protected:
    void OnCreate() override;
    void OnEnabled() override;

private:
    engine::ui::Text* textCom = nullptr;
    std::string key;
};

}  // namespace KVPublic::OlSdk::I18N
