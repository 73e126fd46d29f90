/*
 * Starts gateway requests through KGWProxy and keeps their outcome in static members. GetToken
 * only sends the request; the answer arrives later in AccessTokenCB, which fills oKgwInfo.
 * GetIpAndPort, AccessDelay and GameTerminate build on that result, so they reach a server list or
 * the library only after a request has succeeded. The speed test's answer goes to the settings
 * store instead of a member.
 */
#include "net/kgw/KGWController.h"

#include "boot/AndroidTools.h"
#include "engine/Log.h"
#include "engine/device/Device.h"
#include "engine/io/Files.h"
#include "engine/io/Settings.h"
#include "net/kgw/KGWProxy.h"

using KVPublic::KGW::KgwDelayInfo;
using KVPublic::KGW::KgwInfo;
using KVPublic::KGW::KGWProxy;

void KGWController::GetToken(int32_t proid, int32_t bsid, int32_t port, const std::string& cid) {
    engine::log::Info("开始向KGW服务器请求Token参数");
    KVPublic::KGW::KgwParam param;
    param.proid = proid;
    param.bsid = bsid;
    param.port = port;
    param.cid = cid;
    KGWProxy::Instance().AccessToken(param, &KGWController::AccessTokenCB);
}

void KGWController::AccessTokenCB(const KgwInfo& info) {
    engine::log::Info(std::string("K27：KGW请求是否成功：") + (info.Success ? "True" : "False"));
    if (info.Success) {
        for (const auto& s : info.ServerInfo)
            engine::log::Info("K27：获得IP和Port分别为：" + s.Ip + " " + std::to_string(s.Port));
        // Token and result are stored before the callback runs, so the callback can already call
        // GetIpAndPort. A failed request leaves both as an earlier success set them.
        sToken = info.Token;
        oKgwInfo = std::make_shared<KgwInfo>(info);
        if (OnToKenSucceedCallback) OnToKenSucceedCallback();
    } else if (OnToKenFailedCallback) {
        OnToKenFailedCallback();
    }
}

std::pair<std::string, int32_t> KGWController::GetIpAndPort() {
    // With three servers and ChoiceTime at 0, three calls return indices 0, 1 and 2. The fourth
    // gets the fallback pair, and the index stays at 3 because only a hit moves it.
    if (oKgwInfo && oKgwInfo->Success && ChoiceTime >= 0 &&
        static_cast<size_t>(ChoiceTime) < oKgwInfo->ServerInfo.size()) {
        const auto& s = oKgwInfo->ServerInfo[static_cast<size_t>(ChoiceTime)];
        ++ChoiceTime;
        return {s.Ip, s.Port};
    }
    return {"", 0};
}

void KGWController::SendKgwResult(int32_t errCode, const std::string& token,
                                  const std::vector<std::string>& serverInfo, int32_t playerId) {
    KGWProxy::Instance().SendKgwResult(errCode, token, serverInfo, playerId);
}

void KGWController::AccessDelay() {
    if (!oKgwInfo) return;
    engine::log::Info("K27：向KGW服务器发起测速");
    if (!oKgwInfo->Success) return;
    KGWProxy::Instance().AccessDelay(&KGWController::AccessDelayCB);
}

void KGWController::AccessDelayCB(const std::optional<KgwDelayInfo>& output) {
    // A failed test keeps the address and port saved by an earlier one.
    if (!output) return;
    engine::log::Info("K27：测速最快业务服结果：" + output->Ip + " " + std::to_string(output->Port));
    engine::settings::SetString("FAST_IP", output->Ip);
    engine::settings::SetInt("FAST_PORT", output->Port);
}

void KGWController::GameTerminate() {
    engine::log::Info("K27：结束游戏清理KGW");
    // Without a successful token result the library is not called, only the log line is written.
    if (oKgwInfo) KGWProxy::Instance().GameTerminate();
}

void KGWController::CopyKGW() {
    std::string folder = engine::files::Combine(engine::Device().persistentDataPath, "PubData/kgw");
    std::string target = engine::files::Combine(folder, "kgw.ini");
    if (engine::files::FileExists(target)) return;
    // The folder comes first, since the copy is placed inside it.
    engine::files::CreateFolder(folder);
    VAvivozozo::AndroidTools::MoveAssetsOut(target, "PubData/kgw/kgw.ini");
}
