#pragma once
// KVPublic::VL::NetClientMgr: the SDK's registry of the current game connection, the NetInterface every SDK
// module uses. The network set-up fills it; it keeps the last one until the next set-up. Main thread only.
#include <memory>

#include "framework/sdk/Singleton.h"
#include "net/vl/NetInterface.h"

namespace KVPublic::VL {

class NetClientMgr : public KVPublic::Singleton<NetClientMgr> {
public:
    void SetNetInstance(std::shared_ptr<NetInterface> instance) { netInstance = std::move(instance); }
    const std::shared_ptr<NetInterface>& GetNetInstance() const { return netInstance; }

private:
    std::shared_ptr<NetInterface> netInstance;
};

}  // namespace KVPublic::VL
