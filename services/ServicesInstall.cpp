#include "services/ServicesInstall.h"

#include "boot/PlatformServices.h"
#include "engine/GameObject.h"
#include "engine/java/DesktopClasses.h"
#include "lua/Binders.h"
#include "services/AppsFlyerController.h"
#include "services/BigDataBase.h"
#include "services/KVGameBoard.h"
#include "services/NetworkChecker.h"
#include "services/SystemUtilNative.h"
#include "services/java/ServicesClasses.h"
#include "services/lua/ServicesLua.h"
#include "services/lua/ShareLua.h"
#include "services/share/ShareDlg.h"
#include "services/share/ShareImage.h"
#include "services/share/ShareManager.h"
#include "services/share/ShareVideoPlay.h"

namespace {

class Services final : public VAvivozozo::PlatformServices::Provider {
public:
    bool CheckConnection() override { return NetworkChecker::CheckConnection(); }
    bool CheckViaCarrierData() override { return NetworkChecker::CheckViaCarrierData(); }
    std::string GetChanelID() override { return KVPublic::GamePlatform::BigDataBase::GetChanelID(); }
    void OpenKVGameBoard(const std::string& url, bool isOtherUrl) override {
        KVGameBoard::OpenKVGameBoard(url, isOtherUrl);
    }
    bool IsTablet() override { return KVPublic::SystemUtil::Native::IsTablet(); }
};

}  // namespace

void InstallServices() {
    // Once per process: adding the set again would put fresh classes over those a test has scripted.
    static const bool classesAdded =
        (engine::java::AddDesktopClasses("services", &desktop::AddServicesClasses), true);
    (void)classesAdded;
    engine::RegisterComponent<AppFlyer::AppsFlyerManager>();
    // The share components the game's templates carry.
    engine::RegisterComponent<ShareManager>();
    engine::RegisterComponent<ShareVideoPlay>();
    engine::RegisterComponent<KVPublic::Share::ShareDlg>();
    engine::RegisterComponent<KVPublic::Share::ShareImage>();
    static Services services;
    VAvivozozo::PlatformServices::Install(&services);
    // What the Lua host binds on its new state, after the boot side's entries.
    lua::AddBinder("services", [](lua::State& s) { BindServices(s); });
    lua::AddBinder("share", [](lua::State& s) { BindShare(s); });
}
