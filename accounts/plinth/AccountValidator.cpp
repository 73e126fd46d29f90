/*
 * Decides whether an account name is acceptable, reporting a refusal through OLImplGS::OccurError
 * as well as returning false, so a caller need not raise the code again. ValidateAccount holds the
 * shared decision, and the phoneCheck passed in has the last word on all-digit phone numbers.
 */
#include "accounts/plinth/AccountValidator.h"

#include "accounts/plinth/OLImplGS.h"
#include "accounts/plinth/TaiwanAreaCodeFacade.h"
#include "accounts/plinth/Utilities.h"
#include "engine/Errors.h"

namespace KVPublic::OlSdk::Plinth {

namespace {

bool Reject(std::string_view code) {
    OLImplGS::OccurError(code);
    return false;
}

// The table of the one-argument Validate; `phoneCheck` may refuse an all-digit phone account further.
template <class PhoneCheck>
bool ValidateAccount(std::string_view account, PhoneCheck phoneCheck) {
    if (account.empty()) return Reject("w5001");
    const OrlanAccountType type = Utilities::FindAccountType(account);
    // The digit test picks the rule and the error code: all digits must be a phone number,
    // anything else must be a mail address. A phone type with other characters in it therefore
    // ends in w2002.
    if (Utilities::IsDigit(account)) {
        if (type != OrlanAccountType::Phone) return Reject("w1002");
        return phoneCheck();
    }
    if (type == OrlanAccountType::EMail) return true;
    return Reject("w2002");
}

}  // namespace

bool AccountValidatorCN::Validate(std::string_view account) {
    return ValidateAccount(account, [] { return true; });
}

bool AccountValidatorCN::Validate(std::string_view, std::string_view) {
    throw engine::NotImplemented("AccountValidatorCN has no validation by area code");
}

bool AccountValidatorTW::Validate(std::string_view account) {
    return ValidateAccount(account, [] { return true; });
}

bool AccountValidatorTW::Validate(std::string_view areaCode, std::string_view account) {
    return ValidateAccount(account, [&] {
        // A caption without a known code adds no further check. A number of phone type that
        // ValidateMobileCN refuses fails under 86 but passes under another code.
        const std::optional<std::string> code = UI::TaiwanAreaCodeFacade::TryGetAreaCode(areaCode);
        if (code && *code == "86" && !Utilities::ValidateMobileCN(account)) return Reject("w1002");
        return true;
    });
}

}  // namespace KVPublic::OlSdk::Plinth
