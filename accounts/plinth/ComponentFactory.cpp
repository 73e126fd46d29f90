/*
 * Creates the carrier object when the kept reference tests empty, marks it to survive scene loads,
 * and returns it.
 */
#include "accounts/plinth/ComponentFactory.h"

namespace KVPublic::OlSdk::Plinth {

engine::GameObject* ComponentFactory::Carrier() {
    if (!carrier) {
        engine::GameObject* object = engine::GameObject::Create("PlinthOrlanSDKPlugin");
        engine::KeepAcrossSceneLoads(object);
        carrier = object;
    }
    return carrier.get();
}

}  // namespace KVPublic::OlSdk::Plinth
