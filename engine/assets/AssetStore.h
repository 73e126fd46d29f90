#pragma once
// The loaded assets of one source (a bundle, a folder, the built-in resources) and the loading of them,
// synchronously and through the asset loader thread.
//
// Threads: the store, its assets and its requests are main-thread objects. The loader thread only reads a
// source and decodes stored bytes into plain data (AssetCodec.h); the engine objects are built on the main
// thread when a request completes (the message phase of a later frame) or when a synchronous load needs them
// first. A synchronous load of an asset that an asynchronous request is decoding finishes that decoding at
// once (on the main thread when the loader has not started it yet) and builds the asset; the request's later
// completion then hands out that same asset.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/AsyncOperation.h"
#include "engine/assets/AssetCodec.h"
#include "engine/assets/AssetSource.h"

namespace engine {

// An asynchronous asset load: one asset by name (GetAsset) or every asset of a source (AllAssets). Done at
// the message phase of a frame after the request was made, never inside the call that made it. A request that
// nobody waits for any more can be dropped; its completion still runs and changes nothing.
class AssetRequest : public AsyncOperation {
public:
    // The asset asked for; null when there is none of that name and type, it did not load, or its source was
    // unloaded first.
    Asset* GetAsset() const { return m_asset.get(); }
    // For a load of every asset: the assets that loaded, in the source's order.
    std::vector<Asset*> AllAssets() const;
    // Why the request failed ("" when it did not).
    const std::string& Error() const { return m_error; }

    void Finish(Asset* asset, std::vector<Asset*> all, std::string error);  // main thread, once

private:
    Ref<Asset> m_asset;
    std::vector<Ref<Asset>> m_all;
    std::string m_error;
};

namespace detail {

class LoadJobAccess;

// Work for the asset loader thread. Work() must touch no engine object; it runs on the loader thread, or on
// the main thread when a synchronous load takes over a job the loader has not started.
class LoadJob {
public:
    virtual ~LoadJob() = default;
    uint64_t Id() const { return m_id; }

protected:
    LoadJob();
    virtual void Work() = 0;

private:
    friend class LoadJobAccess;
    enum class State { Queued, Running, Done };
    uint64_t m_id;
    std::mutex m_mutex;
    std::condition_variable m_doneSignal;
    State m_state = State::Queued;
};

// The one loader thread of the process, with its queue (first in, first out).
class AssetLoader {
public:
    // Queues the job; `completion` runs on the main thread at the message phase of the frame after the job is
    // done (through PostToMainThread). Main thread.
    static void Start(std::shared_ptr<LoadJob> job, std::function<void()> completion);
    // Makes sure the job is done before returning: runs it here when the loader has not started it, else
    // waits for the loader. Its completion still arrives later. Main thread.
    static void Finish(LoadJob& job);
};

}  // namespace detail

class AssetStore final : public AssetOwner {
public:
    AssetStore(std::shared_ptr<AssetSource> source, std::string ownerName);
    ~AssetStore() override;  // deletes the assets it still owns
    AssetStore(const AssetStore&) = delete;
    AssetStore& operator=(const AssetStore&) = delete;

    AssetSource& Source() const { return *m_source; }

    // The source's look-ups; a folder that cannot be read finds nothing, with an error line.
    std::vector<SourceEntry> Find(std::string_view name) const;
    std::vector<SourceEntry> All() const;
    bool Contains(std::string_view name) const { return !Find(name).empty(); }
    // The first asset of that name that is of the type, in the source's order; null when there is none or it
    // does not load (an engine error line says why; once per asset of a bundle, which is not tried again,
    // while an asset of a folder is tried again at the next load).
    Asset* Load(std::string_view name, const AssetType& type);
    // Every asset, in the source's order; those that do not load are left out (with an error line).
    std::vector<Asset*> LoadAll();
    std::shared_ptr<AssetRequest> LoadAsync(std::string_view name, const AssetType& type);
    std::shared_ptr<AssetRequest> LoadAllAsync();

    // Adds an asset made elsewhere (a registered builder) under a key of its own; the store owns it.
    Asset* Adopt(const std::string& key, std::unique_ptr<Asset> asset);
    Asset* Loaded(const std::string& key) const;

    // Lets go of every loaded asset: deleted with `destroy`, else handed to the engine as run-time assets
    // that live on until destroyed.
    void Release(bool destroy);
    // Deletes the loaded assets that no engine::Ref holds (repeated while that frees others); the count.
    size_t ReleaseUnused();
    std::vector<Asset*> LoadedAssets() const;

    void ReleaseAsset(Asset* asset) override;
    std::string OwnerName() const override { return m_ownerName; }

    // Failure injection for tests: the next `count` asynchronous requests (asset loads and bundle opens)
    // complete with nothing and the error "injected failure", without reading anything.
    static void InjectFailures(int count);
    // Counts one injected failure off; true when the request at hand is to fail.
    static bool TakeInjectedFailure();

private:
    struct Slot;
    class DecodeJob;
    Slot& SlotFor(const SourceEntry& entry);
    Asset* Materialize(const SourceEntry& entry);
    Asset* Resolve(std::string_view name, const AssetType& type);
    struct Outcome {
        Asset* asset = nullptr;
        std::vector<Asset*> all;
        std::string error;
    };
    std::shared_ptr<AssetRequest> Request(std::vector<SourceEntry> entries,
                                          std::function<Outcome(AssetStore&)> finish);

    uint64_t m_id;
    std::shared_ptr<AssetSource> m_source;
    std::string m_ownerName;
    std::unordered_map<std::string, std::unique_ptr<Slot>> m_slots;
    std::vector<std::string> m_order;  // slot keys in the order first made
};

}  // namespace engine
