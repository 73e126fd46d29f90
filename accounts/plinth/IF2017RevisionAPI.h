#pragma once
// KVPublic::OlSdk::Plinth::IF2017RevisionAPI: the signed web API client of the account web service
// (docs/formats.md, "Account web API"). Every operation is a GET of a service path at the current
// environment's addresses (DataCenter::Domain::DomainManager), its parameters signed (Utilities::
// UrlSignature) and sent by an AsyncRequestString through the wrapper (5 reconnects at most).
//
// API(path, ...): adds "gate" (the project gate), signs, reads the addresses (so that "Did you call SetDomain
// first?" reaches the caller before the request hook opens anything), runs onRequestAction, writes the
// parameters to the debug log with passwords, codes and keys as "******" and the account and the phone
// number masked (Utilities::EncodeOrlanAccount), and starts the request; its completion runs
// onResponseAction, then the callback with an OLResult of the reply. The service operations copy their named
// entries, in the table's order, into a new map and call API; SMS and voice codes get a finite time-out
// (verifyCodeTimeOut) and no reconnect (a retry would send a second message), the others 5 s with reconnects.
//
// Parameter errors, raised before anything is sent: a missing map (engine::MissingArgumentError "scope", or
// engine::ArgumentError "scope" where the service's operation table says invalid-argument), a missing
// required key (MissingArgumentError or ArgumentError naming the first in table order), no "type" for a code
// request (engine::NotFound "type"), a value of the wrong kind (Utilities' type error), and a caller map that
// already holds "gate", "signmode" or "sign" (ArgumentError, duplicate key). Main thread only.
#include <string>

#include <memory>

#include "accounts/plinth/AsyncRequestStringWrapper.h"
#include "accounts/plinth/IOrlanAPI.h"

namespace KVPublic::OlSdk::Plinth {

class IF2017RevisionAPI : public IOrlanAPI {
public:
    static constexpr int kTimeOut = 5;
    static constexpr int kMaxReconnectTimes = 5;
    // The time-out of an SMS or voice code request, whole seconds (never 0: the loading indicator waits
    // for it).
    static inline int verifyCodeTimeOut = 10;

    // The project gate every request carries (the account system's initialisation sets it); "" at start.
    static inline std::string projectGate;

    void Init(Hook onRequestAction, Hook onResponseAction) override;
    void API(std::string_view query, HttpMethod method, TextMap scope, Callback callback, int timeOut,
             bool enableReconnect) override;
    void RequestVerifyCode(const engine::Json& scope, Callback callback) override;
    void RequestImgCode(Callback callback) override;
    void ResendActivateMail(const engine::Json& scope, Callback callback) override;
    void RequestResettingMethod(const engine::Json& scope, Callback callback) override;
    void ResetOrlanPasswordWithMobile(const engine::Json& scope, Callback callback) override;
    void MailAccountBindPhone(const engine::Json& scope, Callback callback) override;
    void CheckAccountState(const engine::Json& scope, Callback callback) override;
    void ResetOrlanPasswordWithMail(const engine::Json& scope, Callback callback) override;
    void CheckSms(const engine::Json& scope, Callback callback) override;

    // The parameter map's log text: JSON with "pass", "smscode", "vcode" and "smskey" as "******", "acct"
    // and "phone" masked.
    static std::string LogText(const TextMap& scope);

    Hook onRequestAction;
    Hook onResponseAction;
    // What starts the requests; an AsyncRequestStringWrapper until replaced.
    std::shared_ptr<IAsyncRequestStringWrapper> wrapper;
};

}  // namespace KVPublic::OlSdk::Plinth
