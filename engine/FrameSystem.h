#pragma once
// Platform services that take part in the frames of the current player: a service joins on first use (an
// animator enabled, a tween made, a source played), runs once per frame at its place in its phase
// (SystemOrder in engine/Player.h), and forgets its per-run state when the player ends, so that every test's
// player starts clean.
#include <functional>
#include <string>

#include "engine/Player.h"

namespace engine {

class FrameSystem {
public:
    // `tick` runs once per frame at `order` within `phase` (none: the service only keeps per-run state);
    // `reset` runs when the player the service joined has ended. The name is what Player::Systems() shows.
    FrameSystem(std::string name, SystemPhase phase, int order, std::function<void()> tick,
                std::function<void()> reset = {});
    FrameSystem(const FrameSystem&) = delete;
    FrameSystem& operator=(const FrameSystem&) = delete;

    // Joins the current player's frames; nothing when already joined or when no player exists.
    void Join();
    bool Joined() const { return m_joined; }

private:
    struct Membership;
    std::string m_name;
    SystemPhase m_phase;
    int m_order;
    std::function<void()> m_tick;
    std::function<void()> m_reset;
    bool m_joined = false;
};

}  // namespace engine
