#pragma once
// UI trees made in code by the presentation components' tests: an event system, an overlay canvas with a
// raycaster, widgets with layout rectangles and images, and the interface root "UI/UICanvas/UIRoot" that the
// guide components work in.
#include <string>

#include "engine/GameObject.h"
#include "engine/device/Device.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace uifixture {

// The centre of the screen of the default device facts (1366 x 768).
constexpr engine::Vec2 kCentre{683, 384};

// An object with a layout rectangle under `parent`, centred (anchors and pivot 0.5) at `pos` with `size`.
inline engine::GameObject* Box(engine::GameObject* parent, const std::string& name, engine::Vec2 pos,
                               engine::Vec2 size) {
    auto* o = engine::GameObject::Create(name, parent);
    auto* rt = o->AddComponent<engine::ui::RectTransform>();
    rt->SizeDelta(size);
    rt->AnchoredPosition(pos);
    return o;
}

inline engine::ui::Image* Img(engine::GameObject* o) {
    return o->AddComponent<engine::ui::Image>();
}

// A screen-space overlay canvas with a raycaster, under `parent` when given.
inline engine::GameObject* MakeCanvas(const std::string& name, engine::GameObject* parent = nullptr) {
    auto* o = engine::GameObject::Create(name, parent);
    o->AddComponent<engine::ui::RectTransform>();
    o->AddComponent<engine::ui::Canvas>();
    o->AddComponent<engine::ui::GraphicRaycaster>();
    return o;
}

inline engine::ui::EventSystem* MakeEventSystem() {
    return engine::GameObject::Create("EventSystem")->AddComponent<engine::ui::EventSystem>();
}

// "UI/UICanvas/UIRoot": the root a screen-sized rectangle centred on the screen, so that root space is
// screen space moved to the screen's centre.
inline engine::GameObject* MakeUiRoot() {
    engine::GameObject* ui = engine::GameObject::Create("UI");
    engine::GameObject* canvas = MakeCanvas("UICanvas", ui);
    return Box(canvas, "UIRoot", {0, 0}, {kCentre.x * 2, kCentre.y * 2});
}

}  // namespace uifixture
