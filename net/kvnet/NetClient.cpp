/*
 * Drives the transport object once per frame and turns its state into events. Losing the
 * connection, failing to connect and DestroyNetClient share one order: take netObj out of the
 * member, destroy it, then raise the event, so handlers already find it null. Only
 * DestroyNetClient also deactivates the owner.
 */
#include "net/kvnet/NetClient.h"

#include "engine/GameObject.h"

namespace KVPublic::KVNet {

void NetClient::OnCreate() {
    netObj = std::make_unique<KNetObject>();
    bConnected = false;
}

void NetClient::OnFrame() {
    if (!netObj) return;
    netObj->Process();
    switch (netObj->IsConnected()) {
        case -2: {
            std::unique_ptr<KNetObject> gone = std::move(netObj);
            gone->Destroy();
            bConnected = false;
            onDisconnect.Invoke();
            break;
        }
        case -1: {
            std::unique_ptr<KNetObject> gone = std::move(netObj);
            gone->Destroy();
            bConnected = false;
            onConnectFail.Invoke();
            break;
        }
        case 1:
            bConnected = true;
            // Must stay the last step that touches this object, since a handler may have destroyed
            // it during the drain.
            Drain();
            break;
        default:
            break;
    }
}

void NetClient::Drain() {
    // Tells the loop whether this client still exists; it is tested before netObj, which is itself
    // a member.
    engine::Ref<NetClient> self(this);
    for (int32_t cmd = netObj->RecvPacket(); cmd > 0; cmd = netObj->RecvPacket()) {
        onCommand.Invoke(cmd);
        // A handler may have disconnected, or set the network up anew and so destroyed this client.
        if (!self || !netObj) return;
    }
}

void NetClient::DestroyNetClient() {
    bConnected = false;
    // A repeated call stops here, so quitting and then being destroyed raises onDisconnect once.
    if (!netObj) return;
    std::unique_ptr<KNetObject> gone = std::move(netObj);
    gone->Destroy();
    Owner().SetActive(false);
    onDisconnect.Invoke();
}

std::string NetClient::UnpackString(int32_t len) {
    return netObj ? netObj->UnpackString(len) : std::string();
}

int32_t NetClient::SetClientMaxPackSize(int32_t size) {
    return KNetObject::SetClientMaxPackSize(size);
}

void NetClient::OnDestroyed() {
    DestroyNetClient();
}

void NetClient::OnQuit() {
    DestroyNetClient();
}

}  // namespace KVPublic::KVNet
