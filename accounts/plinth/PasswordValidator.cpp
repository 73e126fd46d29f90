/*
 * Both validators pass their own rule and code to one shared check. It tests for an empty text
 * first, so the rule never runs on one and a single call raises at most one code.
 */
#include "accounts/plinth/PasswordValidator.h"

#include "accounts/plinth/OLImplGS.h"
#include "accounts/plinth/Utilities.h"

namespace KVPublic::OlSdk::Plinth {

namespace {

bool Check(std::string_view password, bool (*rule)(std::string_view), std::string_view ruleCode) {
    if (password.empty()) {
        OLImplGS::OccurError("w4001");
        return false;
    }
    if (!rule(password)) {
        OLImplGS::OccurError(ruleCode);
        return false;
    }
    return true;
}

}  // namespace

bool LoginPasswordValidator::Validate(std::string_view password) {
    return Check(password, &Utilities::ValidateLoginPassword, "w4005");
}

bool RegistPasswordValidator::Validate(std::string_view password) {
    return Check(password, &Utilities::ValidateNewPassword, "w4004");
}

}  // namespace KVPublic::OlSdk::Plinth
