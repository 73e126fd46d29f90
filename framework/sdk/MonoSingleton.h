#pragma once
// KVPublic::MonoSingleton<T>: the SDK's component instance. Instance() takes the live one, else the first
// active component of T in the loaded scenes, else makes a scene object named after the type's simple name
// ("TimerManager") with a T on it. Every T component, when created, keeps its object alive across scene loads
// and runs Init; a duplicate on another object then destroys its object (at the end of the frame while the
// game runs). Main thread only (asserted in debug builds).
#include <cassert>
#include <typeinfo>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Scene.h"

namespace KVPublic {

template <class T>
class MonoSingleton : public engine::Component {
public:
    static T* Instance() { return CreateInstance(); }
    static T* CreateInstance() {
        assert(engine::log::OnMainThread());
        if (T* live = _instance.get()) return live;
        if (T* found = engine::scene::FindFirst<T>()) {
            _instance = found;
            return found;
        }
        engine::GameObject* go = engine::GameObject::Create(engine::SimpleTypeName(typeid(T)));
        T* made = go->template AddComponent<T>();
        if (!_instance) _instance = made;
        return _instance.get();
    }
    static bool HasInstance() { return _instance.get() != nullptr; }
    static void DestroyInstance() {
        assert(engine::log::OnMainThread());
        if (T* live = _instance.get()) {
            live->UnInit();
            engine::Destroy(&live->Owner());
        }
        _instance = nullptr;
    }

    virtual void Init() {}
    virtual void UnInit() {}

protected:
    // Derivers that override these call the base first (creation) and last (destruction).
    void OnCreate() override {
        T* live = _instance.get();
        if (live && &live->Owner() != &Owner()) {
            engine::Destroy(&Owner());
        } else if (!live) {
            _instance = dynamic_cast<T*>(this);
        }
        engine::KeepAcrossSceneLoads(&Owner());
        Init();
    }
    void OnDestroyed() override {
        T* live = _instance.get();
        if (live && &live->Owner() == &Owner()) _instance = nullptr;
    }

private:
    static inline engine::Ref<T> _instance;
};

}  // namespace KVPublic
