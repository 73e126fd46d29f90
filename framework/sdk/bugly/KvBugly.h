#pragma once
// KVPublic::KvBugly: the SDK side of the crash-report bridge. Each request is packed as a small JSON object
// in the one reused map (InsDjs) and handed to one static method of the app's Java proxy
// "com.kovalt.buglysdk.BuglySDKProxy": "init" (the current activity, the JSON text), "updateAccount" and
// "uploadError" (the JSON text). docs/formats.md, "Crash reports", gives the members.
//
// Nothing is caught here: a missing proxy class or method, or a failing call, reaches the caller as the
// bridge's java::Exception. Main thread only (the map is shared by every request).
#include <cstdint>
#include <optional>
#include <string>

#include "engine/java/Bridge.h"
#include "framework/sdk/bugly/DicJs.h"

namespace KVPublic {

class KvBugly {
public:
    static constexpr const char* kProxyClass = "com.kovalt.buglysdk.BuglySDKProxy";

    // The map every request reuses, made on first use.
    static DicJs& InsDjs();
    // The proxy class handle, made on first use (java.lang.ClassNotFoundException while the class is missing;
    // the next call tries again).
    static const engine::java::ClassRef& GetJc();

    // "log_type", "bugly_crash_host", "bugly_error_host", "server", "script_version", "engine_version" and
    // "inside" ("1" or "0"), in that order, every one whatever its value (none is JSON null); then InitA.
    static void Init(std::optional<std::string> LogType, std::optional<std::string> BuglyErrorHost,
                     std::optional<std::string> CrashHost_n, std::optional<std::string> ServerId,
                     std::optional<std::string> ScriptVersion, std::optional<std::string> EngineVersion,
                     bool bInside);
    // "uid" and "role_id", each only when not empty (none counts as empty), then UpdateInfoA ("{}" when both
    // are left out).
    static void UpdateInfo(std::optional<std::string> uid, std::optional<std::string> role_id);
    // "error_name" (the code in decimal) and "stack_content", then UploadErrorInfoA. Every value the shipped
    // settings hold (framework/Secrets.h) is masked in the content before it leaves.
    static void UploadErrorInfo(int32_t error, std::optional<std::string> stack_content);

    // The senders: the proxy's static "init" with the current activity (its handle released afterwards),
    // "updateAccount" and "uploadError", each with the JSON text.
    static void InitA(const std::string& json);
    static void UpdateInfoA(const std::string& json);
    static void UploadErrorInfoA(const std::string& json);
};

}  // namespace KVPublic
