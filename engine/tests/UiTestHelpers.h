#pragma once
// Builders for UI trees made in code by the UI tests.
#include <string>

#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/device/Device.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GlyphCache.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace uitest {

// While it lives, texts measure as they do when the font file is absent (the font assets' fixed metric, in
// round numbers, for tests of the layout's rules); the system font is back when it goes.
class FixedMetric {
public:
    FixedMetric() {
        engine::ui::GlyphCache::UseFontFile("/nonexistent/fonts/none.ttc");
        engine::ui::GlyphCache::Instance().Available();
    }
    ~FixedMetric() { engine::ui::GlyphCache::UseFontFile(std::string(engine::ui::GlyphCache::kDefaultPath)); }
    FixedMetric(const FixedMetric&) = delete;
    FixedMetric& operator=(const FixedMetric&) = delete;
};

// An object with a layout rectangle under `parent`, centred (anchors and pivot 0.5) at `pos` with `size`.
inline engine::GameObject* Box(engine::GameObject* parent, const std::string& name, engine::Vec2 pos,
                               engine::Vec2 size) {
    auto* o = engine::GameObject::Create(name, parent);
    auto* rt = o->AddComponent<engine::ui::RectTransform>();
    rt->SizeDelta(size);
    rt->AnchoredPosition(pos);
    return o;
}

// A rectangle that fills its parent.
inline engine::GameObject* Fill(engine::GameObject* parent, const std::string& name) {
    auto* o = engine::GameObject::Create(name, parent);
    auto* rt = o->AddComponent<engine::ui::RectTransform>();
    rt->AnchorMin({0, 0});
    rt->AnchorMax({1, 1});
    rt->SizeDelta({0, 0});
    rt->AnchoredPosition({0, 0});
    return o;
}

inline engine::ui::Image* Img(engine::GameObject* o) {
    return o->AddComponent<engine::ui::Image>();
}

// A screen-space overlay canvas with a raycaster.
inline engine::GameObject* MakeCanvas(const std::string& name, int sortingOrder = 0) {
    auto* o = engine::GameObject::Create(name);
    o->AddComponent<engine::ui::RectTransform>();
    auto* c = o->AddComponent<engine::ui::Canvas>();
    c->sortingOrder = sortingOrder;
    o->AddComponent<engine::ui::GraphicRaycaster>();
    return o;
}

inline engine::ui::EventSystem* MakeEventSystem() {
    return engine::GameObject::Create("EventSystem")->AddComponent<engine::ui::EventSystem>();
}

// The centre of the screen of the default device facts (1366 x 768).
constexpr engine::Vec2 kCentre{683, 384};

}  // namespace uitest
