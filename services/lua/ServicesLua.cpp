#include "services/lua/ServicesLua.h"

#include "services/AppsFlyerController.h"
#include "services/BigDataBase.h"
#include "services/FacebookDiscussGroup.h"
#include "services/GoogleplayEvaluation.h"
#include "services/lua/PermissionLua.h"

void BindServices(lua::State& state) {
    using KVPublic::GamePlatform::BigDataBase;
    // The device facts; Java exceptions of the device helper reach the script as Lua errors, and a fact the
    // helper answers with null is nil.
    lua::Class<BigDataBase>(state, "KVPublic.GamePlatform.BigDataBase")
        .Static<&BigDataBase::GetCurTime>("GetCurTime")
        .Static<&BigDataBase::GetNetType>("GetNetType")
        .Static<&BigDataBase::GetNetTypeEnumStr>("GetNetTypeEnumStr")
        .Static<&BigDataBase::GetMAC>("GetMAC")
        .Static<&BigDataBase::GetIP>("GetIP")
        .Static<&BigDataBase::GetIPLocal>("GetIPLocal")
        .Static<&BigDataBase::GetChanelID>("GetChanelID")
        .Static<&BigDataBase::GetAppsTimeInfo>("GetAppsTimeInfo")
        .Static<&BigDataBase::GetImei>("GetImei")
        .Static<&BigDataBase::GetAndroidID>("GetAndroidID")
        .Static<&BigDataBase::GetBuild>("GetBuild")
        .Static<&BigDataBase::GetLocale>("GetLocale")
        .Static<&BigDataBase::GetAdvertisingTrackingEnabled>("GetAdvertisingTrackingEnabled")
        .Static<&BigDataBase::GetIdentifierForVendor>("GetIdentifierForVendor")
        .Static<&BigDataBase::GetIdentifierForAdvertising>("GetIdentifierForAdvertising")
        .Static<&BigDataBase::GetSysVersion>("GetSysVersion")
        .Static<&BigDataBase::GetDeviceType>("GetDeviceType")
        .Static<&BigDataBase::GetPlatformEnum>("GetPlatformEnum")
        .Static<&BigDataBase::GetPlatform>("GetPlatform")
        .StaticField("IsGoogleAdvIdGetted", &BigDataBase::sGAIdGetted)
        .StaticField("GoogleAdvId", &BigDataBase::sGAId)
        .StaticField("sChannelIDPath", &BigDataBase::sChannelIDPath);
    // The store review and the discussion group: the scripts may make instances, the operations are static.
    lua::Class<ReviewManager>(state, "ReviewManager")
        .Constructor<>()
        .Static<&ReviewManager::ShowReview>("ShowReview")
        .Static<&ReviewManager::ShowAndroidReview>("ShowAndroidReview");
    lua::Class<DiscussGroupManager>(state, "DiscussGroupManager")
        .Constructor<>()
        .Static<&DiscussGroupManager::ShowGroup>("ShowGroup")
        .Static<&DiscussGroupManager::ShowAndroidGroup>("ShowAndroidGroup");
    lua::Class<AppsFlyerController>(state, "AppsFlyerController")
        .Static<&AppsFlyerController::Init>("Init")
        .Static<&AppsFlyerController::StartAF>("StartAF");
    BindPermission(state);
}
