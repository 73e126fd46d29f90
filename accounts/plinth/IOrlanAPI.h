#pragma once
// KVPublic::OlSdk::Plinth::IOrlanAPI: the account web service as the account system calls it, one operation
// a service path (IF2017RevisionAPI implements it; WebServerFactory holds the one instance of the run).
// Operations in slot order. Each service operation takes the caller's map of parameters (an engine::Json
// object; null for none) and a callback that receives the reply as an OLResult (its raw text empty when the
// service could not be reached); a missing or wrong parameter raises before anything is sent.
#include <functional>
#include <string>
#include <string_view>

#include "accounts/plinth/HttpMethod.h"
#include "accounts/plinth/IResult.h"
#include "accounts/plinth/OrlanDelegate.h"
#include "accounts/plinth/Utilities.h"
#include "engine/text/Json.h"

namespace KVPublic::OlSdk::Plinth {

class IOrlanAPI {
public:
    using Hook = std::function<void()>;
    using Callback = OrlanDelegate<IOLResult>;

    virtual ~IOrlanAPI() = default;
    virtual void Init(Hook onRequestAction, Hook onResponseAction) = 0;
    virtual void API(std::string_view query, HttpMethod method, TextMap scope, Callback callback, int timeOut,
                     bool enableReconnect) = 0;
    virtual void RequestVerifyCode(const engine::Json& scope, Callback callback) = 0;
    virtual void RequestImgCode(Callback callback) = 0;
    virtual void ResendActivateMail(const engine::Json& scope, Callback callback) = 0;
    virtual void RequestResettingMethod(const engine::Json& scope, Callback callback) = 0;
    virtual void ResetOrlanPasswordWithMobile(const engine::Json& scope, Callback callback) = 0;
    virtual void MailAccountBindPhone(const engine::Json& scope, Callback callback) = 0;
    virtual void CheckAccountState(const engine::Json& scope, Callback callback) = 0;
    virtual void ResetOrlanPasswordWithMail(const engine::Json& scope, Callback callback) = 0;
    virtual void CheckSms(const engine::Json& scope, Callback callback) = 0;
};

}  // namespace KVPublic::OlSdk::Plinth
