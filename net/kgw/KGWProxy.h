#pragma once
// KVPublic::KGW::KGWProxy: the SDK singleton that owns the receiver object "KgwProxy" (made at its creation,
// kept across scene loads from then on) and the parameters of the last token request, and starts the
// access-gateway library's operations (KGWLib).
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/Object.h"
#include "framework/sdk/Singleton.h"
#include "net/kgw/KGWManager.h"
#include "net/kgw/KgwParam.h"

namespace KVPublic::KGW {

class KGWProxy : public KVPublic::Singleton<KGWProxy> {
public:
    engine::Ref<KGWManager> KgwMgr;
    std::optional<KgwParam> param;  // none before the first token request

    // Makes the scene object "KgwProxy" with its KGWManager.
    void Init() override;
    // KgwMgr; while it is unset or gone, the KGWManager of the scene object "KgwProxy" (null when none).
    KGWManager* KgwManager();

    int32_t AccessToken(const KgwParam& p, std::function<void(const KgwInfo&)> cb);
    int32_t AccessDelay(std::function<void(const std::optional<KgwDelayInfo>&)> cb);
    // The connect report; before any token request an engine warning and nothing sent.
    void SendKgwResult(int32_t errCode, const std::string& token, const std::vector<std::string>& serverInfo,
                       int32_t playerId);
    int32_t GameTerminate();
    void SetLogPath(const std::string& path, int32_t level);
    std::string GetKGWSDKVersion();
};

}  // namespace KVPublic::KGW
