/*
 * Keeps one slot per source entry and turns stored bytes into engine objects in two steps: reading
 * and decoding, which may happen on the loader thread, and building, which happens on the main
 * thread in Materialize. Synchronous loads go through Resolve to Materialize; asynchronous ones
 * queue a DecodeJob, and its completion calls Materialize later. A job is claimed under its own
 * mutex, so the loader thread and a hurried main thread cannot both run it. Completions find their
 * store by id, because the store may be gone by then.
 */
#include "engine/assets/AssetStore.h"

#include <atomic>
#include <deque>
#include <optional>
#include <thread>
#include <unordered_set>

#include "engine/Errors.h"
#include "engine/Log.h"
#include "engine/Player.h"

namespace engine {

// ================================================================ requests

std::vector<Asset*> AssetRequest::AllAssets() const {
    std::vector<Asset*> out;
    for (const Ref<Asset>& a : m_all)
        if (a) out.push_back(a.get());
    return out;
}

// The results are filled in before Complete(), so that code which sees the request as done also
// sees them. A second call changes nothing.
void AssetRequest::Finish(Asset* asset, std::vector<Asset*> all, std::string error) {
    if (IsDone()) return;
    m_asset = asset;
    m_all.assign(all.begin(), all.end());
    m_error = std::move(error);
    Complete();
}

// ================================================================ the loader thread

namespace detail {
namespace {

std::atomic<uint64_t> g_nextJob{1};

// Completions waiting for their job, by job id. Main thread only.
std::unordered_map<uint64_t, std::function<void()>>& Completions() {
    // Allocated once and never freed, so that no static destructor can remove the map while
    // something still uses it at exit.
    static auto* m = new std::unordered_map<uint64_t, std::function<void()>>();
    return *m;
}

void RunCompletion(uint64_t id) {
    auto it = Completions().find(id);
    if (it == Completions().end()) return;
    // The function is moved out and its entry erased before it runs: it may start further loads,
    // which insert into this same map and could invalidate the iterator.
    std::function<void()> fn = std::move(it->second);
    Completions().erase(it);
    log::Guard("asset load completion", fn);
}

// A function-local static, so that the thread is stopped and joined when the process exits.
class LoaderThread {
public:
    LoaderThread() : m_thread([this](std::stop_token stop) { Loop(stop); }) {}
    // Jobs still queued at this point are dropped without running, since Loop checks the stop
    // request before it takes the next job.
    ~LoaderThread() {
        m_thread.request_stop();
        m_wake.notify_all();
    }  // the jthread joins here

    void Push(std::shared_ptr<LoadJob> job) {
        {
            std::lock_guard lock(m_mutex);
            m_queue.push_back(std::move(job));
        }
        m_wake.notify_one();
    }

private:
    void Loop(std::stop_token stop);

    std::mutex m_mutex;
    std::condition_variable_any m_wake;
    std::deque<std::shared_ptr<LoadJob>> m_queue;
    std::jthread m_thread;  // last: it starts once the members above exist
};

LoaderThread& Loader() {
    static LoaderThread loader;
    return loader;
}

}  // namespace

LoadJob::LoadJob() : m_id(g_nextJob.fetch_add(1)) {}

class LoadJobAccess {
public:
    // Claims a queued job for the calling thread; false when another thread has it or it is done.
    static bool Claim(LoadJob& job) {
        // The step from Queued to Running happens under the job's mutex, so exactly one thread
        // gets true and runs Work().
        std::lock_guard lock(job.m_mutex);
        if (job.m_state != LoadJob::State::Queued) return false;
        job.m_state = LoadJob::State::Running;
        return true;
    }
    static void Execute(LoadJob& job) {
        try {
            job.Work();
        } catch (...) {
            // Work records its own failures; nothing else may escape a loader thread.
        }
        {
            // Done is set under the mutex and only after Work() returns, so a thread that leaves
            // WaitDone can read the job's results without a further lock.
            std::lock_guard lock(job.m_mutex);
            job.m_state = LoadJob::State::Done;
        }
        job.m_doneSignal.notify_all();
        uint64_t id = job.Id();
        // Posted whichever thread ran the job, so a completion arrives by the same route even
        // after a synchronous load took the job over. Only the id is captured, which leaves the
        // job's lifetime to its other holders.
        PostToMainThread([id] { RunCompletion(id); });
    }
    static void WaitDone(LoadJob& job) {
        std::unique_lock lock(job.m_mutex);
        job.m_doneSignal.wait(lock, [&] { return job.m_state == LoadJob::State::Done; });
    }
};

namespace {
void LoaderThread::Loop(std::stop_token stop) {
    while (true) {
        std::shared_ptr<LoadJob> job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, stop, [&] { return !m_queue.empty(); });
            if (stop.stop_requested()) return;
            job = std::move(m_queue.front());
            m_queue.pop_front();
        }
        // A job that the main thread took over is still in the queue; the failed claim skips it
        // here.
        if (LoadJobAccess::Claim(*job)) LoadJobAccess::Execute(*job);
    }
}
}  // namespace

