#pragma once
// VAvivozozo::Singleton<T>: a lazily created process-wide instance of a plain class, created under a lock of
// its own per T. The fast path is one acquire load; the instance is stored (release) before Init runs, so an
// Init that reads Instance() on the same thread gets it without entering the lock again. A failure of T's
// constructor or of Init reaches the reader once the lock is released; after a failed Init the stored
// instance stays and later reads return it without running Init again. DestroyInstance calls Destroy and
// forgets the instance (no lock); the next read makes a new one.
//
// An instance handed out stays valid until the process ends, also after DestroyInstance: the binding layer
// and other holders may still point at it.
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace VAvivozozo {

template <class T>
class Singleton {
public:
    Singleton() = default;
    virtual ~Singleton() = default;
    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;

    static T& Instance() {
        if (T* p = m_Instance.load(std::memory_order_acquire)) return *p;
        std::lock_guard lock(m_lock);
        if (T* p = m_Instance.load(std::memory_order_relaxed)) return *p;
        auto owned = std::make_unique<T>();
        T* p = owned.get();
        Kept().push_back(std::move(owned));
        m_Instance.store(p, std::memory_order_release);
        p->Init();
        return *p;
    }

    static void DestroyInstance() {
        T* p = m_Instance.load(std::memory_order_acquire);
        if (!p) return;
        p->Destroy();
        m_Instance.store(nullptr, std::memory_order_release);
    }

    // Whether an instance is stored now (for callers that must not create one).
    static bool HasInstance() { return m_Instance.load(std::memory_order_acquire) != nullptr; }

    virtual void Init() {}
    virtual void Destroy() {}

private:
    // Guarded by m_lock.
    static std::vector<std::unique_ptr<T>>& Kept() {
        static auto* kept = new std::vector<std::unique_ptr<T>>();  // never destroyed: see above
        return *kept;
    }

    static inline std::atomic<T*> m_Instance{nullptr};
    static inline std::mutex m_lock;
};

}  // namespace VAvivozozo
