/*
 * Routes asset requests to one replaceable reader shared by the whole program, which starts as
 * ABLoadAsset.
 */
#include "accountui/AssetLoader.h"

#include "engine/Errors.h"
#include "framework/sdk/PubABManager.h"

namespace KVPublic::OlSdk::Plinth {

engine::Asset* ABLoadAsset::Load(std::string_view assetPath, const engine::AssetType& type) {
    return PubABManager::Load(kPackage, assetPath, type);
}

engine::Asset* AssetLoader::LoadAsset(std::string_view path, const engine::AssetType& type) {
    if (!loadAsset) throw engine::InvalidOperation("loadAsset was null");
    return loadAsset->Load(path, type);
}

// The parameter is named `reader` because calling it loadAsset would hide the static member and
// leave that member unassigned.
void AssetLoader::SetLoadAsset(std::shared_ptr<ILoadAsset> reader) {
    loadAsset = std::move(reader);
}

}  // namespace KVPublic::OlSdk::Plinth