void AssetLoader::Start(std::shared_ptr<LoadJob> job, std::function<void()> completion) {
    // The completion stays in the main-thread map and only the job goes to the loader, so the
    // requests and assets a completion captures are not touched by that thread.
    Completions()[job->Id()] = std::move(completion);
    Loader().Push(std::move(job));
}

void AssetLoader::Finish(LoadJob& job) {
    // A failed claim means the job is running or already done; WaitDone covers both, returning at
    // once in the second case.
    if (LoadJobAccess::Claim(job))
        LoadJobAccess::Execute(job);
    else
        LoadJobAccess::WaitDone(job);
}

}  // namespace detail

// ================================================================ the store

namespace {

// The live stores by id. A completion holds the id instead of a pointer, and a missing id tells it
// that the store was destroyed in the meantime.
std::unordered_map<uint64_t, AssetStore*>& Stores() {
    static auto* m = new std::unordered_map<uint64_t, AssetStore*>();
    return *m;
}
uint64_t g_nextStore = 1;
int g_injectedFailures = 0;

AssetStore* StoreById(uint64_t id) {
    auto it = Stores().find(id);
    return it == Stores().end() ? nullptr : it->second;
}

}  // namespace

// The state of one entry. A set asset means loaded, a non-empty error means failed, and pending
// names the job that is decoding it; with none of these the next load starts from the source. The
// building flag is set only while BuildAsset runs and reveals reference cycles.
struct AssetStore::Slot {
    SourceEntry entry;
    std::unique_ptr<Asset> asset;
    std::string error;  // why it did not load, once it failed
    std::shared_ptr<DecodeJob> pending;
    bool building = false;
};

// Reads and decodes entries on the loader thread; with a source that can be searched there, also the
// entries they refer to.
class AssetStore::DecodeJob final : public detail::LoadJob {
public:
    struct Result {
        std::optional<DecodedAsset> decoded;
        std::string error;
    };
    std::shared_ptr<AssetSource> source;
    std::vector<SourceEntry> entries;
    std::unordered_set<std::string> known;  // keys loaded or being loaded elsewhere: not decoded here
    // Set only for a fixed source, because only there may Find be called from the loader thread.
    bool follow = false;

