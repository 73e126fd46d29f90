#pragma once
// Asset bundles: zip archives in the format of docs/formats.md ("Asset bundles"), opened from a file, from
// bytes in memory, or (for the level editor) from a folder of asset files, and the assets loaded from them.
//
// - Opening a file reads it wholly into memory: the bundle never reads its file again, so the file may be
//   replaced while the bundle is open. Open bundle files are shared: opening a file that is open gives the
//   same bundle and counts one more open; each Unload ends one open, and the bundle goes (with or without the
//   objects loaded from it) when its last open ends.
// - Asset names compare ignoring ASCII case and may carry an extension: "Launch", "launch",
//   "Launch.prefab" all name the asset "Launch" packed from "Launch.prefab". Several assets may share a name
//   when their kinds differ (a texture and the sprite made from it); a load without a type gives the first
//   one in the bundle's order, a typed load the first one of that type.
// - Each asset is built once and shared; the bundle owns it. Destroying a bundle's asset releases it from the
//   bundle with a warning (every other user loses it too).
// - Asynchronous opens and loads read and decode on the asset loader thread and complete on the main thread
//   at the message phase of a later frame (an engine::AsyncOperation); a synchronous request meanwhile
//   finishes the work at once, and the later completion hands out the same object.
// - Bundle and asset functions are main-thread functions.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/AsyncOperation.h"
#include "engine/Bytes.h"
#include "engine/Object.h"
#include "engine/assets/AssetBundleManifest.h"
#include "engine/assets/AssetKind.h"
#include "engine/assets/AssetSource.h"
#include "engine/assets/AssetStore.h"

namespace engine {

class AssetBundle;

// An asynchronous bundle open.
class AssetBundleRequest : public AsyncOperation {
public:
    // The bundle once done; null when the open failed (Error says why) or the bundle was unloaded since.
    AssetBundle* Bundle() const;
    const std::string& Error() const { return m_error; }

    void Finish(AssetBundle* bundle, std::string error);  // main thread, once

private:
    Ref<AssetBundle> m_bundle;
    std::string m_error;
};

class AssetBundle final : public Object {
public:
    // ---- opening
    // Reads the whole file and opens it, or gives the bundle already open from that file. A path into the
    // application package as the phone addresses it ("<dataPath>!assets/<name>", see
    // java::PackagedAssets::FromPackagePath) opens the packaged file (here below the streaming assets
    // folder), also for the asynchronous open and the file counters. Throws engine::IoError for a file that
    // cannot be read and engine::FormatError for one that is not a bundle.
    static AssetBundle* OpenFile(const std::filesystem::path& file);
    // The same without an exception: null, with an engine error line saying why.
    static AssetBundle* TryOpenFile(const std::filesystem::path& file);
    // Reads and parses on the loader thread; done at the message phase of a later frame.
    static std::shared_ptr<AssetBundleRequest> OpenFileAsync(const std::filesystem::path& file);
    // A bundle held in memory (decrypted bytes, say); each call opens a bundle of its own. Throws
    // engine::FormatError. `name` names it in messages (default: the name its index records).
    static AssetBundle* OpenMemory(Bytes bytes, std::string name = {});
    static AssetBundle* TryOpenMemory(Bytes bytes, std::string name = {});
    // A folder of asset files read as a bundle (docs/formats.md, "Asset folders"): assets are found in the
    // folder when first loaded, so a file written while the bundle is open can be loaded. Shared like files.
    static AssetBundle* OpenFolder(const std::filesystem::path& folder);

    // Every open bundle, in opening order.
    static std::vector<AssetBundle*> AllOpen();
    // Ends every open of every bundle.
    static void UnloadAll(bool destroyLoadedObjects);

    // ---- contents
    bool Contains(std::string_view assetName) const;
    // The asset names in the bundle's order, each once (a texture and its sprite share one name).
    std::vector<std::string> AssetNames() const;

    // ---- loading
    Asset* Load(std::string_view assetName) { return Load(assetName, AssetType()); }
    Asset* Load(std::string_view assetName, const AssetType& type);
    template <class T>
    T* Load(std::string_view assetName) {
        return static_cast<T*>(Load(assetName, AssetType::Of<T>()));
    }
    std::vector<Asset*> LoadAll();
    std::shared_ptr<AssetRequest> LoadAsync(std::string_view assetName, const AssetType& type = {});
    template <class T>
    std::shared_ptr<AssetRequest> LoadAsync(std::string_view assetName) {
        return LoadAsync(assetName, AssetType::Of<T>());
    }
    std::shared_ptr<AssetRequest> LoadAllAsync();

    // Ends one open. At the last, the bundle goes: with `destroyLoadedObjects` every asset loaded from it is
    // destroyed, otherwise they stay usable as run-time assets (destroyed by Destroy or by
    // resources::UnloadUnusedAssets once nothing holds them). The bundle object is gone after the last
    // Unload.
    void Unload(bool destroyLoadedObjects);

    // Opens not yet ended by Unload.
    int OpenCount() const { return m_opens; }
    // The file or folder it was opened from; empty for a bundle in memory.
    const std::string& Path() const { return m_path; }
    const AssetSource& Source() const { return m_store.Source(); }
    std::vector<Asset*> LoadedAssets() const { return m_store.LoadedAssets(); }
    // Deletes the loaded assets nothing holds through an engine::Ref (see resources::UnloadUnusedAssets).
    size_t UnloadUnusedAssets() { return m_store.ReleaseUnused(); }

    ~AssetBundle() override;

protected:
    // Bundles are closed with Unload; Destroy refuses with an error line.
    void DestroyNow() override;

private:
    AssetBundle(std::shared_ptr<AssetSource> source, std::string name, std::string path);
    static AssetBundle* Register(std::unique_ptr<AssetBundle> bundle);

    AssetStore m_store;
    std::string m_path;
    int m_opens = 1;
};

// ---- the manifest bundle

inline constexpr const char* kManifestBundleName = "assetbundles";
inline constexpr const char* kManifestAssetName = "AssetBundleManifest";

}  // namespace engine
