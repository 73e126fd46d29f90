/*
 * Packs crash-report requests as JSON text and sends them to the Java proxy. Init, UpdateInfo and
 * UploadErrorInfo each clear the shared map, fill it and pass its text to their sender. The map
 * holds one request at a time, so its text must be taken before the next request begins.
 */
#include "framework/sdk/bugly/KvBugly.h"

#include <utility>

#include "framework/Secrets.h"

namespace KVPublic {
namespace {

bool IsEmpty(const std::optional<std::string>& text) {
    return !text || text->empty();
}

}  // namespace

DicJs& KvBugly::InsDjs() {
    static auto* sDjs = new DicJs();  // kept for the whole run, as error lines may come late in teardown
    return *sDjs;
}

const engine::java::ClassRef& KvBugly::GetJc() {
    static auto* jc = new std::optional<engine::java::ClassRef>();  // kept for the whole run, as the map
    // When the constructor throws, the optional stays empty, which is what lets a later call try
    // again.
    if (!*jc) jc->emplace(kProxyClass);
    return **jc;
}

void KvBugly::Init(std::optional<std::string> LogType, std::optional<std::string> BuglyErrorHost,
                   std::optional<std::string> CrashHost_n, std::optional<std::string> ServerId,
                   std::optional<std::string> ScriptVersion, std::optional<std::string> EngineVersion,
                   bool bInside) {
    DicJs& d = InsDjs();
    d.Clear();
    // The order of these calls is the order of the members in the JSON. The crash host goes in
    // before the error host although the parameters come the other way round.
    d.Add("log_type", std::move(LogType));
    d.Add("bugly_crash_host", std::move(CrashHost_n));
    d.Add("bugly_error_host", std::move(BuglyErrorHost));
    d.Add("server", std::move(ServerId));
    d.Add("script_version", std::move(ScriptVersion));
    d.Add("engine_version", std::move(EngineVersion));
    d.Add("inside", bInside ? "1" : "0");
    InitA(d.GetJson());
}

void KvBugly::UpdateInfo(std::optional<std::string> uid, std::optional<std::string> role_id) {
    DicJs& d = InsDjs();
    d.Clear();
    // With uid "42" and an empty role_id the text is {"uid":"42"}.
    if (!IsEmpty(uid)) d.Add("uid", std::move(uid));
    if (!IsEmpty(role_id)) d.Add("role_id", std::move(role_id));
    UpdateInfoA(d.GetJson());
}

void KvBugly::UploadErrorInfo(int32_t error, std::optional<std::string> stack_content) {
    DicJs& d = InsDjs();
    d.Clear();
    d.Add("error_name", std::to_string(error));
    // Masking comes before packing, because JSON escaping would change a value that holds a quote
    // or a backslash and it would no longer match.
    if (stack_content) *stack_content = VAvivozozo::Secrets::Mask(std::move(*stack_content));
    d.Add("stack_content", std::move(stack_content));
    UploadErrorInfoA(d.GetJson());
}

void KvBugly::InitA(const std::string& json) {
    // The class handle is fetched first, so a missing proxy class throws before there is an
    // activity handle to release.
    const engine::java::ClassRef& jc = GetJc();
    engine::java::ObjectRef activity = engine::java::CurrentActivity();
    try {
        jc.CallStatic("init", activity, json);
    } catch (...) {
        activity.Release();
        throw;
    }
    activity.Release();
}

void KvBugly::UpdateInfoA(const std::string& json) {
    GetJc().CallStatic("updateAccount", json);
}

void KvBugly::UploadErrorInfoA(const std::string& json) {
    GetJc().CallStatic("uploadError", json);
}

}  // namespace KVPublic
