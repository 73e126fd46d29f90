/*
 * Drives a pooled bundle handle from Wait to Done or Error, synchronously or asynchronously, and
 * loads single assets or all assets from the opened bundle. Both roads meet in LoadCompeleted,
 * which sets the final state, moves the waiting asset handles on and then runs the bundle
 * callbacks. User callbacks may recycle the handle they were called from, so code that goes on
 * after one compares m_generation with a copy taken before and stops when they differ. The pool
 * and the work queue are process-wide state without locks.
 */
#include "framework/resources/ABResource.h"

#include <algorithm>

#include "engine/text/Text.h"
#include "framework/log/Log.h"
#include "framework/resources/ABResourceLoadRequest.h"
#include "framework/resources/ResourceMgr.h"

namespace VAvivozozo {
namespace {

// `all` owns every handle and never shrinks, while `idle` only points into it. A raw pointer
// captured by a late callback therefore still points at a live object whose generation can be
// compared.
struct Pool {
    std::vector<std::unique_ptr<ABResource>> all;
    std::vector<ABResource*> idle;
};
Pool& ThePool() {
    // Allocated once and never deleted, so handles stay valid for code that runs during static
    // destruction at exit.
    static auto* pool = new Pool();
    return *pool;
}

// Work of asynchronous loads that arises while another asynchronous load is being started (the start of a
// dependency, the file load of a bundle whose dependencies have all answered) waits here and is run in order
// by the outermost start, so that a chain of dependencies, however deep, is worked through one bundle after
// another instead of one nested call per level.
struct WorkQueue {
    std::vector<std::function<void()>> items;
    // Index of the next item to run. Finished items stay in the vector until the outermost start
    // ends and clears it.
    size_t head = 0;
    bool running = false;
};
WorkQueue& Work() {
    static auto* q = new WorkQueue();
    return *q;
}

}  // namespace

const char* ToString(EResourceLoadStatus status) {
    switch (status) {
        case EResourceLoadStatus::None:
            return "None";
        case EResourceLoadStatus::Wait:
            return "Wait";
        case EResourceLoadStatus::WaitDependencies:
            return "WaitDependencies";
        case EResourceLoadStatus::Loading:
            return "Loading";
        case EResourceLoadStatus::Done:
            return "Done";
        case EResourceLoadStatus::Error:
            return "Error";
    }
    // Reached only by a value that is none of the enumerators, such as one cast from an integer.
    return "?";
}

// ---------------------------------------------------------------- pool

ABResource* ABResource::Create(std::string_view abName) {
    Pool& pool = ThePool();
    ABResource* handle;
    if (!pool.idle.empty()) {
        handle = pool.idle.back();
        pool.idle.pop_back();
    } else {
        pool.all.push_back(std::unique_ptr<ABResource>(new ABResource()));
        handle = pool.all.back().get();
    }
    handle->Reset(abName);
    return handle;
}

// Call it once per Create: Recycle ignores a handle already in state None, but the push onto the
// idle stack happens regardless.
void ABResource::Free(ABResource* handle) {
    if (!handle) return;
    handle->Recycle();
    ThePool().idle.push_back(handle);
}

size_t ABResource::CreatedCount() {
    return ThePool().all.size();
}

size_t ABResource::PooledCount() {
    return ThePool().idle.size();
}

void ABResource::Reset(std::string_view abName) {
    if (m_status != EResourceLoadStatus::None) {
        Log::Error("Reset ABResource failed!");
        return;
    }
    m_allAssetLoadedStatus = EAssetLoadStatus::Wait;
    m_status = EResourceLoadStatus::Wait;
    m_abName.assign(abName);
}

// The generation goes up first, so completions and callbacks captured by the ending use already
// count as stale while the rest is torn down. Dependencies are not freed here; this handle only
// leaves their dependants, which may make them releasable.
void ABResource::Recycle() {
    if (m_status == EResourceLoadStatus::None) return;
    ++m_generation;
    if (m_asyncLoadRequest) {
        ABResourceLoadRequest::Free(m_asyncLoadRequest);
        m_asyncLoadRequest = nullptr;
    }
    for (ABResource* d : m_dependencies)
        d->RemoveBeDependen(this);
    m_dependencies.clear();
    // Asset handles go before the bundle: freeing them drops their objects and destroys their
    // clones while the originals are still loaded. Unload(true) then removes the originals.
    for (ABAsset* a : m_assetOrder)
        ABAsset::Free(a);
    m_assets.clear();
    m_assetOrder.clear();
    if (engine::AssetBundle* b = m_bundle.get()) b->Unload(true);
    m_bundle.Reset();
    m_bundleLoadedCallback.clear();
    m_allAssetLoadedCallback.clear();
    m_allAssetsRequest.reset();
    m_allAssetLoadedStatus = EAssetLoadStatus::None;
    m_status = EResourceLoadStatus::None;
    m_abName.clear();
    m_liveAssets = 0;
    m_tableStamp = 0;
    m_requestStarted = false;
}

// ---------------------------------------------------------------- dependencies

void ABResource::InitDepedencies() {
    if (m_status != EResourceLoadStatus::Wait) return;
    // A missing manifest raises here, before anything has changed, so the caller can try again
    // later from state Wait.
    std::vector<ABResource*> deps = ResourceMgr::Instance().GetOrCreateDependencies(m_abName);
    m_dependencies.clear();
    for (ABResource* d : deps) {
        if (d == this) {
            // A bundle listed as its own dependency would wait for itself and never be released.
            Log::Error("Load AB({0}) in loop", m_abName);
            continue;
        }
        // Nothing here sets this flag back, so GetBedependecies answers null only before the first
        // dependant joins, and an empty list after the last one has left.
        d->m_hasBeDependencies = true;
        // Each dependant is listed once even when the manager names a dependency twice, so the
        // single erase in RemoveBeDependen is enough to take it out.
        if (std::find(d->m_beDependencies.begin(), d->m_beDependencies.end(), this) ==
            d->m_beDependencies.end())
            d->m_beDependencies.push_back(this);
        m_dependencies.push_back(d);
    }
}

void ABResource::RemoveBeDependen(ABResource* handle) {
    if (!m_hasBeDependencies) {
        Log::Error("RemoveBeDependen failed");
        return;
    }
    auto it = std::find(m_beDependencies.begin(), m_beDependencies.end(), handle);
    if (it != m_beDependencies.end()) m_beDependencies.erase(it);
}

void ABResource::FreeAsyncLoadRequest() {
    if (!m_asyncLoadRequest) return;
    ABResourceLoadRequest::Free(m_asyncLoadRequest);
    m_asyncLoadRequest = nullptr;
}

// ---------------------------------------------------------------- bundle loads

void ABResource::Load() {
    // This state means a walk further up the call stack already has this handle in hand, for
    // instance when a callback run by that walk calls Load again.
    if (m_status == EResourceLoadStatus::WaitDependencies) {
        Log::Error("Load AB({0}) in loop", m_abName);
        return;
    }
    if (m_status != EResourceLoadStatus::Wait && m_status != EResourceLoadStatus::Loading) return;
    // From state Loading this call returns at once, and the dependencies found by LoadAsync are
    // used. The state must change after it, because it works in state Wait only.
    InitDepedencies();  // may raise "AssetBundleManifest is null"; the handle stays waiting then
    m_status = EResourceLoadStatus::WaitDependencies;

    // Depth first over the dependencies, each bundle's file once all of its dependencies have been loaded.
    struct Frame {
        ABResource* handle;
        uint32_t gen;
        size_t next;
    };
    // Explicit stack in place of recursion. With A depending on B and C, and B on C, the stack
    // grows A, B, C; C is opened first, then B, then A finds C already Done and is opened last.
    std::vector<Frame> stack;
    stack.push_back({this, m_generation, 0});
    while (!stack.empty()) {
        Frame& top = stack.back();
        ABResource* h = top.handle;
        if (h->m_generation != top.gen || h->m_status != EResourceLoadStatus::WaitDependencies) {
            stack.pop_back();  // released or finished by a callback meanwhile
            continue;
        }
        if (top.next < h->m_dependencies.size()) {
            // The index advances before the push below, which may reallocate the stack and leave
            // `top` dangling. Neither `top` nor its fields are used after that push.
            ABResource* d = h->m_dependencies[top.next++];
            switch (d->m_status) {
                case EResourceLoadStatus::Wait:
                case EResourceLoadStatus::Loading:
                    try {
                        d->InitDepedencies();
                    } catch (const std::exception& e) {
                        // The dependency stays in state Wait and is skipped; the bundle that needs
                        // it goes on to its next dependency.
                        Log::Error(e.what());
                        break;
                    }
                    d->m_status = EResourceLoadStatus::WaitDependencies;
                    stack.push_back({d, d->m_generation, 0});
                    break;
                case EResourceLoadStatus::WaitDependencies:
                    // The dependency is already being walked, so waiting for it would never end.
                    // It is skipped, and the dependant's own file is opened without it.
                    Log::Error("Load AB({0}) in loop", d->m_abName);
                    break;
                default:
                    break;
            }
            continue;
        }
        stack.pop_back();
        // With an empty path nothing is opened here, and the callback handed over is what ends the
        // handle in Error. A file that fails to open gives a null bundle, which LoadCompeleted
        // turns into Error as well.
        std::string path =
            ResourceMgr::Instance().ResolveBundleFile(h->m_abName, [h] { h->LoadCompeleted(nullptr); });
        if (!path.empty()) h->LoadCompeleted(engine::AssetBundle::TryOpenFile(path));
    }
}

bool ABResource::Defer(std::function<void()> work) {
    WorkQueue& q = Work();
    if (!q.running) return false;
    q.items.push_back(std::move(work));
    return true;
}

// The outermost call runs its own start and then drains the queue; a call made meanwhile only
// queues its start and returns. If starting A asks for B, and starting B asks for C, the starts
// run one after another from this loop, and the call depth does not grow with the chain.
void ABResource::LoadAsync() {
    if (m_status != EResourceLoadStatus::Wait) return;
    InitDepedencies();  // may raise "AssetBundleManifest is null"; the handle stays waiting then
    m_status = EResourceLoadStatus::Loading;
    m_requestStarted = false;
    const uint32_t gen = m_generation;
    auto start = [this, gen] {
        // A queued start may run after the handle was recycled or after a synchronous Load took
        // over; it then does nothing.
        if (m_generation == gen && m_status == EResourceLoadStatus::Loading && !m_requestStarted)
            StartRequest();
    };
    if (Defer(start)) return;
    WorkQueue& q = Work();
    q.running = true;
    // Clears the queue on every way out, exceptions included. If `running` stayed true, later
    // loads would queue their starts with nobody left to run them.
    struct Done {
        WorkQueue& q;
        ~Done() {
            q.items.clear();
            q.head = 0;
            q.running = false;
        }
    } done{q};
    start();
    while (q.head < q.items.size()) {
        // Moved out before the call, since the item may queue more work and make the vector
        // reallocate.
        std::function<void()> item = std::move(q.items[q.head++]);
        item();
    }
}

void ABResource::StartRequest() {
    m_requestStarted = true;
    const uint32_t gen = m_generation;
    // A completion for an earlier use of the handle must not touch the present one, so the bundle
    // it brings is unloaded with its objects instead of being stored.
    ABResourceLoadRequest* request =
        ABResourceLoadRequest::Load(m_abName, m_dependencies, [this, gen](engine::AssetBundle* bundle) {
            if (gen == m_generation)
                LoadAsyncCompelted(bundle);
            else if (bundle)
                bundle->Unload(true);
        });
    // While Load runs, its result is not yet in m_asyncLoadRequest, so a Recycle in that time
    // cannot free it. The local pointer is freed here, leaving alone whatever the handle's next
    // use has stored.
    if (gen != m_generation) {
        // Released by a callback that ran while the request started.
        ABResourceLoadRequest::Free(request);
        return;
    }
    m_asyncLoadRequest = request;
}

// Load can overtake an asynchronous request. The state is then no longer Loading, and the late
// result must neither replace the bundle held nor run the callbacks a second time.
void ABResource::LoadAsyncCompelted(engine::AssetBundle* bundle) {
    const uint32_t gen = m_generation;
    if (m_status == EResourceLoadStatus::Loading) {
        LoadCompeleted(bundle);
        // Recycle has freed the request already; a request found in the member now would belong to
        // the handle's next use.
        if (gen != m_generation) return;
    } else if (bundle) {
        // A synchronous load got there first; the open this read made is ended.
        bundle->Unload(bundle != m_bundle.get());
    }
    if (m_asyncLoadRequest) {
        ABResourceLoadRequest::Free(m_asyncLoadRequest);
        m_asyncLoadRequest = nullptr;
    }
}

// Works on a snapshot of the asset handles with their generations, because callbacks run by
// SetLoaded or SetLoading may add assets, free them or recycle this bundle. The state is set
// before any callback runs, so requests made from one see the final outcome.
void ABResource::LoadCompeleted(engine::AssetBundle* bundle) {
    const uint32_t gen = m_generation;
    std::vector<std::pair<ABAsset*, uint32_t>> assets;
    assets.reserve(m_assetOrder.size());
    for (ABAsset* a : m_assetOrder)
        assets.emplace_back(a, a->Generation());
    if (!bundle) {
        m_status = EResourceLoadStatus::Error;
        // The asset handles waiting for the bundle end failed, so that whoever waits for them is answered.
        for (auto [a, agen] : assets) {
            if (gen != m_generation) return;
            if (a->Generation() == agen && a->LoadStatus() == EAssetLoadStatus::Wait) a->SetLoaded(nullptr);
        }
    } else {
        m_status = EResourceLoadStatus::Done;
        m_bundle.Reset(bundle);
        for (auto [a, agen] : assets) {
            if (gen != m_generation) return;
            if (a->Generation() != agen) continue;
            if (a->LoadStatus() == EAssetLoadStatus::Wait)
                a->SetLoading(bundle->LoadAsync(a->Name()));
            else
                Log::Error("bundle load completed! but wait_load_assets status not EAssetLoadStatus.Wait");
        }
    }
    if (gen != m_generation) return;
    // Waiting callbacks run after a failure too and get no success flag, so they must read
    // LoadStatus themselves. LoadAllAssetsAsync relies on this to answer its callers when the
    // bundle fails.
    auto chain = std::move(m_bundleLoadedCallback);
    m_bundleLoadedCallback.clear();
    for (auto& cb : chain) {
        if (gen != m_generation) return;
        cb();
    }
}

// ---------------------------------------------------------------- asset loads

ABAsset* ABResource::GetOrCreateAsset(std::string_view assetName) {
    // "Icon" and "icon" share one handle, which keeps the spelling of the first request as its
    // name.
    std::string key = engine::text::AsciiLower(assetName);
    auto it = m_assets.find(key);
    if (it != m_assets.end()) return it->second;
    ABAsset* a = ABAsset::Create(assetName, this);
    m_assets.emplace(std::move(key), a);
    m_assetOrder.push_back(a);
    return a;
}

ABAsset* ABResource::LoadAsset(std::string_view assetName, const engine::AssetType& type) {
    if (m_status != EResourceLoadStatus::Done) return nullptr;
    ABAsset* a = GetOrCreateAsset(assetName);
    switch (a->LoadStatus()) {
        case EAssetLoadStatus::Wait:
        case EAssetLoadStatus::Loading: {
            engine::AssetBundle* b = m_bundle.get();
            // Also overtakes an asynchronous load in progress: SetLoaded accepts state Loading and
            // answers the handlers waiting on it. A null object ends the handle in Error, yet the
            // handle is still returned, so callers must check its state.
            a->SetLoaded(b ? b->Load(assetName, type) : nullptr);
            break;
        }
        case EAssetLoadStatus::Done:
            break;
        default:
            Log::Error(engine::text::Format("Load asset({0}) in bundle({1}) failed", assetName, m_abName));
            break;
    }
    return a;
}

void ABResource::LoadAssetAsync(std::string_view assetName, const engine::AssetType& type,
                                AssetLoadedHandler handler) {
    if (m_status == EResourceLoadStatus::None || m_status == EResourceLoadStatus::Error) {
        Log::Error(engine::text::Format("LoadAsync asset({0}) in bundle({1}) failed --> bundle load failed",
                                        assetName, m_abName));
        if (handler) handler(nullptr);
        return;
    }
    ABAsset* a = GetOrCreateAsset(assetName);
    switch (a->LoadStatus()) {
        case EAssetLoadStatus::Wait:
            a->RegisterLoadedCallback(std::move(handler));
            // Until the bundle is Done the asset handle stays in Wait with its handler queued, and
            // LoadCompeleted starts the request later. The handler is registered first because
            // SetLoading with a null request ends the load at once and runs the chain.
            if (m_status == EResourceLoadStatus::Done && a->LoadStatus() == EAssetLoadStatus::Wait) {
                engine::AssetBundle* b = m_bundle.get();
                a->SetLoading(b ? b->LoadAsync(assetName, type) : nullptr);
            }
            break;
        case EAssetLoadStatus::Loading:
            a->RegisterLoadedCallback(std::move(handler));
            break;
        case EAssetLoadStatus::Done:
            if (handler) handler(a);
            break;
        default:
            Log::Error(
                engine::text::Format("LoadAsync asset({0}) in bundle({1}) failed", assetName, m_abName));
            if (handler) handler(a);
            break;
    }
}

// ---------------------------------------------------------------- all assets

void ABResource::AnswerAllAssets(const std::function<void(bool)>& callback, bool success) {
    const uint32_t gen = m_generation;
    auto chain = std::move(m_allAssetLoadedCallback);
    m_allAssetLoadedCallback.clear();
    if (callback) callback(success);
    for (auto& cb : chain) {
        if (gen != m_generation) return;
        if (cb) cb(success);
    }
}

void ABResource::LoadAllAssets() {
    if (m_allAssetLoadedStatus != EAssetLoadStatus::Wait &&
        m_allAssetLoadedStatus != EAssetLoadStatus::Loading)
        return;
    const uint32_t gen = m_generation;
    switch (m_status) {
        case EResourceLoadStatus::Wait:
        case EResourceLoadStatus::Loading:
            Load();
            // Load runs callbacks that may recycle the handle, and the bundle may have failed;
            // only a bundle that is Done goes on to the next case.
            if (gen != m_generation || m_status != EResourceLoadStatus::Done) return;
            [[fallthrough]];
        case EResourceLoadStatus::Done:
            if (engine::AssetBundle* b = m_bundle.get()) b->LoadAll();
            // Answers callers of an asynchronous all-assets load still in progress as well. Its
            // own completion later finds the state no longer Loading and is ignored.
            AllAssetsLoadCompeleted();
            break;
        default:
            Log::Error(engine::text::Format("LoadAllAssets in bundle({0}) failed --> AB LoadStatus = {1}",
                                            m_abName, ToString(m_status)));
            break;
    }
}

void ABResource::AllAssetsLoadCompeleted() {
    if (m_allAssetLoadedStatus == EAssetLoadStatus::Wait ||
        m_allAssetLoadedStatus == EAssetLoadStatus::Loading)
        m_allAssetLoadedStatus = EAssetLoadStatus::Done;
    m_allAssetsRequest.reset();
    AnswerAllAssets(nullptr, m_allAssetLoadedStatus == EAssetLoadStatus::Done);
}

void ABResource::LoadAllAssetsAsync(std::function<void(bool)> callback) {
    switch (m_allAssetLoadedStatus) {
        case EAssetLoadStatus::Done:
            if (callback) callback(true);
            return;
        case EAssetLoadStatus::Loading:
            if (callback) m_allAssetLoadedCallback.push_back(std::move(callback));
            return;
        case EAssetLoadStatus::None:
        case EAssetLoadStatus::Error:
            if (callback) callback(false);
            Log::Error("LoadAllAssetAsync In Bundle({0}) failed --> last load failed", m_abName);
            return;
        case EAssetLoadStatus::Wait:
            break;
    }
    switch (m_status) {
        case EResourceLoadStatus::Done: {
            // Set before the request is made, so further calls join the chain instead of starting
            // a second request.
            m_allAssetLoadedStatus = EAssetLoadStatus::Loading;
            engine::AssetBundle* b = m_bundle.get();
            std::shared_ptr<engine::AssetRequest> request = b ? b->LoadAllAsync() : nullptr;
            if (!request) {
                Log::Error("LoadAllAssetAsync In Bundle({0}) failed --> request is null", m_abName);
                m_allAssetLoadedStatus = EAssetLoadStatus::Error;
                AnswerAllAssets(callback, false);
                return;
            }
            // Callback and request are stored before OnCompleted is called, so a completion that
            // ran at once would find both in place.
            if (callback) m_allAssetLoadedCallback.push_back(std::move(callback));
            m_allAssetsRequest = request;
            const uint32_t gen = m_generation;
            request->OnCompleted([this, gen](engine::AsyncOperation& op) {
                if (gen == m_generation) OnAllAssetsRequestCompleted(op);
            });
            return;
        }
        case EResourceLoadStatus::Wait:
        case EResourceLoadStatus::WaitDependencies:
        case EResourceLoadStatus::Loading: {
            const uint32_t gen = m_generation;
            // Calls again once the bundle load has ended, with no callback because the caller's
            // own waits in the chain. Two early callers leave two such retries: the first starts
            // the request, the second finds state Loading and does nothing, and both callers are
            // answered together.
            RegisterBundleLoadedCallback([this, gen] {
                if (gen == m_generation) LoadAllAssetsAsync(nullptr);
            });
            if (callback) m_allAssetLoadedCallback.push_back(std::move(callback));
            return;
        }
        default:
            Log::Error("LoadAllAssetAsync In Bundle({0}) failed --> Bundle Load Failed", m_abName);
            AnswerAllAssets(callback, false);
            return;
    }
}

void ABResource::OnAllAssetsRequestCompleted(engine::AsyncOperation& op) {
    if (m_allAssetLoadedStatus != EAssetLoadStatus::Loading) return;
    auto& request = static_cast<engine::AssetRequest&>(op);
    if (op.IsDone() && request.Error().empty()) {
        AllAssetsLoadCompeleted();
        return;
    }
    Log::Error("LoadAllAssetAsync In Bundle({0}) failed", m_abName);
    m_allAssetLoadedStatus = EAssetLoadStatus::Error;
    m_allAssetsRequest.reset();
    AnswerAllAssets(nullptr, false);
}

// On a bundle already in Error, or a handle in None, the callback is dropped with a log entry;
// only callbacks registered before the load ended run on failure.
void ABResource::RegisterBundleLoadedCallback(std::function<void()> callback) {
    if (!callback) return;
    switch (m_status) {
        case EResourceLoadStatus::Wait:
        case EResourceLoadStatus::WaitDependencies:
        case EResourceLoadStatus::Loading:
            m_bundleLoadedCallback.push_back(std::move(callback));
            return;
        case EResourceLoadStatus::Done:
            callback();
            return;
        default:
            Log::Error("Register Bundle({0}) Loaded Callback Failed ", m_abName);
            return;
    }
}

// Starts no load and never answers at once, even when all assets are loaded already; the callback
// waits for the next time the chain is answered.
void ABResource::RegisterAllAssetsLoadedCallback(std::function<void(bool)> callback) {
    if (callback) m_allAssetLoadedCallback.push_back(std::move(callback));
}

}  // namespace VAvivozozo
