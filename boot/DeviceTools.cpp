/*
 * Passes the framework's package-asset calls on to the static functions of AndroidTools through
 * one stateless adapter object.
 */
#include "boot/DeviceTools.h"

#include "boot/AndroidTools.h"
#include "framework/resources/IPackageAssets.h"
#include "framework/resources/ResourceMgr.h"

namespace VAvivozozo {
namespace {

class AndroidPackageAssets final : public IPackageAssets {
public:
    bool HasAsset(std::string_view assetName) override { return AndroidTools::HasAsset(assetName); }
    bool MoveAssetsOut(const std::string& desPath, std::string_view assetPackageName) override {
        return AndroidTools::MoveAssetsOut(desPath, assetPackageName);
    }
};

}  // namespace

void InstallDeviceTools() {
    // Static, so the address handed over stays valid after this function returns, and a second
    // install hands over the same object.
    static AndroidPackageAssets bridge;
    ResourceMgr::SetPackageAssets(&bridge);
}

void UninstallDeviceTools() {
    ResourceMgr::SetPackageAssets(nullptr);
}

}  // namespace VAvivozozo
