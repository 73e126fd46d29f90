#pragma once
// KVPublic::PushService: push registration and local notifications through the app's Java plugin classes
// ("com.kovalt.pushserviceforplinth.PushState", "...PushServiceManager",
// "com.kovalt.localnotification.KVNotificationManager"). PushService is the scripts' face, a
// KVPublic::MonoSingleton component on the kept scene object "PushService" (made on first use, made again
// when destroyed), which also receives the plugin's engine messages and the application's focus, pause and
// quit; PushServiceAndroid (one, made on first use) holds the Java calls and the local-notification tag
// counter, kept in the settings store under "LocalNotificationLastTag".
//
// Most operations first ask Java whether notifications are enabled for the app (afresh every time) and do
// nothing, or answer ServiceOff (-2), when they are not. Tags count up from 1 across runs.
//
// Changes against the service as the game describes it, each closing a fault:
// - When the user has turned notifications off through SetPushState, the next focus gain calls Java
//   removeAllLocalNotifications directly before the tag counter restarts at 0: the guarded call was skipped
//   (notifications being off), so the notifications scheduled before kept tags 1..n in the Java store and
//   new ones reused them.
// - GetAllScheduledTags reads an empty (or null) answer as no tags, and skips a part that is not a decimal
//   int with an engine warning: the empty answer, the common case, failed.
// - BindPushService without a PushParam is the Lua error "pushParam is nil" before any callback is stored.
// - A date more than 2^31 - 1 seconds ahead (or behind) is TimeError (-1), no tag used: it overflowed the
//   seconds int.
// A title or message holding "_+_" shifts the payload's fields; such an event then fails to parse and is
// dropped, as the payload's rule says those texts must not hold it. Vendor ids, keys and secrets are never
// logged. Main thread only.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/device/Clock.h"
#include "engine/java/Bridge.h"
#include "framework/sdk/MonoSingleton.h"

namespace KVPublic::PushService {

enum class LocalRepeatType : int32_t { Once = 0, Year, Month, Day, Hour, Minute, Second, Week, Quarter };
enum class ErrorType : int32_t { TimeError = -1, ServiceOff = -2, NotInit = -3 };
enum class PushServiceState : int32_t { Off = 0, On = 1 };

struct PushParam {
    bool bEnableFcm = false;
    bool bEnableVivo = false;
    bool bEnableHuawei = false;
    std::optional<std::string> xiaomiAppId = "";
    std::optional<std::string> xiaomiAppKey = "";
    std::optional<std::string> meizuAppId = "";
    std::optional<std::string> meizuAppKey = "";
    std::optional<std::string> oppoAppId = "";
    std::optional<std::string> oppoAppSecret = "";
    bool bEnablePushMix = true;
    bool bEnableDebug = false;

    PushParam() = default;
    // The three flags; the vendor texts absent (null to Java).
    PushParam(bool bFcm, bool bMix, bool bDebug);
};

// A local notification as the host makes one; only title, message, dateTime and bUseSound are read.
struct LocalMessage {
    int32_t tag = 0;
    std::optional<std::string> title;
    std::optional<std::string> message;
    engine::clock::LocalTime dateTime;
    LocalRepeatType repeatType = LocalRepeatType::Once;
    bool bUseSound = false;
    std::string soundPath;
    int32_t iconNumber = 0;
};

// Record shapes of a push message; nothing makes or reads them.
struct CommonContentMessage {
    std::string intent;
    std::string url;
    bool silent = false;
    std::string intentExtras;
    std::string notificationTitle;
    std::string notificationText;
};
struct PushMessage {
    int32_t type = 0;
    std::string packageName;
    int64_t data = 0;
    int32_t style = 0;
    int32_t action = 0;
    std::string targetId;
    bool isGroup = false;
    std::vector<uint8_t> payload;
    std::string iv;
    CommonContentMessage commonContentMessage;
};

using OnBindSuccess = std::function<void(const std::string& deviceId)>;
// Stored, never called: the plugin hands no message object to the host.
using OnReceiveCustomMessage = std::function<void(engine::java::ObjectRef pushMessage)>;
using OnReceiveCommonMessage =
    std::function<void(const std::string& title, const std::string& message, int64_t date, bool silent)>;
using OnClickCommonMessage = OnReceiveCommonMessage;
// The same type under a name that the engine message's handler of PushService does not hide.
using ClickCallback = OnClickCommonMessage;
using OnResume = std::function<void(bool enabled)>;

class PushServiceHelper {
public:
    // Local dateTime minus local now in whole seconds, the fraction dropped toward zero.
    static int64_t GetOffsetSecond(const engine::clock::LocalTime& dateTime);
    // The payload's fields between every "_+_", empty ones kept.
    static std::vector<std::string> AnalysisMessage(std::string_view message);
    // Whole seconds from 1970-01-01 00:00 UTC to the local dateTime, and back.
    static int64_t GetStamp(const engine::clock::LocalTime& dateTime);
    static engine::clock::LocalTime GetDateTime(int64_t stamp);
};

// A common message read from its payload: four fields, a decimal 64-bit date, a flag "True"/"False" in any
// case (blanks around both allowed); none otherwise. Fields after the fourth are ignored.
struct CommonMessage {
    std::string title;
    std::string message;
    int64_t date = 0;
    bool silent = false;
    static std::optional<CommonMessage> Parse(std::string_view payload);
};

class PushServiceAndroid {
public:
    static constexpr const char* kPushState = "com.kovalt.pushserviceforplinth.PushState";
    static constexpr const char* kPushServiceManager = "com.kovalt.pushserviceforplinth.PushServiceManager";
    static constexpr const char* kNotificationManager = "com.kovalt.localnotification.KVNotificationManager";