    // Main thread, once the job is done: the result for a key, if the job made one.
    std::optional<Result> Take(const std::string& key) {
        auto it = m_results.find(key);
        if (it == m_results.end()) return std::nullopt;
        Result r = std::move(it->second);
        m_results.erase(it);
        return r;
    }

protected:
    void Work() override {
        std::deque<SourceEntry> todo(entries.begin(), entries.end());
        while (!todo.empty()) {
            SourceEntry e = std::move(todo.front());
            todo.pop_front();
            std::string key = e.Key();
            // An entry can be queued twice before it is first decoded, and this check skips the
            // repeat. It also ends cycles: when A refers to B and B back to A, A already has a
            // result by the time B is decoded, so it is not queued again.
            if (m_results.count(key)) continue;
            Result& r = m_results[key];
            try {
                r.decoded = DecodeAsset(e.kind, source->Read(e));
                if (follow)
                    for (const std::string& name : ReferencedNames(*r.decoded))
                        for (SourceEntry& ref : source->Find(name))
                            if (!known.count(ref.Key()) && !m_results.count(ref.Key()))
                                todo.push_back(std::move(ref));
            } catch (const std::exception& ex) {
                // The failure is kept as text and thrown again by Materialize on the main thread,
                // where it is logged and recorded in the slot.
                r.decoded.reset();
                r.error = ex.what();
            }
        }
    }

private:
    std::unordered_map<std::string, Result> m_results;
};

AssetStore::AssetStore(std::shared_ptr<AssetSource> source, std::string ownerName)
    : m_id(g_nextStore++), m_source(std::move(source)), m_ownerName(std::move(ownerName)) {
    Stores()[m_id] = this;
}

AssetStore::~AssetStore() {
    // Completions that arrive after this find no store and finish their requests with an error.
    Stores().erase(m_id);
}

void AssetStore::InjectFailures(int count) {
    g_injectedFailures = count > 0 ? count : 0;
}

bool AssetStore::TakeInjectedFailure() {
    if (g_injectedFailures <= 0) return false;
    --g_injectedFailures;
    return true;
}

// Finds or makes the slot of an entry. Each slot is a separate heap object, so the reference stays
// valid while nested loads add more slots. A new key goes into the map and m_order together;
// Release and ReleaseUnused rely on each key in m_order having a slot.
AssetStore::Slot& AssetStore::SlotFor(const SourceEntry& entry) {
    std::string key = entry.Key();
    auto it = m_slots.find(key);
    if (it != m_slots.end()) return *it->second;
    auto slot = std::make_unique<Slot>();
    slot->entry = entry;
    Slot& s = *slot;
    m_slots.emplace(key, std::move(slot));
    m_order.push_back(std::move(key));
    return s;
}

namespace {
// The store and job whose completion is running, so that the entries the job decoded ahead are used.
// Main thread only.
const AssetStore* g_completingStore = nullptr;
// Entries a job reached by following references have no slot pointing at the job, so Materialize
// can find their results only through this pointer. It is a void* because DecodeJob is private to
// AssetStore.
void* g_completingJob = nullptr;
}  // namespace

// Returns the asset of an entry, building it if needed, or null when it fails. The decoded form
// comes from the slot's pending job, else from the job whose completion is running, else from
// reading the source here. Building may call back into this method for the assets it refers to.
Asset* AssetStore::Materialize(const SourceEntry& entry) {
    Slot& s = SlotFor(entry);
    if (s.asset) return s.asset.get();
    if (!s.error.empty()) {
        if (m_source->Fixed()) return nullptr;
        s.error.clear();  // a folder's file may have been written since
    }
    if (s.building)
        throw FormatError("the asset \"" + entry.name + "\" refers back to itself through other assets");
    std::string key = entry.Key();
    std::optional<DecodeJob::Result> result;
    // Moving the job out clears the slot's pending field, so the job is consulted once. If it has
    // no result for this key, the direct read below takes over.
    if (std::shared_ptr<DecodeJob> job = std::move(s.pending)) {
        detail::AssetLoader::Finish(*job);
        result = job->Take(key);
    } else if (g_completingStore == this && g_completingJob) {
        result = static_cast<DecodeJob*>(g_completingJob)->Take(key);
    }
    try {
        if (!result) {
            result.emplace();
            result->decoded = DecodeAsset(entry.kind, m_source->Read(entry));
        }
        if (!result->error.empty()) throw FormatError(result->error);
        s.building = true;
        std::unique_ptr<Asset> asset = BuildAsset(
            std::move(*result->decoded), entry.name,
            [this, &entry](std::string_view name, const AssetType& type) {
                // A name is first looked up beside the asset that mentions it: with the scope
                // "Share/", a reference to "icon" tries "Share/icon" and then plain "icon".
                Asset* a = entry.scope.empty() ? nullptr : Resolve(entry.scope + std::string(name), type);
                return a ? a : Resolve(name, type);
            });
        s.building = false;
        asset->SetOwner(this);
        s.asset = std::move(asset);
        return s.asset.get();
    } catch (const std::exception& e) {
        s.building = false;
        s.error = e.what();
        log::Error(m_ownerName + ": the asset \"" + entry.name + "\" (" + KindName(entry.kind) +
                   ") does not load: " + s.error);
        return nullptr;
    }
}

