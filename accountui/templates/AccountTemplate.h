#pragma once
// KVPublic::OlSdk::Plinth::UI::AccountTemplate: the account UI's root template "OrlanAccount2", made in
// code, the one source of its objects: the account package ships its JSON form (Json(), docs/formats.md,
// "The account UI's root template"), and the tests write that form into their package.
//
// The root is an overlay canvas with the root component OLUIManager. Its children, in order: the toast
// "tips_item" (inactive; "ImageBg" and "ImageBg/TextTips" take no pointer), the mask "Mask" (inactive, full
// screen), then one object per dialog, inactive, each with a full-screen background that takes every press
// behind it, made by its own function of the table Dialogs(). A dialog's object is named after its class,
// the login choice's "loginchoice"; its panels are active children named after their classes.
#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/text/Json.h"
#include "engine/ui/Graphic.h"

namespace KVPublic::OlSdk::Plinth::UI {

class AccountTemplate {
public:
    // One dialog: `build` makes it as the last child of the root.
    struct Dialog {
        const char* name;
        void (*build)(engine::GameObject& root);
    };
    static const std::vector<Dialog>& Dialogs();

    // The loading indicator's spinner animation, assets of the package beside the template: the clip
    // kSpinnerClip (one turn of the spinner a second, looping) and the controller kSpinnerController, whose
    // one layer plays the state "loading" with it; the spinner's animator names the controller. Their stored
    // forms (docs/formats.md, "Stored forms, by kind").
    static constexpr const char* kSpinnerClip = "loading";
    static constexpr const char* kSpinnerController = "OLUILoading";
    static std::string SpinnerClipJson();
    static std::string SpinnerControllerJson();

    // The dormant tree.
    static std::unique_ptr<engine::GameObject> Build();
    // Its JSON form.
    static engine::Json Json();

    // The parts dialogs are made of. A box centred on its parent's centre (offset `pos`), of `size`.
    static engine::GameObject* Box(engine::GameObject& parent, const char* name, engine::Vec2 pos,
                                   engine::Vec2 size, bool active = true);
    // A box over the whole of its parent.
    static engine::GameObject* Stretch(engine::GameObject& parent, const char* name, bool active = true);
    // A button (its image and a label "Text" with the caption).
    static engine::GameObject* Button(engine::GameObject& parent, const char* name, engine::Vec2 pos,
                                      const char* caption);
    // A text label that takes no pointer.
    static engine::GameObject* Label(engine::GameObject& parent, const char* name, engine::Vec2 pos,
                                     engine::Vec2 size, const char* text = "");
    // An input field (its image, a label "Text" and a text placeholder "Placeholder").
    static engine::GameObject* Input(engine::GameObject& parent, const char* name, engine::Vec2 pos,
                                     engine::Vec2 size = {441, 63});
    // An area-code dropdown (DropdownWithRegion: a caption "Label" and the list template "Template" with
    // "Viewport/Content/Item", whose "ItemLabel" shows an option).
    static engine::GameObject* Dropdown(engine::GameObject& parent, const char* name, engine::Vec2 pos);
    // A dialog object with its full-screen background ("ImageBg"), inactive.
    template <class T>
    static T* DialogObject(engine::GameObject& root, const char* name) {
        engine::GameObject* o = Stretch(root, name, false);
        Stretch(*o, "ImageBg")->AddComponent<engine::ui::Image>();
        return o->AddComponent<T>();
    }
    // A panel object over the whole of its dialog, active.
    template <class T>
    static T* PanelObject(engine::GameObject& parent, const char* name) {
        return Stretch(parent, name)->AddComponent<T>();
    }
};

}  // namespace KVPublic::OlSdk::Plinth::UI
