#pragma once
// What the network set-up touches of the purchase manager, until the payment subsystem is built:
// VAvivozozo::IAPMgr, one component in the scene whose connection adapter (vLNetObj) is null until its own
// initialisation makes it, and VLNetObj, the adapter through which it builds, sends and reads its packets.
// SetNetObj replaces the connection and has no other effect. Main thread only.
#include <memory>

#include "framework/MonoSingleton.h"
#include "net/vl/NetInterface.h"

class VLNetObj {
public:
    void SetNetObj(std::shared_ptr<KVPublic::VL::NetInterface> netObj) { m_netObj = std::move(netObj); }
    const std::shared_ptr<KVPublic::VL::NetInterface>& NetObj() const { return m_netObj; }

private:
    std::shared_ptr<KVPublic::VL::NetInterface> m_netObj;
};

namespace VAvivozozo {

class IAPMgr : public MonoSingleton<IAPMgr> {
public:
    std::unique_ptr<VLNetObj> vLNetObj;
};

}  // namespace VAvivozozo
