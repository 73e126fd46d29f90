#pragma once
// VAvivozozo::ABResource: the handle of one asset bundle behind the resource manager: its direct
// dependencies, the bundles depending on it, its loaded bundle, and the handles of the assets asked for from
// it. Handles are pooled like asset handles (a stack, never trimmed, never deleted while the process runs).
//
// Loading ends in Done or Error on every road: a dependency that fails is counted as answered (the bundle's
// own file is loaded as the synchronous road does), a dependency cycle is not waited for on the asynchronous
// road ("Load AB(<name>) in loop"), and a completion arriving for a handle that has been recycled since is
// dropped (its bundle open is ended). The synchronous road walks the dependencies with a work list of its
// own, and the asynchronous road starts the loads of dependencies one after another, so no dependency chain,
// however deep, recurses on the native stack.
//
// Main thread only.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/assets/AssetBundle.h"
#include "framework/resources/ABAsset.h"

namespace VAvivozozo {

// State of a bundle handle.
enum class EResourceLoadStatus : int32_t {
    None = 0,
    Wait = 1,
    WaitDependencies = 2,
    Loading = 3,
    Done = 4,
    Error = 5
};
const char* ToString(EResourceLoadStatus status);

class ABResourceLoadRequest;

class ABResource {
public:
    // ---- the pool
    static ABResource* Create(std::string_view abName);
    static void Free(ABResource* handle);

    // In state None only (else the error "Reset ABResource failed!" and no change): state Wait, all-assets
    // state Wait, the (lower-case) name.
    void Reset(std::string_view abName);
    // Releases the load request, leaves the dependants sets of the dependencies, recycles every asset handle
    // (remaining clones are destroyed), unloads the bundle with every object loaded from it, and goes back to
    // state None. Nothing in state None.
    void Recycle();

    // The synchronous load of the bundle and, first, of its dependencies (their assets are not loaded).
    void Load();
    // The asynchronous load (state Wait only): every direct dependency with all its assets, then the file.
    void LoadAsync();

    // A synchronous asset load; null when the bundle is not Done. Otherwise the asset handle, whatever its
    // state.
    ABAsset* LoadAsset(std::string_view assetName, const engine::AssetType& type);
    template <class T>
    ABAsset* LoadAsset(std::string_view assetName) {
        return LoadAsset(assetName, engine::AssetType::Of<T>());
    }
    // An asynchronous asset load: the handler runs with the asset handle once its load ends (at once when it
    // has ended already), or with null when the bundle has failed.
    void LoadAssetAsync(std::string_view assetName, const engine::AssetType& type,
                        AssetLoadedHandler handler);
    template <class T>
    void LoadAssetAsync(std::string_view assetName, AssetLoadedHandler handler) {
        LoadAssetAsync(assetName, engine::AssetType::Of<T>(), std::move(handler));
    }
    void LoadAllAssets();
    // The callback gets true once every asset of the bundle is loaded, false when that failed.
    void LoadAllAssetsAsync(std::function<void(bool)> callback);
    void RegisterBundleLoadedCallback(std::function<void()> callback);
    void RegisterAllAssetsLoadedCallback(std::function<void(bool)> callback);

    ABAsset* GetOrCreateAsset(std::string_view assetName);
    // State Wait only: the direct dependencies from the manager (which raises "AssetBundleManifest is null"
    // without a manifest); this handle joins each one's dependants.
    void InitDepedencies();
    void RemoveBeDependen(ABResource* handle);
    // The dependants; null before the first one joined.
    const std::vector<ABResource*>* GetBedependecies() const {
        return m_hasBeDependencies ? &m_beDependencies : nullptr;
    }
    const std::vector<ABResource*>& Dependencies() const { return m_dependencies; }
    void FreeAsyncLoadRequest();

    void LoadCompeleted(engine::AssetBundle* bundle);
    void LoadAsyncCompelted(engine::AssetBundle* bundle);
    void AllAssetsLoadCompeleted();

    // Releasable: Done or Error, no dependants, and no asset handle holding a reference.
    bool CanRecycle() const {
        return (m_status == EResourceLoadStatus::Done || m_status == EResourceLoadStatus::Error) &&
               m_beDependencies.empty() && m_liveAssets == 0;
    }
    EResourceLoadStatus LoadStatus() const { return m_status; }
    EAssetLoadStatus AllAssetLoadedStatus() const { return m_allAssetLoadedStatus; }
    const std::string& ABName() const { return m_abName; }
    engine::AssetBundle* Bundle() const { return m_bundle.get(); }
    ABResourceLoadRequest* AsyncLoadRequest() const { return m_asyncLoadRequest; }
    // The asset handles in the order they were first asked for.
    const std::vector<ABAsset*>& Assets() const { return m_assetOrder; }
    uint32_t Generation() const { return m_generation; }

    // Asset handles of this bundle with a reference count above 0 (kept by the asset handles).
    void CountLiveAsset(int delta) { m_liveAssets += delta; }
    // Insertion stamp of the manager's live table, for its release order.
    uint64_t TableStamp() const { return m_tableStamp; }
    void TableStamp(uint64_t stamp) { m_tableStamp = stamp; }

    static size_t CreatedCount();
    static size_t PooledCount();

    // While an asynchronous load is being started, queues work for the outermost start to run after the
    // current step (true); otherwise false, and the caller runs the work itself.
    static bool Defer(std::function<void()> work);

private:
    ABResource() = default;
    void StartRequest();
    void AnswerAllAssets(const std::function<void(bool)>& callback, bool success);
    void OnAllAssetsRequestCompleted(engine::AsyncOperation& op);

    // Asset handles by the asset name with ASCII case folded (the bundle's look-up ignores case too).
    std::unordered_map<std::string, ABAsset*> m_assets;
    std::vector<ABAsset*> m_assetOrder;
    engine::Ref<engine::AssetBundle> m_bundle;
    ABResourceLoadRequest* m_asyncLoadRequest = nullptr;
    std::vector<ABResource*> m_dependencies;
    std::vector<ABResource*> m_beDependencies;
    bool m_hasBeDependencies = false;
    std::vector<std::function<void()>> m_bundleLoadedCallback;
    std::vector<std::function<void(bool)>> m_allAssetLoadedCallback;
    std::shared_ptr<engine::AssetRequest> m_allAssetsRequest;
    EAssetLoadStatus m_allAssetLoadedStatus = EAssetLoadStatus::None;
    EResourceLoadStatus m_status = EResourceLoadStatus::None;
    std::string m_abName;
    int32_t m_liveAssets = 0;
    uint64_t m_tableStamp = 0;
    uint32_t m_generation = 0;
    bool m_requestStarted = false;
};

}  // namespace VAvivozozo
