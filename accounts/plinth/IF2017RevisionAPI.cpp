/*
 * Turns each account operation into one web request. An operation copies the keys it knows out of
 * the caller's JSON map with Collect, which raises on an unusable map, and hands the list to API.
 * API completes the list, resolves the addresses, runs the request hook, logs a masked text and
 * starts the request through the wrapper. The answer runs the response hook and then the caller's
 * callback with an OLResult. The hooks, the wrapper and the gate are shared by the operations, so
 * Init belongs before the first request whose hooks matter.
 */
#include "accounts/plinth/IF2017RevisionAPI.h"

#include <initializer_list>
#include <utility>

#include "accounts/domain/DomainManager.h"
#include "accounts/plinth/OLResult.h"
#include "accounts/plinth/OrlanLogger.h"
#include "engine/Errors.h"

namespace KVPublic::OlSdk::Plinth {

namespace {

using DataCenter::Domain::DomainManager;
using engine::Json;

// How a parameter's value is copied into the request.
enum class Copy {
    Text,      // a text as it is (null stays none); another kind is a type error
    TextForm,  // "True"/"False" for a boolean, decimal digits for an integer, "" for null, a text as it is
};

struct Param {
    const char* name;
    bool required;
    Copy copy = Copy::Text;
};

// What a missing map and a missing required key raise (the service operations differ).
enum class Refusal {
    MissingArgument,  // missing-argument "scope", missing-argument naming the key
    InvalidScope,     // invalid-argument "scope", missing-argument naming the key
    InvalidArgument,  // invalid-argument for both
};

[[noreturn]] void TypeError(const char* name, const Json& found) {
    throw engine::ArgumentError("the value under \"" + std::string(name) + "\" is " + found.type_name() +
                                ", not a text");
}

// Gives none only for a null under Copy::Text. Under TextForm, true becomes "True" and 3 becomes
// "3", while 1.5 is neither boolean nor integer and ends in TypeError, as do arrays and objects.
std::optional<std::string> ValueText(const Param& p, const Json& v) {
    if (v.is_null()) return p.copy == Copy::Text ? std::nullopt : std::optional<std::string>("");
    if (v.is_string()) return v.get<std::string>();
    if (p.copy == Copy::TextForm) {
        if (v.is_boolean()) return v.get<bool>() ? "True" : "False";
        if (v.is_number_integer()) return v.dump();
    }
    TypeError(p.name, v);
}

// The named entries of the caller's map, in the table's order; raises before anything is sent.
TextMap Collect(const Json& scope, Refusal refusal, std::initializer_list<Param> params) {
    if (scope.is_null() || !scope.is_object()) {
        if (refusal == Refusal::MissingArgument) throw engine::MissingArgumentError("scope");
        throw engine::ArgumentError("scope");
    }
    // All required keys are checked before any value is copied, so a missing key is reported ahead
    // of a wrong kind: {"phone": 5} given to RequestVerifyCode raises for the absent "type", not
    // for the number. Only presence counts, so a required key holding null passes.
    for (const Param& p : params) {
        if (!p.required || scope.contains(p.name)) continue;
        // A missing "type" has its own error whatever the refusal; RequestVerifyCode is the
        // operation that asks for it.
        if (std::string_view(p.name) == "type") throw engine::NotFound("type");
        if (refusal == Refusal::InvalidArgument) throw engine::ArgumentError(p.name);
        throw engine::MissingArgumentError(p.name);
    }
    TextMap out;
    for (const Param& p : params) {
        auto it = scope.find(p.name);
        // Absent optional keys are left out rather than sent empty, and keys of the caller's map
        // that are not in the table are ignored.
        if (it != scope.end()) out.emplace_back(p.name, ValueText(p, *it));
    }
    return out;
}

// Passwords, one-time codes and keys.
bool Masked(std::string_view key) {
    return key == "pass" || key == "smscode" || key == "vcode" || key == "smskey";
}

}  // namespace

// Builds a separate object for the log, so the scope that is sent keeps its real values. Keys
// named in neither test are written as they are: a new parameter that carries a secret must be
// added to Masked.
std::string IF2017RevisionAPI::LogText(const TextMap& scope) {
    Json out = Json::object();
    for (const auto& [key, value] : scope) {
        if (!value) {
            out[key] = nullptr;
        } else if (Masked(key)) {
            out[key] = Utilities::kPasswordMask;
        } else if (key == "acct" || key == "phone") {
            out[key] = Utilities::EncodeOrlanAccount(*value);
        } else {
            out[key] = *value;
        }
    }
    return engine::json::Dump(out);
}

void IF2017RevisionAPI::Init(Hook request, Hook response) {
    onRequestAction = std::move(request);
    onResponseAction = std::move(response);
}

void IF2017RevisionAPI::API(std::string_view query, HttpMethod method, TextMap scope, Callback callback,
                            int timeOut, bool enableReconnect) {
    // Added before UrlSignature is called, so the list passed to it already contains the gate.
    Utilities::AddUnique(scope, "gate", projectGate);
    Utilities::UrlSignature(query, scope);
    // The addresses first: without an environment the caller gets the error before any hook ran.
    std::vector<std::string> urls = DomainManager::GetUrls(query);
    std::vector<std::string> backupUrls = DomainManager::GetBackupUrls(query);
    if (onRequestAction) onRequestAction();
    // Must come before the request below, which moves scope away.
    OrlanLogger::Log(LogText(scope));
    if (!wrapper) wrapper = std::make_shared<AsyncRequestStringWrapper>();
    wrapper->Request(
        std::move(urls), std::move(backupUrls), method, std::move(scope),
        [this, cb = std::move(callback)](std::string text) {
            if (onResponseAction) onResponseAction();
            if (cb) cb(std::make_shared<OLResult>(text));
        },
        timeOut, enableReconnect);
}

// Unlike the other operations it has its own time-out and no reconnects; with them, one call could
// ask the server for a code up to 6 times.
void IF2017RevisionAPI::RequestVerifyCode(const Json& scope, Callback callback) {
    TextMap params = Collect(scope, Refusal::MissingArgument,
                             {{"phone", true},
                              {"type", true, Copy::TextForm},
                              {"useMore", false, Copy::TextForm},
                              {"useAction", false, Copy::TextForm}});
    API("/common/send_smscode", HttpMethod::GET, std::move(params), std::move(callback), verifyCodeTimeOut,
        false);
}

// Takes nothing from the caller: the list starts empty and API completes it.
void IF2017RevisionAPI::RequestImgCode(Callback callback) {
    API("/urs/get_imgcode", HttpMethod::GET, {}, std::move(callback), kTimeOut, true);
}

void IF2017RevisionAPI::ResendActivateMail(const Json& scope, Callback callback) {
    API("/urs/resend_active_mail", HttpMethod::GET,
        Collect(scope, Refusal::MissingArgument, {{"acct", true}}), std::move(callback), kTimeOut, true);
}

// With "acct" and "vkey" but no "vcode", the lone "vkey" is dropped without an error and the
// request goes out with the account only.
void IF2017RevisionAPI::RequestResettingMethod(const Json& scope, Callback callback) {
    TextMap params = Collect(scope, Refusal::MissingArgument, {{"acct", true}});
    // The image code goes only as a pair.
    if (scope.contains("vkey") && scope.contains("vcode")) {
        TextMap pair = Collect(scope, Refusal::MissingArgument, {{"vkey", true}, {"vcode", true}});
        params.insert(params.end(), pair.begin(), pair.end());
    }
    API("/urs/get_pass_method", HttpMethod::GET, std::move(params), std::move(callback), kTimeOut, true);
}

// Both Collect and the address look-up raise straight to the caller, in which case the callback is
// not called.
void IF2017RevisionAPI::ResetOrlanPasswordWithMobile(const Json& scope, Callback callback) {
    TextMap params = Collect(scope, Refusal::InvalidScope,
                             {{"acct", true},
                              {"phone", true},
                              {"pass", true},
                              {"smscode", true},
                              {"smskey", false},
                              {"country", false},
                              {"mac", false}});
    API("/urs/modify_password_by_mobile", HttpMethod::GET, std::move(params), std::move(callback), kTimeOut,
        true);
}

void IF2017RevisionAPI::MailAccountBindPhone(const Json& scope, Callback callback) {
    TextMap params =
        Collect(scope, Refusal::InvalidScope,
                {{"acct", true}, {"phone", true}, {"smskey", true}, {"smscode", true}, {"phonecode", false}});
    API("/urs/set_bind_phone", HttpMethod::GET, std::move(params), std::move(callback), kTimeOut, true);
}

// A boolean true under "checkactive" is sent as "True"; when the key is absent the parameter is
// not sent at all.
void IF2017RevisionAPI::CheckAccountState(const Json& scope, Callback callback) {
    TextMap params =
        Collect(scope, Refusal::MissingArgument, {{"acct", true}, {"checkactive", false, Copy::TextForm}});
    API("/urs/isexist_acct", HttpMethod::GET, std::move(params), std::move(callback), kTimeOut, true);
}

void IF2017RevisionAPI::ResetOrlanPasswordWithMail(const Json& scope, Callback callback) {
    API("/urs/get_pwd_by_mail", HttpMethod::GET, Collect(scope, Refusal::InvalidArgument, {{"acct", true}}),
        std::move(callback), kTimeOut, true);
}

// A missing "smscode" raises ArgumentError here, whereas MailAccountBindPhone raises
// MissingArgumentError for the same key, so callers that catch by type must tell the two apart.
void IF2017RevisionAPI::CheckSms(const Json& scope, Callback callback) {
    TextMap params = Collect(scope, Refusal::InvalidArgument, {{"smskey", true}, {"smscode", true}});
    API("/common/checksms", HttpMethod::GET, std::move(params), std::move(callback), kTimeOut, true);
}

}  // namespace KVPublic::OlSdk::Plinth
