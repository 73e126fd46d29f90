/*
 * Replaces the client and its connection as one unit, then relays their events. Init publishes the
 * new NetClient before it makes the KVNetClient, because that constructor takes its client from
 * VLInterfaceMgr; in the other order the connection would wrap the previous registration. Later
 * events pass through the lambdas set in Init to the On... methods and end in the public
 * callbacks.
 */
#include "net/NetworkMgr.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "framework/sdk/PubInterfaceMgr.h"
#include "net/KVNetClient.h"
#include "net/RPInterface.h"
#include "net/vl/NetClientMgr.h"
#include "net/vl/VLInterfaceMgr.h"
#include "net/vl/VLNetObj.h"

namespace VAvivozozo {

using KVPublic::KVNet::NetClient;

void NetworkMgr::Init() {
    if (m_settingUp) {
        engine::log::Warning("NetworkMgr.Init: called while a network set-up runs; this call is ignored");
        return;
    }
    // Destroying the old client can run script callbacks that destroy this manager, so this handle
    // is what shows whether members may still be touched.
    engine::Ref<NetworkMgr> self(this);
    m_settingUp = true;
    // The destructor clears the flag on every way out, the early return and exceptions included.
    // It goes through the handle because the manager may be gone by then.
    struct EndOfSetUp {
        engine::Ref<NetworkMgr> manager;
        ~EndOfSetUp() {
            if (NetworkMgr* m = manager.get()) m->m_settingUp = false;
        }
    } end{self};

    NetClient::SetClientMaxPackSize(kMaxPackSize);
    KVPublic::PubInterfaceMgr::GetInstance().SetPubInterface(&RPInterface::Instance());

    if (engine::GameObject* old = m_NetClientGO.get()) {
        m_NetClientGO = nullptr;
        m_NetClinet = nullptr;
        engine::DestroyImmediate(old);  // the old client's disconnect handlers run inside
        if (!self) return;              // a callback destroyed the manager
    }

    engine::GameObject* go = engine::GameObject::Create("NetClient", &Owner());
    m_NetClientGO = go;
    NetClient* client = go->AddComponent<NetClient>();
    m_NetClinet = client;
    KVPublic::VL::VLInterfaceMgr::GetInstance().SetNetInstance(client);

    auto connection = std::make_shared<KVNetClient>();
    connection->SetServerCommandHandler([self](int32_t cmd) {
        if (NetworkMgr* m = self.get()) m->OnServerHandler(cmd);
    });
    connection->SetDisconnectHandler([self] {
        if (NetworkMgr* m = self.get()) m->OnDisconnectHandler();
    });
    connection->SetConnectFailHandler([self] {
        if (NetworkMgr* m = self.get()) m->OnConnectFailHandler();
    });
    KVPublic::VL::NetClientMgr::GetInstance().SetNetInstance(connection);

    if (VLNetObj* adapter = VLNetObj::Followed()) adapter->SetNetObj(connection);
}

std::shared_ptr<KVPublic::VL::NetInterface> NetworkMgr::GetNetClient() const {
    return KVPublic::VL::NetClientMgr::GetInstance().GetNetInstance();
}

void NetworkMgr::OnServerHandler(int32_t cmd) {
    // The local copy keeps the function alive while it runs, even if the callback assigns a new
    // value to onServerCallback. The two methods below do the same.
    if (auto callback = onServerCallback) callback(cmd);
}

void NetworkMgr::OnDisconnectHandler() {
    if (auto callback = onDisconnectCallback) callback();
}

void NetworkMgr::OnConnectFailHandler() {
    if (auto callback = onConnectFailCallback) callback();
}

}  // namespace VAvivozozo
