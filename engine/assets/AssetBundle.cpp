/*
 * Opens asset bundles from files, folders and memory, and shares one bundle between all users of
 * the same path. A registry owns the open bundles and finds them by path key; opening a path again
 * adds to the bundle's open count, and Unload takes one off and closes the bundle when none are
 * left. Asynchronous opens read and parse on the loader thread, then register the bundle in a
 * completion callback, where the registry is checked again because it may have changed meanwhile.
 * Loading of the assets themselves is passed on to the bundle's store.
 */
#include "engine/assets/AssetBundle.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "engine/Errors.h"
#include "engine/Log.h"
#include "engine/io/Files.h"
#include "engine/text/Text.h"

namespace engine {
namespace {

void CheckMainThread() {
    if (!log::OnMainThread()) throw InvalidOperation("asset bundles must be opened on the main thread");
}

// Reads a bundle file and parses it; any thread.
std::shared_ptr<BundleSource> ReadBundleFile(const std::string& path) {
    Bytes bytes;
    try {
        bytes = detail::ReadCountedFile(path);
    } catch (const IoError& e) {
        // Only read failures get this prefix; an error from parsing the bytes leaves the function
        // as it was thrown.
        throw IoError(std::string("cannot open the asset bundle: ") + e.what());
    }
    return std::make_shared<BundleSource>(std::move(bytes), path);
}

// An asynchronous open: the file's read and parse on the loader thread.
class OpenJob final : public detail::LoadJob {
public:
    explicit OpenJob(std::string path) : m_path(std::move(path)) {}
    // Read on the main thread only once the job is done.
    std::shared_ptr<BundleSource> source;
    std::string error;
    // Remembers which kind of error the loader thread caught, so that OpenFile can throw the
    // matching type on the main thread.
    bool ioError = false;

protected:
    void Work() override {
        if (m_path.empty()) return;  // a place in the queue only: the bundle is open or being opened
        try {
            source = ReadBundleFile(m_path);
        } catch (const IoError& e) {
            error = e.what();
            ioError = true;
        } catch (const std::exception& e) {
            error = e.what();
        }
    }

private:
    std::string m_path;
};

// `open` owns the bundles, while `byPath` only points at them and has no entry for bundles opened
// from memory. `pendingOpens` holds the job that really reads a file, under the same key that
// `byPath` will use. There is no lock, so the registry must stay on the main thread.
struct Registry {
    std::vector<std::unique_ptr<AssetBundle>> open;  // opening order
    std::unordered_map<std::string, AssetBundle*> byPath;
    std::unordered_map<std::string, std::shared_ptr<OpenJob>> pendingOpens;
};

Registry& R() {
    static auto* r = new Registry();
    return *r;
}

AssetBundle* OpenByPath(const std::string& key) {
    auto it = R().byPath.find(key);
    return it == R().byPath.end() ? nullptr : it->second;
}

}  // namespace

// ================================================================ requests

AssetBundle* AssetBundleRequest::Bundle() const {
    return m_bundle.get();
}

// The first result wins; a later call changes nothing. Both fields are set before Complete, so
// whatever reacts to the completion can read them.
void AssetBundleRequest::Finish(AssetBundle* bundle, std::string error) {
    if (IsDone()) return;
    m_bundle = bundle;
    m_error = std::move(error);
    Complete();
}

// ================================================================ opening

AssetBundle::AssetBundle(std::shared_ptr<AssetSource> source, std::string name, std::string path)
    : Object(std::move(name)), m_store(source, "asset bundle " + source->Label()), m_path(std::move(path)) {}

AssetBundle::~AssetBundle() = default;

AssetBundle* AssetBundle::Register(std::unique_ptr<AssetBundle> bundle) {
    AssetBundle* raw = bundle.get();
    if (!raw->m_path.empty()) R().byPath[raw->m_path] = raw;
    R().open.push_back(std::move(bundle));
    return raw;
}

AssetBundle* AssetBundle::OpenFile(const std::filesystem::path& file) {
    CheckMainThread();
    std::string key = detail::CounterKey(file);
    // Counted before the lookup, so an open that is answered by an already open bundle counts too.
    detail::CountOpen(key);
    if (AssetBundle* b = OpenByPath(key)) {
        ++b->m_opens;
        return b;
    }
    std::shared_ptr<BundleSource> source;
    if (auto it = R().pendingOpens.find(key); it != R().pendingOpens.end()) {
        // An asynchronous open of the file is under way: finish it now and use what it read.
        std::shared_ptr<OpenJob> job = it->second;
        detail::AssetLoader::Finish(*job);
        if (!job->source) {
            if (job->ioError) throw IoError(job->error);
            throw FormatError(job->error);
        }
        // The job's parsed source is shared rather than read from disk a second time.
        source = job->source;
    } else {
        source = ReadBundleFile(key);
    }
    return Register(std::unique_ptr<AssetBundle>(new AssetBundle(source, files::FileName(key), key)));
}

// Turns an engine Error into a log line and null; other exceptions still reach the caller.
AssetBundle* AssetBundle::TryOpenFile(const std::filesystem::path& file) {
    try {
        return OpenFile(file);
    } catch (const Error& e) {
        log::Error(e.what());
        return nullptr;
    }
}

// Uses one real read per file, however many requests wait for it. Example: two requests for a
// closed file arrive in a row. The first creates the reading job and lists it as pending; the
// second gets an empty job and remembers the first as its `primary`. The first callback registers
// the bundle, and the second finds it open and adds one to its count.
std::shared_ptr<AssetBundleRequest> AssetBundle::OpenFileAsync(const std::filesystem::path& file) {
    CheckMainThread();
    std::string key = detail::CounterKey(file);
    detail::CountOpen(key);
    auto op = std::make_shared<AssetBundleRequest>();
    // Taken before the cases are told apart, so an injected failure hits this request even when
    // the bundle is already open.
    bool fail = AssetStore::TakeInjectedFailure();
    std::shared_ptr<OpenJob> primary;
    std::shared_ptr<OpenJob> job;
    if (fail || OpenByPath(key)) {
        job = std::make_shared<OpenJob>(std::string());
    } else if (auto it = R().pendingOpens.find(key); it != R().pendingOpens.end()) {
        primary = it->second;
        job = std::make_shared<OpenJob>(std::string());  // completes after the open under way
    } else {
        primary = job = std::make_shared<OpenJob>(key);
        R().pendingOpens[key] = job;
    }
    // The callback holds `op` and `primary` by shared pointer, so the request and the read result
    // survive even if the caller drops the request.
    detail::AssetLoader::Start(job, [op, key, primary, fail] {
        if (fail) {
            op->Finish(nullptr, "injected failure");
            return;
        }
        Registry& r = R();
        // The entry is erased only if it still belongs to this job's read. An earlier callback may
        // have removed it, and a newer open of the same file may have put another job under the
        // key.
        if (primary)
            if (auto it = r.pendingOpens.find(key); it != r.pendingOpens.end() && it->second == primary)
                r.pendingOpens.erase(it);
        if (AssetBundle* b = OpenByPath(key)) {
            ++b->m_opens;
            op->Finish(b, {});
        } else {
            // Requests that waited on the same failed read each log and report its error.
            std::shared_ptr<BundleSource> source = primary ? primary->source : nullptr;
            std::string error = primary ? primary->error : std::string();
            if (!primary) {
                // The bundle that was open when this request was made has been unloaded since: open it anew.
                try {
                    source = ReadBundleFile(key);
                } catch (const Error& e) {
                    error = e.what();
                }
            }
            if (source) {
                op->Finish(Register(std::unique_ptr<AssetBundle>(
                               new AssetBundle(source, files::FileName(key), key))),
                           {});
            } else {
                log::Error(error);
                op->Finish(nullptr, error);
            }
        }
    });
    return op;
}

// Memory bundles have no path key, so opening the same bytes twice gives two independent bundles,
// and the open is not counted.
AssetBundle* AssetBundle::OpenMemory(Bytes bytes, std::string name) {
    CheckMainThread();
    auto source = std::make_shared<BundleSource>(std::move(bytes),
                                                 name.empty() ? "in memory" : "\"" + name + "\" in memory");
    // An unnamed bundle takes the name stored in its index, which can be read only after the
    // source has been built.
    if (name.empty()) name = source->Index().name;
    return Register(std::unique_ptr<AssetBundle>(new AssetBundle(source, std::move(name), {})));
}

AssetBundle* AssetBundle::TryOpenMemory(Bytes bytes, std::string name) {
    try {
        return OpenMemory(std::move(bytes), std::move(name));
    } catch (const Error& e) {
        log::Error(e.what());
        return nullptr;
    }
}

// Folders share the path registry with files, so opening one again returns the same bundle with a
// higher count.
AssetBundle* AssetBundle::OpenFolder(const std::filesystem::path& folder) {
    CheckMainThread();
    std::string key = detail::CounterKey(folder);
    detail::CountOpen(key);
    if (AssetBundle* b = OpenByPath(key)) {
        ++b->m_opens;
        return b;
    }
    if (!files::FolderExists(key))
        throw IoError("cannot open the asset folder " + key + ": it is not a folder");
    auto source = std::make_shared<FolderSource>([key] { return key; }, key);
    return Register(std::unique_ptr<AssetBundle>(new AssetBundle(source, files::FileName(key), key)));
}

std::vector<AssetBundle*> AssetBundle::AllOpen() {
    std::vector<AssetBundle*> out;
    for (const auto& b : R().open)
        out.push_back(b.get());
    return out;
}

void AssetBundle::UnloadAll(bool destroyLoadedObjects) {
    // AllOpen returns a copy of the list, which is needed because Unload erases from the
    // registry's own list during the loop.
    for (AssetBundle* b : AllOpen()) {
        // Setting the count to 1 makes the single Unload below close the bundle, however often it
        // was opened.
        b->m_opens = 1;
        b->Unload(destroyLoadedObjects);
    }
}

// ================================================================ contents and loading

bool AssetBundle::Contains(std::string_view assetName) const {
    return m_store.Contains(assetName);
}

std::vector<std::string> AssetBundle::AssetNames() const {
    std::vector<std::string> out;
    std::unordered_set<std::string> seen;
    // Names that differ only in ASCII case are listed once, in the first spelling met: "Icon"
    // followed by "icon" gives just "Icon".
    for (const SourceEntry& e : m_store.All())
        if (seen.insert(text::AsciiLower(e.name)).second) out.push_back(e.name);
    return out;
}

Asset* AssetBundle::Load(std::string_view assetName, const AssetType& type) {
    return m_store.Load(assetName, type);
}

std::vector<Asset*> AssetBundle::LoadAll() {
    return m_store.LoadAll();
}

std::shared_ptr<AssetRequest> AssetBundle::LoadAsync(std::string_view assetName, const AssetType& type) {
    return m_store.LoadAsync(assetName, type);
}

std::shared_ptr<AssetRequest> AssetBundle::LoadAllAsync() {
    return m_store.LoadAllAsync();
}

// With a count of 3, two calls only lower it and the third closes the bundle. After that last call
// the pointer is dead for every user, including those who opened the same path.
void AssetBundle::Unload(bool destroyLoadedObjects) {
    CheckMainThread();
    if (--m_opens > 0) return;
    m_store.Release(destroyLoadedObjects);
    Registry& r = R();
    // The entry goes only if it points to this bundle; one opened from memory has an empty path
    // and finds nothing.
    if (auto it = r.byPath.find(m_path); it != r.byPath.end() && it->second == this) r.byPath.erase(it);
    auto it = std::find_if(r.open.begin(), r.open.end(), [this](const auto& b) { return b.get() == this; });
    if (it == r.open.end()) return;
    // Moved out before the erase, so the bundle is deleted after the list is consistent again. No
    // member may be touched once `self` is gone.
    std::unique_ptr<AssetBundle> self = std::move(*it);
    r.open.erase(it);
    // `self` deletes this bundle here, last.
}

// Refuses the general destroy route, because a bundle's lifetime follows its open count and its
// registry entry.
void AssetBundle::DestroyNow() {
    log::Error("The asset bundle '" + Name() + "' is closed with Unload, not destroyed");
    ClearDestroyRequest();
}

}  // namespace engine
