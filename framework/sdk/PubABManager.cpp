/*
 * Opens package bundles on first request and serves assets from them, keeping one entry per
 * package in package2ABDict until UnloadAB or Clean drops it.
 */
#include "framework/sdk/PubABManager.h"

#include "framework/sdk/PubABLoader.h"

namespace KVPublic {

engine::Asset* PubABManager::Load(std::string_view packageName, std::string_view assetName,
                                  const engine::AssetType& type) {
    engine::AssetBundle* bundle = GetAssetBundle(packageName);
    if (!bundle) return nullptr;
    // Without a "/" rfind gives npos, and npos + 1 wraps to 0, so the whole name is kept;
    // "ui/login/Panel" gives "Panel".
    std::string_view name = assetName.substr(assetName.rfind('/') + 1);
    return bundle->Load(name, type);
}

engine::AssetBundle* PubABManager::GetAssetBundle(std::string_view packageName) {
    if (auto it = package2ABDict.find(packageName); it != package2ABDict.end()) {
        if (engine::AssetBundle* cached = it->second.get()) return cached;
        // The bundle behind this entry is gone. emplace below does not overwrite an existing key,
        // so the stale entry has to leave first.
        package2ABDict.erase(it);
    }
    engine::AssetBundle* bundle = PubABLoader::LoadAb(packageName);
    if (bundle) package2ABDict.emplace(std::string(packageName), bundle);
    return bundle;
}

void PubABManager::UnloadAB(std::string_view packageName) {
    auto it = package2ABDict.find(packageName);
    if (it == package2ABDict.end()) return;
    engine::Ref<engine::AssetBundle> bundle = it->second;
    package2ABDict.erase(it);
    if (bundle) bundle->Unload(true);
}

void PubABManager::Clean() {
    auto cached = std::move(package2ABDict);
    package2ABDict.clear();
    for (auto& [name, bundle] : cached)
        if (bundle) bundle->Unload(true);
}

}  // namespace KVPublic
