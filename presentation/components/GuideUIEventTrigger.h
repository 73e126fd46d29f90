#pragma once
// Guide.GuideUIEventTrigger: the tutorial's click catcher, an all-events receiver whose click calls the
// action `onClick` (set by Lua) when it is set; every other kind is the base receiver's. Main thread only.
#include <functional>

#include "engine/ui/EventSystem.h"

namespace Guide {

class GuideUIEventTrigger : public engine::ui::EventTrigger {
public:
    std::function<void()> onClick;

    void OnPointerClick(engine::ui::PointerEventData& e) override;
};

}  // namespace Guide
