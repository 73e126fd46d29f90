/*
 * Runs the account flows between the account UI, the game's handlers and the services behind OL.
 * Game-server flows accept only a reply whose error is "0" and then update the current credentials
 * or call the game; web requests pass any reply with text to the caller and raise "n1001" for an
 * empty one. Failures of both kinds go out through OccurError as an event, and the caller's
 * callback is then not called. Mobile logins pass through LogInWithPermission, which may ask for
 * the service terms first. Init and SetGameServer need their loader functions registered
 * beforehand, and both services share one count of pending requests.
 */
#include "accounts/plinth/OLImplGS.h"

#include <utility>

#include "accounts/identifier/Utilities.h"
#include "accounts/olsdk/IAccountUi.h"
#include "accounts/olsdk/InitHelper.h"
#include "accounts/olsdk/OLConfig.h"
#include "accounts/plinth/AccessAuthentication.h"
#include "accounts/plinth/ApplyNewUniqueIdentifierResult.h"
#include "accounts/plinth/Constants.h"
#include "accounts/plinth/Errors.h"
#include "accounts/plinth/OrlanLogger.h"
#include "accounts/plinth/ServicePermission.h"
#include "accounts/plinth/Utilities.h"
#include "accounts/plinth/WebServerFactory.h"
#include "accounts/plinth/gameserver/GameServerFactory.h"
#include "accounts/plinth/gameserver/IGameServerAPI.h"
#include "engine/Errors.h"
#include "framework/Secrets.h"

