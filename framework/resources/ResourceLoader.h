#pragma once
// VAvivozozo::ResourceLoader: the small loader of the first moments of the start-up, before the resource
// update (the launch screen's template and tips, the launch images). It keeps its own cache of bundles apart
// from the resource manager's tables and counts no references: everything it loads stays until Unload drops
// all its bundles at once (keeping the objects already taken from them).
//
// Bundle and asset names are lower-cased (ASCII). A bundle that does not open is cached as nothing and gives
// nothing until Unload. Without a manifest the resource manager's "AssetBundleManifest is null" reaches the
// caller. Main thread only; everything is synchronous.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/Object.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetKind.h"

namespace VAvivozozo {

class ResourceLoader {
public:
    // The asset of that type (a template comes back as the template itself), or null.
    template <class T>
    static T* Load(std::string_view bundleName, std::string_view assetName) {
        return static_cast<T*>(Load(bundleName, assetName, engine::AssetType::Of<T>()));
    }
    static engine::Asset* Load(std::string_view bundleName, std::string_view assetName,
                               const engine::AssetType& type);
    // Ends the open of every cached bundle (the objects loaded from them stay usable) and empties the cache.
    static void Unload();

    // Bundles in the cache now, failed ones included (tests).
    static size_t CachedCount() { return bundles ? bundles->size() : 0; }

private:
    static engine::AssetBundle* Open(const std::string& name);

    // Bundle name -> the open bundle, or nothing for one that could not be opened; made on first use.
    static inline std::optional<std::unordered_map<std::string, engine::Ref<engine::AssetBundle>>> bundles;
};

}  // namespace VAvivozozo