std::vector<SourceEntry> AssetStore::Find(std::string_view name) const {
    try {
        return m_source->Find(name);
    } catch (const Error& e) {
        log::Error(m_ownerName + ": cannot look for \"" + std::string(name) + "\": " + e.what());
        return {};
    }
}

std::vector<SourceEntry> AssetStore::All() const {
    try {
        return m_source->All();
    } catch (const Error& e) {
        log::Error(m_ownerName + ": cannot list the assets: " + e.what());
        return {};
    }
}

// MayBe rules an entry out by its kind alone, before anything is read; Accepts judges the built
// object. An asset that is built but not accepted stays in its slot for later loads.
Asset* AssetStore::Resolve(std::string_view name, const AssetType& type) {
    for (const SourceEntry& e : Find(name)) {
        if (!type.MayBe(e.kind)) continue;
        Asset* a = Materialize(e);
        if (type.Accepts(a)) return a;
    }
    return nullptr;
}

Asset* AssetStore::Load(std::string_view name, const AssetType& type) {
    if (!log::OnMainThread()) throw InvalidOperation("asset loads must be made on the main thread");
    return Resolve(name, type);
}

std::vector<Asset*> AssetStore::LoadAll() {
    if (!log::OnMainThread()) throw InvalidOperation("asset loads must be made on the main thread");
    std::vector<Asset*> out;
    for (const SourceEntry& e : All())
        if (Asset* a = Materialize(e)) out.push_back(a);
    return out;
}

std::shared_ptr<AssetRequest> AssetStore::Request(std::vector<SourceEntry> entries,
                                                  std::function<Outcome(AssetStore&)> finish) {
    if (!log::OnMainThread()) throw InvalidOperation("asset loads must be made on the main thread");
    auto op = std::make_shared<AssetRequest>();
    auto job = std::make_shared<DecodeJob>();
    job->source = m_source;
    job->follow = m_source->Fixed();
    // An injected failure still queues a job, one without entries, so the request completes by the
    // usual route without reading anything.
    bool fail = TakeInjectedFailure();
    if (!fail) {
        // A copy of the keys the job must leave alone, taken now because the loader thread may not
        // look at m_slots.
        for (const auto& [key, slot] : m_slots)
            if (slot->asset || slot->pending || !slot->error.empty()) job->known.insert(key);
        for (const SourceEntry& e : entries) {
            Slot& s = SlotFor(e);
            if (s.asset || s.pending || !s.error.empty()) continue;
            // Left on the slot until a load builds the asset, so that what the job decodes is used.
            s.pending = job;
            job->entries.push_back(e);
            job->known.insert(e.Key());
        }
    }
    uint64_t storeId = m_id;
    // The completion holds the job, which keeps the decoded results alive until the finish
    // function has used them.
    detail::AssetLoader::Start(job, [op, job, storeId, fail, finish = std::move(finish)] {
        AssetStore* store = StoreById(storeId);
        if (fail) {
            op->Finish(nullptr, {}, "injected failure");
            return;
        }
        if (!store) {
            op->Finish(nullptr, {}, "the bundle was unloaded before the load finished");
            return;
        }
        g_completingStore = store;
        g_completingJob = job.get();
        Outcome out;
        try {
            out = finish(*store);
        } catch (...) {
            // Cleared on this path too; otherwise a later Materialize could reach for a job that
            // no longer exists.
            g_completingStore = nullptr;
            g_completingJob = nullptr;
            throw;
        }
        g_completingStore = nullptr;
        g_completingJob = nullptr;
        op->Finish(out.asset, std::move(out.all), std::move(out.error));
    });
    return op;
}

