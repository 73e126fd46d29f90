/*
 * Loads one bundle and the assets wanted from it, a step at a time, as Update is polled. Once the
 * dependencies have been counted in through OnDepLoaded, Update opens the file, waits for the
 * bundle, and then serves either the all-assets load or the list of single assets. Handles move
 * from _assetsLoading to _assetsLoaded as their objects arrive, and handles that are dropped go
 * back to their pool through Give. LoadAssetSync takes an asset at once, but needs the bundle to
 * be open already. Init prepares the object for a name, and Recycle releases what it holds.
 */
#include "framework/resources/Resource.h"

#include "engine/Errors.h"
#include "engine/text/Format.h"
#include "engine/text/Text.h"
#include "framework/log/Log.h"
#include "framework/resources/AssetPool.h"
#include "framework/resources/ResourceMgr.h"

namespace VAvivozozo {
namespace {

using engine::text::Format;

// Letter case is ignored, so "Icon" and "icon" share one entry in either list.
bool SameName(const std::shared_ptr<IAsset>& h, std::string_view name) {
    return h && engine::text::EqualsIgnoreCase(h->GetName(), name);
}

}  // namespace

Resource::Resource(std::string abName, std::shared_ptr<IAsset> handle) {
    Init(std::move(abName), std::move(handle));
}

// The dependency counters and isDepsLoaded are not touched here; Recycle is what returns them to
// zero and false.
void Resource::Init(std::string abName, std::shared_ptr<IAsset> handle) {
    _abName = std::move(abName);
    _fullPath = ResourceMgr::Instance().GetFullResourcePath(_abName);
    _assetsLoading.clear();
    _assetsLoaded.clear();
    if (handle) _assetsLoading.push_back(std::move(handle));
    _bundle.Reset();
    _abRequest.reset();
    _allAssetsRequest.reset();
    _isError = false;
    onBundleLoaded = nullptr;
    onAllAssetsLoaded.clear();
}

// ---------------------------------------------------------------- lists

void Resource::Give(const std::shared_ptr<IAsset>& handle) {
    if (handle) handle->Recycle();
}

void Resource::AddToAssetsLoading(std::shared_ptr<IAsset> handle) {
    if (!handle) return;
    // One name has at most one load under way, so a second handle only adds its callbacks to the
    // first. The same handle passed again must return before Give, which would empty the running
    // request.
    if (std::shared_ptr<IAsset> same = GetAssetFromLoading(handle->GetName())) {
        if (same == handle) return;
        same->Combine(*handle);
        Give(handle);  // its callbacks live on in the request already under way
        return;
    }
    _assetsLoading.push_back(std::move(handle));
}

void Resource::AddToAssetsLoaded(std::shared_ptr<IAsset> handle) {
    if (!handle) return;
    for (auto& h : _assetsLoaded)
        if (SameName(h, handle->GetName())) {
            if (h != handle) {
                // h refers to the slot in the list, so the old handle is moved out before the slot
                // is overwritten and is recycled only once the new one is in place.
                std::shared_ptr<IAsset> old = std::move(h);
                h = std::move(handle);
                Give(old);
            }
            return;
        }
    _assetsLoaded.push_back(std::move(handle));
}

std::shared_ptr<IAsset> Resource::GetAssetFromLoaded(std::string_view name) const {
    for (const auto& h : _assetsLoaded)
        if (SameName(h, name)) return h;
    return nullptr;
}

std::shared_ptr<IAsset> Resource::GetAssetFromLoading(std::string_view name) const {
    for (const auto& h : _assetsLoading)
        if (SameName(h, name)) return h;
    return nullptr;
}

void Resource::RemoveFromAssetsLoaded(std::string_view name) {
    for (auto it = _assetsLoaded.begin(); it != _assetsLoaded.end(); ++it)
        if (SameName(*it, name)) {
            std::shared_ptr<IAsset> h = std::move(*it);
            _assetsLoaded.erase(it);
            Give(h);
            return;
        }
}

// ---------------------------------------------------------------- polling

void Resource::Update() {
    // An error stops the polling until Init or Recycle clears _isError.
    if (!isDepsLoaded || _isError || IsDone()) return;
    if (!_bundle && !_abRequest) {
        if (!ResourceMgr::IsSafeBundleName(_abName)) {
            ResourceMgr::LogRefusedName(_abName);
            _isError = true;
            // The callback is taken out and the member cleared before the call, so a callback that
            // installs a new one does not have it wiped afterwards.
            if (auto cb = std::move(onBundleLoaded)) {
                onBundleLoaded = nullptr;
                cb(_abName, false);
            }
            return;
        }
        LoadAssetBundle();
        return;
    }
    // Functions waiting for all assets go first, and single assets stand still until that load has
    // answered.
    if (_bundle) {
        if (!onAllAssetsLoaded.empty())
            LoadAllAssets();
        else if (!_assetsLoading.empty())
            LoadAssets();
        return;
    }
    // _abRequest cannot be null here: the branches above have dealt with having neither bundle nor
    // request, and with having a bundle.
    if (!_abRequest->IsDone()) return;
    bool success = false;
    if (engine::AssetBundle* b = _abRequest->Bundle()) {
        _bundle.Reset(b);
        success = true;
    } else {
        _isError = true;
        Log::Error("Bundle-{0} load failed", _abName);
    }
    if (auto cb = std::move(onBundleLoaded)) {
        onBundleLoaded = nullptr;
        cb(_abName, success);
    }
}

// A failed dependency is logged but still raises depLoaded, so it cannot hold this bundle back for
// good. With a dependenceCount of 3, two successes and one failure give 3 + 0 >= 3, and Update may
// go on.
void Resource::OnDepLoaded(std::string_view dependency, bool success) {
    if (!success) Log::Error(Format("Dependence-{0} of {1} load failed", dependency, _abName));
    ++depLoaded;
    if (depLoaded + depFailed >= dependenceCount) isDepsLoaded = true;
}

void Resource::LoadAssetBundle() {
    if (!_abRequest) _abRequest = engine::AssetBundle::OpenFileAsync(_fullPath);
}

// Blocks until the file is open. A thrown failure is only logged: _bundle stays empty and _isError
// is not set.
void Resource::LoadAssetBundleSync() {
    if (_bundle) return;
    try {
        _bundle.Reset(engine::AssetBundle::OpenFile(_fullPath));
    } catch (const std::exception& e) {
        Log::Error(e.what());
    }
}

void Resource::LoadAssets() {
    engine::AssetBundle* bundle = _bundle.get();
    if (!bundle) return;
    // Each pass starts the requests not yet made, up to the first entry that finishes. With A
    // pending and B done, A is skipped, B is completed, and C behind them is reached on a later
    // poll.
    for (size_t i = 0; i < _assetsLoading.size(); ++i) {
        // This copy keeps the handle alive after its entry has been erased.
        std::shared_ptr<IAsset> h = _assetsLoading[i];
        if (!bundle->Contains(h->GetName())) {
            Log::Error(Format("Bundle-{0} does not contain asset-{1}.", _abName, h->GetName()));
            _assetsLoading.erase(_assetsLoading.begin() + static_cast<std::ptrdiff_t>(i));
            Give(h);
            return;
        }
        if (!h->GetAssetRequest()) h->SetAssetRequest(bundle->LoadAsync(h->GetName(), h->RequestType()));
        if (!h->IsDone()) continue;
        h->SetAsset();
        _assetsLoading.erase(_assetsLoading.begin() + static_cast<std::ptrdiff_t>(i));
        if (!h->GetAsset()) {
            Log::Error(Format("Asset-{0} in bundle-{1} load failed.", h->GetName(), _abName));
            // The waiting callbacks are dropped without being called; the log line is the only
            // sign of the failure.
            h->UnregCallback();
            Give(h);
        } else {
            // The handle is listed as loaded before its callbacks run, so one that asks for the
            // same name finds it. The callbacks may also change _assetsLoading, which is why the
            // loop is left right after them.
            AddToAssetsLoaded(h);
            h->Callback();
        }
        return;  // at most one asset completes per poll
    }
}

// Takes at least two polls: the first starts the request, and a later one collects the result.
void Resource::LoadAllAssets() {
    engine::AssetBundle* bundle = _bundle.get();
    if (!bundle) return;
    if (!_allAssetsRequest) {
        _allAssetsRequest = bundle->LoadAllAsync();
        return;
    }
    if (!_allAssetsRequest->IsDone()) return;
    std::vector<engine::Asset*> all = _allAssetsRequest->AllAssets();
    // Cleared before the functions run, so a function registered by one of them starts a fresh
    // load.
    _allAssetsRequest.reset();
    if (all.empty()) {
        Log::Error(Format("Load all assets in assetbundle \"{0}\" failed.", _abName));
        AllAssetsLoadedCallback(false);
        return;
    }
    // The new object handles replace the whole loaded list. The old ones are recycled only after
    // the new list is built, so none of them is drawn from the pool again while it is being
    // filled.
    std::vector<std::shared_ptr<IAsset>> old = std::move(_assetsLoaded);
    _assetsLoaded.clear();
    for (engine::Asset* a : all) {
        auto h = AssetPool::CreateObject(a->Name());
        h->SetAsset(a);
        _assetsLoaded.push_back(std::move(h));
    }
    for (auto& h : old)
        Give(h);
    AllAssetsLoadedCallback(true);
}

void Resource::AllAssetsLoadedCallback(bool success) {
    // Working on a moved list keeps functions registered during the calls for the next round.
    std::vector<lua::Function> functions = std::move(onAllAssetsLoaded);
    onAllAssetsLoaded.clear();
    for (lua::Function& f : functions)
        if (!f.Empty()) f.Call(_abName, success);
}

// Takes over the handle: it either joins the loaded list or is recycled, so the caller keeps only
// the returned object. An asset already loaded is answered from the list, and one still loading
// asynchronously is refused.
engine::Object* Resource::LoadAssetSync(std::shared_ptr<IAsset> handle) {
    if (!handle) return nullptr;
    engine::AssetBundle* bundle = _bundle.get();
    if (!bundle) {
        Log::Error("AssetBundle-{0} refrences null.", _abName);
        Give(handle);
        return nullptr;
    }
    // A copy is needed because recycling the handle clears its own name.
    const std::string name = handle->GetName();
    if (std::shared_ptr<IAsset> loaded = GetAssetFromLoaded(name)) {
        if (loaded != handle) Give(handle);
        return loaded->GetAsset();
    }
    if (GetAssetFromLoading(name)) {
        Log::Error(Format("Bad request! Asset-{0} in AssetBundle-{1} is being loaded asynchronously.", name,
                          _abName));
        Give(handle);
        return nullptr;
    }
    if (!bundle->Contains(name)) {
        Log::Error(Format("Bundle-{0} does not contain asset-{1}.", _abName, name));
        Give(handle);
        return nullptr;
    }
    engine::Object* object = bundle->Load(name, handle->RequestType());
    handle->SetAsset(object);
    AddToAssetsLoaded(handle);
    return object;
}

// The callbacks for the bundle and for all assets are dropped too, whatever the name. The named
// asset goes on loading and still joins the loaded list.
void Resource::UnregCallback(std::string_view name) {
    onBundleLoaded = nullptr;
    onAllAssetsLoaded.clear();
    if (std::shared_ptr<IAsset> h = GetAssetFromLoading(name)) h->UnregCallback();
}

void Resource::UnregCallback() {
    onBundleLoaded = nullptr;
    onAllAssetsLoaded.clear();
    for (auto& h : _assetsLoading)
        h->UnregCallback();
}

void Resource::Recycle() {
    _abName.clear();
    _fullPath.clear();
    // Both lists are emptied before the handles are recycled, so this object no longer refers to
    // handles the pool may give to others.
    std::vector<std::shared_ptr<IAsset>> handles = std::move(_assetsLoading);
    handles.insert(handles.end(), _assetsLoaded.begin(), _assetsLoaded.end());
    _assetsLoading.clear();
    _assetsLoaded.clear();
    for (auto& h : handles)
        Give(h);
    // The handles have let go of their results by now, so none still points at an object that is
    // unloaded with the bundle.
    if (engine::AssetBundle* b = _bundle.get()) b->Unload(true);
    _bundle.Reset();
    _abRequest.reset();
    _allAssetsRequest.reset();
    _isError = false;
    dependenceCount = 0;
    depLoaded = 0;
    depFailed = 0;
    // With this false, Update does nothing until the dependencies of the next use have been
    // counted.
    isDepsLoaded = false;
}

}  // namespace VAvivozozo
