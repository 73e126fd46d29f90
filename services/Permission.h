#pragma once
// Runtime permissions. `Permission` is what the scripts call: it checks a permission, asks whether its
// request was refused before, requests it, or shows the dialog that sends the player to the system settings,
// all through `AndroidPermission`, the bridge to the app's Java permission manager
// "com.kovalt.permission.PermissionManager". A permission type maps to one Android permission name and one
// settings dialog (PermissionRow); a type without a name (None, MediaAndAppleMusic, values outside the
// enumeration) makes no Java check or request and answers false.
//
// Requests are answered by the Java manager calling an interface proxy ("com.kovalt.permission.ICallBack")
// on a Java thread of its own. The proxy copies each answer and hands it to the main thread
// (engine::PostToMainThread), so the callbacks, and the script behind them, run at the next frame on the main
// thread. The bridge keeps the proxy while the Java side holds it; nothing is stored on the host side. Java
// exceptions reach the caller. Everything but the proxy's answer is main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace KVPublic::Permission {

enum class PermissionType : int32_t {
    None = 0,
    LocationServices = 1,
    Contacts = 2,
    Canlendar = 3,
    Reminders = 4,
    Photos = 5,
    Microphone = 6,
    Camera = 7,
    MediaAndAppleMusic = 8,
};

// The Android permission name and the settings dialog of a type; all empty for None and for values outside
// the enumeration.
struct PermissionRow {
    std::string_view android;
    std::string_view title;
    std::string_view message;
};
const PermissionRow& PermissionRowOf(PermissionType type);

// The settings dialog's buttons.
inline constexpr std::string_view kCancelText = "取消";
inline constexpr std::string_view kSettingsText = "去设置";

// What a script is told of a request: granted or not.
using RequestCallBack = std::function<void(bool bGranted)>;

class AndroidPermission {
public:
    static constexpr const char* kClassName = "com.kovalt.permission.PermissionManager";
    static constexpr const char* kCallBackInterface = "com.kovalt.permission.ICallBack";

    // The answers to a request, each with the permission name.
    using Granted = std::function<void(const std::string& permission)>;
    using Denied = std::function<void(const std::string& permission)>;
    using DeniedAndNotAsk = std::function<void(const std::string& permission)>;

    // The callbacks behind one request's proxy, each may be absent. "PermissionGranted" calls `granted`,
    // "PermissionDenied" `denied`, "PermissionDeniedAndDotAsk" `deniedAndNotAsk`, else `denied`. Every answer
    // the Java side gives is delivered (twice when it answers twice), on the main thread.
    struct RequestCallBack {
        Granted granted;
        Denied denied;
        DeniedAndNotAsk deniedAndNotAsk;

        // Calls the callback of a proxy method, on the caller's thread; an unknown method calls none.
        void Answer(std::string_view method, const std::string& permission) const;
    };

    static AndroidPermission& Instance();

    // The Android permission name of the type, "" when it has none.
    std::string GetAndroidPermission(PermissionType type) const;
    // False for a type without a name (no Java call); otherwise the Java static of the same name.
    bool CheckPermission(PermissionType type) const;
    bool HaveRefusedRequest(PermissionType type) const;

    // Requests the type's permission; nothing for a type without a name.
    void RequestPermission(std::shared_ptr<const RequestCallBack> callBack, PermissionType type) const;
    // Nothing when the list is empty or its first name is; otherwise a new Java manager object is made and
    // the manager's static "RequestPermission" is called through it with the names and a new proxy.
    void RequestPermission(std::shared_ptr<const RequestCallBack> callBack,
                           const std::vector<std::string>& permissions) const;
    void RequestPermission(Granted granted, Denied denied, DeniedAndNotAsk deniedAndNot,
                           const std::vector<std::string>& permissions) const;

    // The settings dialog; nothing for an empty title.
    void AskforPermission(const std::string& title, const std::string& message, const std::string& cancel,
                          const std::string& set) const;
    // The type's settings dialog with the two buttons; nothing for a type without one.
    void AskPermission(PermissionType type) const;
    // A notice; nothing for an empty one.
    void ShowNotice(const std::string& notice) const;
};

class Permission {
public:
    static Permission& Instance();

    // Held: nothing, the callback is not called. Not refused before: the settings dialog, the callback is
    // not called. Refused before: a request whose answer calls the callback, true when granted (at a later
    // frame, on the main thread); a type without a name requests nothing. An empty callback is never called.
    void RequestPermission(PermissionType type, RequestCallBack callback) const;
    bool CheckPermission(PermissionType type) const;
    bool HaveRefusedRequest(PermissionType type) const;
    void ShowNotice(const std::string& notice) const;
};

}  // namespace KVPublic::Permission
