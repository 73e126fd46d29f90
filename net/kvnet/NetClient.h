#pragma once
// KVPublic::KVNet::NetClient: the network client, a component on its own scene object. It owns one transport
// object (KNetObject), pumps it every frame and raises three events: a packet arrived (onCommand, with its
// command id), the connection attempt failed (onConnectFail), the connection was lost or dropped
// (onDisconnect). Handlers of an event run in the order added.
//
// Creation makes the transport object. Each frame, while the object is active and the transport object
// exists: Process, then the state: -2 the transport object is destroyed and dropped, bConnected cleared,
// onDisconnect raised; -1 the same with onConnectFail; 1 bConnected set, then every waiting packet is handed
// to onCommand in arrival order (its handlers read the packet's fields during the call); other states change
// nothing. The drain stops when a handler dropped the transport object or destroyed the client.
//
// DestroyNetClient (KVNetClient.Disconnect, destruction of the component, application quit): with a transport
// object, it is destroyed and dropped and the client's object deactivated, then onDisconnect is raised; in
// every case bConnected is cleared. The flag and the transport object are cleared before any event is raised,
// so a handler sees the client as disconnected. A dropped client is inert until the next network set-up.
// Main thread only.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/Event.h"
#include "net/kvnet/KNetObject.h"

namespace KVPublic::KVNet {

class NetClient : public engine::Component {
public:
    std::unique_ptr<KNetObject> netObj;
    bool bConnected = false;
    engine::Event<int32_t> onCommand;
    engine::Event<> onConnectFail;
    engine::Event<> onDisconnect;

    void DestroyNetClient();
    // The next field of len bytes of the packet being handled as text ("" without a transport object).
    std::string UnpackString(int32_t len);
    // The transport's largest packet, process-wide (the first use of the transport library).
    static int32_t SetClientMaxPackSize(int32_t size);

protected:
    void OnCreate() override;
    void OnFrame() override;
    void OnDestroyed() override;
    void OnQuit() override;

private:
    void Drain();
};

}  // namespace KVPublic::KVNet