    static PushServiceAndroid& Instance();
    // Forgets the instance (tests: a fresh counter read from the settings store at the next use).
    static void ResetForTest();

    const std::string LastTagName = "LocalNotificationLastTag";
    int32_t lastTag = 0;
    bool bLocalInited = false;

    OnBindSuccess OnBindSuccessHandler;
    OnReceiveCustomMessage OnReceiveCustomMessageHandler;
    OnReceiveCommonMessage OnReceiveCommonMessageHandler;
    OnClickCommonMessage OnClickCommonMessageHandler;

    // Java isNotificationEnable, asked afresh.
    static bool IsNotificationEnable();

    // The set-up of the local side: nothing while notifications are off; else the stored tag, Java Init and
    // SetMainPlinthActivityName("").
    void Init();
    // The new tag, TimeError for seconds below 0, ServiceOff while notifications are off.
    int32_t AddLocalNotification(const std::optional<std::string>& title,
                                 const std::optional<std::string>& message, int32_t seconds, bool bUseSound,
                                 LocalRepeatType repeatType, const std::string& soundPath);
    void RemoveLocalNotification(int32_t tag);
    void RemoveAllLocalNotifications();
    // The scheduled tags in the plugin's order.
    std::vector<int32_t> LoadAllSavedTags();
    void SetMainPlinthActivityName(const std::string& name);
    void OnResume();
    void OnPause();
    void OnDestroy();
    // The switch turned off: every scheduled notification removed, the counter back at 0.
    void CloseLocalPush();

    // Stores the callbacks and registers with the push plugin (no enabled test).
    void BindPushService(OnBindSuccess onBindSuccess, OnReceiveCustomMessage onReceiveCustom,
                         OnReceiveCommonMessage onReceiveCommon, ClickCallback onClickCommon,
                         const PushParam& pushParam);
    std::string GetVersion();

    int32_t LastTag() const { return lastTag; }
    void LastTag(int32_t tag);
    void SetTag();

private:
    PushServiceAndroid();
    // The enabled test, then the set-up when needed: false when the call is to be skipped.
    bool Ready();
    static const engine::java::ClassRef& Notifications();
    static const engine::java::ClassRef& Manager();
};

class PushService : public KVPublic::MonoSingleton<PushService> {
public:
    bool bOnTemp = false;
    OnResume onResumeEventHandle;

    bool IsPushEnable();
    void SetPushState(bool bOn, OnResume onResume);
    void SetPushState(bool bOn, const std::string& title, const std::string& message,
                      const std::string& cancel, const std::string& go, OnResume onResume);
    // Nothing while notifications are off; an absent pushParam is an engine::ArgumentError ("pushParam is
    // nil") before anything is stored.
    void BindPushService(OnBindSuccess onBindSuccess, OnReceiveCustomMessage onReceiveCustom,
                         OnReceiveCommonMessage onReceiveCommon, ClickCallback onClickCommon,
                         const PushParam* pushParam);
    std::string GetVersion();
    // None while notifications are off.
    std::optional<std::vector<int32_t>> GetAllScheduledTags();
    void SetMainPlinthActivityName(const std::string& activity);
    int32_t RegisterLocalNotification(const std::optional<std::string>& title,
                                      const std::optional<std::string>& message,
                                      const engine::clock::LocalTime& dateTime, bool bUseSound);
    int32_t RegisterLocalNotification(const std::optional<std::string>& title,
                                      const std::optional<std::string>& message, int32_t second,
                                      bool bUseSound);
    // An absent message is an engine::ArgumentError before anything changes.
    int32_t RegisterLocalNotification(const LocalMessage* localMessage);
    void ClearLocalNotification();
    void CancelLocalNotification(int32_t id);
    void CancelAllLocalNotification();

    // The plugin's engine messages.
    void OnBindSuccessEvent(const std::string& deviceId);
    void OnReceiveCustomMessageEvent(const std::string& text);
    void OnReceiveCommonMessageEvent(const std::string& payload);
    void OnClickCommonMessage(const std::string& payload);

protected:
    void OnCreate() override;
    void OnFocus(bool focused) override;
    void OnPause(bool paused) override;
    void OnQuit() override;
};

}  // namespace KVPublic::PushService
