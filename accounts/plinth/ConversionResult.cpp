/*
 * Reads the mobile account's credentials out of the reply while the result is constructed, or logs
 * a warning and leaves them null. The reply itself is handled by ResultBase, whose constructor
 * runs first.
 */
#include "accounts/plinth/ConversionResult.h"

#include "accounts/plinth/Constants.h"
#include "accounts/plinth/OrlanLogger.h"

namespace KVPublic::OlSdk::Plinth {

namespace {

// A credentials field the record can take: present, and a text or null.
bool Usable(const engine::Json& map, std::string_view key) {
    auto it = map.find(std::string(key));
    return it != map.end() && (it->is_string() || it->is_null());
}

}  // namespace

ConversionResult::ConversionResult(const ResultContainer& container) : ResultBase(container) {
    const std::optional<engine::Json>& map = ResultDictionary();
    // The map is tested first, since Usable needs an object to search. A null "mobile_password"
    // passes; a number under it, or no such key, does not.
    if (map && Usable(*map, Constants::OrlanUserKey) && Usable(*map, Constants::MobileUserKey) &&
        Usable(*map, Constants::MobilePasswordKey)) {
        m_accessAuthentication = Utilities::ParseAccessAuthenticationFromResult(*map);
        return;
    }
    OrlanLogger::Warn("Parse AccessAuthentication failed {0}", Utilities::MaskedJson(map ? &*map : nullptr));
}

void ConversionResult::AddProperties(TextMap& properties) const {
    // Stays none without credentials, so the "AccessToken" entry is added either way.
    std::optional<std::string> token;
    if (m_accessAuthentication) token = m_accessAuthentication->ToString();
    properties.emplace_back("AccessToken", std::move(token));
}

}  // namespace KVPublic::OlSdk::Plinth
