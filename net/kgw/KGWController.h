#pragma once
// KGWController: the scripts' entry point to the access gateway (static members only). It asks for a token
// and the game servers' addresses, hands the addresses out one after the other, runs the speed test that
// keeps the fastest server under "FAST_IP" and "FAST_PORT" in the settings store, reports how a connection
// went and ends the library's access at the end of the game. The game connection's host interface reads the
// token.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "net/kgw/KgwDelayInfo.h"
#include "net/kgw/KgwInfo.h"

class KGWController {
public:
    static inline std::string sToken;  // the token of the last successful request
    static inline std::function<void()> OnToKenSucceedCallback;
    static inline std::function<void()> OnToKenFailedCallback;
    static inline std::shared_ptr<KVPublic::KGW::KgwInfo>
        oKgwInfo;                          // the last successful result, none at start
    static inline int32_t ChoiceTime = 0;  // never set back

    static void GetToken(int32_t proid, int32_t bsid, int32_t port, const std::string& cid);
    static const std::string& GetToken() { return sToken; }
    // The next server of the list as (ip, port); ("", 0) without a successful result or past its end.
    static std::pair<std::string, int32_t> GetIpAndPort();
    static void SendKgwResult(int32_t errCode, const std::string& token,
                              const std::vector<std::string>& serverInfo, int32_t playerId);
    static void AccessDelay();
    static void GameTerminate();
    // Copies the packaged "PubData/kgw/kgw.ini" into the persistent data folder unless it is there already.
    static void CopyKGW();

    // The result handlers handed to the proxy.
    static void AccessTokenCB(const KVPublic::KGW::KgwInfo& info);
    static void AccessDelayCB(const std::optional<KVPublic::KGW::KgwDelayInfo>& output);
};
