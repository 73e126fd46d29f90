#include "engine/Object.h"

#include <cxxabi.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "engine/FrameLoop.h"

namespace engine {
namespace {

std::atomic<uint64_t> g_nextId{1};

// Every live object, for registry queries. Objects may be made on loader threads, hence the lock.
struct Registry {
    std::mutex mutex;
    std::vector<Object*> objects;  // holes are compacted on query
};

Registry& R() {
    static Registry* r = new Registry();
    return *r;
}

}  // namespace

std::string DottedTypeName(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    std::string name = status == 0 && demangled ? demangled.get() : type.name();
    std::string out;
    out.reserve(name.size());
    for (size_t i = 0; i < name.size(); ++i) {
        if (name[i] == ':' && i + 1 < name.size() && name[i + 1] == ':') {
            out += '.';
            ++i;
        } else {
            out += name[i];
        }
    }
    return out;
}

std::string SimpleTypeName(const std::type_info& type) {
    std::string dotted = DottedTypeName(type);
    // Only the part before template arguments counts when looking for the last segment.
    size_t end = dotted.find('<');
    size_t dot = dotted.rfind('.', end == std::string::npos ? std::string::npos : end);
    return dot == std::string::npos ? dotted : dotted.substr(dot + 1);
}

Object::Object() : Object(std::string()) {}

Object::Object(std::string name)
    : m_name(std::move(name)), m_id(g_nextId.fetch_add(1, std::memory_order_relaxed)) {
    std::lock_guard lock(R().mutex);
    m_registryIndex = R().objects.size();
    R().objects.push_back(this);
}

Object::~Object() {
    if (m_anchor) {
        m_anchor->object = nullptr;
        if (--m_anchor->refs == 0) delete m_anchor;
        m_anchor = nullptr;
    }
    std::lock_guard lock(R().mutex);
    auto& v = R().objects;
    // Swap-remove keeps removal O(1); creation order is restored by id when listing.
    size_t i = m_registryIndex;
    if (i < v.size() && v[i] == this) {
        v[i] = v.back();
        v[i]->m_registryIndex = i;
        v.pop_back();
    }
}

detail::Anchor* Object::Anchor() {
    if (!m_anchor) m_anchor = new detail::Anchor{this, 1};
    return m_anchor;
}

void Object::DestroyNow() {
    delete this;
}

std::vector<Object*> AllObjects() {
    std::vector<Object*> out;
    {
        std::lock_guard lock(R().mutex);
        out = R().objects;
    }
    std::sort(out.begin(), out.end(), [](const Object* a, const Object* b) { return a->Id() < b->Id(); });
    return out;
}

size_t ObjectCount() {
    std::lock_guard lock(R().mutex);
    return R().objects.size();
}

void Destroy(Object* object, float delay) {
    if (!object || object->m_destroyRequested) return;
    FrameLoop* loop = FrameLoop::Current();
    if (loop && loop->Running()) {
        loop->DeferDestroy(object, delay);
    } else {
        DestroyImmediate(object);
    }
}

// A destroy asked for while another one runs its hooks waits until that one is finished, so that no hook
// ever runs inside a tree that is being taken apart (an object's destroy hook destroying its parent, say).
namespace {
int g_destroyDepth = 0;
std::vector<Ref<Object>> g_destroyQueue;
}  // namespace

void DestroyImmediate(Object* object) {
    if (!object) return;
    object->m_destroyRequested = true;
    if (g_destroyDepth > 0) {
        g_destroyQueue.emplace_back(object);
        return;
    }
    ++g_destroyDepth;
    object->DestroyNow();
    for (size_t i = 0; i < g_destroyQueue.size(); ++i) {
        Ref<Object> next = std::move(g_destroyQueue[i]);
        if (Object* o = next.get()) o->DestroyNow();
    }
    g_destroyQueue.clear();
    --g_destroyDepth;
}

}  // namespace engine
