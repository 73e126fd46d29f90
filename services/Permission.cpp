/*
 * Checks and requests Android permissions through a Java manager class. A PermissionType picks a
 * row of kRows, which holds the Android name for the Java calls and the texts for the dialog;
 * checks and requests for a type without a name end before Java is asked. A request hands Java a
 * proxy, whose answer is posted to the main thread, where Answer picks one of three callbacks.
 * Permission is a thin layer over AndroidPermission that reduces those three outcomes to one flag.
 */
#include "services/Permission.h"

#include <array>
#include <utility>

#include "engine/Player.h"
#include "engine/java/Bridge.h"

namespace KVPublic::Permission {

namespace {

namespace java = engine::java;

// Indexed by the type's value; the first comma of each message is the full-width one.
constexpr std::array<PermissionRow, 9> kRows{{
    {},
    {"android.permission.ACCESS_FINE_LOCATION", "定位服务权限未开启",
     "定位服务权限未开启，请进入应用打开开关,开启定位服务"},
    {"android.permission.READ_CONTACTS", "通讯录权限未开启",
     "通讯录权限未开启，请进入应用打开开关,开启通讯录"},
    {"android.permission.READ_CALENDAR", "日历权限未开启", "定位日历权限未开启，请进入应用打开开关,开启日历"},
    {"android.permission.READ_CALENDAR", "备忘录权限未开启",
     "备忘录权限未开启，请进入应用打开开关,开启备忘录"},
    {"android.permission.READ_EXTERNAL_STORAGE", "相册权限未开启",
     "相册权限未开启，请进入应用打开开关,开启相册"},
    {"android.permission.RECORD_AUDIO", "麦克风权限未开启",
     "麦克风权限未开启，请进入应用打开开关,开启麦克风"},
    {"android.permission.CAMERA", "相机权限未开启", "相机权限未开启，请进入应用打开开关,开启相机"},
    {"", "媒体权限未开启", "媒体权限未开启，请进入应用打开开关,开启媒体"},
}};

// Made on first use. If the constructor throws, the static stays unset and the next call tries
// again.
const java::ClassRef& Manager() {
    static const java::ClassRef handle(AndroidPermission::kClassName);
    return handle;
}

// Releases a handle when the scope ends, also when a Java call throws.
struct Released {
    java::ObjectRef ref;
    ~Released() {
        // A handle that is no longer live is left alone, so one released earlier is not released
        // twice.
        if (ref.IsLive()) ref.Release();
    }
};

}  // namespace

const PermissionRow& PermissionRowOf(PermissionType type) {
    static constexpr PermissionRow kNone{};
    auto i = static_cast<int32_t>(type);
    // A value outside the table gives an empty row instead of a read past the array. Its empty
    // name makes the checks return false, and its empty title makes AskforPermission do nothing.
    // The last row, 8, has texts but no name, so only its dialog can appear.
    return i >= 0 && i < static_cast<int32_t>(kRows.size()) ? kRows[static_cast<size_t>(i)] : kNone;
}

// Matches the names of the Java interface's methods, so the strings must stay equal to those;
// another name is ignored. A final denial falls back to denied when the caller gave no handler of
// its own for it.
void AndroidPermission::RequestCallBack::Answer(std::string_view method,
                                                const std::string& permission) const {
    if (method == "PermissionGranted") {
        if (granted) granted(permission);
    } else if (method == "PermissionDenied") {
        if (denied) denied(permission);
    } else if (method == "PermissionDeniedAndDotAsk") {
        if (deniedAndNotAsk)
            deniedAndNotAsk(permission);
        else if (denied)
            denied(permission);
    }
}

AndroidPermission& AndroidPermission::Instance() {
    static auto* instance = new AndroidPermission();  // kept for the whole run
    return *instance;
}

std::string AndroidPermission::GetAndroidPermission(PermissionType type) const {
    return std::string(PermissionRowOf(type).android);
}

bool AndroidPermission::CheckPermission(PermissionType type) const {
    std::string name = GetAndroidPermission(type);
    // The empty name is tested first, so a type without an Android permission is false without a
    // Java call.
    return !name.empty() && Manager().CallStatic<bool>("CheckPermission", name);
}

bool AndroidPermission::HaveRefusedRequest(PermissionType type) const {
    std::string name = GetAndroidPermission(type);
    return !name.empty() && Manager().CallStatic<bool>("HaveRefusedRequest", name);
}

void AndroidPermission::RequestPermission(std::shared_ptr<const RequestCallBack> callBack,
                                          PermissionType type) const {
    // An empty name is not filtered here; the overload below turns it away by its test of the
    // first element.
    RequestPermission(std::move(callBack), std::vector<std::string>{GetAndroidPermission(type)});
}

void AndroidPermission::RequestPermission(std::shared_ptr<const RequestCallBack> callBack,
                                          const std::vector<std::string>& permissions) const {
    // An empty list, or an empty first name, ends here with neither a Java call nor a callback.
    if (permissions.empty() || permissions.front().empty()) return;
    // The Java manager calls the proxy on a thread of its own: the answer is copied and delivered on the
    // main thread, where the callbacks (and the scripts behind them) may run.
    Released proxy{java::MakeProxy(
        kCallBackInterface, [callBack](std::string_view method, const std::vector<java::Value>& args) {
            // A missing or null first argument becomes an empty permission name, so the callback
            // still runs.
            std::string permission = args.empty() || args.front().IsNull() ? "" : args.front().String();
            if (callBack)
                engine::PostToMainThread([callBack, method = std::string(method), permission] {
                    callBack->Answer(method, permission);
                });
            return java::Value();
        })};
    // Declared after the proxy and so released before it. Both handles are released when this
    // method returns, whether or not the Java call threw.
    Released manager{Manager().New()};
    manager.ref.CallStatic("RequestPermission", permissions, proxy.ref);
}

void AndroidPermission::RequestPermission(Granted granted, Denied denied, DeniedAndNotAsk deniedAndNot,
                                          const std::vector<std::string>& permissions) const {
    // Puts the three functions into one shared object, which the proxy and the posted task keep
    // alive after this call has returned.
    RequestPermission(std::make_shared<const RequestCallBack>(
                          RequestCallBack{std::move(granted), std::move(denied), std::move(deniedAndNot)}),
                      permissions);
}

void AndroidPermission::AskforPermission(const std::string& title, const std::string& message,
                                         const std::string& cancel, const std::string& set) const {
    // An empty title means there is no dialog to show, as for a type outside the table.
    if (title.empty()) return;
    Manager().CallStatic("AskforPermission", title, message, cancel, set);
}

void AndroidPermission::AskPermission(PermissionType type) const {
    const PermissionRow& row = PermissionRowOf(type);
    AskforPermission(std::string(row.title), std::string(row.message), std::string(kCancelText),
                     std::string(kSettingsText));
}

void AndroidPermission::ShowNotice(const std::string& notice) const {
    if (notice.empty()) return;
    Manager().CallStatic("ShowNotice", notice);
}

Permission& Permission::Instance() {
    static auto* instance = new Permission();  // kept for the whole run
    return *instance;
}

void Permission::RequestPermission(PermissionType type, RequestCallBack callback) const {
    const AndroidPermission& android = AndroidPermission::Instance();
    if (android.CheckPermission(type)) return;
    if (!android.HaveRefusedRequest(type)) {
        android.AskPermission(type);
        return;
    }
    // Builds a handler with its result fixed in advance. Both kinds of denial are given false, so
    // the caller cannot tell a final refusal from a simple one. The callback is captured by value
    // because the answer arrives after this method has returned.
    auto answer = [callback](bool granted) {
        return [callback, granted](const std::string&) {
            if (callback) callback(granted);
        };
    };
    android.RequestPermission(
        std::make_shared<const AndroidPermission::RequestCallBack>(
            AndroidPermission::RequestCallBack{answer(true), answer(false), answer(false)}),
        type);
}

bool Permission::CheckPermission(PermissionType type) const {
    return AndroidPermission::Instance().CheckPermission(type);
}

bool Permission::HaveRefusedRequest(PermissionType type) const {
    return AndroidPermission::Instance().HaveRefusedRequest(type);
}

void Permission::ShowNotice(const std::string& notice) const {
    AndroidPermission::Instance().ShowNotice(notice);
}

}  // namespace KVPublic::Permission
