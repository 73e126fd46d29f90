#pragma once
// KVPublic::OlSdk::Plinth::IOrlan: the account operations of the loaded SDK implementation, which OL forwards
// to (OL.h). Operations in slot order.
//
// - LoggedIn: an account-system account is bound to the current credentials; Initialized: the loader has
//   initialised the implementation.
// - API: a web request of the account web service (path, method, parameters, callback).
// - The web operations (RequestSMSCode ... CheckSms) and the game-server operations (ConvertOrlanToMobile ...
//   RequestSwitchAccount) take a parameter map (an engine::Json object of text keys and values of any kind;
//   null for none) and the callback of their result kind; RequestImgCode takes the callback only.
// - LogOut clears the current credentials.
// A callback is called once with the result; a missing or wrong parameter raises before anything is sent.
// Main thread only.
#include <string_view>

#include "accounts/plinth/HttpMethod.h"
#include "accounts/plinth/IResult.h"
#include "accounts/plinth/OrlanDelegate.h"
#include "accounts/plinth/Utilities.h"
#include "engine/text/Json.h"

namespace KVPublic::OlSdk::Plinth {

class IOrlan {
public:
    virtual ~IOrlan() = default;

    virtual bool LoggedIn() const = 0;
    virtual bool Initialized() const = 0;

    virtual void API(std::string_view path, HttpMethod method, TextMap scope,
                     OrlanDelegate<IOLResult> callback) = 0;
    virtual void RequestSMSCode(engine::Json scope, OrlanDelegate<IOLResult> callback) = 0;
    virtual void RequestVoiceCode(engine::Json scope, OrlanDelegate<IOLResult> callback) = 0;
    virtual void RequestImgCode(OrlanDelegate<IOLResult> callback) = 0;
    virtual void ResendActivateMail(engine::Json scope, OrlanDelegate<IOLResult> callback) = 0;
    virtual void RequestResettingMethod(engine::Json scope, OrlanDelegate<IOLResult> callback) = 0;
    virtual void RequestModifyPasswordByMobile(engine::Json scope, OrlanDelegate<IOLResult> callback) = 0;
    virtual void MailAccountBindPhone(engine::Json scope, OrlanDelegate<IOLResult> callback) = 0;
    virtual void CheckAccountState(engine::Json scope, OrlanDelegate<IOLResult> callback) = 0;
    virtual void ResetOrlanPasswordWithMail(engine::Json scope, OrlanDelegate<IOLResult> callback) = 0;
    virtual void CheckSms(engine::Json scope, OrlanDelegate<IOLResult> callback) = 0;

    virtual void ConvertOrlanToMobile(engine::Json scope, OrlanDelegate<IConversionResult> callback) = 0;
    virtual void BindOrlanToCurMoible(engine::Json scope, OrlanDelegate<IBindResult> callback) = 0;
    virtual void RecheckOrlanPassword(engine::Json scope, OrlanDelegate<IOLResult> callback) = 0;
    virtual void SignUpAndBindMail(engine::Json scope, OrlanDelegate<IOLResult> callback) = 0;
    virtual void RequestMailInfo(engine::Json scope, OrlanDelegate<IGetMailInfoResult> callback) = 0;
    virtual void RequestSwitchAccount(engine::Json scope, OrlanDelegate<IOLResult> callback) = 0;

    virtual void LogOut() = 0;
};

}  // namespace KVPublic::OlSdk::Plinth
