/*
 * Keeps bundle entries in a loading list, a map of loaded entries keyed by lower-cased name and a
 * queue of idle ones. Create starts a new entry in the loading list; Update moves it to the loaded
 * map when done, or to the idle queue on error. A request for an asset that a loaded entry does
 * not hold sends that entry back to loading. Idle entries are reset under a new name before fresh
 * ones are allocated, so a pointer kept across recycling may later stand for another bundle.
 */
#include "framework/resources/ResourcePool.h"

#include <algorithm>

#include "engine/assets/Resources.h"
#include "engine/text/Text.h"

namespace VAvivozozo {

std::shared_ptr<Resource> ResourcePool::GetFromLoaded(std::string_view abName) const {
    auto it = _loadedPool.find(engine::text::AsciiLower(abName));
    return it == _loadedPool.end() ? nullptr : it->second;
}

std::shared_ptr<Resource> ResourcePool::GetFromLoading(std::string_view abName) const {
    std::string name = engine::text::AsciiLower(abName);
    for (const auto& r : _loadingPool)
        if (r->AbName() == name) return r;
    return nullptr;
}

std::shared_ptr<Resource> ResourcePool::GetFromIdle() {
    if (_idlePool.empty()) return nullptr;
    std::shared_ptr<Resource> r = std::move(_idlePool.front());
    _idlePool.pop_front();
    return r;
}

std::shared_ptr<Resource> ResourcePool::MakeEntry(const std::string& name, std::shared_ptr<IAsset> handle) {
    if (std::shared_ptr<Resource> r = GetFromIdle()) {
        r->Reset(name, std::move(handle));
        return r;
    }
    return std::make_shared<Resource>(name, std::move(handle));
}

// The object is set before the callback runs, so the handle already carries it; the handle is
// recycled last.
void ResourcePool::Serve(IAsset& handle, engine::Object* object) {
    handle.SetAsset(object);
    handle.Callback();
    handle.Recycle();
}

std::shared_ptr<Resource> ResourcePool::Create(std::string_view abName) {
    std::string name = engine::text::AsciiLower(abName);
    if (auto r = GetFromLoaded(name)) return r;
    if (auto r = GetFromLoading(name)) return r;
    std::shared_ptr<Resource> r = MakeEntry(name, nullptr);
    _loadingPool.push_back(r);
    return r;
}

// Serves the handle at once from an asset the entry already holds (true); otherwise queues it on the entry,
// dropping a held asset that has gone.
bool ResourcePool::ServeOrQueue(Resource& r, std::shared_ptr<IAsset> handle) {
    // A handle found with a null asset counts as gone: it is removed and the request queued like a
    // first one.
    std::shared_ptr<IAsset> loaded = r.GetAssetFromLoaded(handle->GetName());
    if (loaded && loaded->GetAsset()) {
        Serve(*handle, loaded->GetAsset());
        return true;
    }
    if (loaded) r.RemoveFromAssetsLoaded(handle->GetName());
    r.AddToAssetsLoading(std::move(handle));
    return false;
}

std::shared_ptr<Resource> ResourcePool::Create(std::string_view abName, std::shared_ptr<IAsset> handle) {
    if (!handle) return Create(abName);
    std::string name = engine::text::AsciiLower(abName);
    if (auto it = _loadedPool.find(name); it != _loadedPool.end()) {
        // This copy keeps the entry alive through the callback that serving may run, and through
        // the erase below.
        std::shared_ptr<Resource> r = it->second;
        if (ServeOrQueue(*r, std::move(handle))) return r;
        _loadedPool.erase(it);
        _loadingPool.push_back(r);
        return r;
    }
    if (std::shared_ptr<Resource> r = GetFromLoading(name)) {
        ServeOrQueue(*r, std::move(handle));
        return r;
    }
    std::shared_ptr<Resource> r = MakeEntry(name, std::move(handle));
    _loadingPool.push_back(r);
    return r;
}

// An entry that is still loading is returned as it is and stays in the loading list, so the result
// need not be loaded.
std::shared_ptr<Resource> ResourcePool::CreateSync(std::string_view abName) {
    std::string name = engine::text::AsciiLower(abName);
    if (auto r = GetFromLoaded(name)) return r;
    if (auto r = GetFromLoading(name)) return r;
    std::shared_ptr<Resource> r = MakeEntry(name, nullptr);
    _loadedPool.emplace(name, r);
    return r;
}

// At most one entry changes container per call. With A loading, B done and C loading, A is polled,
// B moves to the loaded map, and C waits for the next call.
void ResourcePool::Update() {
    for (size_t i = 0; i < _loadingPool.size(); ++i) {
        std::shared_ptr<Resource> r = _loadingPool[i];
        if (r->IsError()) {
            _loadingPool.erase(_loadingPool.begin() + static_cast<std::ptrdiff_t>(i));
            r->Recycle();
            _idlePool.push_back(std::move(r));
            return;
        }
        if (r->IsDone()) {
            _loadingPool.erase(_loadingPool.begin() + static_cast<std::ptrdiff_t>(i));
            std::string name = r->AbName();
            _loadedPool[name] = std::move(r);
            return;
        }
        r->Update();
    }
}

void ResourcePool::MoveFromLoadedToLoading(std::string_view abName) {
    auto it = _loadedPool.find(engine::text::AsciiLower(abName));
    if (it == _loadedPool.end()) return;
    std::shared_ptr<Resource> r = std::move(it->second);
    _loadedPool.erase(it);
    // The search keeps an entry from standing in the list twice, which would poll it twice in one
    // pass.
    if (std::find(_loadingPool.begin(), _loadingPool.end(), r) == _loadingPool.end())
        _loadingPool.push_back(r);
}

void ResourcePool::RecycleAll() {
    for (auto& [name, r] : _loadedPool) {
        r->Recycle();
        _idlePool.push_back(r);
    }
    _loadedPool.clear();
    // Loading entries lose their callbacks but stay in the list, so later polls still carry them
    // on.
    for (auto& r : _loadingPool)
        r->UnregCallback();
    engine::resources::UnloadUnusedAssets();
}

}  // namespace VAvivozozo