std::shared_ptr<AssetRequest> AssetStore::LoadAsync(std::string_view name, const AssetType& type) {
    std::vector<SourceEntry> candidates;
    for (SourceEntry& e : Find(name))
        if (type.MayBe(e.kind)) candidates.push_back(std::move(e));
    std::string wanted(name);
    return Request(candidates, [candidates, type, wanted](AssetStore& store) {
        Outcome out;
        for (const SourceEntry& e : candidates) {
            Asset* a = store.Materialize(e);
            if (type.Accepts(a)) {
                out.asset = a;
                return out;
            }
            auto it = store.m_slots.find(e.Key());
            if (out.error.empty() && it != store.m_slots.end()) out.error = it->second->error;
        }
        // Reached without an error when no entry had a fitting kind or those that loaded were of
        // another type.
        if (out.error.empty())
            out.error = store.m_ownerName + " holds no asset \"" + wanted + "\" of type " + type.Name();
        return out;
    });
}

std::shared_ptr<AssetRequest> AssetStore::LoadAllAsync() {
    return Request(All(), [](AssetStore& store) {
        Outcome out;
        // LoadAll lists the source afresh, so a file added to a folder since the request is
        // included; it is then read here on the main thread.
        out.all = store.LoadAll();
        return out;
    });
}

// The asset must not be null. One already held under the same key is replaced and deleted. The
// entry keeps its default kind whatever the asset is, which is why Loaded compares the location
// and not the slot key.
Asset* AssetStore::Adopt(const std::string& key, std::unique_ptr<Asset> asset) {
    SourceEntry e;
    e.name = asset->Name();
    e.file = e.name;
    e.location = key;
    Slot& s = SlotFor(e);
    asset->SetOwner(this);
    s.error.clear();
    s.asset = std::move(asset);
    return s.asset.get();
}

Asset* AssetStore::Loaded(const std::string& key) const {
    for (const auto& [k, slot] : m_slots)
        if (slot->entry.location == key && slot->asset) return slot->asset.get();
    return nullptr;
}

void AssetStore::Release(bool destroy) {
    for (const std::string& key : m_order) {
        Slot& s = *m_slots[key];
        // Drops only the slot's hold on the job; a completion still waiting keeps it alive.
        s.pending.reset();
        if (!s.asset) continue;
        if (destroy) {
            s.asset.reset();
        } else {
            s.asset->SetOwner(nullptr);
            detail::AdoptLooseAsset(std::move(s.asset));
        }
    }
    m_slots.clear();
    m_order.clear();
}

size_t AssetStore::ReleaseUnused() {
    size_t count = 0;
    // Deleting an asset can drop the last Ref to one already passed over. If B holds the only Ref
    // to A and A comes first, the first pass deletes B, the second A, and the third finds nothing,
    // giving a count of 2. The emptied slots remain, so a later load builds the assets again.
    for (bool again = true; again;) {
        again = false;
        for (const std::string& key : m_order) {
            Slot& s = *m_slots[key];
            if (s.asset && s.asset->RefCount() == 0) {
                s.asset.reset();
                ++count;
                again = true;
            }
        }
    }
    return count;
}

std::vector<Asset*> AssetStore::LoadedAssets() const {
    std::vector<Asset*> out;
    for (const std::string& key : m_order)
        if (Asset* a = m_slots.at(key)->asset.get()) out.push_back(a);
    return out;
}

void AssetStore::ReleaseAsset(Asset* asset) {
    for (auto& [key, slot] : m_slots)
        if (slot->asset.get() == asset) {
            slot->asset.reset();
            return;
        }
}

}  // namespace engine
