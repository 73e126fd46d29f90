#include "accounts/plinth/Utilities.h"

#include "accounts/plinth/AccessAuthentication.h"
#include "accounts/domain/DomainManager.h"
#include "accounts/plinth/Constants.h"
#include "accounts/plinth/OrlanLogger.h"
#include "engine/Bytes.h"
#include "engine/crypto/Crypto.h"
#include "engine/text/Text.h"
#include "framework/Secrets.h"
#include "framework/sdk/cryptography/Des.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>

namespace KVPublic::OlSdk::Plinth {

namespace {

// Unicode simple lower-case mapping per code point (culture-invariant), the signature's lower-casing; it
// differs from ASCII lower-casing only for letters beyond ASCII. Invalid UTF-8 becomes U+FFFD.
std::string SimpleLower(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    int32_t i = 0;
    const auto length = static_cast<int32_t>(text.size());
    while (i < length) {
        UChar32 c;
        U8_NEXT(reinterpret_cast<const uint8_t*>(text.data()), i, length, c);
        if (c < 0) c = 0xFFFD;
        c = u_tolower(c);
        char buffer[4];
        int32_t n = 0;
        U8_APPEND_UNSAFE(buffer, n, c);
        out.append(buffer, static_cast<size_t>(n));
    }
    return out;
}

}  // namespace

std::string Utilities::ToJson(const engine::Json& map) {
    return engine::json::Dump(map);
}

std::string Utilities::ToJson(const TextMap& map) {
    engine::Json out = engine::Json::object();
    for (const auto& [key, value] : map)
        out[key] = value ? engine::Json(*value) : engine::Json(nullptr);
    return engine::json::Dump(out);
}

std::optional<engine::Json> Utilities::FromJson(std::string_view json) {
    std::optional<engine::Json> parsed = engine::json::TryParse(json);
    if (!parsed || !parsed->is_object()) return std::nullopt;
    return parsed;
}

void Utilities::WrongKind(std::string_view key, std::string_view expected, const engine::Json& found) {
    throw engine::FormatError("the value under \"" + std::string(key) + "\" is " + found.type_name() +
                              ", not " + std::string(expected));
}

void Utilities::WarnMissing(std::string_view key) {
    OrlanLogger::Warn(WarningMissingParameter, key);
}

std::shared_ptr<AccessAuthentication> Utilities::ParseAccessAuthenticationFromResult(const engine::Json& map) {
    auto orlan = GetValueOrDefault<std::optional<std::string>>(map, Constants::OrlanUserKey, true);
    auto user = GetValueOrDefault<std::optional<std::string>>(map, Constants::MobileUserKey, true);
    auto password = GetValueOrDefault<std::optional<std::string>>(map, Constants::MobilePasswordKey, true);
    return std::make_shared<AccessAuthentication>(std::move(orlan), std::move(user), std::move(password));
}

std::string Utilities::ToStringNullOk(const std::optional<std::string>& text) {
    return text ? *text : "null";
}

std::string Utilities::ToStringNullOk(const engine::Json& value) {
    if (value.is_null()) return "null";
    if (value.is_string()) return value.get<std::string>();
    return engine::json::Dump(value);
}

std::string Utilities::FormatToString(const std::optional<std::string>& baseString, std::string_view className,
                                      const TextMap& properties) {
    std::string out = baseString.value_or("");
    out += "\n";
    out += className;
    out += ":";
    for (const auto& [key, value] : properties) {
        out += "\n\t";
        out += key;
        out += ": ";
        out += ToStringNullOk(value);
    }
    return out;
}

std::string Utilities::MaskedJson(const engine::Json* map) {
    if (!map || !map->is_object()) return "null";
    engine::Json masked = *map;
    for (std::string_view key : {Constants::MobilePasswordKey, Constants::OrlanPasswordKey}) {
        auto it = masked.find(std::string(key));
        if (it != masked.end()) *it = std::string(kPasswordMask);
    }
    return engine::json::Dump(masked);
}

void Utilities::RemoveIfNullorEmpty(engine::Json& map) {
    if (!map.is_object()) return;
    std::vector<std::string> keys;
    for (auto it = map.begin(); it != map.end(); ++it)
        if (it->is_null() || (it->is_string() && it->get_ref<const std::string&>().empty()))
            keys.push_back(it.key());
    for (const auto& key : keys)
        map.erase(key);
}

void Utilities::RemoveIfNullOrEmpty(TextMap& map) {
    std::erase_if(map, [](const auto& entry) { return !entry.second || entry.second->empty(); });
}

std::string Utilities::Hexdigest(std::string_view input) {
    const engine::crypto::Md5Digest digest = engine::crypto::Md5(engine::AsBytes(input));
    return engine::text::HexLower(digest);
}

void Utilities::AddUnique(TextMap& map, std::string_view key, std::optional<std::string> value) {
    for (const auto& entry : map)
        if (entry.first == key)
            throw engine::ArgumentError("An item with the same key has already been added. Key: " +
                                        std::string(key));
    map.emplace_back(std::string(key), std::move(value));
}

void Utilities::UrlSignature(std::string_view query, TextMap& scope) {
    for (const char* added : {"signmode", "sign"})
        for (const auto& entry : scope)
            if (entry.first == added)
                throw engine::ArgumentError("An item with the same key has already been added. Key: " +
                                            std::string(added));
    const std::string salt = VAvivozozo::Secrets::Get(kSignatureSaltSetting);
    AddUnique(scope, "signmode", "1");
    std::vector<const TextMap::value_type*> sorted;
    for (const auto& entry : scope)
        sorted.push_back(&entry);
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
    std::string signing = DataCenter::Domain::DomainManager::NormalisedPath(query);
    for (const auto* entry : sorted) {
        signing += entry->first;
        signing += entry->second.value_or("");
    }
    signing += salt;
    AddUnique(scope, "sign", Hexdigest(SimpleLower(signing)));
}

std::string Utilities::DESDecrypt(std::string_view cryptedString, std::string_view decryptKey) {
    return KVPublic::Cryptography::Des::Decrypt(cryptedString, decryptKey);
}

}  // namespace KVPublic::OlSdk::Plinth
