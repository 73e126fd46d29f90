#pragma once
// VAvivozozo::ResourcePool: the older, polled way of loading bundles and assets, beside the resource manager.
// It owns one entry (VAvivozozo::Resource) per bundle and advances the entries that are loading each time it
// is polled. Bundle names are lower-cased (ASCII). Nothing in the program drives it; a client sets each
// entry's dependency count and reports its dependencies (Resource::OnDepLoaded; with a count of 0 one report
// is enough). Main thread only.
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "framework/resources/Resource.h"

namespace VAvivozozo {

class ResourcePool {
public:
    ResourcePool() = default;

    // One poll: over the loading entries, the first in error is recycled and queued idle, or the first done
    // moves to the loaded map, and the poll ends there; every entry passed on the way is polled itself.
    void Update();
    // The loaded or loading entry of the bundle, else a new (or idle) one in the loading list.
    std::shared_ptr<Resource> Create(std::string_view abName);
    // The same with a requested asset: served at once when the entry holds it loaded, else queued for
    // loading.
    std::shared_ptr<Resource> Create(std::string_view abName, std::shared_ptr<IAsset> handle);
    // The loaded or loading entry, else a new (or idle) one put straight into the loaded map, nothing loaded.
    std::shared_ptr<Resource> CreateSync(std::string_view abName);
    std::shared_ptr<Resource> GetFromLoaded(std::string_view abName) const;
    std::shared_ptr<Resource> GetFromLoading(std::string_view abName) const;
    std::shared_ptr<Resource> GetFromIdle();
    void MoveFromLoadedToLoading(std::string_view abName);
    // Every loaded entry is recycled and queued idle; every loading entry drops its callbacks; then the
    // engine unloads the assets nothing uses any more.
    void RecycleAll();

    const std::vector<std::shared_ptr<Resource>>& Loading() const { return _loadingPool; }
    size_t LoadedCount() const { return _loadedPool.size(); }
    size_t IdleCount() const { return _idlePool.size(); }

private:
    std::shared_ptr<Resource> MakeEntry(const std::string& name, std::shared_ptr<IAsset> handle);
    static void Serve(IAsset& handle, engine::Object* object);
    static bool ServeOrQueue(Resource& r, std::shared_ptr<IAsset> handle);

    std::vector<std::shared_ptr<Resource>> _loadingPool;
    std::unordered_map<std::string, std::shared_ptr<Resource>> _loadedPool;
    std::deque<std::shared_ptr<Resource>> _idlePool;
};

}  // namespace VAvivozozo
