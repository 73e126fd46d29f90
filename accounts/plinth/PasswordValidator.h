#pragma once
// The password validators (KVPublic::OlSdk::Plinth): LoginPasswordValidator for a password being typed to log
// in (empty "w4001"; not Utilities::ValidateLoginPassword "w4005"), RegistPasswordValidator for a new one
// (empty "w4001"; not Utilities::ValidateNewPassword "w4004"). Each raises its code through
// OLImplGS::OccurError and returns false, or returns true. No state; the builder makes a new one per check.
#include <memory>
#include <string_view>

#include "accounts/plinth/IValidator.h"

namespace KVPublic::OlSdk::Plinth {

class LoginPasswordValidator : public IPasswordValidator {
public:
    bool Validate(std::string_view password) override;
};

class RegistPasswordValidator : public IPasswordValidator {
public:
    bool Validate(std::string_view password) override;
};

class PasswordValidatorBuilder {
public:
    template <class T>
    static std::unique_ptr<T> Build() {
        return std::make_unique<T>();
    }
};

}  // namespace KVPublic::OlSdk::Plinth
