#pragma once
// The account system's input validators (KVPublic::OlSdk::Plinth): a validator accepts its input or raises
// the account error code that says why not (OLImplGS::OccurError, which the account UI shows as a toast) and
// returns false. Rejected input never throws; only a validator form that does not exist does.
//
//   IValidator           Validate(content)
//   IAccountValidator    + Validate(areaCode, account): the account checked against the area code of the
//                        caption it was typed under (AccountValidator.h)
//   IPasswordValidator   a password rule (PasswordValidator.h)
#include <string_view>

namespace KVPublic::OlSdk::Plinth {

class IValidator {
public:
    virtual ~IValidator() = default;
    virtual bool Validate(std::string_view content) = 0;
};

class IAccountValidator : public IValidator {
public:
    using IValidator::Validate;
    virtual bool Validate(std::string_view areaCode, std::string_view account) = 0;
};

class IPasswordValidator : public IValidator {};

}  // namespace KVPublic::OlSdk::Plinth
