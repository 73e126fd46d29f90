#pragma once
// VAvivozozo::Resource: one bundle of the polled resource pool. It loads its bundle asynchronously once its
// dependencies count as loaded, then its requested assets one per poll (or all of them for the Lua functions
// waiting for all assets), and runs the waiting callbacks. Nothing happens between polls (Update).
//
// Handles that leave the lists without being served (merged into another request for the same asset, dropped
// for an asset the bundle does not hold, replaced) go back to their pool. Asset names compare ignoring ASCII
// case. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/AssetBundle.h"
#include "framework/resources/AssetType.h"
#include "framework/resources/IAsset.h"
#include "lua/Lua.h"

namespace VAvivozozo {

class Resource {
public:
    Resource(std::string abName, std::shared_ptr<IAsset> handle);

    void Init(std::string abName, std::shared_ptr<IAsset> handle);
    void Reset(std::string abName, std::shared_ptr<IAsset> handle) {
        Init(std::move(abName), std::move(handle));
    }

    const std::string& AbName() const { return _abName; }
    bool IsError() const { return _isError; }
    bool IsBundleLoaded() const { return static_cast<bool>(_bundle); }
    // The bundle is loaded, no asset is loading and no Lua function waits for all assets.
    bool IsDone() const { return IsBundleLoaded() && _assetsLoading.empty() && onAllAssetsLoaded.empty(); }
    bool AsyncLoadingBundle() const { return _abRequest && !_abRequest->IsDone(); }

    // One poll.
    void Update();
    void LoadAssetBundle();
    void LoadAssetBundleSync();
    void LoadAssets();
    void LoadAllAssets();
    engine::Object* LoadAssetSync(std::shared_ptr<IAsset> handle);

    void AddToAssetsLoading(std::shared_ptr<IAsset> handle);
    void AddToAssetsLoaded(std::shared_ptr<IAsset> handle);
    std::shared_ptr<IAsset> GetAssetFromLoaded(std::string_view name) const;
    std::shared_ptr<IAsset> GetAssetFromLoading(std::string_view name) const;
    void RemoveFromAssetsLoaded(std::string_view name);

    void AllAssetsLoadedCallback(bool success);
    void OnDepLoaded(std::string_view dependency, bool success);
    void UnregCallback(std::string_view name);
    void UnregCallback();
    void Recycle();

    const std::vector<std::shared_ptr<IAsset>>& AssetsLoading() const { return _assetsLoading; }
    const std::vector<std::shared_ptr<IAsset>>& AssetsLoaded() const { return _assetsLoaded; }
    engine::AssetBundle* Bundle() const { return _bundle.get(); }

    ResourceType type = ResourceType::NONE;
    int32_t dependenceCount = 0;
    bool isDepsLoaded = false;
    int32_t depLoaded = 0;
    int32_t depFailed = 0;
    // Set and filled by the pool's client; the entry only reads and clears them.
    std::function<void(const std::string& abName, bool success)> onBundleLoaded;
    std::vector<lua::Function> onAllAssetsLoaded;

private:
    void Give(const std::shared_ptr<IAsset>& handle);

    std::string _abName;
    std::string _fullPath;
    std::vector<std::shared_ptr<IAsset>> _assetsLoading;
    std::vector<std::shared_ptr<IAsset>> _assetsLoaded;
    engine::Ref<engine::AssetBundle> _bundle;
    std::shared_ptr<engine::AssetBundleRequest> _abRequest;
    std::shared_ptr<engine::AssetRequest> _allAssetsRequest;
    bool _isError = false;
};

}  // namespace VAvivozozo
