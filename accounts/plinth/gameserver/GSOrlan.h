#pragma once
// KVPublic::OlSdk::Plinth::GameServer::GSOrlan: the shipped SDK implementation. Web operations go to the web
// client (IOrlanAPI, WebServerFactory), game-server operations to the transport (IGameServerAPI,
// GameServerFactory); both are taken as they are when it is made.
//
// Web operations, with what is added to the caller's map first: API (time-out 5, reconnects on),
// RequestSMSCode and RequestVoiceCode (RequestVerifyCode with "type" 1 and 3), RequestImgCode,
// ResendActivateMail, RequestResettingMethod, RequestModifyPasswordByMobile (ResetOrlanPasswordWithMobile),
// MailAccountBindPhone, CheckAccountState, ResetOrlanPasswordWithMail, CheckSms.
//
// Game-server operations: the caller's map gets "platform" (1 on iOS, 2 on every other platform) and
// "server_api" ("1" ConvertOrlanToMobile, "2" BindOrlanToCurMoible, "3" RequestSwitchAccount, "4"
// RecheckOrlanPassword, "5" SignUpAndBindMail; none for RequestMailInfo); the callback is registered with
// CallbackManager (an empty callback: request id 0) and the map's JSON goes to the transport with the id.
// Without a transport (made before the facade's SetGameServer) the operation fails as without a connection:
// its local-failure answer comes back at once (no "error": the flows raise "g1001"), and no hook runs.
//
// The result handlers build the operation's result from the answer JSON (ConversionResult, BindResult,
// OLResult, GetMailInfoResult) and hand it to CallbackManager, which finds the callback by "callback_id".
// Main thread only.
#include <memory>
#include <string>
#include <string_view>

#include "accounts/plinth/IOrlanAPI.h"
#include "accounts/plinth/OrlanBase.h"
#include "accounts/plinth/gameserver/IGameServerAPI.h"
#include "accounts/plinth/gameserver/IGameServerOrlanResultHandler.h"

namespace KVPublic::OlSdk::Plinth::GameServer {

class GSOrlan : public OrlanBase, public IGameServerOrlanResultHandler {
public:
    GSOrlan();

    void API(std::string_view path, HttpMethod method, TextMap scope,
             OrlanDelegate<IOLResult> callback) override;
    void RequestSMSCode(engine::Json scope, OrlanDelegate<IOLResult> callback) override;
    void RequestVoiceCode(engine::Json scope, OrlanDelegate<IOLResult> callback) override;
    void RequestImgCode(OrlanDelegate<IOLResult> callback) override;
    void ResendActivateMail(engine::Json scope, OrlanDelegate<IOLResult> callback) override;
    void RequestResettingMethod(engine::Json scope, OrlanDelegate<IOLResult> callback) override;
    void RequestModifyPasswordByMobile(engine::Json scope, OrlanDelegate<IOLResult> callback) override;
    void MailAccountBindPhone(engine::Json scope, OrlanDelegate<IOLResult> callback) override;
    void CheckAccountState(engine::Json scope, OrlanDelegate<IOLResult> callback) override;
    void ResetOrlanPasswordWithMail(engine::Json scope, OrlanDelegate<IOLResult> callback) override;
    void CheckSms(engine::Json scope, OrlanDelegate<IOLResult> callback) override;

    void ConvertOrlanToMobile(engine::Json scope, OrlanDelegate<IConversionResult> callback) override;
    void BindOrlanToCurMoible(engine::Json scope, OrlanDelegate<IBindResult> callback) override;
    void RecheckOrlanPassword(engine::Json scope, OrlanDelegate<IOLResult> callback) override;
    void SignUpAndBindMail(engine::Json scope, OrlanDelegate<IOLResult> callback) override;
    void RequestMailInfo(engine::Json scope, OrlanDelegate<IGetMailInfoResult> callback) override;
    void RequestSwitchAccount(engine::Json scope, OrlanDelegate<IOLResult> callback) override;

    void OnOrlanToMobileResponse(const std::string& json) override;
    void OnOrlanBoundToMobileResponse(const std::string& json) override;
    void OnSwitchOrlanAccountResponse(const std::string& json) override;
    void OnVerifyOrlanPasswordResponse(const std::string& json) override;
    void OnReAndBindResponse(const std::string& json) override;
    void OnRequestMailInfoResponse(const std::string& json) override;

    const std::shared_ptr<IGameServerAPI>& GameServer() const { return gameServerWrapper; }

private:
    // Adds "platform" (and "server_api" when given), registers the callback, sends through `send`.
    template <class T>
    void GameServerOperation(engine::Json scope, std::string_view serverApi, OrlanDelegate<T> callback,
                             void (IGameServerAPI::*send)(const std::string&, int64_t));

    // The answer JSON to the result handler of that server_api (1 to 5).
    void OnGameServerResponse(int serverApi, const std::string& json);

    std::shared_ptr<IGameServerAPI> gameServerWrapper;
    IOrlanAPI* olapiWrapper;
};

}  // namespace KVPublic::OlSdk::Plinth::GameServer
