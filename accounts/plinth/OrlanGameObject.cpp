/*
 * Makes the owning object outlive scene changes before derived start-up code runs.
 */
#include "accounts/plinth/OrlanGameObject.h"

#include "engine/GameObject.h"

namespace KVPublic::OlSdk::Plinth {

void OrlanGameObject::OnCreate() {
    engine::KeepAcrossSceneLoads(&Owner());
    OnAwake();
}

}  // namespace KVPublic::OlSdk::Plinth
