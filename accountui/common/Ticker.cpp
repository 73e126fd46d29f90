/*
 * Counts down on time fed in by its owner and reports through callbacks that run inside Start and
 * Step.
 */
#include "accountui/common/Ticker.h"

#include <cmath>

namespace KVPublic::OlSdk::Plinth::UI::Common {

Ticker::Ticker(float maxTime, std::function<void()> onStart, std::function<void(int)> onUpdate,
               std::function<void()> onEnd)
    : maxTime(maxTime), onStart(std::move(onStart)), onUpdate(std::move(onUpdate)), onEnd(std::move(onEnd)) {}

void Ticker::Start() {
    active = true;
    tick = maxTime;
    if (onStart) onStart();
}

void Ticker::Step(float dt) {
    if (!active) return;
    tick -= dt;
    if (onUpdate) onUpdate(static_cast<int>(std::ceil(tick)));
    if (tick <= 0) {
        // Cleared before onEnd, so that an onEnd which calls Start leaves the ticker running
        // again.
        active = false;
        if (onEnd) onEnd();
    }
}

}  // namespace KVPublic::OlSdk::Plinth::UI::Common
