#include "engine/FrameSystem.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/Log.h"

namespace engine {

// One player system per phase runs the joined services in order. Its function holds the only strong
// reference to a marker; when the player is destroyed its systems go, the marker dies, and every service of
// that phase leaves (and resets), ready to join the next player.
struct FrameSystemDispatch {
    struct Marker {
        SystemPhase phase;
        ~Marker();
    };
    struct Phase {
        std::weak_ptr<Marker> marker;
        std::vector<FrameSystem*> joined;  // sorted by order
    };
    static Phase& For(SystemPhase p) {
        static auto* phases = new Phase[3];
        return phases[static_cast<int>(p)];
    }
    static void Run(SystemPhase p) {
        auto services = For(p).joined;  // a tick may make another service join
        for (FrameSystem* s : services)
            if (s->m_joined && s->m_tick) log::Guard("frame system", s->m_tick);
    }
};

FrameSystemDispatch::Marker::~Marker() {
    Phase& ph = For(phase);
    auto leaving = std::move(ph.joined);
    ph.joined.clear();
    for (FrameSystem* s : leaving) {
        s->m_joined = false;
        if (s->m_reset) log::Guard("frame system reset", s->m_reset);
    }
}

FrameSystem::FrameSystem(SystemPhase phase, int order, std::function<void()> tick,
                         std::function<void()> reset)
    : m_phase(phase), m_order(order), m_tick(std::move(tick)), m_reset(std::move(reset)) {}

void FrameSystem::Join() {
    if (m_joined) return;
    Player* player = Player::Current();
    if (!player) return;
    auto& ph = FrameSystemDispatch::For(m_phase);
    if (ph.marker.expired()) {
        auto marker = std::make_shared<FrameSystemDispatch::Marker>();
        marker->phase = m_phase;
        ph.marker = marker;
        SystemPhase phase = m_phase;
        player->AddSystem(phase, [marker, phase] { FrameSystemDispatch::Run(phase); });
    }
    auto at = std::upper_bound(ph.joined.begin(), ph.joined.end(), m_order,
                               [](int order, const FrameSystem* s) { return order < s->m_order; });
    ph.joined.insert(at, this);
    m_joined = true;
}

}  // namespace engine
