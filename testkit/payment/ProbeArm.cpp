/*
 * Hooks the payment probe for its own lifetime and sends each step through Hit, which records it,
 * tells the watch and then runs at most one armed action.
 */
#include "testkit/payment/ProbeArm.h"

#include <unistd.h>

#include <utility>

#include "net/vl/NetClientMgr.h"
#include "payment/PaymentProbe.h"

namespace paymenttest {

using KVPublic::Purchasing::PaymentProbe;

ProbeArm::ProbeArm() {
    PaymentProbe::HookForTest([this](std::string_view step) { Hit(step); });
}

// The hook captures this, so it must be cleared before the members go.
ProbeArm::~ProbeArm() {
    PaymentProbe::HookForTest({});
}

void ProbeArm::Kill(std::string step) {
    OnHit(std::move(step), [] { ::_exit(kKilledExit); });
}

void ProbeArm::Disconnect(std::string step) {
    OnHit(std::move(step), [] {
        if (const auto& net = KVPublic::VL::NetClientMgr::GetInstance().GetNetInstance()) net->Disconnect();
    });
}

void ProbeArm::OnHit(std::string step, std::function<void()> action) {
    m_armed.push_back({std::move(step), std::move(action)});
}

void ProbeArm::OnEveryHit(std::function<void(std::string_view step)> watch) {
    m_watch = std::move(watch);
}

void ProbeArm::Hit(std::string_view step) {
    m_hits.emplace_back(step);
    if (m_watch) m_watch(step);
    for (auto it = m_armed.begin(); it != m_armed.end(); ++it) {
        if (it->step != step) continue;
        // Moved out and erased before it runs, because the action may arm another step and so
        // invalidate the iterator. A step armed twice uses one entry per hit, in arming order.
        std::function<void()> action = std::move(it->action);
        m_armed.erase(it);
        action();
        return;
    }
}

}  // namespace paymenttest
