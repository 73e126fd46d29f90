#pragma once
// KVPublic::OlSdk::Plinth::Utilities: the account system's small shared operations over replies and
// parameter maps: typed look-ups in a reply's JSON object, the credentials a reply carries, log texts of
// records, the MD5 text of a password, and the signature and DES decoding of the web API client.
//
// A reply's map is an engine::Json object (members in the order read). A text map (TextMap) keeps its entries
// in insertion order, and a value may be none (null). Main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Errors.h"
#include "engine/text/Json.h"

namespace KVPublic::OlSdk::Plinth {

class AccessAuthentication;

using TextMap = std::vector<std::pair<std::string, std::optional<std::string>>>;

class Utilities {
public:
    // What a log text shows for a password, a one-time code or a key.
    static constexpr std::string_view kPasswordMask = "******";
    static constexpr std::string_view WarningMissingParameter = "Did not find expected value '{0}' in dictionary";

    // ---- Maps and JSON

    // Compact JSON text of a map (an object, or null for none: "null").
    static std::string ToJson(const engine::Json& map);
    static std::string ToJson(const TextMap& map);
    // The object of a JSON text; none for any other text (array, number, text, invalid JSON, too deep).
    static std::optional<engine::Json> FromJson(std::string_view json);

    // The value under `key` as T: false and T{} when absent (or `map` is not an object); true and the value
    // otherwise. A value of another kind is an engine::FormatError naming the key; null is none for an
    // std::optional<...> T and engine::Json, and another kind for the rest. T is bool, int64_t, double (any
    // number), std::string, std::optional of those, or engine::Json.
    template <class T>
    static bool TryGetValue(const engine::Json& map, std::string_view key, T& value);
    // As TryGetValue; when the key is absent and logWarning is set, the warning "Did not find expected value
    // '<key>' in dictionary".
    template <class T>
    static T GetValueOrDefault(const engine::Json& map, std::string_view key, bool logWarning);

    // A new record of the texts under "orlan_user", "mobile_user" and "mobile_password" (each read with the
    // warning when absent, in that order; null or absent is none).
    static std::shared_ptr<AccessAuthentication> ParseAccessAuthenticationFromResult(const engine::Json& map);

    // "null" for none, else the text; a JSON value: "null", a text as it is, anything else as compact JSON.
    static std::string ToStringNullOk(const std::optional<std::string>& text);
    static std::string ToStringNullOk(const engine::Json& value);
    // baseString (when given), then "\n<className>:", then "\n\t<key>: <value>" per entry in order ("null"
    // for none).
    static std::string FormatToString(const std::optional<std::string>& baseString, std::string_view className,
                                      const TextMap& properties);
    // The map as compact JSON with the values under "mobile_password" and "orlan_password" written as
    // "******"; "null" for none or a value that is not an object. For log lines.
    static std::string MaskedJson(const engine::Json* map);

    // Removes every entry whose value is null or the empty text (other values stay); keys are collected first.
    static void RemoveIfNullorEmpty(engine::Json& map);
    static void RemoveIfNullOrEmpty(TextMap& map);

    // ---- Digests

    // The MD5 of the text's UTF-8 bytes as 32 lower-case hexadecimal digits.
    static std::string Hexdigest(std::string_view input);

    // ---- Request signature of the account web API (docs/formats.md, "Account web API")

    // The setting holding the 12-character signature salt, shared with the service.
    static constexpr const char* kSignatureSaltSetting = "AccountSignatureSalt";
    // Appends key = value; engine::ArgumentError (a duplicate key) when the map already holds the key.
    static void AddUnique(TextMap& map, std::string_view key, std::optional<std::string> value);
    // Signs the parameters of a request to the service path `query`: appends "signmode" = "1", then "sign" =
    // Hexdigest of the lower-cased (Unicode simple mapping) text of the path (with a leading "/", as the
    // address has it), each key and its value in ordinal key order, and the salt. A map that already holds
    // "signmode" or "sign" is refused (engine::ArgumentError) and left as it was. The salt and the signing
    // text are never logged.
    static void UrlSignature(std::string_view query, TextMap& scope);
    // The ASCII text of hexadecimal (either case) DES-ECB-PKCS#7 cipher text under the 8-character key
    // (KVPublic::Cryptography::Des::Decrypt: empty text is engine::MissingArgumentError, damaged text
    // engine::FormatError).
    static std::string DESDecrypt(std::string_view cryptedString, std::string_view decryptKey);

private:
    template <class T>
    static T Convert(const engine::Json& j, std::string_view key);
    [[noreturn]] static void WrongKind(std::string_view key, std::string_view expected, const engine::Json& found);
    static void WarnMissing(std::string_view key);
};

template <class T>
T Utilities::Convert(const engine::Json& j, std::string_view key) {
    if constexpr (std::is_same_v<T, engine::Json>) {
        return j;
    } else if constexpr (requires { typename T::value_type; } && !std::is_same_v<T, std::string>) {
        if (j.is_null()) return T{};
        return Convert<typename T::value_type>(j, key);
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!j.is_string()) WrongKind(key, "a text", j);
        return j.get<std::string>();
    } else if constexpr (std::is_same_v<T, bool>) {
        if (!j.is_boolean()) WrongKind(key, "a boolean", j);
        return j.get<bool>();
    } else if constexpr (std::is_same_v<T, int64_t>) {
        if (!j.is_number_integer()) WrongKind(key, "an integer", j);
        if (j.is_number_unsigned() && j.get<uint64_t>() > static_cast<uint64_t>(INT64_MAX))
            WrongKind(key, "a 64-bit integer", j);
        return j.get<int64_t>();
    } else if constexpr (std::is_same_v<T, double>) {
        if (!j.is_number()) WrongKind(key, "a number", j);
        return j.get<double>();
    } else {
        static_assert(sizeof(T) == 0, "Utilities::TryGetValue: type not supported");
    }
}

template <class T>
bool Utilities::TryGetValue(const engine::Json& map, std::string_view key, T& value) {
    if (map.is_object()) {
        auto it = map.find(std::string(key));
        if (it != map.end()) {
            value = Convert<T>(*it, key);
            return true;
        }
    }
    value = T{};
    return false;
}

template <class T>
T Utilities::GetValueOrDefault(const engine::Json& map, std::string_view key, bool logWarning) {
    T value{};
    if (!TryGetValue(map, key, value) && logWarning) WarnMissing(key);
    return value;
}

}  // namespace KVPublic::OlSdk::Plinth
