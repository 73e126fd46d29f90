#pragma once
// The account validators of the login and registration dialogs (KVPublic::OlSdk::Plinth), mainland (CN) and
// overseas (TW). The one-argument Validate of both:
//
//   empty                                                  raise "w5001"
//   only ASCII digits, not a phone number                  raise "w1002"
//   only ASCII digits, a phone number                      valid
//   not only ASCII digits, a mail address                  valid
//   anything else                                          raise "w2002"
//
// "Phone number" and "mail address" are Utilities::FindAccountType's, so the overseas version's wider phone
// rule applies to both. AccountValidatorTW's two-argument Validate(caption, account) also refuses ("w1002")
// an all-digit phone account under a caption whose area code is 86 when it is no mainland number; the
// mainland validator has no such form (engine::NotImplemented). The validators hold no state; the builder
// makes a new one for each check.
#include <memory>
#include <string_view>

#include "accounts/plinth/IValidator.h"

namespace KVPublic::OlSdk::Plinth {

class AccountValidatorCN : public IAccountValidator {
public:
    bool Validate(std::string_view account) override;
    bool Validate(std::string_view areaCode, std::string_view account) override;
};

class AccountValidatorTW : public IAccountValidator {
public:
    bool Validate(std::string_view account) override;
    bool Validate(std::string_view areaCode, std::string_view account) override;
};

class AccountValidatorBuilder {
public:
    template <class T>
    static std::unique_ptr<T> Build() {
        return std::make_unique<T>();
    }
};

}  // namespace KVPublic::OlSdk::Plinth
