/*
 * Manages pooled handles that follow one asset from load to release. Create takes an idle handle
 * or makes one and sets it to Wait; SetLoading or SetLoaded then brings it to Done or Error and
 * runs the waiting callbacks. Get hands out the shared object or a fresh clone and counts it, and
 * Free with an object id takes it back. The parent bundle hears when a handle's count leaves or
 * returns to zero. The pool and the type cache are shared by all handles without a lock, so calls
 * must not overlap across threads.
 */
#include "framework/resources/ABAsset.h"

#include <typeindex>
#include <unordered_map>

#include "engine/Errors.h"
#include "engine/assets/AnimationClip.h"
#include "engine/assets/AudioClip.h"
#include "engine/assets/Material.h"
#include "engine/assets/ResourceAsset.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/Template.h"
#include "engine/assets/TextAsset.h"
#include "engine/assets/Texture.h"
#include "framework/log/Log.h"
#include "framework/resources/ABResource.h"

namespace VAvivozozo {
namespace {

constexpr const char* kStateMisuse = "待处理";

struct Pool {
    std::vector<std::unique_ptr<ABAsset>> all;  // every handle ever made, for the life of the process
    std::vector<ABAsset*> idle;                 // the stack of recycled handles
};
Pool& ThePool() {
    // Allocated once and not deleted, so handles stay valid while other static objects are
    // destroyed at exit.
    static auto* pool = new Pool();
    return *pool;
}

// The listed types, in the table's order; none of them derives from another, so the first match by
// dynamic_cast is the nearest listed base of any type.
struct TypeRow {
    bool (*isA)(const engine::Object*);
    // True when Get must clone the asset, false when callers share the loaded object itself.
    bool copy;
};
template <class T>
bool IsA(const engine::Object* o) {
    return dynamic_cast<const T*>(o) != nullptr;
}
const TypeRow kTypeTable[] = {
    {&IsA<engine::Template>, true},   {&IsA<engine::AnimationClip>, false},
    {&IsA<engine::Sprite>, false},    {&IsA<engine::Texture2D>, false},
    {&IsA<engine::AudioClip>, false}, {&IsA<engine::VideoClip>, false},
    {&IsA<engine::TextAsset>, false}, {&IsA<engine::ResourceAsset>, false},
    {&IsA<engine::Material>, false},  {&IsA<engine::SpriteAtlas>, false},
};

}  // namespace

const char* ToString(EAssetLoadStatus status) {
    switch (status) {
        case EAssetLoadStatus::None:
            return "None";
        case EAssetLoadStatus::Wait:
            return "Wait";
        case EAssetLoadStatus::Loading:
            return "Loading";
        case EAssetLoadStatus::Done:
            return "Done";
        case EAssetLoadStatus::Error:
            return "Error";
    }
    return "?";
}

// Says whether objects of this run-time type are cloned (true) or shared (false); empty for null
// or a type outside the table. The answer depends on the type alone, so the casts run once per
// type and later calls use the cache.
std::optional<bool> ABAsset::CopyTypeOf(const engine::Object* object) {
    if (!object) return std::nullopt;
    // -1 refused, 0 shared, 1 cloned; one entry per run-time type met.
    static auto* cache = new std::unordered_map<std::type_index, int8_t>();
    std::type_index type(typeid(*object));
    auto it = cache->find(type);
    if (it == cache->end()) {
        int8_t v = -1;
        for (const TypeRow& row : kTypeTable)
            if (row.isA(object)) {
                v = row.copy ? 1 : 0;
                break;
            }
        it = cache->emplace(type, v).first;
    }
    if (it->second < 0) return std::nullopt;
    return it->second == 1;
}

// ---------------------------------------------------------------- pool

ABAsset* ABAsset::Create(std::string_view name, ABResource* parent) {
    Pool& pool = ThePool();
    ABAsset* handle;
    if (!pool.idle.empty()) {
        handle = pool.idle.back();
        pool.idle.pop_back();
    } else {
        // The vector holds pointers, so its growth does not move the handles that callers already
        // have.
        pool.all.push_back(std::unique_ptr<ABAsset>(new ABAsset()));
        handle = pool.all.back().get();
    }
    handle->Reset(name, parent);
    return handle;
}

// Recycles the handle and puts it on top of the idle stack, where the next Create finds it. The
// caller must drop its pointer and hand it back once per Create.
void ABAsset::Free(ABAsset* handle) {
    if (!handle) return;
    handle->Recycle();
    ThePool().idle.push_back(handle);
}

size_t ABAsset::CreatedCount() {
    return ThePool().all.size();
}

size_t ABAsset::PooledCount() {
    return ThePool().idle.size();
}

// ---------------------------------------------------------------- state

void ABAsset::Reset(std::string_view name, ABResource* parent) {
    // A handle must have been recycled, or be new, before it gets a name and parent; otherwise the
    // state of its last use would leak into the next.
    if (m_status != EAssetLoadStatus::None) throw engine::InvalidOperation(kStateMisuse);
    m_name.assign(name);
    m_status = EAssetLoadStatus::Wait;
    m_parent = parent;
}

void ABAsset::Recycle() {
    if (m_status == EAssetLoadStatus::None) return;
    // Makes a completion still pending from this use, and any callback chain now running, see that
    // the handle has moved on.
    ++m_generation;
    m_asset.Reset();
    m_assetId = 0;
    m_request.reset();
    m_loadedCallback.clear();
    for (Clone& c : m_clones)
        if (engine::GameObject* o = c.object.get()) engine::Destroy(o);
    m_clones.clear();
    m_isUseCopy = false;
    m_status = EAssetLoadStatus::None;
    m_name.clear();
    // Takes back the +1 that Count reported when the first object was handed out. This must come
    // before the count and parent are cleared.
    if (m_refCount > 0 && m_parent) m_parent->CountLiveAsset(-1);
    m_refCount = 0;
    m_parent = nullptr;
}

void ABAsset::SetLoading(std::shared_ptr<engine::AssetRequest> request) {
    if (m_status != EAssetLoadStatus::Wait) throw engine::InvalidOperation(kStateMisuse);
    if (!request) {
        // No request will ever answer: the load has ended, and whoever waits is told so.
        m_status = EAssetLoadStatus::Error;
        RunLoadedCallbacks();
        return;
    }
    // Status and request are set before the handler is attached, because OnRequestCompleted
    // ignores a completion that arrives outside Loading. The captured generation stops a late
    // completion from touching a handle that was recycled and reused meanwhile.
    m_status = EAssetLoadStatus::Loading;
    m_request = request;
    uint32_t gen = m_generation;
    request->OnCompleted([this, gen](engine::AsyncOperation& op) {
        if (gen == m_generation) OnRequestCompleted(op);
    });
}

void ABAsset::OnRequestCompleted(engine::AsyncOperation& op) {
    if (m_status != EAssetLoadStatus::Loading) return;
    if (!op.IsDone()) {
        m_request.reset();
        m_status = EAssetLoadStatus::Error;
        Log::Error("LoadAsync Asset({0}) Failed!", m_name);
        RunLoadedCallbacks();
        return;
    }
    // The cast holds because SetLoading attaches this handler to an AssetRequest.
    SetLoaded(static_cast<engine::AssetRequest&>(op).GetAsset());
}

// Ends the load, either directly from Wait or through a completed request. A null object or a type
// outside the table ends in Error, and the callbacks run in both outcomes, so they must check the
// status.
void ABAsset::SetLoaded(engine::Object* object) {
    if (m_status != EAssetLoadStatus::Wait && m_status != EAssetLoadStatus::Loading)
        throw engine::InvalidOperation(kStateMisuse);
    m_request.reset();
    m_asset.Reset(object);
    m_assetId = object ? object->Id() : 0;
    m_status = EAssetLoadStatus::Error;
    if (object) {
        if (std::optional<bool> copy = CopyTypeOf(object)) {
            m_isUseCopy = *copy;
            m_status = EAssetLoadStatus::Done;
        } else {
            Log::Error("Use not define type: " + object->TypeName());
        }
    }
    RunLoadedCallbacks();
}

void ABAsset::RunLoadedCallbacks() {
    if (m_loadedCallback.empty()) return;
    // The list is moved out first, so handlers that register or unregister during the run do not
    // disturb the loop. If the first of three handlers recycles the handle, the other two receive
    // null.
    auto chain = std::move(m_loadedCallback);
    m_loadedCallback.clear();
    uint32_t gen = m_generation;
    for (auto& entry : chain)
        // A handler may release the bundle, which recycles this handle: the later ones learn the load is
        // over.
        entry.second(gen == m_generation ? this : nullptr);
}

// ---------------------------------------------------------------- hand-outs

void ABAsset::Count(int delta) {
    // The parent counts handles in use, not objects, so it is told just at the edges: 0 to 1 sends
    // +1, 1 to 2 sends nothing, 1 to 0 sends -1. A decrease at 0 stays at 0 and sends nothing.
    int32_t before = m_refCount;
    m_refCount += delta;
    if (m_refCount < 0) m_refCount = 0;
    if (m_parent) {
        if (before == 0 && m_refCount > 0) m_parent->CountLiveAsset(+1);
        if (before > 0 && m_refCount == 0) m_parent->CountLiveAsset(-1);
    }
}

// Returns null unless the load is Done and the object still exists. The count rises after cloning
// has succeeded, so a failed clone leaves it unchanged.
engine::Object* ABAsset::Get(engine::GameObject* parent) {
    if (m_status != EAssetLoadStatus::Done) return nullptr;
    engine::Object* object = m_asset.get();
    if (!object) return nullptr;
    if (!m_isUseCopy) {
        Count(+1);
        return object;
    }
    engine::GameObject* clone = nullptr;
    if (auto* t = dynamic_cast<engine::Template*>(object))
        clone = t->Instantiate(parent);
    else if (auto* g = dynamic_cast<engine::GameObject*>(object))
        clone = engine::Instantiate(*g, parent);
    if (!clone) return nullptr;
    Count(+1);
    // The id is kept beside the reference so that Free can still match the entry when the
    // reference reads null.
    m_clones.push_back(Clone{clone->Id(), engine::Ref<engine::GameObject>(clone)});
    return clone;
}

// Takes back one handed-out object. For the asset's own id the result tells whether the count has
// reached zero: after two Gets of a shared asset, the first Free gives false and the second true.
// Other ids give true.
bool ABAsset::Free(uint64_t objectId) {
    auto takeClone = [&]() -> bool {
        // Most often the clone made last is freed first.
        for (size_t i = m_clones.size(); i-- > 0;) {
            if (m_clones[i].id != objectId) continue;
            engine::GameObject* o = m_clones[i].object.get();
            // The entry leaves the list before Destroy runs, so a nested Free with the same id
            // cannot find it again.
            m_clones.erase(m_clones.begin() + static_cast<std::ptrdiff_t>(i));
            if (o) engine::Destroy(o);
            return true;
        }
        return false;
    };
    if (m_status != EAssetLoadStatus::Done) {
        Log::Error("Destroy obj failed --> ABAsset not load done");
        takeClone();
        return true;
    }
    Count(-1);
    if (objectId != m_assetId) {
        takeClone();
        return true;
    }
    return m_refCount == 0;
}

uint64_t ABAsset::RegisterLoadedCallback(AssetLoadedHandler handler) {
    if (!handler) return 0;
    // Outside Wait and Loading no later event would run the handler, so it is called at once. The
    // 0 returned means there is nothing to unregister; real tokens start at 1.
    if (m_status != EAssetLoadStatus::Wait && m_status != EAssetLoadStatus::Loading) {
        handler(this);
        return 0;
    }
    static uint64_t next = 0;
    uint64_t token = ++next;
    m_loadedCallback.emplace_back(token, std::move(handler));
    return token;
}

// An unknown token, 0 included, changes nothing. Once RunLoadedCallbacks has taken the list, its
// tokens are no longer found here, so a handler in that chain still runs.
void ABAsset::UnregisterLoadedCallback(uint64_t token) {
    for (auto it = m_loadedCallback.begin(); it != m_loadedCallback.end(); ++it)
        if (it->first == token) {
            m_loadedCallback.erase(it);
            return;
        }
}

}  // namespace VAvivozozo
