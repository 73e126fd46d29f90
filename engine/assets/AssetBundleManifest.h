#pragma once
// The bundle manifest: every bundle of a build with its direct dependencies, held as the asset
// "AssetBundleManifest" of the bundle file "assetbundles". Bundle names are lower case; queries ignore
// ASCII case. Dependency cycles and deep chains are answered without recursion and without looping.
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/assets/Asset.h"

namespace engine {

class AssetBundleManifest : public Asset {
public:
    using Asset::Asset;
    const char* KindName() const override { return "AssetBundleManifest"; }

    // Adds a bundle (lower-cased) with its direct dependencies in order; a repeated bundle replaces its list.
    void Add(std::string bundle, std::vector<std::string> dependencies);

    // Every bundle, in the order added.
    std::vector<std::string> GetAllAssetBundles() const;
    // The direct dependencies in their listed order; empty for an unknown bundle.
    std::vector<std::string> GetDirectDependencies(std::string_view bundle) const;
    // Every bundle reachable through dependencies, breadth first in listed order, each once, never the
    // bundle itself (even through a cycle).
    std::vector<std::string> GetAllDependencies(std::string_view bundle) const;

private:
    std::vector<std::string> m_order;
    std::unordered_map<std::string, std::vector<std::string>> m_direct;
};

}  // namespace engine
