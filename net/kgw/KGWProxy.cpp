/*
 * Starts the library's operations and remembers what later ones need. A request stores its
 * callback in the KGWManager and then calls KGWLib; the return value tells only whether the
 * request started, and the result reaches the callback in a later frame. AccessToken also keeps
 * its parameters, which AccessDelay and SendKgwResult reuse, so it belongs first.
 */
#include "net/kgw/KGWProxy.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "net/kgw/KGWLib.h"
#include "net/kgw/KgwJson.h"

namespace KVPublic::KGW {

void KGWProxy::Init() {
    engine::GameObject* receiver = engine::GameObject::Create("KgwProxy");
    engine::KeepAcrossSceneLoads(receiver);  // at creation: a scene load in this frame must not take it
    KgwMgr = receiver->AddComponent<KGWManager>();
}

KGWManager* KGWProxy::KgwManager() {
    // A manager found by the search is kept in KgwMgr; when none is found, the next call searches
    // again.
    if (!KgwMgr) {
        if (engine::GameObject* found = engine::scene::Find("KgwProxy"))
            KgwMgr = found->GetComponent<KGWManager>();
    }
    return KgwMgr.get();
}

int32_t KGWProxy::AccessToken(const KgwParam& p, std::function<void(const KgwInfo&)> cb) {
    KGWManager* m = KgwManager();
    if (!m) {
        engine::log::Info("没有KgwManager");
        return 0;
    }
    // Kept even if the request then fails to start, so a connect report can still be sent.
    param = p;
    // There is room for one callback. A second request made before the first answer is taken
    // replaces it, and both answers would go to the newer one.
    m->AccessTokenCB = std::move(cb);
    int32_t r = KGWLib::KGWAccessRequest(KgwJson::Write(p));
    engine::log::Info(r <= 0 ? "请求Token失败，返回值：" + std::to_string(r) : std::string("请求Token成功"));
    return r;
}

int32_t KGWProxy::AccessDelay(std::function<void(const std::optional<KgwDelayInfo>&)> cb) {
    KGWManager* m = KgwManager();
    if (!m) return 0;
    m->AccessDelayCB = std::move(cb);
    // With no earlier token request a default KgwParam is sent instead of refusing the test.
    int32_t r = KGWLib::KGWAccessDelay(KgwJson::Write(param ? *param : KgwParam()), 10);
    engine::log::Info(r <= 0 ? "请求测速失败，返回值：" + std::to_string(r) : std::string("请求测速成功"));
    return r;
}

void KGWProxy::SendKgwResult(int32_t errCode, const std::string& token,
                             const std::vector<std::string>& serverInfo, int32_t playerId) {
    if (!param) {
        engine::log::Warning("KGW: no token request yet, connect result not sent");
        return;
    }
    // Combines the identity of the last token request with the caller's outcome. The server texts
    // all go into a single server entry.
    KgwResultInfo report;
    report.error_type = errCode;
    report.proid = param->proid;
    report.bsid = param->bsid;
    report.port = param->port;
    report.cid = param->cid;
    report.uid = playerId;
    report.token = token;
    report.server = {KgwResultServerInfo{serverInfo}};
    std::string json = KgwJson::Write(report);
    // The byte length of the UTF-8 text handed over (the library reads up to its NUL).
    int32_t r = KGWLib::HttpSend(json, static_cast<int32_t>(json.size()), 1);
    engine::log::Info("KGW连接结果反馈返回值" + std::to_string(r));
}

int32_t KGWProxy::GameTerminate() {
    // Without a manager the library is left alone and 0 is returned.
    return KgwManager() ? KGWLib::AccessDestroy() : 0;
}

void KGWProxy::SetLogPath(const std::string& path, int32_t level) {
    engine::log::Info("设置KGW log路径:" + path);
    KGWLib::SetLogInfo(path, level);
}

std::string KGWProxy::GetKGWSDKVersion() {
    return KgwManager() ? KGWLib::GetKGWVersion() : std::string();
}

}  // namespace KVPublic::KGW
