/*
 * Splits account operations between two back ends: web calls are forwarded to the web client,
 * while game-server calls share GameServerOperation, which completes the map, registers the
 * callback and sends the JSON. The answer returns as JSON through a result handler, which wraps it
 * in the operation's result class and gives it to CallbackManager. With no transport,
 * GameServerOperation builds a failure answer itself and runs it through the same handlers before
 * it returns, so a callback can run inside the call that registered it.
 */
#include "accounts/plinth/gameserver/GSOrlan.h"

#include <utility>

#include "accounts/plinth/BindResult.h"
#include "accounts/plinth/CallbackManager.h"
#include "accounts/plinth/Constants.h"
#include "accounts/plinth/ConversionResult.h"
#include "accounts/plinth/GetMailInfoResult.h"
#include "accounts/plinth/OLResult.h"
#include "accounts/plinth/ResultContainer.h"
#include "accounts/plinth/WebServerFactory.h"
#include "accounts/plinth/gameserver/GameServerConstants.h"
#include "accounts/plinth/gameserver/GameServerFactory.h"
#include "accounts/plinth/gameserver/VardelServer.h"

namespace KVPublic::OlSdk::Plinth::GameServer {

namespace {

// A scope that is not an object is replaced by an empty one, so its content is lost; a "type" set
// by the caller is overwritten.
engine::Json WithType(engine::Json scope, int type) {
    if (!scope.is_object()) scope = engine::Json::object();
    scope["type"] = type;
    return scope;
}

// R is the concrete result class and has to fit the interface the operation's callback takes, for
// example ConversionResult for a callback on IConversionResult.
template <class R>
void Deliver(const std::string& json) {
    CallbackManager::OnOrlanResponse(std::make_shared<R>(ResultContainer(json)));
}

}  // namespace

// The transport is held by a shared pointer, so it lives on here even if the factory is given
// another one later. The web client is a plain pointer to a static object that is not owned here.
GSOrlan::GSOrlan()
    : gameServerWrapper(GameServerFactory::GameServer()), olapiWrapper(&WebServerFactory::WebServer()) {}

void GSOrlan::API(std::string_view path, HttpMethod method, TextMap scope,
                  OrlanDelegate<IOLResult> callback) {
    olapiWrapper->API(path, method, std::move(scope), std::move(callback), 5, true);
}
void GSOrlan::RequestSMSCode(engine::Json scope, OrlanDelegate<IOLResult> callback) {
    olapiWrapper->RequestVerifyCode(WithType(std::move(scope), 1), std::move(callback));
}
void GSOrlan::RequestVoiceCode(engine::Json scope, OrlanDelegate<IOLResult> callback) {
    olapiWrapper->RequestVerifyCode(WithType(std::move(scope), 3), std::move(callback));
}
void GSOrlan::RequestImgCode(OrlanDelegate<IOLResult> callback) {
    olapiWrapper->RequestImgCode(std::move(callback));
}
void GSOrlan::ResendActivateMail(engine::Json scope, OrlanDelegate<IOLResult> callback) {
    olapiWrapper->ResendActivateMail(scope, std::move(callback));
}
void GSOrlan::RequestResettingMethod(engine::Json scope, OrlanDelegate<IOLResult> callback) {
    olapiWrapper->RequestResettingMethod(scope, std::move(callback));
}
void GSOrlan::RequestModifyPasswordByMobile(engine::Json scope, OrlanDelegate<IOLResult> callback) {
    olapiWrapper->ResetOrlanPasswordWithMobile(scope, std::move(callback));
}
void GSOrlan::MailAccountBindPhone(engine::Json scope, OrlanDelegate<IOLResult> callback) {
    olapiWrapper->MailAccountBindPhone(scope, std::move(callback));
}
void GSOrlan::CheckAccountState(engine::Json scope, OrlanDelegate<IOLResult> callback) {
    olapiWrapper->CheckAccountState(scope, std::move(callback));
}
void GSOrlan::ResetOrlanPasswordWithMail(engine::Json scope, OrlanDelegate<IOLResult> callback) {
    olapiWrapper->ResetOrlanPasswordWithMail(scope, std::move(callback));
}
void GSOrlan::CheckSms(engine::Json scope, OrlanDelegate<IOLResult> callback) {
    olapiWrapper->CheckSms(scope, std::move(callback));
}

// T is deduced from the callback. `send` is a pointer to a virtual member, so the call reaches the
// override of the transport in use. An empty serverApi marks the mail-info request: no
// "server_api" is added, and the local failure takes the mail form.
template <class T>
void GSOrlan::GameServerOperation(engine::Json scope, std::string_view serverApi, OrlanDelegate<T> callback,
                                  void (IGameServerAPI::*send)(const std::string&, int64_t)) {
    if (!scope.is_object()) scope = engine::Json::object();
    scope[std::string(Constants::PlatformKey)] =
        Constants::CurrentPlatform() == OrlanPlinthPlatform::IOS ? 1 : 2;
    if (!serverApi.empty()) scope[std::string(GameServerConstants::APIKey)] = std::string(serverApi);
    // The text is made before the callback is registered, so an exception up to this point leaves
    // no registration behind.
    const std::string json = Utilities::ToJson(scope);
    const std::optional<std::string> id = CallbackManager::AddOrlanDelegate(std::move(callback));
    // The id is decimal text, for example "7" becomes 7; 0 tells the transport that there is no
    // callback to release or answer.
    const int64_t requestId = id ? std::stoll(*id) : 0;
    if (gameServerWrapper) {
        ((*gameServerWrapper).*send)(json, requestId);
        return;
    }
    // No transport: the answer of a request without a connection.
    if (serverApi.empty())
        OnRequestMailInfoResponse(VardelServer::MailAnswerJson("", "", std::nullopt, requestId));
    else
        OnGameServerResponse(std::stoi(std::string(serverApi)),
                             VardelServer::AccountAnswerJson(std::stoi(std::string(serverApi)), std::nullopt,
                                                             "", "", "", requestId));
}

// Serves only the local failure in GameServerOperation; a transport's answers are routed by
// GSOrlanGameObject. The cases must stay in step with GameServerConstants and with the chain
// there, or the two paths would give different result classes.
void GSOrlan::OnGameServerResponse(int serverApi, const std::string& json) {
    switch (serverApi) {
        case 1:
            return OnOrlanToMobileResponse(json);
        case 2:
            return OnOrlanBoundToMobileResponse(json);
        case 3:
            return OnSwitchOrlanAccountResponse(json);
        case 4:
            return OnVerifyOrlanPasswordResponse(json);
        case 5:
            return OnReAndBindResponse(json);
        default:
            return;
    }
}

// The number and the member pointer have to name the same operation: VardelServer sends all five
// account methods down one path and tells them apart by "server_api" alone.
void GSOrlan::ConvertOrlanToMobile(engine::Json scope, OrlanDelegate<IConversionResult> callback) {
    GameServerOperation(std::move(scope), GameServerConstants::LogInAPINumber, std::move(callback),
                        &IGameServerAPI::ConvertOrlanToMobile);
}
void GSOrlan::BindOrlanToCurMoible(engine::Json scope, OrlanDelegate<IBindResult> callback) {
    GameServerOperation(std::move(scope), GameServerConstants::BindAPINumber, std::move(callback),
                        &IGameServerAPI::BindOrlanToCurMobile);
}
void GSOrlan::RequestSwitchAccount(engine::Json scope, OrlanDelegate<IOLResult> callback) {
    GameServerOperation(std::move(scope), GameServerConstants::SwitchAPINumber, std::move(callback),
                        &IGameServerAPI::SwitchOrlan);
}
void GSOrlan::RecheckOrlanPassword(engine::Json scope, OrlanDelegate<IOLResult> callback) {
    GameServerOperation(std::move(scope), GameServerConstants::VerifyAPINumber, std::move(callback),
                        &IGameServerAPI::RecheckOrlanPassword);
}
void GSOrlan::SignUpAndBindMail(engine::Json scope, OrlanDelegate<IOLResult> callback) {
    GameServerOperation(std::move(scope), GameServerConstants::RegAndBindAPINumber, std::move(callback),
                        &IGameServerAPI::SignUpAndBindMailToCurMobile);
}
void GSOrlan::RequestMailInfo(engine::Json scope, OrlanDelegate<IGetMailInfoResult> callback) {
    GameServerOperation(std::move(scope), "", std::move(callback), &IGameServerAPI::RequestMailInfo);
}

// The handlers from here on are reached both from GSOrlanGameObject and from the local failure
// path, so they depend on nothing but the JSON.
void GSOrlan::OnOrlanToMobileResponse(const std::string& json) {
    Deliver<ConversionResult>(json);
}
void GSOrlan::OnOrlanBoundToMobileResponse(const std::string& json) {
    Deliver<BindResult>(json);
}
void GSOrlan::OnSwitchOrlanAccountResponse(const std::string& json) {
    Deliver<OLResult>(json);
}
void GSOrlan::OnVerifyOrlanPasswordResponse(const std::string& json) {
    Deliver<OLResult>(json);
}
void GSOrlan::OnReAndBindResponse(const std::string& json) {
    Deliver<OLResult>(json);
}
void GSOrlan::OnRequestMailInfoResponse(const std::string& json) {
    Deliver<GetMailInfoResult>(json);
}

}  // namespace KVPublic::OlSdk::Plinth::GameServer
