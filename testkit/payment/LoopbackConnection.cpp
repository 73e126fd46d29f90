/*
 * Builds a client host in one process: a persistent game object carries the network manager,
 * Connect dials loopback and steps frames until the link is up, and a transport is laid over the
 * manager's client. Reconnect repeats the dialling and points the same transport at the client the
 * manager then holds. A failed connection shows only in the flag, and the transport is built all
 * the same.
 */
#include "testkit/payment/LoopbackConnection.h"

#include "engine/GameObject.h"
#include "net/NetworkMgr.h"
#include "net/VLPublicProtocol.h"
#include "net/vl/NetClientMgr.h"
#include "payment/public/NetHelper.h"

namespace paymenttest {

LoopbackConnection::LoopbackConnection(int port, StepUntil stepUntil)
    : m_port(port), m_stepUntil(std::move(stepUntil)) {
    m_gameManager = engine::GameObject::Create("GameManager");
    engine::KeepAcrossSceneLoads(m_gameManager);
    m_manager =
        engine::GameObject::Create("NetworkMgr", m_gameManager)->AddComponent<VAvivozozo::NetworkMgr>();
    connected = Connect();
    m_transport = std::make_unique<PaymentTransport>(m_manager->GetNetClient());
    m_transport->adapter.SetChangeHook(
        [] { KVPublic::Purchasing::Public::NetHelper::OnConnectionChanged(); });
}

LoopbackConnection::~LoopbackConnection() {
    // The transport goes first, and the shared NetClientMgr lets go of its net instance before the
    // objects are destroyed.
    m_transport.reset();
    KVPublic::VL::NetClientMgr::GetInstance().SetNetInstance(nullptr);
    engine::Destroy(m_gameManager);
}

bool LoopbackConnection::Reconnect() {
    const bool ok = Connect();
    m_transport->adapter.SetNetObj(m_manager->GetNetClient());
    return ok;
}

bool LoopbackConnection::Connect() {
    m_manager->Init();
    // The manager, not this object: the manager outlives it by a frame (Destroy takes effect at the frame's
    // end), and a packet may still come in that frame.
    m_manager->onServerCallback = [manager = m_manager](int32_t cmd) {
        if (cmd == 209) VLPublicProtocol::GetInstance().GS2CPublic(manager->GetNetClient().get());
    };
    m_manager->GetNetClient()->Connect("127.0.0.1", m_port);
    return m_stepUntil([this] { return m_manager->GetNetClient()->IsConnected(); });
}

}  // namespace paymenttest
