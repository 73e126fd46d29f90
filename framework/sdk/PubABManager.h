#pragma once
// KVPublic::PubABManager: the opened SDK package bundles, cached by package name, and the assets loaded from
// them. Static; main thread only. A cached bundle that was unloaded elsewhere counts as not cached and is
// opened again.
#include <map>
#include <string>
#include <string_view>

#include "engine/Object.h"
#include "engine/assets/Asset.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetKind.h"

namespace KVPublic {

class PubABManager {
public:
    // Package name -> its opened bundle.
    static inline std::map<std::string, engine::Ref<engine::AssetBundle>, std::less<>> package2ABDict;

    // The asset named by the last "/"-separated part of `assetName` from the package's bundle when it is a T;
    // none when the bundle cannot be opened or holds no such T (the bundle stays open and cached).
    template <class T>
    static T* Load(std::string_view packageName, std::string_view assetName) {
        return static_cast<T*>(Load(packageName, assetName, engine::AssetType::Of<T>()));
    }
    static engine::Asset* Load(std::string_view packageName, std::string_view assetName,
                               const engine::AssetType& type);
    // The cached bundle, else PubABLoader::LoadAb of the package name, cached when it opened.
    static engine::AssetBundle* GetAssetBundle(std::string_view packageName);
    // Unloads a cached bundle with every object loaded from it and forgets it.
    static void UnloadAB(std::string_view packageName);
    // Unloads every cached bundle with its objects and empties the cache.
    static void Clean();
};

}  // namespace KVPublic
