/*
 * Maps an app value to its package name, URL scheme and display name, and launches the app through
 * Java calls on the current activity. The Java calls sit inside a try block, so a failure there
 * becomes a logged false result and control still reaches the callback.
 */
#include "services/share/NativeOpenApp.h"

#include <exception>

#include "engine/Errors.h"
#include "engine/Log.h"
#include "services/share/JavaHandles.h"

namespace KVPublic::Share {

using engine::java::ObjectRef;

NativeOpenApp::AppInfo NativeOpenApp::GetAppInfo(App app) {
    switch (app) {
        case App::Wechat:
            return {"com.tencent.mm", "weixin://", "微信"};
        case App::QQ:
            return {"com.tencent.mobileqq", "mqq://", "QQ"};
        case App::Weibo:
            return {"com.sina.weibo", "sinaweibo://", "微博"};
        case App::Facebook:
            return {"com.facebook.katana", "fbauth2://", "Facebook"};
    }
    return {"unknown", "unknown", "未知应用"};
}

void NativeOpenApp::OpenApp(App app, const OpenAppCallback& callback) {
    const AppInfo info = GetAppInfo(app);
    bool success = false;
    try {
        JavaHandles handles;
        ObjectRef activity = handles.Keep(engine::java::CurrentActivity());
        ObjectRef packages = handles.Keep(activity.Call<ObjectRef>("getPackageManager"));
        ObjectRef intent = handles.Keep(packages.Call<ObjectRef>("getLaunchIntentForPackage", info.android));
        // A null intent is turned into an exception so that it shares the logging and the false
        // result of a failed Java call.
        if (!intent) throw engine::NotFound("no launch intent for " + info.android);
        activity.Call("startActivity", intent);
        success = true;
    } catch (const std::exception& e) {
        engine::log::Warning("OpenApp " + info.android + ": " + e.what());
    }
    // Called outside the try block, so an exception thrown by the callback itself is not taken for
    // a failed launch.
    if (callback) callback(success, info.appname);
}

}  // namespace KVPublic::Share
