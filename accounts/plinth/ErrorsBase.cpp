/*
 * Finds a code's text in the given map and falls back to the code itself, also when the map
 * pointer is null.
 */
#include "accounts/plinth/ErrorsBase.h"

namespace KVPublic::OlSdk::Plinth {

std::string ErrorsBase::ParseErrorCode(std::string_view errorCode) const {
    if (errors) {
        auto it = errors->find(std::string(errorCode));
        if (it != errors->end()) return it->second;
    }
    return std::string(errorCode);
}

}  // namespace KVPublic::OlSdk::Plinth
