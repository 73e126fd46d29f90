#pragma once
// KVPublic::OlSdk::Plinth::ComponentFactory: the account SDK's carrier scene object "PlinthOrlanSDKPlugin",
// which holds the SDK's components (the web API client's request components among them). Made at the first
// use and kept across scene loads; made again when it is gone (a new player, or the object destroyed).
// GetComponent with IfNotExist::AddNew adds the component when the carrier has none, with ReturnNull answers
// null; AddComponent always adds one. Main thread only.
#include "engine/GameObject.h"
#include "engine/Object.h"

namespace KVPublic::OlSdk::Plinth {

class ComponentFactory {
public:
    enum class IfNotExist { AddNew = 0, ReturnNull = 1 };

    static engine::GameObject* Carrier();

    template <class T>
    static T* GetComponent(IfNotExist ifNotExist) {
        engine::GameObject* carrier = Carrier();
        if (T* found = carrier->GetComponent<T>()) return found;
        return ifNotExist == IfNotExist::AddNew ? carrier->AddComponent<T>() : nullptr;
    }
    template <class T>
    static T* AddComponent() {
        return Carrier()->AddComponent<T>();
    }

private:
    static inline engine::Ref<engine::GameObject> carrier;
};

}  // namespace KVPublic::OlSdk::Plinth
