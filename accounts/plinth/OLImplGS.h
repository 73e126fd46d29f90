#pragma once
// KVPublic::OlSdk::Plinth::OLImplGS: the account system's flows, which the facade (OLAccountSystem) and the
// account UI call. Main thread only.
//
// Errors. OccurError(code) looks the code up in the error table (Results::Errors, made by Init or at the
// first raise) and fires ErrorOccuredHandler with the code and its text, when the event has handlers; the
// account UI shows the text as a toast. A flow that raises stops and does not call its callback.
//
// Start. Init(gate, login, profile): OL::Init with the registered loader kind (UseLoader; the install
// registers the shipped one), a new error table, the login handler stored, then the profile applied (a null
// profile raises engine::MissingArgumentError "initHelper" after the rest). SetGameServer(transport): the
// transport in use (GameServerFactory), the loading hooks given to the transport and then to the web client,
// and a waiting loader, so the implementation built at the next frame takes this transport (one already
// waiting in this frame is reused). The hooks count the requests in flight: every request opens the loading
// indicator (IAccountUi::OpenLoading), and an answer closes it only when no other request is still waiting.
//
// Reply rule of the game-server flows: a result without "error" (the game server unreachable) raises
// "g1001", an "error" other than "0" raises "d" + error, "0" is success. Each flow writes its result's log
// text to OrlanLogger::Log first ("Conversion Result Received: {0}", ...).
//
// - LogInWithPermission(action, user, password): the service-terms step. A null action is
//   engine::MissingArgumentError "loginAction". With OLConfig::EnableOLServicePermission off the action runs.
//   Else SavedLocalMobileAccountHandler is asked (unset answers false, with one warning a run): false runs
//   the action and stores the permission of the user (ServicePermission); true with the user's permission
//   stored runs it; otherwise the service-terms dialog asks (IAccountUi::OpenServiceTerms): agreeing runs the
//   action and stores the permission, refusing does nothing.
// - LogInWithMobile: the step with the game's LoginWithMobileAccountHandler (when set), after which the
//   current credentials are (no account, user, password). SwitchAccountWithMobile: the step with
//   SwitchMobileAccountHandler (unset: "loginAction"); no credentials.
// - LogInWithOrlan (server_api 1): the rule, no credentials in the answer "d23", no login handler
//   engine::InvalidOperation "Login delegate can not be null！ Did you set login delegate?", then
//   LogInWithMobile with the answered mobile account. RequestSwitchAccount: the same request and checks, the
//   callback, then SwitchAccountWithMobile.
// - BindOrlanToCurMoible (server_api 2): on success the account recorded (AccessAuthentication::SetOlUser),
//   OnBindOrlanAccount, the callback. SignUpAndBindMail (5): the mail recorded, OnRegistered,
//   OnBindOrlanAccount, the callback. RecheckOrlanPassword (4): the callback. RequestMailInfo: the callback
//   with the mail and phone.
// - ApplyNewIdentifier: the guest login. With offline login on, LoginOfflineHandler (when set) and nothing
//   more. Else the signed identifier request: no reply runs LoginOfflineHandler when set, else raises
//   "n1001"; a refusal of the service (a JSON object with an integer "code" other than 0) raises "d" + code;
//   a reply that does not decode to a valid identifier (8 to 16 printable ASCII characters) raises "n1001".
//   A valid one logs in "<identifier>@mobile" with 16 random characters of "abcdef1234567890" through
//   LoginWithMobileAccountHandler (when set) and, with the service-terms flag on, stores its permission.
// - SetCurAccessAuthForTolvikServer(text): only a text beginning with "kvt-" is taken; one leading "kvt-" and
//   one trailing maker mail suffix (the setting kMakerMailSuffixSetting) are removed, and a non-empty rest is
//   recorded as the bound account.
//
// Web account requests (SignUp ... BindEmailAccountToMobile): each builds its parameter map and sends it
// through OL to the loaded implementation's web client; the reply is logged ("SignUp Result Received: {0}",
// ...; CheckSms logs nothing), an empty one (the service unreachable after the retries) raises "n1001" and
// calls nothing, any other goes to the callback, which judges "code" and "data". SignUp sends "acct", "pass"
// (Utilities::Hexdigest of the password) and, by phone, "phone" (the account) and "vcode" (the SMS code), by
// mail "vkey" and "vcode" (the mail code); entries null or "" are dropped (the phone argument is never sent);
// after a reply that is not empty OnRegistered runs when set, whatever the service answered.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "accounts/olsdk/OLDelegate.h"
#include "accounts/plinth/ErrorsBase.h"
#include "accounts/plinth/IResult.h"
#include "accounts/plinth/OL.h"
#include "accounts/plinth/OrlanDelegate.h"
#include "accounts/plinth/UseScene.h"
#include "engine/Event.h"

namespace KVPublic::OlSdk {
class InitHelper;
}

namespace KVPublic::OlSdk::Plinth::GameServer {
class IGameServerAPI;
}

