/*
 * Forwards script calls and engine error lines to KvBugly. Init fetches the versions, sends the
 * init request and then subscribes SendErrorReport to the engine log; from then on error lines
 * pass through that listener, guarded by g_sending, and failed uploads end in Drop. The version
 * source is protected by a mutex, while the listener's state has none and relies on the main
 * thread.
 */
#include "framework/log/BuglyMgr.h"

#include <exception>
#include <mutex>
#include <utility>

#include "engine/Errors.h"
#include "framework/Secrets.h"
#include "framework/sdk/bugly/KvBugly.h"

namespace VAvivozozo {
namespace {

std::mutex g_sourceMutex;
BuglyMgr::VersionSource g_versions;

// The listener's state; main thread only, like the listener itself.
engine::log::Token g_listener = 0;
bool g_sending = false;
uint64_t g_dropped = 0;

// Counts a report that did not leave; the first of a run is also an engine warning (never an error line,
// which would come back to the listener).
void Drop(const std::string& why) {
    // The test uses the count before the increment: the first drop sees 0 and goes on to warn, the
    // second sees 1 and returns. A successful upload does not reset the count, so the warning is
    // written once until ResetForTest.
    if (g_dropped++ != 0) return;
    std::string text;
    try {
        text = Secrets::Mask(why);  // the failure's text may quote what was sent
    } catch (const std::exception&) {
        text = "the failure's text is withheld";
    }
    engine::log::Warning("a crash report was dropped (" + text + "); later ones are only counted");
}

}  // namespace

void BuglyMgr::SetVersionSource(VersionSource source) {
    std::lock_guard lock(g_sourceMutex);
    g_versions = std::move(source);
}

void BuglyMgr::Init(std::optional<std::string> LogType, std::optional<std::string> BuglyErrorHost,
                    std::optional<std::string> CrashHost_n, std::optional<std::string> ServerId) {
    VersionSource source;
    {
        // The source is copied under the lock and called after its release, so a source that
        // itself calls SetVersionSource does not deadlock.
        std::lock_guard lock(g_sourceMutex);
        source = g_versions;
    }
    if (!source) throw engine::NotImplemented("no version source is installed for the crash reports");
    Versions v = source();
    KVPublic::KvBugly::Init(std::move(LogType), std::move(BuglyErrorHost), std::move(CrashHost_n),
                            std::move(ServerId), std::to_string(v.patchVersion), std::move(v.appVersion),
                            true);
    if (!g_listener) g_listener = engine::log::Subscribe(&BuglyMgr::SendErrorReport);
    engine::log::Info(kInitDone);
}

void BuglyMgr::UpdateInfo(std::optional<std::string> acct, std::optional<std::string> playerID) {
    KVPublic::KvBugly::UpdateInfo(std::move(acct), std::move(playerID));
}

void BuglyMgr::SendToBugly(int32_t InfoType, std::optional<std::string> infoContent) {
    KVPublic::KvBugly::UploadErrorInfo(InfoType, std::move(infoContent));
}

void BuglyMgr::SendErrorReport(const std::string& logMessage, const std::string& stackTrace,
                               engine::log::Type type) {
    if (type != engine::log::Type::Error) return;
    if (g_sending) {
        Drop("an error line was written while a report was being handed over");
        return;
    }
    g_sending = true;
    std::string text;
    // The extra 1 is the newline: a 20-character message with a 100-character trace reserves 121,
    // enough for all three appends.
    text.reserve(logMessage.size() + 1 + stackTrace.size());
    text += logMessage;
    text += '\n';
    text += stackTrace;
    try {
        KVPublic::KvBugly::UploadErrorInfo(1, std::move(text));
    } catch (const std::exception& e) {
        // Each exit path has to clear the flag; left true, every later error line would be counted
        // as dropped and never uploaded.
        g_sending = false;
        Drop(e.what());
        return;
    } catch (...) {
        g_sending = false;
        Drop("unknown failure");
        return;
    }
    g_sending = false;
}

bool BuglyMgr::Listening() {
    return g_listener != 0;
}

uint64_t BuglyMgr::DroppedReports() {
    return g_dropped;
}

void BuglyMgr::ResetForTest() {
    if (g_listener) engine::log::Unsubscribe(g_listener);
    g_listener = 0;
    g_sending = false;
    g_dropped = 0;
}

}  // namespace VAvivozozo
