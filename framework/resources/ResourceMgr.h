#pragma once
// VAvivozozo::ResourceMgr: the one place where the host and the scripts take assets out of the downloaded
// asset bundles. A caller names a bundle and an asset; the manager loads the bundle's dependencies as the
// bundle manifest lists them, then the bundle file from the asset folder, then the asset, and hands out the
// shared asset or a fresh clone of a template, remembering which asset handle each handed-out object belongs
// to. Freeing the object releases the reference; once nothing in a bundle is used any more it is unloaded at
// once or parked until the next Recycle.
//
// - Bundle names are lower-cased (ASCII) before they reach a table; every bundle is the file
//   AssetsPath/<name>. A name that is empty, starts with "/", holds "\" or NUL, or has a ".." segment is
//   refused: the handle ends failed with an error line naming it, and no file is touched.
// - Asset names are used as given; the asset handles of a bundle are keyed by the name with ASCII case
//   folded, as the bundle's own look-up ignores case, so "Icon" and "icon" share one handle and one count.
// - Without a manifest (before InitManifest found one) the first load of any bundle raises
//   engine::InvalidOperation "AssetBundleManifest is null"; the bundle stays waiting for a later request.
// - Asynchronous loads call back only when the asset was loaded: at once when it is loaded already, otherwise
//   from the engine's completion on the main thread. A callback's exception is logged (engine error line) and
//   changes nothing the manager has done: the reference is counted and the object registered.
//
// Main thread only. Objects are passed as raw pointers, valid for the call; a caller that keeps an object
// across frames holds an engine::Ref and passes its get() (null once destroyed).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/assets/AssetBundleManifest.h"
#include "engine/assets/AssetKind.h"
#include "engine/timeline/Timeline.h"
#include "framework/Singleton.h"
#include "framework/resources/ABAsset.h"
#include "framework/resources/ABResource.h"
#include "framework/resources/IPackageAssets.h"

namespace VAvivozozo {

class ResourceMgr : public Singleton<ResourceMgr> {
public:
    // Joiner between a bundle name and an asset name (audio bundles are "<bundle>__<asset>").
    static constexpr const char* File_Symbol = "__";
    static constexpr const char* assetsPackageName = "k27.zip";
    static constexpr const char* miniAssetsPackageName = "k27mini.zip";
    static constexpr const char* _manifestAssetName = "AssetBundleManifest";

    using ObjectCallback = std::function<void(engine::Object*)>;
    using VideoCallback = std::function<void(engine::VideoClip*)>;
    using PreloadCallback = std::function<void(const std::string& name, bool success)>;

    // The asset folder (persistent data folder + "abs"); every bundle is the plain file AssetsPath/<bundle
    // name>. Empty text until Init has run (the first use of the manager).
    static const std::string& AssetsPath() { return s_baseAssetsPath; }
    // The bundle holding the bundle manifest: AssetsPath/"assetbundles".
    static const std::string& ManifestPath() { return s_manifestPath; }
    // Where the first-run packages are copied out of the application package: persistent data folder +
    // "Temp".
    static const std::string& PackageTempPath() { return s_packageTempPath; }

    // Sets the paths and empties the tables (run by the singleton at creation). Nothing is read from disk.
    void Init() override;

    // ---- synchronous loads: the object, or null (the failure is logged)
    // A new clone of the template, under parent when given, else at the scene root.
    engine::GameObject* LoadPrefab(std::string_view abName, std::string_view assetName,
                                   engine::GameObject* parent = nullptr);
    // A new clone at the scene root, then placed at the world position with the world rotation.
    engine::GameObject* LoadPrefab(std::string_view abName, std::string_view assetName, engine::Vec3 position,
                                   engine::Quat rotation);
    engine::AnimationClip* LoadAnimationClip(std::string_view abName, std::string_view assetName);
    engine::Sprite* LoadSprite(std::string_view abName, std::string_view assetName);
    engine::Texture* LoadTexture(std::string_view abName, std::string_view assetName);
    engine::timeline::TimelineAsset* LoadTimelineAsset(std::string_view abName, std::string_view assetName);
    // The clip assetName of the bundle abName + "__" + assetName.
    engine::AudioClip* LoadAudio(std::string_view abName, std::string_view assetName);
    engine::VideoClip* LoadVideo(std::string_view abName, std::string_view assetName);
    engine::TextAsset* LoadTextAsset(std::string_view abName, std::string_view assetName);
    engine::ResourceAsset* LoadScriptableAsset(std::string_view abName, std::string_view assetName);
    engine::Material* LoadMaterial(std::string_view abName, std::string_view assetName);
    // The shared object, or a clone (under parent when given) of a template.
    engine::Object* LoadObject(std::string_view abName, std::string_view assetName,
                               engine::GameObject* parent = nullptr);

