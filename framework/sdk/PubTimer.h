#pragma once
// KVPublic::PubTimer: a frame-driven timer. While running (Tricking) it adds each frame's time to CurTime and
// fires its Tick handlers in the first frame where CurTime is greater than TriggerTime (strictly); a looping
// timer then starts again from 0 (the overshoot is dropped), a one-shot one is finished.
#include "engine/Event.h"

namespace KVPublic {

class PubTimer {
public:
    PubTimer(float triggerTime, bool loop) : TriggerTime(triggerTime), Loop(loop) {}

    bool Tricking = false;
    float CurTime = 0;
    float TriggerTime;
    bool Loop;
    // Handlers in the order added; one that throws is written to the engine log as an exception and the
    // others still run.
    engine::Event<> Tick;

    void Start() { Tricking = true; }
    void Continue() { Tricking = true; }
    // Keeps CurTime, so Continue resumes where it stopped.
    void Stop() { Tricking = false; }
    void Restart() {
        Tricking = true;
        CurTime = 0;
    }
    void ResetTriggerTime(float triggerTime) { TriggerTime = triggerTime; }

    // Advances the timer; false when it has finished and should leave its manager's list.
    bool Update(float deltaTime);
};

}  // namespace KVPublic
