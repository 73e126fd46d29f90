/*
 * Switches buttons between enabled and disabled looks and answers two small look-ups. The four
 * public button methods pick a colour or texture and leave the work to Style or SmsStyle, which
 * also turn the button's own transition off. TextureSprite keeps its sprites in a static map, so
 * buttons styled with the same texture share one.
 */
#include "accountui/UiUtils.h"

#include <map>
#include <string>

#include "accountui/AssetLoader.h"
#include "engine/GameObject.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/Texture.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "framework/Secrets.h"
#include "framework/sdk/PubABManager.h"

namespace KVPublic::OlSdk::Plinth {

namespace {

// The sprite of the whole of a package texture, made once per loaded texture.
engine::Sprite* TextureSprite(std::string_view path) {
    struct Made {
        engine::Ref<engine::Texture2D> texture;
        engine::Ref<engine::Sprite> sprite;
    };
    static std::map<std::string, Made, std::less<>> made;
    auto* texture = PubABManager::Load<engine::Texture2D>(ABLoadAsset::kPackage, path);
    if (!texture) return nullptr;
    auto it = made.find(path);
    // An entry counts only while the path still loads the same texture object; otherwise a new
    // sprite is made and replaces the entry.
    if (it != made.end() && it->second.texture.get() == texture && it->second.sprite)
        return it->second.sprite.get();
    // A 200 by 80 texture gives Rect{0, 0, 200, 80}, which is 2 by 0.8 units at 100 pixels a unit.
    auto* sprite = engine::NewAsset<engine::Sprite>(
        texture,
        engine::Rect{0, 0, static_cast<float>(texture->Width()), static_cast<float>(texture->Height())},
        engine::Vec2{0, 0}, 100.f);
    made[std::string(path)] = {texture, sprite};
    return sprite;
}

void Style(engine::ui::Button* button, bool interactable, std::string_view texture) {
    if (!button) return;
    button->Interactable(interactable);
    button->transition = engine::ui::Selectable::Transition::None;
    auto* image = button->GetComponent<engine::ui::Image>();
    // The interactable state is already set by now, so a button without an image or sprite still
    // changes its behaviour.
    if (!image || !image->ActiveSprite()) return;
    if (engine::Sprite* sprite = TextureSprite(texture)) {
        image->overrideSprite = sprite;
        image->SetVerticesDirty();
    }
}

void SmsStyle(engine::ui::Button* button, bool interactable, engine::Color labelColor) {
    if (!button) return;
    button->Interactable(interactable);
    button->transition = engine::ui::Selectable::Transition::None;
    // Style does not enable the image again, so a button given this look keeps its image disabled
    // if it later goes through EnableButton.
    if (auto* image = button->GetComponent<engine::ui::Image>()) image->Enabled(false);
    if (auto* label = button->Owner().GetComponentInChildren<engine::ui::Text>(true)) {
        label->color = labelColor;
        label->SetVerticesDirty();
    }
}

}  // namespace

void UiUtils::EnableButton(engine::ui::Button* button) {
    Style(button, true, kRedTexture);
}

void UiUtils::DisableButton(engine::ui::Button* button) {
    Style(button, false, kGreyTexture);
}

void UiUtils::EnableSmsButton(engine::ui::Button* button) {
    SmsStyle(button, true, engine::Color{217 / 255.f, 60 / 255.f, 47 / 255.f, 1});
}

void UiUtils::DisableSmsButton(engine::ui::Button* button) {
    SmsStyle(button, false, engine::Color{131 / 255.f, 131 / 255.f, 131 / 255.f, 1});
}

engine::ui::Text* UiUtils::GetPlaceHolderComponent(engine::ui::InputField* input) {
    return input ? input->PlaceholderText() : nullptr;
}

std::string UiUtils::SmsKeyPlaceholder() {
    std::optional<std::string> key = VAvivozozo::Secrets::Find(kSmsKeyPlaceholderSetting);
    // Testing `key` first keeps an absent setting from being dereferenced.
    return key && !key->empty() ? *key : std::string("000000");
}

}  // namespace KVPublic::OlSdk::Plinth
