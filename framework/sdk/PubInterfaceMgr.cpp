/*
 * Swaps the host interface pointer that later GetPubInterface calls return.
 */
#include "framework/sdk/PubInterfaceMgr.h"

namespace KVPublic {

void PubInterfaceMgr::SetPubInterface(IPubInterface* pub) {
    pubInstance = pub;
}

}  // namespace KVPublic
