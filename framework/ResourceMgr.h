#pragma once
// VAvivozozo::ResourceMgr: the one place where the host and the scripts take assets out of the downloaded
// asset bundles. This part holds the folder layout and the fixed names; the loading, reference counting and
// unloading stand on the bundle and asset handles.
#include <string>

#include "framework/Singleton.h"

namespace VAvivozozo {

class ResourceMgr : public Singleton<ResourceMgr> {
public:
    // Joiner between a bundle name and an asset name (audio bundles are "<bundle>__<asset>").
    static constexpr const char* File_Symbol = "__";
    static constexpr const char* assetsPackageName = "k27.zip";
    static constexpr const char* miniAssetsPackageName = "k27mini.zip";
    static constexpr const char* _manifestAssetName = "AssetBundleManifest";

    // The asset folder (persistent data folder + "abs"); every bundle is the plain file AssetsPath/<bundle name>.
    // Empty text until Init has run (the first use of the manager).
    static const std::string& AssetsPath() { return _baseAssetsPath; }
    // The bundle holding the bundle manifest: AssetsPath/"assetbundles".
    static const std::string& ManifestPath() { return _manifestPath; }
    // Where the first-run packages are copied out of the application package: persistent data folder + "Temp".
    static const std::string& PackageTempPath() { return _packageTempPath; }

    // Sets the paths (run by the singleton at creation). Nothing is read from disk.
    void Init() override;

private:
    static inline std::string _baseAssetsPath;
    static inline std::string _manifestPath;
    static inline std::string _packageTempPath;
};

}  // namespace VAvivozozo
