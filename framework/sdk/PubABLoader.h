#pragma once
// KVPublic::PubABLoader: finds and opens the bundle of an SDK package (one bundle file per package, named
// after the package), first in the persistent data folder, where an update may have placed a newer copy, then
// in the application package's streaming assets. Static; main thread only.
#include <string>
#include <string_view>

namespace engine {
class AssetBundle;
}

namespace KVPublic {

class PubABLoader {
public:
    // The packages' folder in the authoring project; not used at run time.
    static inline std::string KVPackagePath = "Assets/KVPackages";
    // The relative folder of package bundles, and its overrides for the authoring project, the streaming
    // assets and the persistent data folder (empty: DataRelatePath).
    static inline std::string DataRelatePath = "PubUI";
    static inline std::string DataRelatePathAssets;
    static inline std::string DataRelatePathStream;
    static inline std::string DataRelatePathUpdate;

    // The opened bundle of a package file: <persistent data>/<RelateUpate>/<strFile> when that file exists,
    // else <StreamingBundlePath>/<RelateStream>/<strFile> when StreamingFileExist says so, else none. Any
    // failure on the way (a damaged bundle, a name leaving its folder) is written to the engine log as an
    // exception and gives none.
    static engine::AssetBundle* LoadAb(std::string_view strFile);
    // Android: the application data path followed by "!assets", the package's asset folder as the bundle
    // loader addresses it; elsewhere the streaming assets folder.
    static std::string StreamingBundlePath();
    // Android: whether the application package holds the asset (the app's Java asset reader, asked with the
    // part of the path after "!assets/"); elsewhere whether the file exists.
    static bool StreamingFileExist(std::string_view strFilePath);

    static std::string RelateUpate();
    static std::string RelateStream();
    static std::string RelateAssets();
};

}  // namespace KVPublic
