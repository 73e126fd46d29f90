#pragma once
// KVPublic::Singleton<T>: the SDK's lazily created instance of a plain class, without a lock (main thread
// only; debug builds assert it). The instance is stored before its Init runs, so Init can already reach it
// through Instance(); DestroyInstance runs UnInit and forgets it, and the next Instance() makes a new one.
//
// An instance handed out stays valid until the process ends, also after DestroyInstance (the binding layer
// and other holders may still point at it).
#include <cassert>
#include <memory>
#include <vector>

#include "engine/Log.h"

namespace KVPublic {

template <class T>
class Singleton {
public:
    Singleton() = default;
    virtual ~Singleton() = default;
    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;

    static T& Instance() { return CreateInstance(); }
    static T& GetInstance() { return CreateInstance(); }
    static T& CreateInstance() {
        assert(engine::log::OnMainThread());
        if (!s_instance) {
            auto owned = std::make_unique<T>();
            s_instance = owned.get();
            Kept().push_back(std::move(owned));
            s_instance->Init();
        }
        return *s_instance;
    }
    static bool HasInstance() { return s_instance != nullptr; }
    static void DestroyInstance() {
        assert(engine::log::OnMainThread());
        if (T* p = s_instance) {
            p->UnInit();
            s_instance = nullptr;
        }
    }

    virtual void Init() {}
    virtual void UnInit() {}

private:
    static std::vector<std::unique_ptr<T>>& Kept() {
        static auto* kept = new std::vector<std::unique_ptr<T>>();  // never destroyed: see above
        return *kept;
    }
    static inline T* s_instance = nullptr;
};

}  // namespace KVPublic
