/*
 * Advances one timer by a frame; only a one-shot that has just fired returns false, so a stopped
 * timer stays listed.
 */
#include "framework/sdk/PubTimer.h"

namespace KVPublic {

bool PubTimer::Update(float deltaTime) {
    if (!Tricking) return true;
    CurTime += deltaTime;
    if (!(CurTime > TriggerTime)) return true;
    Tricking = false;
    Tick.Invoke();
    if (!Loop) return false;
    Tricking = true;
    CurTime = 0;
    return true;
}

}  // namespace KVPublic
