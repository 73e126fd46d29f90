#pragma once
// The fault harness of the tests of interrupted purchases: arms the payment probe points
// (payment/PaymentProbe.h) while it lives and records every step hit, in order. Armed for a kill, the step
// ends the process at once with kKilledExit, running no destructor, destroy or quit hook, so that only what
// was persisted survives: run that inside testkit::InChild and start the host again in the parent. Armed
// for a disconnect, the step destroys the native game connection (its packet operations then do nothing),
// as a lost network would. Each armed step acts at its first hit only. Part of the test kit, never of the
// program.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace paymenttest {

class ProbeArm {
public:
    static constexpr int kKilledExit = 137;

    ProbeArm();
    ~ProbeArm();
    ProbeArm(const ProbeArm&) = delete;
    ProbeArm& operator=(const ProbeArm&) = delete;

    void Kill(std::string step);
    // The current game connection (KVPublic::VL::NetClientMgr) loses its native connection.
    void Disconnect(std::string step);
    // Any other action at the step.
    void OnHit(std::string step, std::function<void()> action);
    // Called at every step hit (before an armed action), for a watch over what each step left.
    void OnEveryHit(std::function<void(std::string_view step)> watch);

    // Every step hit so far, armed or not.
    const std::vector<std::string>& Hits() const { return m_hits; }

private:
    struct Armed {
        std::string step;
        std::function<void()> action;
    };
    void Hit(std::string_view step);

    std::vector<Armed> m_armed;
    std::function<void(std::string_view)> m_watch;
    std::vector<std::string> m_hits;
};

}  // namespace paymenttest
