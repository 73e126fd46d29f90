/*
 * Builds the script side of the platform services in one pass over a Lua state: device facts
 * first, then analytics, the store review, the discussion group and AppsFlyer, then the lists
 * bound by sibling files. BindServices is the entry and calls the others; BindAnalytics holds the
 * bindings that need adapters, while the classes bound in BindServices itself are given host
 * functions by address. The adapters keep nil apart from an empty text where the host takes
 * optionals, and fold it to an empty text where it takes plain ones.
 */
#include "services/lua/ServicesLua.h"

#include <memory>
#include <optional>
#include <string>

#include "engine/http/WebRequest.h"
#include "framework/lua/SingletonLua.h"
#include "services/AdvSendMng.h"
#include "services/AppsFlyerController.h"
#include "services/BigDataBase.h"
#include "services/BigDataBuilder.h"
#include "services/BigdataCommon.h"
#include "services/FacebookDiscussGroup.h"
#include "services/GoogleplayEvaluation.h"
#include "services/lua/AnnouncementLua.h"
#include "services/lua/PermissionLua.h"
#include "services/lua/PushServiceLua.h"
#include "services/lua/WordsCheckLua.h"

namespace {

// The analytics facade with its direct attribution request, the record builder a script may make to hand to
// SetBuilder, and the attribution manager.
void BindAnalytics(lua::State& state) {
    using namespace KVPublic::GamePlatform;
    using Text = std::optional<std::string>;
    // The base is bound before BigDataBuilder, which names it as its parent and adds only a
    // constructor; the methods scripts call on a builder are those registered here.
    lua::Class<IBigDataBuilder>(state, "KVPublic.GamePlatform.IBigDataBuilder")
        .Method("PushData",
                [](IBigDataBuilder& b, const Text& data) {
                    // Nil stays distinct from an empty text: nil becomes nullopt, while an empty
                    // string becomes a view of length zero. The view points into data, which is
                    // only sure to last for this call.
                    b.PushData(data ? std::optional<std::string_view>(*data) : std::nullopt);
                })
        .Method("AddRawData", [](IBigDataBuilder& b, const std::string& data) { b.AddRawData(data); })
        .Method("AddPairData", [](IBigDataBuilder& b, const std::string& key,
                                  const std::string& value) { b.AddPairData(key, value); })
        .Method("Clear", [](IBigDataBuilder& b) { b.Clear(); })
        .Method("String", [](IBigDataBuilder& b) { return b.String(); });
    lua::Class<BigDataBuilder, IBigDataBuilder>(state, "KVPublic.GamePlatform.BigDataBuilder")
        .Constructor<>();
    // Init is the singleton's (it installs a new default builder); SetBuilder(nil) is a Lua error.
    KVPublic::BindSingleton<BigdataCommon>(state, "KVPublic.GamePlatform.BigdataCommon")
        .Method("SetBuilder",
                [](BigdataCommon& c, std::shared_ptr<IBigDataBuilder> bd) { c.SetBuilder(std::move(bd)); })
        .Method<&BigdataCommon::InitParam>("InitParam")
        .Method<&BigdataCommon::StartGameLog>("StartGameLog")
        .Method<&BigdataCommon::WeekFirstLoginLog>("WeekFirstLoginLog")
        .Method<&BigdataCommon::CustomizeLog>("CustomizeLog")
        .Method<&BigdataCommon::CommonLog>("CommonLog")
        .Method<&BigdataCommon::StageLog>("StageLog")
        .Method(
            "AdvLog",
            [](BigdataCommon& c, const Text& action, const Text& secretKey, int minutesIn, lua::Function cb) {
                // The script's callback gets the finished request; its errors are logged, not raised.
                KVPublic::WebUtil::HttpClient::HttpCallBack done;
                // Without a script function done stays empty, so AdvLog receives no completion
                // callback. Otherwise the request is passed on as a shared pointer, so a script
                // that stores it keeps it alive; shared_from_this needs the request to be held by
                // a shared_ptr already.
                if (!cb.Empty())
                    done = [cb](engine::WebRequest& www) mutable { cb.Call(www.shared_from_this()); };
                c.AdvLog(action, secretKey, minutesIn, std::move(done));
            })
        .StaticField("BDVersionString", &BigdataCommon::BDVersionString);
    KVPublic::BindSingleton<AdvSendMng>(state, "KVPublic.GamePlatform.AdvSendMng")
        .Method<&AdvSendMng::AdvLog>("AdvLog")
        .Method("OnAdvertisingIdentifierCb", [](AdvSendMng& m, const Text& advertisingId,
                                                bool trackingEnabled, const Text& errorMsg) {
            // The host function is given plain texts here, so a nil id or error message becomes an
            // empty string.
            m.OnAdvertisingIdentifierCb(advertisingId.value_or(""), trackingEnabled, errorMsg.value_or(""));
        });
}

}  // namespace

// Some Lua names differ from the host's: GoogleAdvId stands for sGAId, and IsGoogleAdvIdGetted for
// sGAIdGetted. Bound by address, these fields are the live statics, so a script's write changes
// what host code reads next.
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
    BindAnalytics(state);
    // The store review and the discussion group: the scripts may make instances, the operations are static.
    lua::Class<ReviewManager>(state, "ReviewManager")
        .Constructor<>()
        .Static<&ReviewManager::ShowReview>("ShowReview")
        .Static<&ReviewManager::ShowAndroidReview>("ShowAndroidReview");
    lua::Class<DiscussGroupManager>(state, "DiscussGroupManager")
        .Constructor<>()
        .Static<&DiscussGroupManager::ShowGroup>("ShowGroup")
        .Static<&DiscussGroupManager::ShowAndroidGroup>("ShowAndroidGroup");
    // Neither a constructor nor an instance is bound, so scripts call both functions on the class.
    lua::Class<AppsFlyerController>(state, "AppsFlyerController")
        .Static<&AppsFlyerController::Init>("Init")
        .Static<&AppsFlyerController::StartAF>("StartAF");
    BindPermission(state);
    BindWordsCheck(state);
    // This call also runs BindEngine, so once it returns the engine's types are in the state for
    // later lists that derive from a component.
    BindPushService(state);
    BindAnnouncements(state);
}
