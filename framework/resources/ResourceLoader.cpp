/*
 * Serves synchronous loads from a private bundle cache. Load lower-cases both names, opens the
 * bundle's listed dependencies and then the bundle itself on a cache miss, and takes the asset
 * from it. Unload ends the opens and empties the cache, so the next Load opens files again.
 */
#include "framework/resources/ResourceLoader.h"

#include "engine/io/Files.h"
#include "engine/text/Text.h"
#include "framework/resources/ResourceMgr.h"

namespace VAvivozozo {

engine::AssetBundle* ResourceLoader::Open(const std::string& name) {
    if (!ResourceMgr::IsSafeBundleName(name)) {
        ResourceMgr::LogRefusedName(name);
        return nullptr;
    }
    return engine::AssetBundle::TryOpenFile(engine::files::Combine(ResourceMgr::AssetsPath(), name));
}

engine::Asset* ResourceLoader::Load(std::string_view bundleName, std::string_view assetName,
                                    const engine::AssetType& type) {
    if (!bundles) bundles.emplace();
    std::string bundle = engine::text::AsciiLower(bundleName);
    std::string asset = engine::text::AsciiLower(assetName);
    auto it = bundles->find(bundle);
    if (it == bundles->end()) {
        // The list is fetched before anything is cached, so a throw over a null manifest leaves no
        // entry for this bundle.
        for (const std::string& dep : ResourceMgr::Instance().GetDependencies(bundle)) {
            std::string name = engine::text::AsciiLower(dep);
            if (!bundles->count(name)) (*bundles)[name] = engine::Ref<engine::AssetBundle>(Open(name));
        }
        // The inserts above may rehash the map, so the iterator is taken afresh here.
        it = bundles->insert_or_assign(bundle, engine::Ref<engine::AssetBundle>(Open(bundle))).first;
    }
    engine::AssetBundle* b = it->second.get();
    if (!b) return nullptr;
    return b->Load(asset, type);
}

void ResourceLoader::Unload() {
    if (!bundles || bundles->empty()) return;
    for (auto& [name, bundle] : *bundles)
        if (engine::AssetBundle* b = bundle.get()) b->Unload(false);
    bundles->clear();
}

}  // namespace VAvivozozo
