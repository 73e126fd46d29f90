/*
 * Installs a fresh GSOrlan on each run; an existing component is reused and lets go of its earlier
 * implementation, so a new transport must be set beforehand.
 */
#include "accounts/plinth/gameserver/GSOrlanLoader.h"

#include <memory>

#include "accounts/plinth/ComponentFactory.h"
#include "accounts/plinth/gameserver/GSOrlan.h"
#include "accounts/plinth/gameserver/GSOrlanGameObject.h"

namespace KVPublic::OlSdk::Plinth::GameServer {

OrlanGameObject* GSOrlanLoader::OLGameObject() {
    auto* carrier = ComponentFactory::GetComponent<GSOrlanGameObject>(ComponentFactory::IfNotExist::AddNew);
    carrier->Orlan = std::make_shared<GSOrlan>();
    return carrier;
}

}  // namespace KVPublic::OlSdk::Plinth::GameServer
