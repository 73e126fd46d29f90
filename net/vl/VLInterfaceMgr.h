#pragma once
// KVPublic::VL::VLInterfaceMgr: the SDK's registry of the current network client object (a NetClient, held
// as a plain engine object). The network set-up fills it; a KVNetClient made later works on what it holds.
// The handle compares as absent once the object is destroyed. Main thread only.
#include "engine/Object.h"
#include "framework/sdk/Singleton.h"

namespace KVPublic::VL {

class VLInterfaceMgr : public KVPublic::Singleton<VLInterfaceMgr> {
public:
    void SetNetInstance(engine::Object* instance) { netInstance = instance; }
    engine::Object* GetNetInstance() const { return netInstance.get(); }

private:
    engine::Ref<engine::Object> netInstance;
};

}  // namespace KVPublic::VL
