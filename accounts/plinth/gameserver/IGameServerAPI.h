#pragma once
// KVPublic::OlSdk::Plinth::GameServer::IGameServerAPI: the transport that carries the account operations the
// game server serves (converting an account-system account into its mobile account, binding, re-checking a
// password, registering and binding a mail, asking for the mail and phone of an account). VardelServer is
// the shipped one; GameServerFactory holds the one in use.
//
// Slots in order. Init gives the two hooks the account system runs around a request (open the loading
// indicator; close it); either may be empty. Each operation takes its parameters as one JSON text (the
// caller's map with "orlan_user", "orlan_password", "platform" and "server_api", or "mail" for the mail-info
// request) and the request id the answer carries back as "callback_id" (0: nobody waits for it). The
// answers come back later through the carrier's game-server callback handler. Main thread only.
#include <cstdint>
#include <functional>
#include <string>

namespace KVPublic::OlSdk::Plinth::GameServer {

class IGameServerAPI {
public:
    using Hook = std::function<void()>;

    virtual ~IGameServerAPI() = default;
    virtual void Init(Hook onRequestAction, Hook onResponseAction) = 0;
    virtual void RequestMailInfo(const std::string& json, int64_t requestId) = 0;
    virtual void ConvertOrlanToMobile(const std::string& json, int64_t requestId) = 0;
    virtual void BindOrlanToCurMobile(const std::string& json, int64_t requestId) = 0;
    virtual void SwitchOrlan(const std::string& json, int64_t requestId) = 0;
    virtual void RecheckOrlanPassword(const std::string& json, int64_t requestId) = 0;
    virtual void SignUpAndBindMailToCurMobile(const std::string& json, int64_t requestId) = 0;
};

}  // namespace KVPublic::OlSdk::Plinth::GameServer
