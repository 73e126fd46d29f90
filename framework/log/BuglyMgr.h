#pragma once
// VAvivozozo::BuglyMgr: the game side of the crash-report bridge. The scripts initialise it (Init), pass the
// account and role on (UpdateInfo) and upload their own error records (SendToBugly); once initialised it
// listens to the engine log's main-thread event and uploads every engine error line (not asserts,
// exceptions, warnings or plain lines) with code 1 and the text "<message>\n<stack trace>", through
// KVPublic::KvBugly.
//
// Lua-facing: Init, UpdateInfo, SendToBugly (framework/lua/BuglyMgrLua.h). Main thread only.
//
// The versions Init reports come from a version source the boot side installs (the framework cannot include
// the version manager); Init is an engine::NotImplemented while none is installed.
//
// The listener is attached once: a later Init sends "init" again and leaves the listener as it is, so an
// error line is uploaded once however often the scripts initialise. A failure of the upload inside the
// listener never reaches the engine's log dispatch: the report is dropped and counted (DroppedReports), the
// first one of a run with an engine warning, never an error line, which would come back to the listener. An
// error line written while a report is being handed over (by the proxy itself) is not uploaded (counted as
// dropped too), so the listener never runs inside itself. Either way the line stays in the engine log and
// its other listeners (the file logger) get it.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/Log.h"

namespace VAvivozozo {

class BuglyMgr {
public:
    struct Versions {
        int32_t patchVersion = 0;  // reported in decimal as "script_version"
        std::string appVersion;    // reported as "engine_version"
    };
    using VersionSource = std::function<Versions()>;
    // Installed by the boot side (the version manager's PatchVersion and AppVersion); none uninstalls.
    static void SetVersionSource(VersionSource source);

    // KvBugly::Init with the four texts, the two versions and "inside" true; then attaches the engine-log
    // listener (the first time only) and writes the plain engine line "初始化Bugly完成". A failing "init"
    // raises to the caller before anything is attached.
    static void Init(std::optional<std::string> LogType, std::optional<std::string> BuglyErrorHost,
                     std::optional<std::string> CrashHost_n, std::optional<std::string> ServerId);
    // KvBugly::UpdateInfo with acct as "uid" and playerID as "role_id".
    static void UpdateInfo(std::optional<std::string> acct, std::optional<std::string> playerID);
    // KvBugly::UploadErrorInfo with the code and the text unchanged; failures raise to the caller.
    static void SendToBugly(int32_t InfoType, std::optional<std::string> infoContent);
    // The engine-log listener.
    static void SendErrorReport(const std::string& logMessage, const std::string& stackTrace,
                                engine::log::Type type);

    static constexpr const char* kInitDone = "初始化Bugly完成";

    // Whether the listener is attached.
    static bool Listening();
    // Engine error lines the listener did not hand over: failed uploads and lines written during one.
    static uint64_t DroppedReports();

    // Detaches the listener and forgets the counts (tests). The version source stays.
    static void ResetForTest();
};

}  // namespace VAvivozozo
