#pragma once
// KVPublic::PubInterfaceMgr: the SDK's registry of the game's host interface, an SDK singleton. The network
// set-up registers the game's adapter; every SDK module fetches it at each use. Main thread only.
#include "framework/sdk/IPubInterface.h"
#include "framework/sdk/Singleton.h"

namespace KVPublic {

class PubInterfaceMgr : public Singleton<PubInterfaceMgr> {
public:
    // Replaces the registered implementation (none clears it). The registry does not own it: the
    // implementation must stay alive while it is registered (the game's adapter lives for the whole run).
    void SetPubInterface(IPubInterface* pubInstance);
    // The registered implementation, none before the first registration. Never fails, has no other effect.
    IPubInterface* GetPubInterface() const { return pubInstance; }

private:
    IPubInterface* pubInstance = nullptr;
};

}  // namespace KVPublic
