#pragma once
// KVPublic::Share::NativeOpenApp: the apps a picture can be shared to, and launching one of them through the
// activity's package manager (the app's launch intent, started by the activity).
#include <cstdint>
#include <functional>
#include <string>

namespace KVPublic::Share {

class NativeOpenApp {
public:
    // Values as the scripts and the dialog pass them; any other value is an unknown app.
    enum class App : int32_t { Wechat = 1, QQ = 2, Weibo = 3, Facebook = 4 };

    struct AppInfo {
        std::string android;  // package name
        std::string ios;      // URL scheme
        std::string appname;  // display name
    };
    using OpenAppCallback = std::function<void(bool success, const std::string& appname)>;

    // The app's row of the table; "unknown", "unknown", "未知应用" for a value outside it.
    static AppInfo GetAppInfo(App app);
    // Asks the package manager for the app's launch intent and starts it. Success when the start completes;
    // no intent (the app is not installed) or any failure of the Java side is false (logged). Then
    // callback(success, display name) when a callback is given.
    static void OpenApp(App app, const OpenAppCallback& callback);
};

}  // namespace KVPublic::Share
