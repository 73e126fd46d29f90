#pragma once
// KVPublic::OlSdk::Plinth::GameServer::VardelServer: the game-server transport of the account operations,
// on the game connection's public command 209 with the sub id 7 in both directions (the connection is the
// one NetClientMgr holds at each request; the byte layout is in docs/formats.md, "Game-server account
// messages").
//
// Construction takes sub id 7 of VLPublicProtocol from any earlier handler, so the transport made last
// receives the answers. A request, in order:
// 1. The JSON is checked: "orlan_user" and "orlan_password" texts (null counts as empty), "server_api" and
//    "platform" integers (a decimal text is accepted), or "mail" (a text or null) for the mail-info request.
//    A missing key or a wrong kind is an engine::ArgumentError to the caller.
// 2. The account (or the mail) travels with its UTF-8 byte count in one byte: over 255 bytes the request is
//    refused with the account error "w2002".
// 3. While a request of the same server_api (or a mail-info request) waits for its answer, the new one is
//    refused with "o1001": one answer can never reach another request's callback.
// A refused request removes its callback from CallbackManager, sends nothing and runs no hook. Then the
// request hook runs, the request is sent, and it waits. Without a connection, or not connected, it fails at
// once (its local failure: the account answer without "error", the mail answer with a null error).
//
// A waiting request ends with its answer, with its local failure when the connection reports its end, or
// with its local failure after the time-out (the setting kTimeoutSetting in seconds, default 15, on
// unscaled time, so a paused game still times out). Each ending hands the answer JSON to the callback
// handler and then runs the response hook, whatever the handler does. An answer stays registered after it:
// a repeated answer is handed on again with the same callback id (CallbackManager drops it). An account
// answer that names another account than the waiting request's (both non-empty, ASCII case ignored) is a
// late answer to an earlier request and is dropped with a warning.
//
// A received message whose fields run past the packet's end is dropped with a warning; unknown types are
// ignored. Type 11 calls the re-check handler for a phone number or mail address; type 14 with flag 1 sets
// the bound account of the current credentials and always writes its log line with the account masked.
// Neither the request JSON (it holds the password) nor the encoded password is ever logged. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "accounts/plinth/gameserver/IGameServerAPI.h"
#include "accounts/plinth/gameserver/IGameServerCallbackHandler.h"

namespace KVPublic::VL {
class NetInterface;
}

namespace KVPublic::OlSdk::Plinth::GameServer {

class VardelServer : public IGameServerAPI {
public:
    static constexpr int32_t C2GS_GAME_PUBLIC = 209;
    static constexpr int32_t C2GS_SUB_MACCOUNT = 7;
    // The message types.
    static constexpr int32_t kAccountRequest = 14;
    static constexpr int32_t kMailInfoRequest = 20;
    static constexpr int32_t kAccountAnswer = 10;
    static constexpr int32_t kRecheckAsk = 11;
    static constexpr int32_t kBindInfo = 14;
    static constexpr int32_t kMailInfoAnswer = 19;
    static constexpr size_t kMaxFieldBytes = 255;

    static constexpr const char* kTimeoutSetting = "AccountGameServerTimeout";
    static constexpr float kDefaultTimeoutSeconds = 15;

    // Where the transport reaches the rest of the account system: the answers' handler and the re-check
    // handler of type 11, looked up at each use (either may give nothing: the answer is then dropped with a
    // warning, the re-check skipped). The default links are the carrier's GSOrlanGameObject and
    // OLDelegate's RecheckOrlanPasswordHandler.
    struct Links {
        std::function<IGameServerCallbackHandler*()> answers;
        std::function<std::function<void(const std::string&)>()> recheck;
    };
    static Links DefaultLinks();

    VardelServer();
    explicit VardelServer(Links links);
    ~VardelServer() override;
    VardelServer(const VardelServer&) = delete;
    VardelServer& operator=(const VardelServer&) = delete;

    void Init(Hook onRequestAction, Hook onResponseAction) override;
    void RequestMailInfo(const std::string& json, int64_t requestId) override;
    void ConvertOrlanToMobile(const std::string& json, int64_t requestId) override;
    void BindOrlanToCurMobile(const std::string& json, int64_t requestId) override;
    void SwitchOrlan(const std::string& json, int64_t requestId) override;
    void RecheckOrlanPassword(const std::string& json, int64_t requestId) override;
    void SignUpAndBindMailToCurMobile(const std::string& json, int64_t requestId) override;

    // The answer JSON handed back. An account answer: "server_api", "error" (the code as decimal text; none
    // for a local failure), "mobile_user", "mobile_password", "orlan_user", "callback_id", null and empty
    // entries left out. A mail answer: "mail", "phone", "error" (null for a local failure), "callback_id".
    static std::string AccountAnswerJson(int32_t serverApi, const std::optional<std::string>& code,
                                         const std::string& mobileUser, const std::string& mobilePassword,
                                         const std::string& account, int64_t requestId);
    static std::string MailAnswerJson(const std::string& mail, const std::string& phone,
                                      const std::optional<std::string>& error, int64_t requestId);

    // Requests waiting for their answer (account requests and the mail-info request).
    size_t Waiting() const;

    // The transport's state, shared with the protocol handler, the disconnect handler and the timers.
    struct State;

private:
    void AccountRequest(const std::string& json, int64_t requestId);

    std::shared_ptr<State> m_state;
};

}  // namespace KVPublic::OlSdk::Plinth::GameServer
