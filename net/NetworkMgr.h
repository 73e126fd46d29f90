#pragma once
// VAvivozozo::NetworkMgr: the network set-up the scripts call, a component the scene provides (the persistent
// "GameManager" tree carries it on its child "NetworkMgr"). It makes the network client, registers the
// connection with the SDK's registries and forwards the client's three events to the callbacks the scripts
// store in it.
//
// Init, in this order: (1) the transport's largest packet, process-wide, to 524288 bytes (the transport
// library is initialised just before); (2) RPInterface registered with KVPublic::PubInterfaceMgr; (3) the
// previous client's object destroyed at once (its client drops its transport object and, if it still had one,
// raises its disconnected event, which reaches onDisconnectCallback); (4) a new object "NetClient" under the
// manager's own object; (5) a NetClient on it (a new transport object); (6) the client registered with
// VLInterfaceMgr; (7) a KVNetClient on it; (8) its command, disconnect and connect-failed handlers set to
// OnServerHandler, OnDisconnectHandler and OnConnectFailHandler, in that order; (9) the KVNetClient
// registered with NetClientMgr; (10) when the purchase manager has made its connection adapter (the
// adapter VLNetObj::Followed, net/vl/VLNetObj.h), the adapter re-pointed at the new KVNetClient. No
// connection is opened.
//
// Changes against the set-up as the game describes it, each closing a fault:
// - m_NetClientGO and m_NetClinet are cleared before the old client is destroyed, and an Init called while
//   another runs (from the old client's disconnect callback) is refused with one warning: the outer set-up
//   completes, and nothing of two set-ups is mixed.
// - The purchase manager's adapter is reached through the adapter's own registration, never through the
//   singleton's "not found" report (the manager belongs to the payment folder, above this one).
// - The handlers hold the manager by a handle that compares as absent once it is destroyed.
// Main thread only.
#include <cstdint>
#include <functional>
#include <memory>

#include "engine/Object.h"
#include "framework/MonoSingleton.h"
#include "net/kvnet/NetClient.h"
#include "net/vl/NetInterface.h"

namespace engine {
class GameObject;
}

namespace VAvivozozo {

class NetworkMgr : public MonoSingleton<NetworkMgr> {
public:
    static constexpr int32_t kMaxPackSize = 524288;

    std::function<void(int32_t)> onServerCallback;
    std::function<void()> onDisconnectCallback;
    std::function<void()> onConnectFailCallback;

    void Init();
    // The connection NetClientMgr holds.
    std::shared_ptr<KVPublic::VL::NetInterface> GetNetClient() const;
    KVPublic::KVNet::NetClient* GetNetClientInstance() const { return m_NetClinet.get(); }
    engine::GameObject* NetClientObject() const { return m_NetClientGO.get(); }

    // Each calls its callback when one is set.
    void OnServerHandler(int32_t cmd);
    void OnDisconnectHandler();
    void OnConnectFailHandler();

private:
    engine::Ref<engine::GameObject> m_NetClientGO;
    engine::Ref<KVPublic::KVNet::NetClient> m_NetClinet;
    bool m_settingUp = false;
};

}  // namespace VAvivozozo