namespace KVPublic::OlSdk::Plinth {

namespace {

constexpr const char* kLoginDelegateMissing = "Login delegate can not be null！ Did you set login delegate?";
constexpr std::string_view kGamePrefix = "kvt-";

// The error table that OccurError and UseErrors share; null until one of them fills it.
std::shared_ptr<ErrorsBase>& ErrorsSlot() {
    static std::shared_ptr<ErrorsBase> errors;
    return errors;
}

// Makes the warning about the missing handler appear once a run instead of at every login.
bool& SavedHandlerWarned() {
    static bool warned = false;
    return warned;
}

// The parameter map of the game-server account operations. The password goes in as passed, without
// the Hexdigest that SignUp and RequestModifyPasswordByMobile apply.
engine::Json AccountParams(const std::string& account, const std::string& password) {
    engine::Json scope = engine::Json::object();
    scope[std::string(Constants::OrlanUserKey)] = account;
    scope[std::string(Constants::OrlanPasswordKey)] = password;
    return scope;
}

std::string Text(const std::optional<std::string>& text) {
    return text.value_or("");
}

// False (with the raise) unless the reply rule of the game-server flows calls the reply success.
bool Succeeded(const IResult& result) {
    const auto& error = result.Error();
    // A reply that names no error is a failure here, not a success: the game server has to answer
    // "0" explicitly.
    if (!error) {
        OLImplGS::OccurError("g1001");
        return false;
    }
    // The comparison is on text, and the server's code becomes part of the raised one: "5" is
    // raised as "d5".
    if (*error != "0") {
        OLImplGS::OccurError("d" + *error);
        return false;
    }
    return true;
}

// A conversion answer judged: the log line, the reply rule, "d23" without credentials, and the game's login
// handler required; the answered credentials, or null.
std::shared_ptr<AccessAuthentication> Converted(const IConversionResult& result) {
    OrlanLogger::Log("Conversion Result Received: {0}", result.ToString());
    if (!Succeeded(result)) return nullptr;
    const auto& credentials = result.AccessAuthentication();
    if (!credentials) {
        OLImplGS::OccurError("d23");
        return nullptr;
    }
    // Checked only once the conversion has succeeded, so a missing handler shows up as a throw
    // from the reply callback and not when the request is made.
    if (!OLDelegate::LoginWithMobileAccountHandler) throw engine::InvalidOperation(kLoginDelegateMissing);
    return credentials;
}

// "d" + code when the reply is the service's JSON object with an integer "code" other than 0.
std::optional<std::string> ServiceRefusal(const IResult& result) {
    const auto& map = result.ResultDictionary();
    // A reply that is no JSON object, or whose "code" is missing or not an integer, counts as no
    // refusal. {"code": 7} gives "d7", while {"code": "7"} and {"code": 0} give none.
    if (!map || !map->is_object()) return std::nullopt;
    auto it = map->find("code");
    if (it == map->end() || !it->is_number_integer()) return std::nullopt;
    const auto code = it->get<int64_t>();
    if (code == 0) return std::nullopt;
    return "d" + std::to_string(code);
}

// The identifier of the guest reply, or none when it does not decode to a valid one.
std::optional<std::string> GuestIdentifier(const std::string& raw) {
    // Text that cannot be decoded and a decoded but invalid identifier end the same way, as none.
    // Exceptions of other kinds still reach the caller.
    try {
        ApplyNewUniqueIdentifierResult decoded(raw);
        if (UniqueIdentifier::Core::Utilities::ValidIdentifier(decoded.Uid())) return decoded.Uid();
    } catch (const engine::FormatError&) {
    } catch (const engine::ArgumentError&) {
    }
    return std::nullopt;
}

}  // namespace

// ---- Errors

engine::Event<const ErrorEventArgs&>& OLImplGS::ErrorOccuredHandler() {
    static engine::Event<const ErrorEventArgs&> event;
    return event;
}

// Translates the code with the current error table and sends both to the listeners. It returns
// normally, so a caller has to leave its flow itself after raising. The default table is made on
// demand, which lets errors be raised before Init.
void OLImplGS::OccurError(std::string_view errorCode) {
    std::shared_ptr<ErrorsBase>& errors = ErrorsSlot();
    if (!errors) errors = std::make_shared<Results::Errors>();
    ErrorEventArgs args{std::string(errorCode), errors->ParseErrorCode(errorCode)};
    ErrorOccuredHandler().Invoke(args);
}

// Passing null is allowed: the next OccurError then makes a default table.
void OLImplGS::UseErrors(std::shared_ptr<ErrorsBase> errors) {
    ErrorsSlot() = std::move(errors);
}

// ---- Start

void OLImplGS::Init(std::string_view gate, OLDelegate::LoginDelegate login,
                    const std::shared_ptr<InitHelper>& initHelper) {
    // Without a registered loader nothing has been changed yet when this throws.
    if (!loaderInit) throw engine::InvalidOperation("No account implementation loader is registered");
    loaderInit(gate);
    UseErrors(std::make_shared<Results::Errors>());
    OLDelegate::LoginWithMobileAccountHandler = std::move(login);
    if (!initHelper) throw engine::MissingArgumentError("initHelper");
    initHelper->Init();
}

void OLImplGS::SetGameServer(std::shared_ptr<GameServer::IGameServerAPI> gameServer) {
    // Both checks come before any state changes, so a failed call leaves the previous game server
    // in place.
    if (!gameServer) throw engine::MissingArgumentError("gameServer");
    if (!loaderWaiting) throw engine::InvalidOperation("No account implementation loader is registered");
    // The game server and the web service get the same two hooks, so overlapping requests of
    // either kind are counted together. With two requests open the count goes 1, 2, 1, 0, and the
    // loading indicator closes only at 0. The UI is looked up at each call, so one registered
    // later is still used.
    static const std::function<void()> onRequest = [] {
        ++pendingRequests;
        if (IAccountUi* ui = IAccountUi::Registered()) ui->OpenLoading();
    };
    static const std::function<void()> onResponse = [] {
        // The guard keeps the count from going below zero when a response arrives without a
        // counted request, for instance after ResetForTest; a negative count would let the
        // indicator close too early later on.
        if (pendingRequests > 0) --pendingRequests;
        if (pendingRequests > 0) return;
        if (IAccountUi* ui = IAccountUi::Registered()) ui->CloseLoading();
    };
    GameServer::GameServerFactory::SetGameServer(gameServer);
    gameServer->Init(onRequest, onResponse);
    // The web client gets its hooks here and not in Init, so web requests do not move the loading
    // indicator until a game server has been set.
    WebServerFactory::WebServer().Init(onRequest, onResponse);
    loaderWaiting();
}

// ---- Mobile logins

bool OLImplGS::SavedLocalMobileAccount() {
    // The game's answer decides. Without a handler the result is false, which LogInWithPermission
    // treats as a first login: it does not ask for the terms.
    if (OLDelegate::SavedLocalMobileAccountHandler) return OLDelegate::SavedLocalMobileAccountHandler();
    if (!SavedHandlerWarned()) {
        SavedHandlerWarned() = true;
        OrlanLogger::Warn("SavedLocalMobileAccountHandler is not set: no mobile account counts as saved");
    }
    return false;
}

void OLImplGS::LogInWithPermission(const LoginAction& loginAction, const std::string& user,
                                   const std::string& password) {
    // An empty action raises before any permission is looked up. SwitchAccountWithMobile passes
    // the game's switch handler straight in, so an unset handler ends here.
    if (!loginAction) throw engine::MissingArgumentError("loginAction");
    if (!OLConfig::EnableOLServicePermission) {
        loginAction(user, password);
        return;
    }
    // With no mobile account saved, the login goes ahead unasked and the permission is recorded
    // for this user. It is saved after the action, so an action that throws leaves no permission
    // behind.
    if (!SavedLocalMobileAccount()) {
        loginAction(user, password);
        ServicePermission::SavePermission(user);
        return;
    }
    if (ServicePermission::CheckCurrentMobileAccountPermission(user)) {
        loginAction(user, password);
        return;
    }
    // Reached only when the permission service is on, an account is saved and this user has no
    // permission yet.
    IAccountUi* ui = IAccountUi::Registered();
    if (!ui) {
        OrlanLogger::Warn(
            "No account UI is registered: the service terms cannot be asked, nobody is logged in");
        return;
    }
    // The action and the texts are captured by value because the answer may come after this
    // function has returned. Declining ends the flow silently: no login, no saved permission and
    // no error code.
    ui->OpenServiceTerms([loginAction, user, password](bool agreed) {
        if (!agreed) return;
        loginAction(user, password);
        ServicePermission::SavePermission(user);
    });
}

void OLImplGS::LogInWithMobile(const std::string& user, const std::string& password) {
    // Tells the game first, then makes the pair the current credentials. An unset game handler is
    // skipped here, and the credentials are still set.
    static const LoginAction login = [](const std::string& u, const std::string& p) {
        if (OLDelegate::LoginWithMobileAccountHandler) OLDelegate::LoginWithMobileAccountHandler(u, p);
        AccessAuthentication::SetCurrent(std::make_shared<AccessAuthentication>(std::nullopt, u, p));
    };
    LogInWithPermission(login, user, password);
}

// Takes the same permission path as a login but leaves the current credentials alone; only the
// game's handler is called.
void OLImplGS::SwitchAccountWithMobile(const std::string& user, const std::string& password) {
    LogInWithPermission(OLDelegate::SwitchMobileAccountHandler, user, password);
}

// ---- Game-server flows

void OLImplGS::LogInWithOrlan(const std::string& account, const std::string& password) {
    // Second half of the login: the account-system credentials have been exchanged for a mobile
    // user name and password, and these go through the normal mobile login with its permission
    // check. The delegate captures nothing, so one instance serves all calls.
    static const OrlanDelegate<IConversionResult> onConversion =
        [](const std::shared_ptr<IConversionResult>& r) {
            auto credentials = Converted(*r);
            if (!credentials) return;
            // A name or password missing from the answer is passed on as "".
            LogInWithMobile(Text(credentials->MobileUsername()), Text(credentials->MobilePassword()));
        };
    OL::ConvertOrlanToMobile(AccountParams(account, password), onConversion);
}

void OLImplGS::RequestSwitchAccount(const std::string& account, const std::string& password,
                                    OrlanDelegate<IConversionResult> callback) {
    // Switching uses the conversion request, not OL::RequestSwitchAccount: the game needs the
    // mobile pair that the conversion answers.
    OL::ConvertOrlanToMobile(AccountParams(account, password),
                             [callback = std::move(callback)](const std::shared_ptr<IConversionResult>& r) {
                                 auto credentials = Converted(*r);
                                 if (!credentials) return;
                                 // The caller hears of the success before the switch starts. The
                                 // switch can still wait for the service terms or be declined, so
                                 // this callback does not mean that the account has changed.
                                 if (callback) callback(r);
                                 SwitchAccountWithMobile(Text(credentials->MobileUsername()),
                                                         Text(credentials->MobilePassword()));
                             });
}

void OLImplGS::BindOrlanToCurMoible(const std::string& account, const std::string& password,
                                    OrlanDelegate<IBindResult> callback) {
    // The account is captured by value because the reply handler needs it after this call has
    // returned.
    OL::BindOrlanToCurMoible(AccountParams(account, password), [account, callback = std::move(callback)](
                                                                   const std::shared_ptr<IBindResult>& r) {
        OrlanLogger::Log("BindOrlan Result Received: {0}", r->ToString());
        if (!Succeeded(*r)) return;
        // The bound account is recorded before the game and the caller are told, so both can
        // already read it. A failed reply returns above and leaves the previous account untouched.
        AccessAuthentication::SetOlUser(account);
        if (OLDelegate::OnBindOrlanAccount) OLDelegate::OnBindOrlanAccount();
        if (callback) callback(r);
    });
}

void OLImplGS::SignUpAndBindMail(const std::string& mail, const std::string& password,
                                 OrlanDelegate<IOLResult> callback) {
    OL::SignUpAndBindMail(AccountParams(mail, password),
                          [mail, callback = std::move(callback)](const std::shared_ptr<IOLResult>& r) {
                              OrlanLogger::Log("SignUpAndBindMail Result Received: {0}", r->ToString());
                              if (!Succeeded(*r)) return;
                              // One reply completes two steps, so after the account is recorded
                              // the game gets both notices, registration first and binding second,
                              // and the caller's callback comes last.
                              AccessAuthentication::SetOlUser(mail);
                              if (OLDelegate::OnRegistered) OLDelegate::OnRegistered();
                              if (OLDelegate::OnBindOrlanAccount) OLDelegate::OnBindOrlanAccount();
                              if (callback) callback(r);
                          });
}

void OLImplGS::RecheckOrlanPassword(const std::string& account, const std::string& password,
                                    OrlanDelegate<IOLResult> callback) {
    OL::RecheckOrlanPassword(AccountParams(account, password),
                             [callback = std::move(callback)](const std::shared_ptr<IOLResult>& r) {
                                 OrlanLogger::Log("RecheckOrlanPassword Result Received: {0}", r->ToString());
                                 // A wrong password reaches the caller only as a raised error
                                 // code; the callback means that the check passed.
                                 if (!Succeeded(*r)) return;
                                 if (callback) callback(r);
                             });
}

void OLImplGS::RequestMailInfo(const std::string& mail, OrlanDelegate<IGetMailInfoResult> callback) {
    engine::Json scope = engine::Json::object();
    // This request carries the mail address alone, so the map is built here and not with
    // AccountParams.
    scope["mail"] = mail;
    OL::RequestMailInfo(std::move(scope),
                        [callback = std::move(callback)](const std::shared_ptr<IGetMailInfoResult>& r) {
                            OrlanLogger::Log("RequestMailInfo Result Received: {0}", r->ToString());
                            if (!Succeeded(*r)) return;
                            if (callback) callback(r);
                        });
}

// ---- Guest login

void OLImplGS::ApplyNewIdentifier() {
    // In offline mode no identifier is requested at all. If the game has set no offline handler,
    // the call does nothing.
    if (OLConfig::EnableOfflineLogin) {
        if (OLDelegate::LoginOfflineHandler) OLDelegate::LoginOfflineHandler();
        return;
    }
    // Does not use WebReply, because an empty reply is handled differently here: the game's
    // offline login is tried first, and "n1001" is raised only when there is no such handler.
    OL::API(kGuestIdentifierPath, HttpMethod::GET, {}, [](const std::shared_ptr<IOLResult>& r) {
        OrlanLogger::Log("ApplyNewIdentifier Result Received: {0}", r->ToString());
        if (r->RawResult().empty()) {
            if (OLDelegate::LoginOfflineHandler)
                OLDelegate::LoginOfflineHandler();
            else
                OccurError("n1001");
            return;
        }
        // Checked before decoding, so that a refusal is reported with the service's own code, such
        // as "d3" for {"code": 3}, and not as the general "n1001".
        if (auto refusal = ServiceRefusal(*r)) {
            OccurError(*refusal);
            return;
        }
        const auto uid = GuestIdentifier(r->RawResult());
        if (!uid) {
            OccurError("n1001");
            return;
        }
        OrlanLogger::Log("New identifier {0}", *uid);
        // An identifier "abc" becomes the account "abc@mobile". The password is drawn anew on
        // every call, so the login handler below is the only place that receives it from here.
        const std::string account = *uid + "@mobile";
        const std::string password =
            Utilities::GetRandomStringByInput(kGuestPasswordAlphabet, kGuestPasswordLength);
        // Without a login handler the new identifier is dropped and no permission is saved.
        if (!OLDelegate::LoginWithMobileAccountHandler) return;
        // Calls the game directly and not through LogInWithMobile: the terms are not asked for,
        // and the current credentials are not set here.
        OLDelegate::LoginWithMobileAccountHandler(account, password);
        if (OLConfig::EnableOLServicePermission) ServicePermission::SavePermission(account);
    });
}

// ---- The account the game reports

std::string OLImplGS::MakerMailSuffix() {
    // An unset setting gives an empty suffix, and WithoutMakerMailSuffix then returns accounts
    // unchanged.
    return VAvivozozo::Secrets::Find(kMakerMailSuffixSetting).value_or("");
}

std::string OLImplGS::WithoutMakerMailSuffix(std::string_view account) {
    const std::string suffix = MakerMailSuffix();
    // Removes the suffix once, and only at the very end. With the suffix ".x", "tom.x" gives "tom"
    // and "tom.x.x" gives "tom.x".
    if (!suffix.empty() && account.ends_with(suffix)) account.remove_suffix(suffix.size());
    return std::string(account);
}

// Takes the account-system name out of a game account: "kvt-tom" sets "tom". An account without
// the prefix is ignored, so the recorded user stays as it was.
void OLImplGS::SetCurAccessAuthForTolvikServer(std::string_view account) {
    if (!account.starts_with(kGamePrefix)) return;
    account.remove_prefix(kGamePrefix.size());
    std::string rest = WithoutMakerMailSuffix(account);
    // "kvt-" alone, or the prefix followed by nothing but the suffix, leaves no name; the recorded
    // user is then kept and not overwritten with "".
    if (!rest.empty()) AccessAuthentication::SetOlUser(std::move(rest));
}

// ---- Web account requests

namespace {

// The common reply handling: the log line (none for an empty format), "n1001" for no reply, else the
// callback; true when the reply was not empty.
OrlanDelegate<IOLResult> WebReply(std::string_view logFormat, OrlanDelegate<IOLResult> callback,
                                  std::function<void()> afterReply = {}) {
    // The format is held as a view until the reply comes, so it must outlive the request; pass a
    // string literal.
    return [logFormat, callback = std::move(callback),
            afterReply = std::move(afterReply)](const std::shared_ptr<IOLResult>& r) {
        if (!logFormat.empty()) OrlanLogger::Log(logFormat, r->ToString());
        // Only an empty text counts as a failure. A reply that holds an error code still goes to
        // the callback, which has to judge it, unlike the game-server flows, where Succeeded does
        // so first.
        if (r->RawResult().empty()) {
            OLImplGS::OccurError("n1001");
            return;
        }
        if (callback) callback(r);
        if (afterReply) afterReply();
    };
}

// Keeps the kind of each value, so numbers and booleans stay what they are in the map. If a key is
// given twice, the later entry wins.
engine::Json Params(std::initializer_list<std::pair<const char*, engine::Json>> entries) {
    engine::Json scope = engine::Json::object();
    for (const auto& [key, value] : entries)
        scope[key] = value;
    return scope;
}

}  // namespace

void OLImplGS::SignUp(bool byPhone, const std::string& account, const std::string& password,
                      const std::string& mailcode, const std::string& mailcodekey, const std::string&,
                      const std::string& smscode, OrlanDelegate<IOLResult> callback) {
    TextMap scope = {{"acct", account}, {"pass", Utilities::Hexdigest(password)}};
    // A phone sign-up sends the number both as the account and as "phone", with the SMS code as
    // "vcode". A mail sign-up puts the mail code under the same "vcode" key and adds its "vkey".
    if (byPhone) {
        scope.emplace_back("phone", account);
        scope.emplace_back("vcode", smscode);
    } else {
        scope.emplace_back("vkey", mailcodekey);
        scope.emplace_back("vcode", mailcode);
    }
    // Needed here because OL::API passes the map on as it is, whereas most of the service
    // operations in OL drop empty entries themselves.
    Utilities::RemoveIfNullOrEmpty(scope);
    OL::API("/urs/reg_acct", HttpMethod::GET, std::move(scope),
            WebReply("SignUp Result Received: {0}", std::move(callback), [] {
                if (OLDelegate::OnRegistered) OLDelegate::OnRegistered();
            }));
}

void OLImplGS::RequestSMSCode(const std::string& phone, UI::UseScene scene,
                              OrlanDelegate<IOLResult> callback) {
    // The scene is sent twice: as its number, and as a flag that is false only for
    // UseScene::Other.
    OL::RequestSMSCode(Params({{"phone", phone},
                               {"useMore", scene != UI::UseScene::Other},
                               {"useAction", static_cast<int32_t>(scene)}}),
                       WebReply("SMSCode Result Received: {0}", std::move(callback)));
}

void OLImplGS::RequestVoiceCode(const std::string& phone, OrlanDelegate<IOLResult> callback) {
    OL::RequestVoiceCode(Params({{"phone", phone}}),
                         WebReply("SMSCode Result Received: {0}", std::move(callback)));
}

void OLImplGS::RequestImgCode(OrlanDelegate<IOLResult> callback) {
    OL::RequestImgCode(WebReply("ImgCode Result Received: {0}", std::move(callback)));
}

void OLImplGS::CheckSms(const std::string& smskey, const std::string& smscode,
                        OrlanDelegate<IOLResult> callback) {
    // The empty format means that no log line is written for this reply.
    OL::CheckSms(Params({{"smskey", smskey}, {"smscode", smscode}}), WebReply("", std::move(callback)));
}

void OLImplGS::CheckAccountState(const std::string& account, OrlanDelegate<IOLResult> callback) {
    OL::CheckAccountState(Params({{"acct", account}, {"checkactive", 1}}),
                          WebReply("CheckAcctIfExists Result Received: {0}", std::move(callback)));
}

void OLImplGS::ResendActiveMail(const std::string& account, OrlanDelegate<IOLResult> callback) {
    // OL passes this map on uncleaned, so an empty account is sent on as "" and not treated as a
    // missing key.
    OL::ResendActivateMail(Params({{"acct", account}}),
                           WebReply("ResendActiveMail Result Received: {0}", std::move(callback)));
}

void OLImplGS::RequestResettingMethod(const std::string& account, const std::string& vkey,
                                      const std::string& vcode, OrlanDelegate<IOLResult> callback) {
    // An empty vkey or vcode is dropped in OL, so callers without a code can pass "" for both.
    OL::RequestResettingMethod(Params({{"acct", account}, {"vkey", vkey}, {"vcode", vcode}}),
                               WebReply("ResettingMethod Result Received: {0}", std::move(callback)));
}

void OLImplGS::RequestModifyPasswordByMobile(const std::string& account, const std::string& phone,
                                             const std::string& newPassword, const std::string& smscode,
                                             const std::string& smskey, OrlanDelegate<IOLResult> callback) {
    // The new password is digested here, so OL and everything behind it receive only the digest.
    OL::RequestModifyPasswordByMobile(
        Params({{"acct", account},
                {"phone", phone},
                {"pass", Utilities::Hexdigest(newPassword)},
                {"smscode", smscode},
                {"smskey", smskey}}),
        WebReply("RequestModifyPasswordByMobile Result Received: {0}", std::move(callback)));
}

void OLImplGS::ResetOrlanPasswordWithMail(const std::string& account, OrlanDelegate<IOLResult> callback) {
    OL::ResetOrlanPasswordWithMail(
        Params({{"acct", account}}),
        WebReply("ResetOrlanPasswordWithMail Result Received: {0}", std::move(callback)));
}

void OLImplGS::BindEmailAccountToMobile(const std::string& account, const std::string& phone,
                                        const std::string& smskey, const std::string& smscode,
                                        const std::string& areaCode, OrlanDelegate<IOLResult> callback) {
    OL::BindEmailAccountToMobile(Params({{"acct", account},
                                         {"phone", phone},
                                         {"smskey", smskey},
                                         {"smscode", smscode},
                                         {"phonecode", areaCode}}),
                                 WebReply("BindMobile Result Received: {0}", std::move(callback)));
}

// Resets only the request count and the warning flag. The error table, the handlers and the
// registered loaders stay, so a test that changes those has to restore them.
void OLImplGS::ResetForTest() {
    pendingRequests = 0;
    SavedHandlerWarned() = false;
}

}  // namespace KVPublic::OlSdk::Plinth
