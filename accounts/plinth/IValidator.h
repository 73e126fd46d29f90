#pragma once
// The account system's input validators (KVPublic::OlSdk::Plinth): a validator accepts its input or raises
// the account error code that says why not (OLImplGS::OccurError, which the account UI shows as a toast) and
// returns false. Rejected input never throws; only a validator form that does not exist does.
//
//   IValidator           Validate(content)
//   IAccountValidator    + Validate(areaCode, account): the account checked against the area code of the
//                        caption it was typed under (AccountValidator.h)
//   IPasswordValidator   a password rule (PasswordValidator.h)
#include <memory>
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

// Build<T>() makes a new validator of kind T for one check (AccountValidatorBuilder,
// PasswordValidatorBuilder).
class ValidatorBuilder {
public:
    template <class T>
    static std::unique_ptr<T> Build() {
        return std::make_unique<T>();
    }
};

}  // namespace KVPublic::OlSdk::Plinth
