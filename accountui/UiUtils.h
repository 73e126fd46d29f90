#pragma once
// KVPublic::OlSdk::Plinth::UiUtils: the account UI's two button styles and its placeholder look-up.
// - EnableButton / DisableButton (ordinary buttons): interactable on / off, the transition off, and when the
//   button's image already shows a sprite, its override sprite becomes the whole of the package texture
//   "Res/ui/img9/button_Red_L" / "Res/ui/img9/button_grey" (pivot at the lower-left corner, 100 pixels a
//   unit). Each texture's sprite is made once and kept while its texture is loaded; a texture missing from
//   the package, or not a texture, leaves the sprite as it is.
// - EnableSmsButton / DisableSmsButton (the get-code buttons): the same states with the image disabled, so
//   only the label shows, its first label coloured RGBA (217, 60, 47, 255) / (131, 131, 131, 255).
// - GetPlaceHolderComponent: an input field's placeholder as a text label; none when it has none.
// Main thread only.
#include <string>
#include <string_view>

namespace engine::ui {
class Button;
class InputField;
class Text;
}  // namespace engine::ui

namespace KVPublic::OlSdk::Plinth {

class UiUtils {
public:
    static constexpr std::string_view kRedTexture = "Res/ui/img9/button_Red_L";
    static constexpr std::string_view kGreyTexture = "Res/ui/img9/button_grey";

    static void EnableButton(engine::ui::Button* button);
    static void DisableButton(engine::ui::Button* button);
    static void EnableSmsButton(engine::ui::Button* button);
    static void DisableSmsButton(engine::ui::Button* button);
    static engine::ui::Text* GetPlaceHolderComponent(engine::ui::InputField* input);

    // The SMS key the dialogs send with a phone bind until a code request has given one: the setting
    // kSmsKeyPlaceholderSetting, "000000" when it is unset or empty.
    static constexpr const char* kSmsKeyPlaceholderSetting = "AccountSmsKeyPlaceholder";
    static std::string SmsKeyPlaceholder();
};

}  // namespace KVPublic::OlSdk::Plinth
