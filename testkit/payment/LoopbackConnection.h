#pragma once
// The game connection of a payment test's host, as the game's network set-up and the purchase manager make
// it: the "GameManager" object (kept across scene loads) with the network manager, connected to the test
// game server on loopback, its public command 209 handed to the public protocol, and the payment transport
// over it (PaymentTransport, whose adapter tells the order broker when a later Reconnect re-points it).
// Destroying it drops the connection as a killed host would, saying nothing to the server. The store
// bindings' loopback tests build their hosts on it. Part of the test kit, never of the program.
#include <functional>
#include <memory>

#include "testkit/payment/PaymentTransport.h"

namespace VAvivozozo {
class NetworkMgr;
}
namespace engine {
class GameObject;
}

namespace paymenttest {

class LoopbackConnection {
public:
    // Frames until the predicate holds (false when the time ran out).
    using StepUntil = std::function<bool(const std::function<bool()>&)>;

    LoopbackConnection(int port, StepUntil stepUntil);
    ~LoopbackConnection();
    LoopbackConnection(const LoopbackConnection&) = delete;
    LoopbackConnection& operator=(const LoopbackConnection&) = delete;

    // The network set-up again, on a new connection; the transport follows it.
    bool Reconnect();

    // Whether the first connection came up.
    bool connected = false;

private:
    bool Connect();

    int m_port;
    StepUntil m_stepUntil;
    engine::GameObject* m_gameManager = nullptr;
    VAvivozozo::NetworkMgr* m_manager = nullptr;
    std::unique_ptr<PaymentTransport> m_transport;
};

}  // namespace paymenttest
