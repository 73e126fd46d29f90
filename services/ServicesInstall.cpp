#include "services/ServicesInstall.h"

#include "boot/PlatformServices.h"
#include "engine/GameObject.h"
#include "engine/java/DesktopClasses.h"
#include "lua/Binders.h"
#include "services/AppsFlyerController.h"
#include "services/BigDataBase.h"
#include "services/KVGameBoard.h"
#include "services/NetworkChecker.h"
#include "services/java/ServicesClasses.h"
#include "services/lua/ServicesLua.h"

namespace {

class Services final : public VAvivozozo::PlatformServices::Provider {
public:
    bool CheckConnection() override { return NetworkChecker::CheckConnection(); }
    bool CheckViaCarrierData() override { return NetworkChecker::CheckViaCarrierData(); }
    std::string GetChanelID() override { return KVPublic::GamePlatform::BigDataBase::GetChanelID(); }
    void OpenKVGameBoard(const std::string& url, bool isOtherUrl) override {
        KVGameBoard::OpenKVGameBoard(url, isOtherUrl);
    }
};

}  // namespace

void InstallServices() {
    // Once per process: adding the set again would put fresh classes over those a test has scripted.
    static const bool classesAdded =
        (engine::java::AddDesktopClasses("services", &desktop::AddServicesClasses), true);
    (void)classesAdded;
    engine::RegisterComponent<AppFlyer::AppsFlyerManager>();
    static Services services;
    VAvivozozo::PlatformServices::Install(&services);
    // What the Lua host binds on its new state, after the boot side's entries.
    lua::AddBinder("services", [](lua::State& s) { BindServices(s); });
}