    // The synchronous get behind them: the hand-out, or null when the bundle or the asset did not load or the
    // object is not of the type (no reference is counted then).
    engine::Object* GetAsset(std::string_view abName, std::string_view assetName,
                             const engine::AssetType& type, engine::GameObject* parent = nullptr);
    template <class T>
    engine::Object* GetAsset(std::string_view abName, std::string_view assetName,
                             engine::GameObject* parent = nullptr) {
        return GetAsset(abName, assetName, engine::AssetType::Of<T>(), parent);
    }

    // ---- asynchronous loads: the callback runs only when the asset was loaded (no callback: nothing is
    // handed out). The object is passed without a type check: an asset asked for while its bundle still loads
    // is loaded by name alone (a warning says when it is not of the type asked for).
    void LoadAssetAsync(std::string_view abName, std::string_view assetName, const engine::AssetType& type,
                        ObjectCallback callback, engine::GameObject* parent = nullptr);
    template <class T>
    void LoadAssetAsync(std::string_view abName, std::string_view assetName, ObjectCallback callback,
                        engine::GameObject* parent = nullptr) {
        LoadAssetAsync(abName, assetName, engine::AssetType::Of<T>(), std::move(callback), parent);
    }
    void LoadPrefabAsync(std::string_view abName, std::string_view assetName, ObjectCallback f);
    // The clone is placed at the world position with the world rotation, then f(clone).
    void LoadPrefabAsync(std::string_view abName, std::string_view assetName, engine::Vec3 position,
                         engine::Quat rotation, ObjectCallback f);
    void LoadPrefabAsync(std::string_view abName, std::string_view assetName, engine::GameObject* parent,
                         ObjectCallback f);
    void LoadAnimationClipAsync(std::string_view abName, std::string_view assetName, ObjectCallback f);
    void LoadSpriteAsync(std::string_view abName, std::string_view assetName, ObjectCallback f);
    void LoadTextureAsync(std::string_view abName, std::string_view assetName, ObjectCallback f);
    // The bundle abName as it is (no "__" joining).
    void LoadAudioAsync(std::string_view abName, std::string_view assetName, ObjectCallback f);
    // The scripts' form: the bundle abName + "__" + assetName.
    void LoadVideoAsync(std::string_view abName, std::string_view assetName, ObjectCallback f);
    // The host form: the bundle abName; callback(clip), or callback(null) without a reference counted when
    // the loaded object is not a video clip.
    void LoadVideoAsync(std::string_view abName, std::string_view assetName, VideoCallback callback);
    void LoadTextAssetAsync(std::string_view abName, std::string_view assetName, ObjectCallback f);
    void LoadObjectAsync(std::string_view abName, std::string_view assetName, ObjectCallback callback,
                         engine::GameObject* parent = nullptr);

    // ---- the manifest and the paths
    void InitManifest();
    bool ContainsManifest() const;
    engine::AssetBundleManifest* Manifest() const { return m_manifest.get(); }
    // Every dependency of the bundle (transitive) from the manifest; "AssetBundleManifest is null" without
    // one.
    std::vector<std::string> GetDependencies(std::string_view abName) const;
    // The handles of the direct dependencies, in the manifest's order, each looked up or created.
    std::vector<ABResource*> GetOrCreateDependencies(std::string_view abName);
    // AssetsPath joined with abName, without a case change.
    std::string GetFullResourcePath(std::string_view abName) const;
    // The whole file as text (a byte-order mark selects the encoding, UTF-8 otherwise; ill-formed sequences
    // become U+FFFD); none when the file does not exist.
    std::optional<std::string> LoadTextData(const std::string& path) const;

    // ---- freeing and unloading
    // Releases one hand-out; false for null and for an object the manager did not hand out (with the error
    // "FreeObj not resourceMgr create").
    bool FreeObj(engine::Object* obj, bool unloadImmediately = false);
    // Releases every handed-out object that has been destroyed elsewhere.
    void AutoFreeObjs(bool unloadImmediately = false);
    // Unloads everything that is releasable, parked bundles included.
    void Recycle();

    // ---- preloading: each listed bundle with all its assets; f(name as listed, success) once its all-assets
    // load ends. The list's length is read again before each entry; counts no reference.
    struct PreloadSource {
        std::function<int()> length;
        std::function<std::optional<std::string>(int index)>
            at;  // 1-based; none for an entry that is no name
    };
    void Preload(const PreloadSource* preloads, PreloadCallback f);
    void Preload(const std::vector<std::string>& preloads, PreloadCallback f);

