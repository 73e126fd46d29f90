#pragma once
// KVPublic::UniqueIdentifier::Core::ComponentFactory: the device identifier's carrier scene object
// "KVPublic.UniqueIdentifier", which holds its request components. Made at the first use and kept across
// scene loads; made again when it is gone (a new player, or the object destroyed). Main thread only.
#include "engine/GameObject.h"
#include "engine/Object.h"

namespace KVPublic::UniqueIdentifier::Core {

class ComponentFactory {
public:
    static engine::GameObject* Carrier();

private:
    static inline engine::Ref<engine::GameObject> carrier;
};

}  // namespace KVPublic::UniqueIdentifier::Core
