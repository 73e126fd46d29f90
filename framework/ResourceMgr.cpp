/*
 * Builds the three static paths from the persistent data folder; the manifest path extends the
 * asset folder, which is therefore set first.
 */
#include "framework/ResourceMgr.h"

#include "engine/Device.h"
#include "engine/Files.h"

namespace VAvivozozo {

void ResourceMgr::Init() {
    const std::string& persistent = engine::Device().persistentDataPath;
    _baseAssetsPath = engine::files::Combine(persistent, "abs");
    _manifestPath = engine::files::Combine(_baseAssetsPath, "assetbundles");
    _packageTempPath = engine::files::Combine(persistent, "Temp");
}

}  // namespace VAvivozozo