    // ---- first-run packages
    // Copies "k27.zip" out of the application package to PackageTempPath; the destination path, or "" when
    // the copy failed (no partial file is left) or no device tools are installed.
    std::string MoveAssetsOut();
    std::string MoveMiniAssetOut();
    bool HasAssetPackageInternal();
    // The device tools bridge of the boot subsystem (not owned; null: none).
    static void SetPackageAssets(IPackageAssets* tools) { s_packageAssets = tools; }
    static IPackageAssets* PackageAssets() { return s_packageAssets; }

    // Drops the asynchronous callbacks still waiting for that asset of that bundle (they have taken no
    // reference yet).
    void UnregCallback(std::string_view abName, std::string_view assetName);

    // ---- host-only operations
    // The hand-out of a loaded asset handle: one reference, registered.
    engine::Object* InitGetAsset(ABAsset* asset, engine::GameObject* parent);
    ABResource* LoadAssetBundle(std::string_view abName, bool isLoadAllAssets);
    ABResource* LoadAssetBundleAsync(std::string_view abName, bool isLoadAllAssets,
                                     std::function<void(bool)> completion);
    // `name` already lower-cased.
    ABResource* GetOrCreateResource(std::string_view name);
    void TryUnload(std::string_view abName, bool immediately);
    void UnloadAllWait();

    // ---- inspection (tests, profiling views)
    ABResource* FindResource(std::string_view abName) const;         // live
    ABResource* FindWaitingResource(std::string_view abName) const;  // parked
    // The live and the parked bundle handles, in the order they entered their table.
    std::vector<ABResource*> LiveResources() const { return Snapshot(m_resources); }
    std::vector<ABResource*> ParkedResources() const { return Snapshot(m_waitUnloadResources); }
    size_t ResourceCount() const { return m_resources.size(); }
    size_t WaitUnloadCount() const { return m_waitUnloadResources.size(); }
    size_t ObjectCount() const { return m_objAssets.size(); }
    // The asset handle an object handed out belongs to; null for others.
    ABAsset* AssetOf(const engine::Object* obj) const;

    // Whether two bundles lie on one dependency cycle of the manifest (each reaches the other); false without
    // a manifest. Worked out once per manifest.
    bool InSameCycle(std::string_view a, std::string_view b);

    static bool IsSafeBundleName(std::string_view name);
    static void LogRefusedName(std::string_view name);
    // The file a bundle load opens: GetFullResourcePath(abName) when the name is safe and the file exists.
    // Otherwise "": `failed` runs first (it may release whoever asked, and abName with it), then the refusal
    // or "AssetPath = <path> not exist!" is logged.
    std::string ResolveBundleFile(std::string_view abName, const std::function<void()>& failed) const;

private:
    struct ObjEntry {
        engine::Ref<engine::Object> object;
        ABAsset* asset = nullptr;
    };
    // Heterogeneous look-up by string_view.
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
    };
    struct NameEq {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const { return a == b; }
    };
    using ResourceTable = std::unordered_map<std::string, ABResource*, NameHash, NameEq>;
    using ObjectTable = std::unordered_map<uint64_t, ObjEntry>;

    void AsyncHandOut(std::string_view abName, std::string_view assetName, const engine::AssetType& type,
                      std::function<void(ABAsset*)> onDone);
    void TryUnloadHandle(ABResource* handle, bool immediately);
    void Register(engine::Object* obj, ABAsset* asset);
    void Unregister(ObjectTable::iterator it);
    std::string MovePackageOut(const char* packageName);
    std::vector<ABResource*> Snapshot(const ResourceTable& table) const;
    uint64_t UnregEpoch(const std::string& key) const;

    engine::Ref<engine::AssetBundleManifest> m_manifest;
    ResourceTable m_resources;
    ResourceTable m_waitUnloadResources;
    ObjectTable m_objAssets;
    // Map nodes kept for reuse, so that steady hand-outs allocate nothing.
    std::vector<ObjectTable::node_type> m_spareObjectNodes;
    std::vector<ResourceTable::node_type> m_spareResourceNodes;
    // "<bundle>\n<asset folded>" -> UnregCallback count.
    std::unordered_map<std::string, uint64_t> m_unregEpochs;
    uint64_t m_tableStamp = 0;
    // Cycle groups (strongly connected components) of the manifest they were worked out for.
    uint64_t m_cycleManifest = 0;
    std::unordered_map<std::string, uint32_t> m_cycleGroup;

    static inline std::string s_baseAssetsPath;
    static inline std::string s_manifestPath;
    static inline std::string s_packageTempPath;
    static inline IPackageAssets* s_packageAssets = nullptr;
};

}  // namespace VAvivozozo
