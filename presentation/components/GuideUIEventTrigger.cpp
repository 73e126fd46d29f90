#include "presentation/components/GuideUIEventTrigger.h"

namespace Guide {

void GuideUIEventTrigger::OnPointerClick(engine::ui::PointerEventData&) {
    // A copy: the action may replace itself or destroy the trigger.
    if (std::function<void()> action = onClick) action();
}

}  // namespace Guide
