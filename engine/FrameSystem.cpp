#include "engine/FrameSystem.h"

#include <memory>

#include "engine/Log.h"

namespace engine {

// The service's membership of one player: the player's system holds the only strong reference, so when the
// player is destroyed its systems go, the membership ends, and the service leaves (and resets), ready to join
// the next player.
struct FrameSystem::Membership {
    explicit Membership(FrameSystem* s) : service(s) {}
    Membership(const Membership&) = delete;
    Membership& operator=(const Membership&) = delete;
    FrameSystem* service;
    ~Membership() {
        service->m_joined = false;
        if (service->m_reset) log::Guard("frame system reset", service->m_reset);
    }
};

FrameSystem::FrameSystem(std::string name, SystemPhase phase, int order, std::function<void()> tick,
                         std::function<void()> reset)
    : m_name(std::move(name)),
      m_phase(phase),
      m_order(order),
      m_tick(std::move(tick)),
      m_reset(std::move(reset)) {}

void FrameSystem::Join() {
    if (m_joined) return;
    Player* player = Player::Current();
    if (!player) return;
    auto membership = std::make_shared<Membership>(this);
    if (m_tick)
        player->AddSystem(
            m_phase, m_order, [membership, this] { m_tick(); }, m_name);
    else
        player->HoldForRun(std::move(membership));
    m_joined = true;
}

}  // namespace engine
