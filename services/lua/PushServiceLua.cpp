/*
 * Lets scripts drive push and local notifications by binding the enumerations, two parameter
 * records and the service component into a Lua state. Script functions are wrapped on the way in:
 * the four adapters in the unnamed namespace turn them into host callbacks, or into null ones when
 * the script passed nothing, and the bound methods hand these to PushService. Answers travel back
 * as plain return values or, later, as arguments of those callbacks. The engine's types have to be
 * in the state before the component is bound, which BindPushService sees to itself.
 */
#include "services/lua/PushServiceLua.h"

#include <optional>
#include <string>
#include <utility>

#include "framework/lua/SingletonLua.h"
#include "lua/EngineLua.h"
#include "services/PushService.h"

namespace {

using namespace KVPublic::PushService;
using Text = std::optional<std::string>;

// An empty function becomes a null callback, so the host can tell that no listener was given. The
// lambda keeps its own copy of the function, which lets it outlive the script call that passed it,
// and is mutable because that copy would otherwise be const inside the body.
OnBindSuccess BindCallback(lua::Function f) {
    if (f.Empty()) return nullptr;
    return [f](const std::string& id) mutable { f.Call(id); };
}
// The Java message object is dropped: the script learns only that a custom message came and gets
// no arguments.
OnReceiveCustomMessage CustomCallback(lua::Function f) {
    if (f.Empty()) return nullptr;
    return [f](engine::java::ObjectRef) mutable { f.Call(); };
}
// Serves both the receive and the click listener, which take the same four values in this order.
OnReceiveCommonMessage CommonCallback(lua::Function f) {
    if (f.Empty()) return nullptr;
    return [f](const std::string& title, const std::string& message, int64_t date, bool silent) mutable {
        f.Call(title, message, date, silent);
    };
}
OnResume ResumeCallback(lua::Function f) {
    if (f.Empty()) return nullptr;
    return [f](bool enabled) mutable { f.Call(enabled); };
}

}  // namespace

void BindPushService(lua::State& state) {
    // The component's base classes (nothing new when the engine's types are bound already).
    lua::BindEngine(state);
    lua::Enum<LocalRepeatType>(state, "KVPublic.PushService.LocalRepeatType",
                               {{"Once", LocalRepeatType::Once},
                                {"Year", LocalRepeatType::Year},
                                {"Month", LocalRepeatType::Month},
                                {"Day", LocalRepeatType::Day},
                                {"Hour", LocalRepeatType::Hour},
                                {"Minute", LocalRepeatType::Minute},
                                {"Second", LocalRepeatType::Second},
                                {"Week", LocalRepeatType::Week},
                                {"Quarter", LocalRepeatType::Quarter}});
    lua::Enum<ErrorType>(state, "KVPublic.PushService.ErrorType",
                         {{"TimeError", ErrorType::TimeError},
                          {"ServiceOff", ErrorType::ServiceOff},
                          {"NotInit", ErrorType::NotInit}});
    lua::Enum<PushServiceState>(state, "KVPublic.PushService.PushServiceState",
                                {{"Off", PushServiceState::Off}, {"On", PushServiceState::On}});
    // Eleven fields are bound and the longer constructor takes three flags, so a script sets the
    // rest by name before it passes the object to BindPushService.
    lua::Class<PushParam>(state, "KVPublic.PushService.PushParam")
        .Constructor<>()
        .Constructor<bool, bool, bool>()
        .Field("bEnableFcm", &PushParam::bEnableFcm)
        .Field("bEnableVivo", &PushParam::bEnableVivo)
        .Field("bEnableHuawei", &PushParam::bEnableHuawei)
        .Field("xiaomiAppId", &PushParam::xiaomiAppId)
        .Field("xiaomiAppKey", &PushParam::xiaomiAppKey)
        .Field("meizuAppId", &PushParam::meizuAppId)
        .Field("meizuAppKey", &PushParam::meizuAppKey)
        .Field("oppoAppId", &PushParam::oppoAppId)
        .Field("oppoAppSecret", &PushParam::oppoAppSecret)
        .Field("bEnablePushMix", &PushParam::bEnablePushMix)
        .Field("bEnableDebug", &PushParam::bEnableDebug);
    lua::Class<LocalMessage>(state, "KVPublic.PushService.LocalMessage")
        .Field("tag", &LocalMessage::tag)
        .Field("title", &LocalMessage::title)
        .Field("message", &LocalMessage::message)
        .Field("dateTime", &LocalMessage::dateTime)
        .Field("repeatType", &LocalMessage::repeatType)
        .Field("bUseSound", &LocalMessage::bUseSound)
        .Field("soundPath", &LocalMessage::soundPath)
        .Field("iconNumber", &LocalMessage::iconNumber);
    // The component's base must be known to the state by now, hence the BindEngine call at the
    // top. Two names below are bound more than once: SetPushState takes two or six arguments, and
    // RegisterLocalNotification one or four, the four-argument pair differing only in the third, a
    // LocalTime or an integer.
    KVPublic::BindMonoSingleton<PushService>(state, "KVPublic.PushService.PushService")
        .Method("IsPushEnable", [](PushService& p) { return p.IsPushEnable(); })
        .Method("SetPushState",
                [](PushService& p, bool bOn, lua::Function onResume) {
                    p.SetPushState(bOn, ResumeCallback(std::move(onResume)));
                })
        .Method("SetPushState",
                [](PushService& p, bool bOn, const std::string& title, const std::string& message,
                   const std::string& cancel, const std::string& go, lua::Function onResume) {
                    p.SetPushState(bOn, title, message, cancel, go, ResumeCallback(std::move(onResume)));
                })
        .Method("BindPushService",
                [](PushService& p, lua::Function onBindSuccess, lua::Function onReceiveCustom,
                   lua::Function onReceiveCommon, lua::Function onClickCommon, const PushParam* pushParam) {
                    // Each listener is adapted separately, so a script can pass nil for some and
                    // functions for the rest.
                    p.BindPushService(BindCallback(std::move(onBindSuccess)),
                                      CustomCallback(std::move(onReceiveCustom)),
                                      CommonCallback(std::move(onReceiveCommon)),
                                      CommonCallback(std::move(onClickCommon)), pushParam);
                })
        .Method("GetVersion", [](PushService& p) { return p.GetVersion(); })
        .Method("GetAllScheduledTags", [](PushService& p) { return p.GetAllScheduledTags(); })
        .Method("SetMainPlinthActivityName",
                [](PushService& p, const std::string& activity) { p.SetMainPlinthActivityName(activity); })
        .Method("RegisterLocalNotification",
                [](PushService& p, const Text& title, const Text& message,
                   const engine::clock::LocalTime& dateTime, bool bUseSound) {
                    // Title and message stay optional up to the service, so nil is not flattened
                    // to an empty text; the service's return value goes back to the script.
                    return p.RegisterLocalNotification(title, message, dateTime, bUseSound);
                })
        .Method("RegisterLocalNotification",
                [](PushService& p, const Text& title, const Text& message, int32_t second, bool bUseSound) {
                    return p.RegisterLocalNotification(title, message, second, bUseSound);
                })
        .Method("RegisterLocalNotification",
                [](PushService& p, const LocalMessage* localMessage) {
                    return p.RegisterLocalNotification(localMessage);
                })
        .Method("ClearLocalNotification", [](PushService& p) { p.ClearLocalNotification(); })
        .Method("CancelLocalNotification", [](PushService& p, int32_t id) { p.CancelLocalNotification(id); })
        .Method("CancelAllLocalNotification", [](PushService& p) { p.CancelAllLocalNotification(); });
}
