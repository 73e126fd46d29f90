/*
 * Carries script calls down to the Java push and notification classes, and plugin events back up
 * to the stored callbacks. PushService asks Java for the enabled state before most operations,
 * then hands over to the single PushServiceAndroid, whose guarded calls ask again and run Init if
 * it has not completed yet. The tag counter lives in memory and in the settings store, and both
 * are written together. A change of the notification switch spans two steps: SetPushState leaves a
 * flag and a callback, and the next focus gain reads the real state, cleans up if it is off and
 * reports it.
 */
#include "services/PushService.h"

#include <cmath>
#include <limits>
#include <memory>
#include <utility>

#include "engine/Errors.h"
#include "engine/Log.h"
#include "engine/io/Settings.h"
#include "engine/text/Format.h"
#include "engine/text/Text.h"

namespace KVPublic::PushService {

namespace {

using engine::java::ClassRef;
using engine::java::Type;
using JValue = engine::java::Value;

// An absent text becomes an empty Value, which is null to Java, while a present but empty string
// stays a string; callers rely on the two being distinct.
JValue Text(const std::optional<std::string>& s) {
    return s ? JValue(*s) : JValue();
}

// The owner sits behind a function so that it is built at first use and ResetForTest can empty it,
// after which Instance builds a new object. References taken before a reset must not be kept.
std::unique_ptr<PushServiceAndroid>& Slot() {
    static std::unique_ptr<PushServiceAndroid> instance;
    return instance;
}

const ClassRef& PushState() {
    static const ClassRef handle(PushServiceAndroid::kPushState);
    return handle;
}

}  // namespace

// bEnableVivo and bEnableHuawei are not parameters and keep their default of false. The vendor
// texts are absent here, unlike the default constructor, which leaves them as empty strings.
PushParam::PushParam(bool bFcm, bool bMix, bool bDebug)
    : bEnableFcm(bFcm),
      xiaomiAppId(std::nullopt),
      xiaomiAppKey(std::nullopt),
      meizuAppId(std::nullopt),
      meizuAppKey(std::nullopt),
      oppoAppId(std::nullopt),
      oppoAppSecret(std::nullopt),
      bEnablePushMix(bMix),
      bEnableDebug(bDebug) {}

// ---- PushServiceHelper

int64_t PushServiceHelper::GetOffsetSecond(const engine::clock::LocalTime& dateTime) {
    // The epoch count holds whole seconds only, so the milliseconds are added back before
    // subtracting. With a target of 100.250 and a clock of 98.500 the difference 1.750 gives 1; a
    // target half a second in the past gives 0, not -1, and so still passes as a valid delay.
    const double target =
        static_cast<double>(engine::clock::FromLocal(dateTime)) + dateTime.millisecond / 1000.0;
    return static_cast<int64_t>(std::trunc(target - engine::clock::UnixSeconds()));
}

std::vector<std::string> PushServiceHelper::AnalysisMessage(std::string_view message) {
    return engine::text::SplitText(message, std::string_view("_+_"));
}

int64_t PushServiceHelper::GetStamp(const engine::clock::LocalTime& dateTime) {
    return engine::clock::FromLocal(dateTime);
}

engine::clock::LocalTime PushServiceHelper::GetDateTime(int64_t stamp) {
    return engine::clock::ToLocal(stamp);
}

// For example "Hi_+_Text_+_1700000000_+_True" gives title "Hi", message "Text", date 1700000000
// and silent true. Fewer than four fields, or a date or flag that does not parse, gives no message
// at all, never a partly filled one.
std::optional<CommonMessage> CommonMessage::Parse(std::string_view payload) {
    const std::vector<std::string> fields = PushServiceHelper::AnalysisMessage(payload);
    if (fields.size() < 4) return std::nullopt;
    std::optional<int64_t> date = engine::text::TryParseInt64(fields[2]);
    std::optional<bool> silent = engine::text::TryParseBool(engine::text::Trim(fields[3]));
    if (!date || !silent) return std::nullopt;
    return CommonMessage{fields[0], fields[1], *date, *silent};
}

// ---- PushServiceAndroid

PushServiceAndroid& PushServiceAndroid::Instance() {
    auto& slot = Slot();
    if (!slot) {
        slot.reset(new PushServiceAndroid());
        // Init may return early with notifications off, leaving bLocalInited false; the instance
        // is still usable, and a later guarded call tries the set-up again.
        slot->Init();
    }
    return *slot;
}

void PushServiceAndroid::ResetForTest() {
    Slot().reset();
}

PushServiceAndroid::PushServiceAndroid() = default;

const ClassRef& PushServiceAndroid::Notifications() {
    static const ClassRef handle(kNotificationManager);
    return handle;
}

const ClassRef& PushServiceAndroid::Manager() {
    static const ClassRef handle(kPushServiceManager);
    return handle;
}

bool PushServiceAndroid::IsNotificationEnable() {
    return PushState().CallStatic<bool>("isNotificationEnable");
}

void PushServiceAndroid::Init() {
    if (!IsNotificationEnable()) return;
    // Without a stored value the counter stays as it is, 0 in a new instance, so the first tag
    // handed out is 1.
    if (engine::settings::HasKey(LastTagName)) lastTag = engine::settings::GetInt(LastTagName, 0);
    Notifications().CallStatic("Init");
    Notifications().CallStatic("SetMainPlinthActivityName", std::string());
    // Set last, so a set-up cut short by an exception counts as not done and is repeated by the
    // next guarded call.
    bLocalInited = true;
}

bool PushServiceAndroid::Ready() {
    if (!IsNotificationEnable()) return false;
    if (!bLocalInited) Init();
    return true;
}

int32_t PushServiceAndroid::AddLocalNotification(const std::optional<std::string>& title,
                                                 const std::optional<std::string>& message, int32_t seconds,
                                                 bool bUseSound, LocalRepeatType repeatType,
                                                 const std::string& soundPath) {
    if (!IsNotificationEnable()) return static_cast<int32_t>(ErrorType::ServiceOff);
    if (!bLocalInited) Init();
    // Tested before the counter moves, so a rejected delay uses up no tag. Zero is accepted.
    if (seconds < 0) return static_cast<int32_t>(ErrorType::TimeError);
    const int32_t tag = lastTag + 1;
    // The counter is saved before Java is called: if that call throws, a number is skipped rather
    // than given out twice. With lastTag at 4, 5 is stored, sent to Java and returned. Tags are
    // positive, so callers can tell them from the negative ErrorType values.
    LastTag(tag);
    Notifications().InvokeStatic("addLocalNotification",
                                 {JValue(seconds), JValue(static_cast<int32_t>(repeatType)), Text(title),
                                  Text(message), JValue(bUseSound), JValue(soundPath), JValue(tag)},
                                 Type::Void);
    return tag;
}

void PushServiceAndroid::RemoveLocalNotification(int32_t tag) {
    if (Ready()) Notifications().CallStatic("removeLocalNotification", tag);
}

void PushServiceAndroid::RemoveAllLocalNotifications() {
    if (Ready()) Notifications().CallStatic("removeAllLocalNotifications");
}

std::vector<int32_t> PushServiceAndroid::LoadAllSavedTags() {
    const std::optional<std::string> saved =
        Notifications().CallStatic<std::optional<std::string>>("loadAllSavedTags");
    std::vector<int32_t> tags;
    if (!saved || saved->empty()) return tags;
    // "3_7_x" gives 3 and 7 and one warning for "x"; a bad part does not cost the caller the
    // remaining tags.
    for (const std::string& part : engine::text::SplitText(*saved, '_')) {
        if (std::optional<int32_t> tag = engine::text::TryParseInt32(part))
            tags.push_back(*tag);
        else
            engine::log::Warning("PushService: a scheduled tag that is not a number is skipped: \"" + part +
                                 "\"");
    }
    return tags;
}

void PushServiceAndroid::SetMainPlinthActivityName(const std::string& name) {
    Notifications().CallStatic("SetMainPlinthActivityName", name);
}

void PushServiceAndroid::OnResume() {
    if (Ready()) Notifications().CallStatic("onResume");
}

void PushServiceAndroid::OnPause() {
    if (Ready()) Notifications().CallStatic("onPause");
}

void PushServiceAndroid::OnDestroy() {
    if (Ready()) Notifications().CallStatic("onDestroy");
}

void PushServiceAndroid::CloseLocalPush() {
    // Straight to Java: the guarded call would be skipped now that notifications are off, leaving the
    // scheduled notifications under tags the restarted counter hands out again.
    Notifications().CallStatic("removeAllLocalNotifications");
    // The zero must reach the settings store too, because the next Init reads the counter back
    // from there and would otherwise restore the old tag. It comes after the removal, so a removal
    // that throws leaves the counter untouched.
    LastTag(0);
    // Makes the next guarded call made with notifications on run the whole set-up again.
    bLocalInited = false;
}

void PushServiceAndroid::BindPushService(OnBindSuccess onBindSuccess, OnReceiveCustomMessage onReceiveCustom,
                                         OnReceiveCommonMessage onReceiveCommon, ClickCallback onClickCommon,
                                         const PushParam& p) {
    // All four callbacks are replaced on each bind, by empty ones as well, and are in place before
    // Java starts registering, so an event raised by the registration finds them.
    OnBindSuccessHandler = std::move(onBindSuccess);
    OnReceiveCustomMessageHandler = std::move(onReceiveCustom);
    OnReceiveCommonMessageHandler = std::move(onReceiveCommon);
    OnClickCommonMessageHandler = std::move(onClickCommon);
    // The arguments are matched by position, starting with a null, so their order and number must
    // stay in step with the Java method.
    Manager().InvokeStatic(
        "Init",
        {JValue(), JValue(p.bEnableFcm), JValue(p.bEnableVivo), JValue(p.bEnableHuawei), Text(p.xiaomiAppId),
         Text(p.xiaomiAppKey), Text(p.meizuAppId), Text(p.meizuAppKey), Text(p.oppoAppId),
         Text(p.oppoAppSecret), JValue(p.bEnablePushMix), JValue(p.bEnableDebug)},
        Type::Void);
}

std::string PushServiceAndroid::GetVersion() {
    return Manager().CallStatic<std::optional<std::string>>("GetVersion").value_or("");
}

void PushServiceAndroid::LastTag(int32_t tag) {
    lastTag = tag;
    SetTag();
}

void PushServiceAndroid::SetTag() {
    engine::settings::SetInt(LastTagName, lastTag);
}

// ---- PushService

void PushService::OnCreate() {
    MonoSingleton<PushService>::OnCreate();
    // These strings are the message names the plugin sends to; renaming a handler method is
    // harmless, but changing a string cuts off its event.
    OnMessage("OnBindSuccessEvent", [this](const std::string& a) { OnBindSuccessEvent(a); });
    OnMessage("OnReceiveCustomMessageEvent",
              [this](const std::string& a) { OnReceiveCustomMessageEvent(a); });
    OnMessage("OnReceiveCommonMessageEvent",
              [this](const std::string& a) { OnReceiveCommonMessageEvent(a); });
    OnMessage("OnClickCommonMessage", [this](const std::string& a) { OnClickCommonMessage(a); });
}

bool PushService::IsPushEnable() {
    return PushServiceAndroid::IsNotificationEnable();
}

void PushService::SetPushState(bool bOn, OnResume onResume) {
    // When the state already matches, onResume is dropped without being called. bOn serves only
    // for this comparison and is not passed to Java.
    if (bOn == IsPushEnable()) return;
    // Flag and callback are stored before Java is called, ready for the focus gain that follows. A
    // second request before then replaces the first callback.
    bOnTemp = true;
    onResumeEventHandle = std::move(onResume);
    PushState().CallStatic("SetNotification");
}

void PushService::SetPushState(bool bOn, const std::string& title, const std::string& message,
                               const std::string& cancel, const std::string& go, OnResume onResume) {
    if (bOn == IsPushEnable()) return;
    bOnTemp = true;
    onResumeEventHandle = std::move(onResume);
    PushState().CallStatic("SetNotificationByDialog", title, message, cancel, go);
}

void PushService::BindPushService(OnBindSuccess onBindSuccess, OnReceiveCustomMessage onReceiveCustom,
                                  OnReceiveCommonMessage onReceiveCommon, ClickCallback onClickCommon,
                                  const PushParam* pushParam) {
    if (!IsPushEnable()) return;
    if (!pushParam) throw engine::ArgumentError("pushParam is nil");
    PushServiceAndroid::Instance().BindPushService(std::move(onBindSuccess), std::move(onReceiveCustom),
                                                   std::move(onReceiveCommon), std::move(onClickCommon),
                                                   *pushParam);
}

std::string PushService::GetVersion() {
    if (!IsPushEnable()) return "";
    return PushServiceAndroid::Instance().GetVersion();
}

// No value means notifications are off; an empty list means they are on and nothing is scheduled.
std::optional<std::vector<int32_t>> PushService::GetAllScheduledTags() {
    if (!IsPushEnable()) return std::nullopt;
    return PushServiceAndroid::Instance().LoadAllSavedTags();
}

// Instance() runs first, so when this call creates the object, the empty name sent by Init reaches
// Java before the given one.
void PushService::SetMainPlinthActivityName(const std::string& activity) {
    PushServiceAndroid::Instance().SetMainPlinthActivityName(activity);
}

int32_t PushService::RegisterLocalNotification(const std::optional<std::string>& title,
                                               const std::optional<std::string>& message,
                                               const engine::clock::LocalTime& dateTime, bool bUseSound) {
    if (!IsPushEnable()) return static_cast<int32_t>(ErrorType::ServiceOff);
    // Kept in 64 bits until the range is checked: a date 70 years ahead is about 2,209,000,000
    // seconds, above the limit of 2,147,483,647, and narrowing it would turn it negative. Past
    // dates within the range go on and are refused by AddLocalNotification.
    const int64_t seconds = PushServiceHelper::GetOffsetSecond(dateTime);
    // Beyond the plugin's int either way: no tag is used.
    if (seconds > std::numeric_limits<int32_t>::max() || seconds < std::numeric_limits<int32_t>::min())
        return static_cast<int32_t>(ErrorType::TimeError);
    return PushServiceAndroid::Instance().AddLocalNotification(title, message, static_cast<int32_t>(seconds),
                                                               bUseSound, LocalRepeatType::Once, "");
}

int32_t PushService::RegisterLocalNotification(const std::optional<std::string>& title,
                                               const std::optional<std::string>& message, int32_t second,
                                               bool bUseSound) {
    if (!IsPushEnable()) return static_cast<int32_t>(ErrorType::ServiceOff);
    return PushServiceAndroid::Instance().AddLocalNotification(title, message, second, bUseSound,
                                                               LocalRepeatType::Once, "");
}

int32_t PushService::RegisterLocalNotification(const LocalMessage* localMessage) {
    // Tested before the enabled state, so a null message throws even while notifications are off.
    if (!localMessage) throw engine::ArgumentError("localMessage is nil");
    return RegisterLocalNotification(localMessage->title, localMessage->message, localMessage->dateTime,
                                     localMessage->bUseSound);
}

void PushService::ClearLocalNotification() {
    IsPushEnable();
}

void PushService::CancelLocalNotification(int32_t id) {
    if (IsPushEnable()) PushServiceAndroid::Instance().RemoveLocalNotification(id);
}

// The tag counter is left alone: after tags 1 to 3 are cancelled here the next notification gets
// 4, whereas CloseLocalPush starts again at 1.
void PushService::CancelAllLocalNotification() {
    if (IsPushEnable()) PushServiceAndroid::Instance().RemoveAllLocalNotifications();
}

void PushService::OnBindSuccessEvent(const std::string& deviceId) {
    auto& handler = PushServiceAndroid::Instance().OnBindSuccessHandler;
    if (handler) handler(deviceId);
}

void PushService::OnReceiveCustomMessageEvent(const std::string&) {}

// The payload is parsed only when a callback is bound; an event that arrives earlier is dropped,
// not queued.
void PushService::OnReceiveCommonMessageEvent(const std::string& payload) {
    auto& handler = PushServiceAndroid::Instance().OnReceiveCommonMessageHandler;
    if (!handler) return;
    if (std::optional<CommonMessage> m = CommonMessage::Parse(payload))
        handler(m->title, m->message, m->date, m->silent);
}

void PushService::OnClickCommonMessage(const std::string& payload) {
    auto& handler = PushServiceAndroid::Instance().OnClickCommonMessageHandler;
    if (!handler) return;
    if (std::optional<CommonMessage> m = CommonMessage::Parse(payload))
        handler(m->title, m->message, m->date, m->silent);
}

void PushService::OnFocus(bool focused) {
    if (!focused) return;
    if (bOnTemp) {
        // Runs whenever notifications turn out to be off, whichever state was asked for. It
        // precedes the callback, so the script is told only once the old notifications and the
        // counter are cleared.
        if (!IsPushEnable()) PushServiceAndroid::Instance().CloseLocalPush();
        bOnTemp = false;
        if (onResumeEventHandle) {
            // Moved out and cleared before the call, so that a callback calling SetPushState again
            // stores a new request that survives this one. bOnTemp is lowered earlier for the same
            // reason.
            OnResume callback = std::move(onResumeEventHandle);
            onResumeEventHandle = nullptr;
            callback(IsPushEnable());
        }
    }
    // Asked again, since the callback ran in between. After notifications were switched on, this
    // call also performs any set-up still outstanding, through Ready.
    if (IsPushEnable()) PushServiceAndroid::Instance().OnResume();
}

void PushService::OnPause(bool paused) {
    // Only the pause is forwarded; the return to the foreground reaches Java through the focus
    // gain in OnFocus.
    if (paused && IsPushEnable()) PushServiceAndroid::Instance().OnPause();
}

void PushService::OnQuit() {
    if (IsPushEnable()) PushServiceAndroid::Instance().OnDestroy();
}

}  // namespace KVPublic::PushService
