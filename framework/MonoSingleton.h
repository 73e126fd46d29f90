#pragma once
// VAvivozozo::MonoSingleton<T>: the one live component of type T, never created by the base. Instance() is
// the recorded live component, else the first active component of T in the loaded scenes (scene search order:
// loaded scenes in load order, then the keep-alive scene, each depth-first in sibling order); when there is
// none it reports "MonoSingleton not found." at the Fatal level of VAvivozozo::Log (written nowhere) on every
// read and answers null.
//
// Creation step: the first component records itself (a component that a read of Instance() recorded before
// its creation step counts as the first); a later one destroys its whole scene object at the end of the
// frame. Destroy step: the first component forgets the record. Quit step: the record is forgotten. Derivers
// call the base creation step first and the base destroy step last. Main thread only (asserted in debug
// builds).
#include <cassert>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Player.h"
#include "engine/Scene.h"
#include "framework/log/Log.h"

namespace VAvivozozo {

template <class T>
class MonoSingleton : public engine::Component {
public:
    static T* Instance() {
        assert(engine::log::OnMainThread());
        if (T* live = m_Instance.get()) return live;
        m_Instance = engine::Player::Current() ? engine::scene::FindFirst<T>() : nullptr;
        if (T* found = m_Instance.get()) return found;
        Log::Fatal("MonoSingleton not found.");
        return nullptr;
    }

protected:
    void OnCreate() override {
        T* self = dynamic_cast<T*>(this);
        T* live = m_Instance.get();
        if (!live || live == self) {
            m_IsFirstSingleton = true;
            m_Instance = self;
        } else {
            engine::Destroy(&Owner());
        }
    }
    void OnDestroyed() override {
        if (m_IsFirstSingleton) m_Instance = nullptr;
    }
    void OnQuit() override { m_Instance = nullptr; }

    bool m_IsFirstSingleton = false;

private:
    static inline engine::Ref<T> m_Instance;
};

}  // namespace VAvivozozo
