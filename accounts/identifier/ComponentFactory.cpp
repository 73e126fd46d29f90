/*
 * Hands out one shared carrier, testing the held reference at each call, so callers should ask
 * again rather than keep the pointer.
 */
#include "accounts/identifier/ComponentFactory.h"

namespace KVPublic::UniqueIdentifier::Core {

engine::GameObject* ComponentFactory::Carrier() {
    if (!carrier) {
        engine::GameObject* object = engine::GameObject::Create("KVPublic.UniqueIdentifier");
        engine::KeepAcrossSceneLoads(object);
        carrier = object;
    }
    return carrier.get();
}

}  // namespace KVPublic::UniqueIdentifier::Core
