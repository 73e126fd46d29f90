#pragma once
// Platform services that take part in the frames of the current player: a service joins on first use (an
// animator enabled, a tween made, a source played), runs once per frame in its phase, in a fixed order among
// the services of that phase, and forgets its per-run state when the player ends, so that every test's player
// starts clean.
#include <functional>

#include "engine/Player.h"

namespace engine {

class FrameSystem {
public:
    // Services of one phase run in increasing `order`. `tick` runs once per frame in that phase; `reset` runs
    // when the player the service joined has ended.
    FrameSystem(SystemPhase phase, int order, std::function<void()> tick, std::function<void()> reset = {});
    FrameSystem(const FrameSystem&) = delete;
    FrameSystem& operator=(const FrameSystem&) = delete;

    // Joins the current player's frames; nothing when already joined or when no player exists.
    void Join();
    bool Joined() const { return m_joined; }

    // Orders within the phases used by the presentation services.
    enum Order {
        kTweens = 10,
        kAnimators = 20,
        kLegacyAnimations = 30,
        kDirectors = 40,
        kAudio = 50,
        kVideo = 60,
        kRecordsReset = 10,  // BeforeUpdate: per-frame records of drawing are cleared
        kCameras = 10,       // Draw: cameras render
        kVisibility = 20,    // Draw: renderers learn whether a camera sees them
    };

private:
    friend struct FrameSystemDispatch;
    SystemPhase m_phase;
    int m_order;
    std::function<void()> m_tick;
    std::function<void()> m_reset;
    bool m_joined = false;
};

}  // namespace engine
