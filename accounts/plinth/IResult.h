#pragma once
// The account system's result interfaces (KVPublic::OlSdk::Plinth): what every account operation answers,
// whether it went to the account web service or through the game server. IResult is the reply (its text, the
// JSON object it holds, the error it names); the kinds add what their operations carry. The classes
// implementing them are in ResultBase.h and the files named after them.
//
//   IResult             Error (none when the reply names none), ResultDictionary (the reply's JSON object, or
//                       none), RawResult (the reply's text), Cancelled (always false)
//   IInternalResult     + CallbackId: the request a game-server answer belongs to (CallbackManager.h)
//   IOLResult           the plain result of a web or game-server operation
//   IBindResult         the result of binding an account-system account
//   IConversionResult   + AccessAuthentication: the credentials a conversion answered, or none
//   IGetMailInfoResult  + Mail, Phone: an account's mail address and phone number, or none
#include <memory>
#include <optional>
#include <string>

#include "engine/text/Json.h"

namespace KVPublic::OlSdk::Plinth {

class AccessAuthentication;

class IResult {
public:
    virtual ~IResult() = default;
    virtual const std::optional<std::string>& Error() const = 0;
    // A JSON object, or none.
    virtual const std::optional<engine::Json>& ResultDictionary() const = 0;
    virtual const std::string& RawResult() const = 0;
    virtual bool Cancelled() const = 0;
    // A log text; passwords never appear in it.
    virtual std::string ToString() const = 0;
};

class IInternalResult : public virtual IResult {
public:
    virtual const std::optional<std::string>& CallbackId() const = 0;
};

class IOLResult : public virtual IResult {};

class IBindResult : public virtual IResult {};

class IConversionResult : public virtual IResult {
public:
    virtual const std::shared_ptr<Plinth::AccessAuthentication>& AccessAuthentication() const = 0;
};

class IGetMailInfoResult : public virtual IResult {
public:
    virtual const std::optional<std::string>& Mail() const = 0;
    virtual const std::optional<std::string>& Phone() const = 0;
};

}  // namespace KVPublic::OlSdk::Plinth
