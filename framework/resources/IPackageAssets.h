#pragma once
// VAvivozozo::IPackageAssets: what the resource manager needs of the device's tool bridge to reach the assets
// carried inside the application package (the first-run resource packages). The framework cannot see the boot
// subsystem, so the boot subsystem installs its bridge here at start (ResourceMgr::SetPackageAssets).
#include <string>
#include <string_view>

namespace VAvivozozo {

class IPackageAssets {
public:
    virtual ~IPackageAssets() = default;
    // Whether the application package carries an asset of that name; any failure answers false.
    virtual bool HasAsset(std::string_view assetName) = 0;
    // Copies the packaged asset to desPath (creating or replacing the file). True on success; a failure is
    // logged by the bridge and answers false.
    virtual bool MoveAssetsOut(const std::string& desPath, std::string_view assetPackageName) = 0;
};

}  // namespace VAvivozozo