namespace KVPublic::OlSdk::Plinth {

struct ErrorEventArgs {
    std::string errorCode;
    std::string errorMsg;
};

class OLImplGS {
public:
    using LoginAction = std::function<void(const std::string& user, const std::string& password)>;

    // The setting holding "@" and the maker's mail domain (docs/formats.md, "Secrets file"); unset: none.
    static constexpr const char* kMakerMailSuffixSetting = "AccountMakerMailSuffix";
    static constexpr std::string_view kGuestIdentifierPath = "/mpf/ios_getidentifier";
    static constexpr std::string_view kGuestPasswordAlphabet = "abcdef1234567890";
    static constexpr int kGuestPasswordLength = 16;

    // ---- Errors
    static engine::Event<const ErrorEventArgs&>& ErrorOccuredHandler();
    static void OccurError(std::string_view errorCode);
    // The table OccurError uses from now on; null makes a new one at the next raise.
    static void UseErrors(std::shared_ptr<ErrorsBase> errors);

    // ---- Start
    template <class TLoader>
    static void UseLoader() {
        loaderInit = [](std::string_view gate) { OL::Init<TLoader>(gate, nullptr); };
        loaderWaiting = [] { OL::WaitingLoader<TLoader>(); };
    }
    static void Init(std::string_view gate, OLDelegate::LoginDelegate login,
                     const std::shared_ptr<InitHelper>& initHelper);
    static void SetGameServer(std::shared_ptr<GameServer::IGameServerAPI> gameServer);
    // Requests whose answer the loading hooks still wait for.
    static int PendingRequests() { return pendingRequests; }

    // ---- Flows
    // The game's SavedLocalMobileAccountHandler's answer; unset answers false, with one warning a run.
    static bool SavedLocalMobileAccount();
    static void LogInWithPermission(const LoginAction& loginAction, const std::string& user,
                                    const std::string& password);
    static void LogInWithMobile(const std::string& user, const std::string& password);
    static void SwitchAccountWithMobile(const std::string& user, const std::string& password);
    static void LogInWithOrlan(const std::string& account, const std::string& password);
    static void RequestSwitchAccount(const std::string& account, const std::string& password,
                                     OrlanDelegate<IConversionResult> callback);
    static void BindOrlanToCurMoible(const std::string& account, const std::string& password,
                                     OrlanDelegate<IBindResult> callback);
    static void SignUpAndBindMail(const std::string& mail, const std::string& password,
                                  OrlanDelegate<IOLResult> callback);
    static void RecheckOrlanPassword(const std::string& account, const std::string& password,
                                     OrlanDelegate<IOLResult> callback);
    static void RequestMailInfo(const std::string& mail, OrlanDelegate<IGetMailInfoResult> callback);
    static void ApplyNewIdentifier();
    static void SetCurAccessAuthForTolvikServer(std::string_view account);

    // ---- Web account requests
    static void SignUp(bool byPhone, const std::string& account, const std::string& password,
                       const std::string& mailcode, const std::string& mailcodekey, const std::string& phone,
                       const std::string& smscode, OrlanDelegate<IOLResult> callback);
    static void RequestSMSCode(const std::string& phone, UI::UseScene scene,
                               OrlanDelegate<IOLResult> callback);
    static void RequestVoiceCode(const std::string& phone, OrlanDelegate<IOLResult> callback);
    static void RequestImgCode(OrlanDelegate<IOLResult> callback);
    static void CheckSms(const std::string& smskey, const std::string& smscode,
                         OrlanDelegate<IOLResult> callback);
    static void CheckAccountState(const std::string& account, OrlanDelegate<IOLResult> callback);
    static void ResendActiveMail(const std::string& account, OrlanDelegate<IOLResult> callback);
    static void RequestResettingMethod(const std::string& account, const std::string& vkey,
                                       const std::string& vcode, OrlanDelegate<IOLResult> callback);
    static void RequestModifyPasswordByMobile(const std::string& account, const std::string& phone,
                                              const std::string& newPassword, const std::string& smscode,
                                              const std::string& smskey, OrlanDelegate<IOLResult> callback);
    static void ResetOrlanPasswordWithMail(const std::string& account, OrlanDelegate<IOLResult> callback);
    static void BindEmailAccountToMobile(const std::string& account, const std::string& phone,
                                         const std::string& smskey, const std::string& smscode,
                                         const std::string& areaCode, OrlanDelegate<IOLResult> callback);

    // The setting's maker mail suffix ("" when unset), and `account` without one trailing suffix.
    static std::string MakerMailSuffix();
    static std::string WithoutMakerMailSuffix(std::string_view account);

    // Forgets the hooks' count and the run's warnings; the loader kind stays (tests).
    static void ResetForTest();

private:
    static inline std::function<void(std::string_view)> loaderInit;
    static inline std::function<void()> loaderWaiting;
    static inline int pendingRequests = 0;
};

}  // namespace KVPublic::OlSdk::Plinth
