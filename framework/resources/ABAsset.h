#pragma once
// VAvivozozo::ABAsset: the handle of one asset of a bundle behind the resource manager: its loaded object,
// its reference count and the clones handed out of it. Handles are pooled (a stack: the one released last is
// reused first) and never deleted while the process runs; the pool is never trimmed.
//
// Whether an object is handed out shared or as a clone comes from the type table (TYPE_COPY_DIC): templates
// are cloned on every hand-out; animation clips, sprites, 2D textures, audio and video clips, text assets,
// resource assets (every type derived from it too), materials and sprite atlases are shared; any other type
// is refused.
//
// Main thread only. Every callback a handle keeps is guarded by the handle's generation, which changes each
// time the handle is recycled, so a late completion never reaches a handle that has been reused since.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/assets/AssetStore.h"

namespace VAvivozozo {

// State of an asset handle, and of a bundle's all-assets load.
enum class EAssetLoadStatus : int32_t { None = 0, Wait = 1, Loading = 2, Done = 3, Error = 4 };
const char* ToString(EAssetLoadStatus status);

class ABAsset;
class ABResource;

// Runs when an asset handle's load ends, with the handle (null when the handle was recycled meanwhile).
using AssetLoadedHandler = std::function<void(ABAsset*)>;

class ABAsset {
public:
    // ---- the pool
    // A handle from the pool (or a new one), reset to the name and the bundle handle: state Wait.
    static ABAsset* Create(std::string_view name, ABResource* parent);
    // Recycles the handle (its remaining clones are destroyed) and pushes it onto the pool; nothing for null.
    static void Free(ABAsset* handle);

    // ---- the type table
    // Whether objects of the object's type are handed out as clones (true), shared (false), or refused
    // (none). Looked up by the run-time type, then by the listed base types.
    static std::optional<bool> CopyTypeOf(const engine::Object* object);

    // In state None only: name, bundle handle, state Wait. Any other state raises engine::InvalidOperation
    // with the text "待处理" and changes nothing.
    void Reset(std::string_view name, ABResource* parent);
    // Drops the object, the request and the waiting callbacks, destroys every clone still out, and goes back
    // to state None. Nothing in state None.
    void Recycle();

    // In state Wait only ("待处理" otherwise): with a request the handle waits for it (Loading); without one
    // it ends Error (and its waiting callbacks run).
    void SetLoading(std::shared_ptr<engine::AssetRequest> request);
    // In state Wait or Loading only ("待处理" otherwise): stores the object and ends Done when the type table
    // accepts its type, else Error ("Use not define type: <type>" for a refused type, silently for nothing).
    // Then the waiting callbacks run in order with this handle, and the chain is emptied.
    void SetLoaded(engine::Object* object);

    // One hand-out: null unless Done; counts one reference and gives the shared object, or a new clone (under
    // parent when given, else at the scene root) recorded among the clones.
    engine::Object* Get(engine::GameObject* parent = nullptr);
    // Releases one hand-out, by the object's id (a destroyed clone is released by its id too). A clone leaves
    // the clone list and is destroyed (the answer is true); for the shared object the answer is whether the
    // count reached 0. On a handle that is not Done: the error "Destroy obj failed --> ABAsset not load
    // done", a clone of it is destroyed, and the answer is true.
    bool Free(uint64_t objectId);
    bool Free(engine::Object* object) { return object ? Free(object->Id()) : false; }

    // A handle that is neither Wait nor Loading runs the handler at once (the answer is 0); otherwise it
    // joins the chain and the answer is a token for UnregisterLoadedCallback. Nothing for no handler.
    uint64_t RegisterLoadedCallback(AssetLoadedHandler handler);
    void UnregisterLoadedCallback(uint64_t token);

    struct Clone {
        uint64_t id = 0;
        engine::Ref<engine::GameObject> object;
    };
    // The clones handed out and not yet freed, oldest first.
    const std::vector<Clone>& GetClones() const { return m_clones; }

    EAssetLoadStatus LoadStatus() const { return m_status; }
    const std::string& Name() const { return m_name; }
    int32_t RefCount() const { return m_refCount; }
    ABResource* Parent() const { return m_parent; }
    // The loaded object (kept also when its type was refused); null before the load or once destroyed.
    engine::Object* Asset() const { return m_asset.get(); }
    bool IsUseCopy() const { return m_isUseCopy; }
    uint32_t Generation() const { return m_generation; }

    // Counters of the pool: handles ever made, and handles idle in the pool now.
    static size_t CreatedCount();
    static size_t PooledCount();

private:
    ABAsset() = default;
    void OnRequestCompleted(engine::AsyncOperation& op);
    void RunLoadedCallbacks();
    void Count(int delta);

    engine::Ref<engine::Object> m_asset;
    uint64_t m_assetId = 0;
    std::shared_ptr<engine::AssetRequest> m_request;
    std::vector<std::pair<uint64_t, AssetLoadedHandler>> m_loadedCallback;
    std::vector<Clone> m_clones;
    bool m_isUseCopy = false;
    EAssetLoadStatus m_status = EAssetLoadStatus::None;
    std::string m_name;
    int32_t m_refCount = 0;
    ABResource* m_parent = nullptr;
    uint32_t m_generation = 0;
};

}  // namespace VAvivozozo
