/*
 * Maps bundle names to pooled resource handles and handed-out objects to the asset handle they
 * came from. A load lower-cases the name, gets or creates the handle, loads it, then takes an
 * object from the asset handle and registers it by id. Freeing runs the other way: the object's id
 * finds the asset handle, and once its resource can be recycled it is freed or parked in a waiting
 * table, from which a later request revives it. Loading can run callbacks that release a handle,
 * so its generation is compared before further use. Init must run before paths are used, and
 * InitManifest before dependencies are asked for.
 */
#include "framework/resources/ResourceMgr.h"

#include <algorithm>

#include "engine/Errors.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/assets/AssetBundle.h"
#include "engine/device/Device.h"
#include "engine/io/Files.h"
#include "engine/text/Format.h"
#include "engine/text/Text.h"
#include "framework/log/Log.h"

namespace VAvivozozo {
namespace {

constexpr const char* kNoManifest = "AssetBundleManifest is null";

std::string LowerName(std::string_view name) {
    return engine::text::AsciiLower(name);
}

std::string Joined(std::string_view abName, std::string_view assetName) {
    std::string s;
    // The 2 is room for the separator; a longer one would only cost another allocation.
    s.reserve(abName.size() + 2 + assetName.size());
    s.append(abName).append(ResourceMgr::File_Symbol).append(assetName);
    return s;
}

// The bundle name must already be lower-case; only the asset name is lowered here. The newline
// keeps pairs apart: "ab" with "c" gives "ab\nc", while "a" with "bc" gives "a\nbc".
std::string UnregKey(std::string_view lowerBundle, std::string_view assetName) {
    std::string key(lowerBundle);
    key += '\n';
    key += engine::text::AsciiLower(assetName);
    return key;
}

// A caller's callback runs guarded: what it throws is an engine error line, and the manager's own work (the
// counted reference, the registered object) stands.
template <class F, class... A>
void RunGuarded(const F& f, A&&... args) {
    try {
        f(std::forward<A>(args)...);
    } catch (const std::exception& e) {
        engine::log::Error(std::string("ResourceMgr: a load callback failed: ") + e.what());
    } catch (...) {
        engine::log::Error("ResourceMgr: a load callback failed");
    }
}

template <class T>
T* As(engine::Object* o) {
    return static_cast<T*>(o);  // GetAsset checked the type
}

}  // namespace

// The manifest path is built from the base path, so the base path must be set first. The temporary
// package folder lies beside "abs", not inside it.
void ResourceMgr::Init() {
    const std::string& persistent = engine::Device().persistentDataPath;
    s_baseAssetsPath = engine::files::Combine(persistent, "abs");
    s_manifestPath = engine::files::Combine(s_baseAssetsPath, "assetbundles");
    s_packageTempPath = engine::files::Combine(persistent, "Temp");
    m_resources.clear();
    m_waitUnloadResources.clear();
    m_objAssets.clear();
}

// ================================================================ names and paths

bool ResourceMgr::IsSafeBundleName(std::string_view name) {
    if (name.empty() || name.front() == '/') return false;
    if (name.find('\\') != std::string_view::npos || name.find('\0') != std::string_view::npos) return false;
    size_t start = 0;
    // The bound is inclusive so that the empty part after a trailing slash is still a valid
    // substr: for "ui/" the last round starts at 3, finds no slash and leaves the loop.
    while (start <= name.size()) {
        size_t slash = name.find('/', start);
        std::string_view part =
            name.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (part == "..") return false;
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return true;
}

void ResourceMgr::LogRefusedName(std::string_view name) {
    Log::Error("Bundle name \"{0}\" refused: it does not name a file of the asset folder", name);
}

std::string ResourceMgr::GetFullResourcePath(std::string_view abName) const {
    return engine::files::Combine(s_baseAssetsPath, std::string(abName));
}

// Returns the full path of an existing bundle file, or an empty string after running failed and
// logging the reason. The failed callback runs before the log line and must not be empty, since it
// is called without a test.
std::string ResourceMgr::ResolveBundleFile(std::string_view abName,
                                           const std::function<void()>& failed) const {
    const std::string name(abName);
    std::string path = GetFullResourcePath(name);
    if (!IsSafeBundleName(name)) {
        failed();
        LogRefusedName(name);
        return {};
    }
    if (path.empty() || !engine::files::FileExists(path)) {
        failed();
        Log::Error("AssetPath = {0} not exist!", path);
        return {};
    }
    return path;
}

// A missing file gives nullopt, which lets callers tell it from a file that exists but holds no
// text.
std::optional<std::string> ResourceMgr::LoadTextData(const std::string& path) const {
    if (!engine::files::FileExists(path)) return std::nullopt;
    return engine::text::DecodeText(engine::files::ReadAllBytes(path));
}

// ================================================================ manifest

bool ResourceMgr::ContainsManifest() const {
    return !s_manifestPath.empty() && engine::files::FileExists(s_manifestPath);
}

// Replaces the held manifest with the one in the manifest bundle. If the file is missing or does
// not open, the manifest held before stays; if the bundle opens but holds no manifest, the
// reference becomes null and the dependency queries throw.
void ResourceMgr::InitManifest() {
    if (!ContainsManifest()) return;
    engine::AssetBundle* bundle = engine::AssetBundle::TryOpenFile(s_manifestPath);
    if (!bundle) {
        Log::Error("Manifest Bundle Error. " + s_manifestPath);
        return;
    }
    auto* manifest = bundle->Load<engine::AssetBundleManifest>(_manifestAssetName);
    // The manifest outlives its bundle as a run-time asset, held here.
    m_manifest.Reset(manifest);
    // Passing false keeps the loaded manifest alive while its bundle goes, so the reference must
    // be taken from Load before this call.
    bundle->Unload(false);
    if (!manifest) Log::Error("Manifest Error. AssetBundleManifest");
}

std::vector<std::string> ResourceMgr::GetDependencies(std::string_view abName) const {
    engine::AssetBundleManifest* m = m_manifest.get();
    if (!m) throw engine::InvalidOperation(kNoManifest);
    return m->GetAllDependencies(abName);
}

// Unlike GetDependencies, which lists all dependencies, this follows only the direct ones and
// gives each a handle in the live table, reviving parked ones. Nothing is loaded here.
std::vector<ABResource*> ResourceMgr::GetOrCreateDependencies(std::string_view abName) {
    engine::AssetBundleManifest* m = m_manifest.get();
    if (!m) throw engine::InvalidOperation(kNoManifest);
    std::vector<ABResource*> out;
    for (const std::string& d : m->GetDirectDependencies(abName))
        out.push_back(GetOrCreateResource(d));
    return out;
}

// Tells whether two bundles depend on each other, directly or through others, by comparing their
// group numbers. A name in the manifest is in the same group as itself; an unknown name, or a
// missing manifest, gives false.
bool ResourceMgr::InSameCycle(std::string_view a, std::string_view b) {
    engine::AssetBundleManifest* m = m_manifest.get();
    if (!m) return false;
    // Groups are computed once per manifest and kept; a manifest with another id triggers a
    // rebuild.
    if (m_cycleManifest != m->Id()) {
        // Tarjan's strongly connected components, with an explicit stack (manifests may be deep).
        m_cycleGroup.clear();
        m_cycleManifest = m->Id();
        std::vector<std::string> names = m->GetAllAssetBundles();
        std::unordered_map<std::string, uint32_t> index;
        for (uint32_t i = 0; i < names.size(); ++i)
            index.emplace(names[i], i);
        std::vector<std::vector<uint32_t>> edges(names.size());
        // Dependencies that the manifest does not list as bundles get no edge, because they have
        // no index.
        for (uint32_t i = 0; i < names.size(); ++i)
            for (const std::string& d : m->GetDirectDependencies(names[i]))
                if (auto it = index.find(d); it != index.end()) edges[i].push_back(it->second);
        const uint32_t unvisited = UINT32_MAX;
        std::vector<uint32_t> order(names.size(), unvisited), low(names.size(), 0),
            group(names.size(), unvisited);
        std::vector<uint32_t> stack;
        std::vector<bool> onStack(names.size(), false);
        uint32_t counter = 0, groups = 0;
        // One level of the walk: a node and the position of the next edge to follow, so a node
        // resumes where it stopped after a child is finished.
        struct Frame {
            uint32_t node;
            size_t next;
        };
        for (uint32_t root = 0; root < names.size(); ++root) {
            if (order[root] != unvisited) continue;
            std::vector<Frame> walk{{root, 0}};
            order[root] = low[root] = counter++;
            stack.push_back(root);
            onStack[root] = true;
            while (!walk.empty()) {
                Frame& f = walk.back();
                if (f.next < edges[f.node].size()) {
                    // The edge is counted as used before a child is pushed. The push may move the
                    // vector's storage and leave f dangling, so f is not touched after it.
                    uint32_t w = edges[f.node][f.next++];
                    if (order[w] == unvisited) {
                        order[w] = low[w] = counter++;
                        stack.push_back(w);
                        onStack[w] = true;
                        walk.push_back({w, 0});
                    } else if (onStack[w]) {
                        // Only nodes still on the stack count. One that has left it already
                        // belongs to a finished group, and linking to it would merge two separate
                        // groups.
                        low[f.node] = std::min(low[f.node], order[w]);
                    }
                    continue;
                }
                // The node is copied out before the pop, which ends the life of the frame f refers
                // to.
                uint32_t v = f.node;
                walk.pop_back();
                if (!walk.empty()) low[walk.back().node] = std::min(low[walk.back().node], low[v]);
                // A node that reaches nothing older than itself closes a group. With a needing b
                // and b needing a, a gets order 0 and b order 1; the edge back sets low[b] to 0,
                // so b closes nothing, then a has low 0 equal to order 0 and pops both b and a
                // into one group.
                if (low[v] == order[v]) {
                    uint32_t w;
                    do {
                        w = stack.back();
                        stack.pop_back();
                        onStack[w] = false;
                        group[w] = groups;
                    } while (w != v);
                    ++groups;
                }
            }
        }
        for (uint32_t i = 0; i < names.size(); ++i)
            m_cycleGroup.emplace(names[i], group[i]);
    }
    auto ia = m_cycleGroup.find(LowerName(a));
    auto ib = m_cycleGroup.find(LowerName(b));
    return ia != m_cycleGroup.end() && ib != m_cycleGroup.end() && ia->second == ib->second;
}

// ================================================================ tables

ABResource* ResourceMgr::GetOrCreateResource(std::string_view name) {
    if (auto it = m_resources.find(name); it != m_resources.end()) return it->second;
    if (auto it = m_waitUnloadResources.find(name); it != m_waitUnloadResources.end()) {
        // A parked bundle comes back as it is: its bundle, its asset handles and their objects.
        auto node = m_waitUnloadResources.extract(it);
        ABResource* h = node.mapped();
        // A revived handle gets a fresh stamp, so Snapshot places it after the resources that
        // stayed in the table.
        h->TableStamp(++m_tableStamp);
        m_resources.insert(std::move(node));
        return h;
    }
    ABResource* h = ABResource::Create(name);
    h->TableStamp(++m_tableStamp);
    // Spare nodes left by freed resources are reused with their key's string storage, which saves
    // allocations. The old key and handle in such a node are stale, so both are overwritten before
    // the insert.
    if (!m_spareResourceNodes.empty()) {
        auto node = std::move(m_spareResourceNodes.back());
        m_spareResourceNodes.pop_back();
        node.key().assign(name);
        node.mapped() = h;
        m_resources.insert(std::move(node));
    } else {
        m_resources.emplace(std::string(name), h);
    }
    return h;
}

ABResource* ResourceMgr::FindResource(std::string_view abName) const {
    auto it = m_resources.find(LowerName(abName));
    return it == m_resources.end() ? nullptr : it->second;
}

ABResource* ResourceMgr::FindWaitingResource(std::string_view abName) const {
    auto it = m_waitUnloadResources.find(LowerName(abName));
    return it == m_waitUnloadResources.end() ? nullptr : it->second;
}

// Returns the asset handle behind an object handed out by this manager, or null for a null or
// unregistered object.
ABAsset* ResourceMgr::AssetOf(const engine::Object* obj) const {
    if (!obj) return nullptr;
    auto it = m_objAssets.find(obj->Id());
    return it == m_objAssets.end() ? nullptr : it->second.asset;
}

// Copies the handles out in stamp order, since a hash table's own order is unspecified. Working on
// a copy also lets callers change the table while they go through the handles.
std::vector<ABResource*> ResourceMgr::Snapshot(const ResourceTable& table) const {
    std::vector<ABResource*> out;
    out.reserve(table.size());
    for (const auto& [name, h] : table)
        out.push_back(h);
    std::sort(out.begin(), out.end(),
              [](const ABResource* a, const ABResource* b) { return a->TableStamp() < b->TableStamp(); });
    return out;
}

void ResourceMgr::Register(engine::Object* obj, ABAsset* asset) {
    uint64_t id = obj->Id();
    // The first registration stands: an object handed out again keeps its single entry, and
    // FreeObj removes that entry only when the asset handle's Free returns true.
    if (m_objAssets.find(id) != m_objAssets.end()) return;
    if (!m_spareObjectNodes.empty()) {
        auto node = std::move(m_spareObjectNodes.back());
        m_spareObjectNodes.pop_back();
        node.key() = id;
        node.mapped().object.Reset(obj);
        node.mapped().asset = asset;
        m_objAssets.insert(std::move(node));
    } else {
        m_objAssets.emplace(id, ObjEntry{engine::Ref<engine::Object>(obj), asset});
    }
}

// Empties the node before keeping it, so a spare node holds no object or asset. The iterator is
// invalid for the table afterwards, and anything needed from the entry must be copied first.
void ResourceMgr::Unregister(ObjectTable::iterator it) {
    auto node = m_objAssets.extract(it);
    node.mapped().object.Reset();
    node.mapped().asset = nullptr;
    m_spareObjectNodes.push_back(std::move(node));
}

// ================================================================ loading

ABResource* ResourceMgr::LoadAssetBundle(std::string_view abName, bool isLoadAllAssets) {
    std::string name = LowerName(abName);
    ABResource* h = GetOrCreateResource(name);
    // Taken before Load, because a callback run during the load may release the handle to its
    // pool. A changed generation means the pointer now stands for another use, and asking it for
    // all assets would act on the wrong resource.
    uint32_t gen = h->Generation();
    h->Load();
    if (isLoadAllAssets && gen == h->Generation()) h->LoadAllAssets();
    return h;
}

// The completion belongs to the loading of all assets: with isLoadAllAssets false it is dropped
// without being called.
ABResource* ResourceMgr::LoadAssetBundleAsync(std::string_view abName, bool isLoadAllAssets,
                                              std::function<void(bool)> completion) {
    std::string name = LowerName(abName);
    ABResource* h = GetOrCreateResource(name);
    uint32_t gen = h->Generation();
    h->LoadAsync();
    if (isLoadAllAssets) {
        if (gen == h->Generation())
            h->LoadAllAssetsAsync(std::move(completion));
        else if (completion)
            completion(false);  // released by a callback meanwhile
    }
    return h;
}

// The one place where an object is taken from an asset handle and registered, so that FreeObj and
// AutoFreeObjs can find it later. A null from Get is passed on and registers nothing.
engine::Object* ResourceMgr::InitGetAsset(ABAsset* asset, engine::GameObject* parent) {
    engine::Object* obj = asset->Get(parent);
    if (obj) Register(obj, asset);
    return obj;
}

// Loads bundle and asset at once and returns null on any failure: the handle was released
// meanwhile, the asset did not reach Done, or its type does not fit.
engine::Object* ResourceMgr::GetAsset(std::string_view abName, std::string_view assetName,
                                      const engine::AssetType& type, engine::GameObject* parent) {
    std::string name = LowerName(abName);
    ABResource* h = GetOrCreateResource(name);
    uint32_t gen = h->Generation();
    h->Load();
    if (gen != h->Generation()) return nullptr;
    ABAsset* a = h->LoadAsset(assetName, type);
    if (!a || gen != h->Generation() || a->LoadStatus() != EAssetLoadStatus::Done) return nullptr;
    // Checked before InitGetAsset, so an asset of the wrong type is neither taken nor registered.
    // The typed loaders rely on this for their static casts.
    if (!type.Accepts(a->Asset())) return nullptr;
    return InitGetAsset(a, parent);
}

// Shared path of the asynchronous loads. The onDone callback runs only for an asset that reached
// Done and was not unregistered since the request; a failed load or a released handle ends without
// calling it.
void ResourceMgr::AsyncHandOut(std::string_view abName, std::string_view assetName,
                               const engine::AssetType& type, std::function<void(ABAsset*)> onDone) {
    std::string name = LowerName(abName);
    ABResource* h = GetOrCreateResource(name);
    uint32_t gen = h->Generation();
    h->LoadAsync();
    if (gen != h->Generation()) return;
    if (!onDone) {
        h->LoadAssetAsync(assetName, type, nullptr);  // loaded, but nothing handed out
        return;
    }
    // Suppose the counter stands at 7 when a request is made. UnregCallback then stores 8, and 8 >
    // 7 drops the request. A request made after that records at least 8, and 8 > 8 is false, so it
    // is served.
    const uint64_t epoch = m_tableStamp;  // UnregCallback stamps its keys from the same counter
    h->LoadAssetAsync(assetName, type, [this, epoch, onDone = std::move(onDone)](ABAsset* a) {
        if (!a || a->LoadStatus() != EAssetLoadStatus::Done) return;
        // The empty test spares building a key for each finished load when nothing was ever
        // unregistered.
        if (!m_unregEpochs.empty() && a->Parent()) {
            auto it = m_unregEpochs.find(UnregKey(a->Parent()->ABName(), a->Name()));
            if (it != m_unregEpochs.end() && it->second > epoch) return;  // unregistered since the request
        }
        onDone(a);
    });
}

void ResourceMgr::LoadAssetAsync(std::string_view abName, std::string_view assetName,
                                 const engine::AssetType& type, ObjectCallback callback,
                                 engine::GameObject* parent) {
    // Without a callback the asset is still loaded, but no object is taken, so there is nothing
    // the caller would have to free.
    if (!callback) {
        AsyncHandOut(abName, assetName, type, nullptr);
        return;
    }
    // The parent may be destroyed before the load ends, so it is held through a Ref and read only
    // when the object is made, not kept as a bare pointer.
    engine::Ref<engine::GameObject> parentRef(parent);
    AsyncHandOut(abName, assetName, type,
                 [this, type, parentRef, callback = std::move(callback)](ABAsset* a) {
                     engine::Object* obj = InitGetAsset(a, parentRef.get());
                     if (!obj) return;
                     // Unlike GetAsset, a type mismatch here only logs a warning; the object is
                     // registered and still goes to the callback, which must not assume the type
                     // it asked for.
                     if (!type.Accepts(a->Asset()))
                         Log::Warning(engine::text::Format(
                             "LoadAsync asset({0}) in bundle({1}) gave a {2}, not the {3} asked for",
                             a->Name(), a->Parent() ? a->Parent()->ABName() : std::string(),
                             a->Asset()->TypeName(), type.Name()));
                     RunGuarded(callback, obj);
                 });
}

// ---- synchronous forms

engine::GameObject* ResourceMgr::LoadPrefab(std::string_view abName, std::string_view assetName,
                                            engine::GameObject* parent) {
    // The template type is what is asked of the bundle, while the object handed out is a game
    // object, hence the dynamic cast instead of As.
    return dynamic_cast<engine::GameObject*>(GetAsset<engine::Template>(abName, assetName, parent));
}

engine::GameObject* ResourceMgr::LoadPrefab(std::string_view abName, std::string_view assetName,
                                            engine::Vec3 position, engine::Quat rotation) {
    engine::GameObject* clone = LoadPrefab(abName, assetName, nullptr);
    if (clone) {
        clone->GetTransform().Position(position);
        clone->GetTransform().Rotation(rotation);
    }
    return clone;
}

engine::AnimationClip* ResourceMgr::LoadAnimationClip(std::string_view abName, std::string_view assetName) {
    return As<engine::AnimationClip>(GetAsset<engine::AnimationClip>(abName, assetName));
}

engine::Sprite* ResourceMgr::LoadSprite(std::string_view abName, std::string_view assetName) {
    return As<engine::Sprite>(GetAsset<engine::Sprite>(abName, assetName));
}

engine::Texture* ResourceMgr::LoadTexture(std::string_view abName, std::string_view assetName) {
    return As<engine::Texture>(GetAsset<engine::Texture>(abName, assetName));
}

engine::timeline::TimelineAsset* ResourceMgr::LoadTimelineAsset(std::string_view abName,
                                                                std::string_view assetName) {
    using engine::timeline::TimelineAsset;
    return As<TimelineAsset>(GetAsset<TimelineAsset>(abName, assetName));
}

engine::AudioClip* ResourceMgr::LoadAudio(std::string_view abName, std::string_view assetName) {
    return As<engine::AudioClip>(GetAsset<engine::AudioClip>(Joined(abName, assetName), assetName));
}

engine::VideoClip* ResourceMgr::LoadVideo(std::string_view abName, std::string_view assetName) {
    return As<engine::VideoClip>(GetAsset<engine::VideoClip>(abName, assetName));
}

engine::TextAsset* ResourceMgr::LoadTextAsset(std::string_view abName, std::string_view assetName) {
    return As<engine::TextAsset>(GetAsset<engine::TextAsset>(abName, assetName));
}

engine::ResourceAsset* ResourceMgr::LoadScriptableAsset(std::string_view abName, std::string_view assetName) {
    return As<engine::ResourceAsset>(GetAsset<engine::ResourceAsset>(abName, assetName));
}

engine::Material* ResourceMgr::LoadMaterial(std::string_view abName, std::string_view assetName) {
    return As<engine::Material>(GetAsset<engine::Material>(abName, assetName));
}

engine::Object* ResourceMgr::LoadObject(std::string_view abName, std::string_view assetName,
                                        engine::GameObject* parent) {
    // A default AssetType names no particular type, so the result is a plain Object that the
    // caller has to examine.
    return GetAsset(abName, assetName, engine::AssetType(), parent);
}

// ---- asynchronous forms

void ResourceMgr::LoadPrefabAsync(std::string_view abName, std::string_view assetName, ObjectCallback f) {
    LoadAssetAsync<engine::Template>(abName, assetName, std::move(f));
}

void ResourceMgr::LoadPrefabAsync(std::string_view abName, std::string_view assetName, engine::Vec3 position,
                                  engine::Quat rotation, ObjectCallback f) {
    // An empty callback is passed on as null instead of being wrapped. The wrapper would itself
    // count as a callback, so a clone would be made and then an empty function called.
    if (!f) {
        LoadAssetAsync<engine::Template>(abName, assetName, nullptr);
        return;
    }
    LoadAssetAsync<engine::Template>(abName, assetName,
                                     [position, rotation, f = std::move(f)](engine::Object* o) {
                                         // The transform is set before the caller's callback runs,
                                         // so the callback sees the clone in place. An object that
                                         // is not a game object is passed on untouched.
                                         if (auto* clone = dynamic_cast<engine::GameObject*>(o)) {
                                             clone->GetTransform().Position(position);
                                             clone->GetTransform().Rotation(rotation);
                                         }
                                         f(o);
                                     });
}

void ResourceMgr::LoadPrefabAsync(std::string_view abName, std::string_view assetName,
                                  engine::GameObject* parent, ObjectCallback f) {
    LoadAssetAsync<engine::Template>(abName, assetName, std::move(f), parent);
}

void ResourceMgr::LoadAnimationClipAsync(std::string_view abName, std::string_view assetName,
                                         ObjectCallback f) {
    LoadAssetAsync<engine::AnimationClip>(abName, assetName, std::move(f));
}

void ResourceMgr::LoadSpriteAsync(std::string_view abName, std::string_view assetName, ObjectCallback f) {
    LoadAssetAsync<engine::Sprite>(abName, assetName, std::move(f));
}

void ResourceMgr::LoadTextureAsync(std::string_view abName, std::string_view assetName, ObjectCallback f) {
    LoadAssetAsync<engine::Texture>(abName, assetName, std::move(f));
}

void ResourceMgr::LoadAudioAsync(std::string_view abName, std::string_view assetName, ObjectCallback f) {
    LoadAssetAsync<engine::AudioClip>(abName, assetName, std::move(f));
}

void ResourceMgr::LoadVideoAsync(std::string_view abName, std::string_view assetName, ObjectCallback f) {
    LoadAssetAsync<engine::VideoClip>(Joined(abName, assetName), assetName, std::move(f));
}

void ResourceMgr::LoadVideoAsync(std::string_view abName, std::string_view assetName,
                                 VideoCallback callback) {
    if (!callback) {
        AsyncHandOut(abName, assetName, engine::AssetType::Of<engine::VideoClip>(), nullptr);
        return;
    }
    AsyncHandOut(abName, assetName, engine::AssetType::Of<engine::VideoClip>(),
                 [this, callback = std::move(callback)](ABAsset* a) {
                     // A loaded asset that is not a video clip is reported to the callback as
                     // null, before anything is taken or registered. A load that fails does not
                     // reach this point, so the callback is not run for it.
                     if (!dynamic_cast<engine::VideoClip*>(a->Asset())) {
                         RunGuarded(callback, nullptr);
                         return;
                     }
                     engine::Object* obj = InitGetAsset(a, nullptr);
                     if (obj) RunGuarded(callback, static_cast<engine::VideoClip*>(obj));
                 });
}

void ResourceMgr::LoadTextAssetAsync(std::string_view abName, std::string_view assetName, ObjectCallback f) {
    LoadAssetAsync<engine::TextAsset>(abName, assetName, std::move(f));
}

void ResourceMgr::LoadObjectAsync(std::string_view abName, std::string_view assetName,
                                  ObjectCallback callback, engine::GameObject* parent) {
    LoadAssetAsync(abName, assetName, engine::AssetType(), std::move(callback), parent);
}

// Silences the requests made so far for this asset by storing a newer stamp. The loads themselves
// carry on, and later requests for the same asset are served as usual.
void ResourceMgr::UnregCallback(std::string_view abName, std::string_view assetName) {
    m_unregEpochs[UnregKey(LowerName(abName), assetName)] = ++m_tableStamp;
}

// ================================================================ freeing

bool ResourceMgr::FreeObj(engine::Object* obj, bool unloadImmediately) {
    if (!obj) return false;
    auto it = m_objAssets.find(obj->Id());
    if (it == m_objAssets.end()) {
        Log::Error("FreeObj not resourceMgr create");
        return false;
    }
    // Copied out first, because Unregister clears the entry and the handle is still needed to find
    // the resource.
    ABAsset* asset = it->second.asset;
    if (asset->Free(obj->Id())) Unregister(it);
    TryUnloadHandle(asset->Parent(), unloadImmediately);
    return true;
}

// Gives back the entries whose object has been destroyed without FreeObj. The ids are collected
// first because unregistering changes the table that is being walked.
void ResourceMgr::AutoFreeObjs(bool unloadImmediately) {
    std::vector<uint64_t> ids;
    ids.reserve(m_objAssets.size());
    for (const auto& [id, entry] : m_objAssets)
        if (!entry.object) ids.push_back(id);
    std::sort(ids.begin(), ids.end());  // creation order
    for (uint64_t id : ids) {
        auto it = m_objAssets.find(id);
        // Looked up again, since unloading for an earlier id may have changed the table.
        if (it == m_objAssets.end() || it->second.object) continue;
        ABAsset* asset = it->second.asset;
        asset->Free(id);
        // Removed whatever Free returned, unlike in FreeObj: the object no longer exists, so no
        // one can give it back later.
        Unregister(it);
        TryUnloadHandle(asset->Parent(), unloadImmediately);
    }
}

// Looks only at the live table: a parked or unknown name does nothing.
void ResourceMgr::TryUnload(std::string_view abName, bool immediately) {
    auto it = m_resources.find(abName);
    if (it != m_resources.end()) TryUnloadHandle(it->second, immediately);
}

// Takes a live resource out of use if it can be recycled. With immediately set it is freed at
// once; otherwise it is parked with its contents until it is requested again or UnloadAllWait
// runs.
void ResourceMgr::TryUnloadHandle(ABResource* handle, bool immediately) {
    if (!handle) return;
    auto it = m_resources.find(handle->ABName());
    // The name must still lead to this very handle. One already parked, or whose name now belongs
    // to another handle, is left alone.
    if (it == m_resources.end() || it->second != handle || !handle->CanRecycle()) return;
    auto node = m_resources.extract(it);
    if (immediately) {
        // The entry has left the table before Free runs, so nothing that Free sets off can find
        // the handle by name.
        ABResource::Free(handle);
        m_spareResourceNodes.push_back(std::move(node));
    } else {
        m_waitUnloadResources.insert(std::move(node));
    }
}

void ResourceMgr::UnloadAllWait() {
    for (ABResource* h : Snapshot(m_waitUnloadResources)) {
        auto it = m_waitUnloadResources.find(h->ABName());
        // Freeing one resource may take others out of the table, so each is confirmed to be still
        // parked under its name.
        if (it == m_waitUnloadResources.end() || it->second != h) continue;
        auto node = m_waitUnloadResources.extract(it);
        ABResource::Free(h);
        m_spareResourceNodes.push_back(std::move(node));
    }
}

// The order matters: objects already destroyed are given back first, which may park their
// resources, then the remaining live resources are tried, and the parked ones are freed last,
// including those parked in the first step.
void ResourceMgr::Recycle() {
    AutoFreeObjs(false);
    // Generations are recorded up front because freeing one resource may release another in this
    // list; a handle whose generation has changed is skipped.
    std::vector<std::pair<ABResource*, uint32_t>> live;
    for (ABResource* h : Snapshot(m_resources))
        live.emplace_back(h, h->Generation());
    for (auto [h, gen] : live)
        if (h->Generation() == gen) TryUnloadHandle(h, true);
    UnloadAllWait();
}

// ================================================================ preloading

void ResourceMgr::Preload(const PreloadSource* preloads, PreloadCallback f) {
    Log::Warning("-----------------Start PreLoad----------------------");
    if (!preloads || !preloads->length || !preloads->at || preloads->length() <= 0) {
        Log::Error("Preload LuaTable refrences null");
        return;
    }
    // Positions count from 1, as in Lua tables, so a source of length 3 is asked for 1, 2 and 3.
    for (int i = 1; i <= preloads->length(); ++i) {
        std::optional<std::string> name = preloads->at(i);
        if (!name) {
            Log::Error("Preload entry {0} is not a bundle name", i);
            continue;
        }
        std::function<void(bool)> done;
        if (f) done = [f, listed = *name](bool success) { RunGuarded(f, listed, success); };
        LoadAssetBundleAsync(*name, true, std::move(done));
    }
}

void ResourceMgr::Preload(const std::vector<std::string>& preloads, PreloadCallback f) {
    // The source borrows the vector by reference, which holds because it is used only during the
    // call below; the completions copy the names they need. Position 1 maps to index 0.
    PreloadSource source{
        [&preloads] { return static_cast<int>(preloads.size()); },
        [&preloads](int i) -> std::optional<std::string> { return preloads.at(static_cast<size_t>(i - 1)); }};
    Preload(&source, std::move(f));
}

// ================================================================ first-run packages

std::string ResourceMgr::MovePackageOut(const char* packageName) {
    try {
        if (!engine::files::FolderExists(s_packageTempPath)) engine::files::CreateFolder(s_packageTempPath);
        std::string dest = engine::files::Combine(s_packageTempPath, packageName);
        if (engine::files::FileExists(dest)) engine::files::DeleteFile(dest);
        IPackageAssets* tools = s_packageAssets;
        if (!tools) {
            Log::Error("Move android assets failed: no device tools are installed");
            return {};
        }
        bool ok = false;
        // The inner guard turns an exception from the tools into ok staying false, so the removal
        // of a partial file below still runs. The outer one covers the file operations.
        try {
            ok = tools->MoveAssetsOut(dest, packageName);
        } catch (const std::exception& e) {
            Log::Error("Move android assets Exception: {0}", e.what());
        }
        if (!ok) {
            // No partial package is left for the installer to unpack.
            if (engine::files::FileExists(dest)) engine::files::DeleteFile(dest);
            return {};
        }
        return dest;
    } catch (const engine::Error& e) {
        Log::Error("Move android assets Exception: {0}", e.what());
        return {};
    }
}

std::string ResourceMgr::MoveAssetsOut() {
    return MovePackageOut(assetsPackageName);
}

std::string ResourceMgr::MoveMiniAssetOut() {
    return MovePackageOut(miniAssetsPackageName);
}

// Without device tools, or when they throw, the answer is that there is no package.
bool ResourceMgr::HasAssetPackageInternal() {
    IPackageAssets* tools = s_packageAssets;
    if (!tools) return false;
    try {
        return tools->HasAsset(assetsPackageName);
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace VAvivozozo
