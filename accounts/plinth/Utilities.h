#pragma once
// KVPublic::OlSdk::Plinth::Utilities: the account system's rules for user input and its small shared
// operations: classifying an account text as a phone number or a mail address, the input patterns, display
// masks for accounts, the password form of the game-server connection, random texts for guest passwords, the
// webmail page of an address, typed look-ups in a reply's JSON object, the credentials a reply carries, log
// texts of records, the MD5 text of a password, and the signature and DES decoding of the web API client.
//
// The patterns are ICU's (engine/text/Regex.h) with UnixLines: "\d" and "\w" are Unicode classes, "[0-9]" and
// "[a-zA-Z0-9]" ASCII, "$" matches at the end or before a final "\n" only, case counts. Lengths are counted
// in UTF-16 code units; a text of more than kPatternInputLimit units matches no pattern (no account, password
// or mail address is that long), so a long input never reaches the matcher.
//
// A reply's map is an engine::Json object (members in the order read). A text map (TextMap) keeps its entries
// in insertion order, and a value may be none (null). Main thread only.
#include <array>
#include <cstddef>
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

enum class OrlanAccountType : int32_t { Invalid = 0, Phone = 1, EMail = 2 };

using TextMap = std::vector<std::pair<std::string, std::optional<std::string>>>;

class Utilities {
public:
    // What a log text shows for a password, a one-time code or a key.
    static constexpr std::string_view kPasswordMask = "******";
    static constexpr std::string_view WarningMissingParameter =
        "Did not find expected value '{0}' in dictionary";

    static constexpr std::string_view EMAIL_INFIX = "*";
    static constexpr size_t kPatternInputLimit = 256;
    // The setting holding the webmail table: a JSON object from lower-case mail domain to the address of the
    // provider's webmail login page (docs/formats.md, "Secrets file").
    static constexpr const char* kWebmailPagesSetting = "AccountWebmailPages";

    // The patterns, in their text form.
    static constexpr std::string_view patternPhone_CN = R"(^1[3-9]\d{9}$)";
    static constexpr std::string_view patternEMail = R"(^[\w.-]+@[\w.-]+\.\w{1,}$)";
    static constexpr std::string_view patternNewPwd = R"(^[a-zA-Z0-9]{6,16}$)";
    static constexpr std::string_view patternLoginPwd = R"([^\u4e00-\u9fa5]{6,16})";  // no anchors
    static constexpr std::string_view patternDigit = R"(^[0-9]+$)";
    static constexpr std::string_view patternPhone_TW = R"(^\d{5,12}$)";

    // ---- Classification and patterns

    // Empty: Invalid. Phone when patternPhone_CN matches, or patternPhone_TW does in the overseas version
    // (OLConfig::IsOverseaVersion); else EMail when patternEMail matches; else Invalid.
    static OrlanAccountType FindAccountType(std::string_view account);
    static bool IsDigit(std::string_view input);
    static bool ValidateMobileCN(std::string_view mobile);
    static bool ValidateMobileTW(std::string_view mobile);
    // 6 to 16 UTF-16 code units, of which some 6 to 16 in a row lie outside U+4E00 to U+9FA5 (as ICU counts
    // them: code points).
    static bool ValidateLoginPassword(std::string_view pwd);
    // 6 to 16 UTF-16 code units, ASCII letters and digits only.
    static bool ValidateNewPassword(std::string_view pwd);

    // ---- Display and encoding

    // Empty: ""; a mail address (FindAccountType EMail): EncodeEmail; anything else EncodeMobile.
    static std::string EncodeOrlanAccount(std::string_view account);
    // The local part (before the first "@") shorter than 5: the address unchanged, with the warning
    // "<address> lenth is less then 5, do not hide."; else its first character, "*", its last 3 characters,
    // "@" and the rest: "abcdefg@x.com" gives "a*efg@x.com".
    static std::string EncodeEmail(std::string_view email);
    // The last 4 characters (all of a shorter text) padded on the left with "*" to 10: "13812345678" gives
    // "******5678", "abc" "*******abc", "" "".
    static std::string EncodeMobile(std::string_view mobile);
    // The MD5 digest of the password with the two hexadecimal digits of each byte swapped (0x1f becomes
    // 0xf1): the password form of the game-server connection. Password-equivalent: never logged.
    static std::array<uint8_t, 16> EncodeOrlanPassword(std::string_view pwd);
    // `length` characters (code points) drawn uniformly and independently from those of `input`, from the
    // system's secure random source (engine::rnd::SecureBelow). Empty input is an engine::ArgumentError
    // "Para:input can't be null or empty."; a length of 0 or less gives "".
    static std::string GetRandomStringByInput(std::string_view input, int length);
    // The webmail login page for the part after the first "@", lower-cased (Unicode simple lower case), in
    // the webmail table; none without "@", for a domain the table lacks, or without a usable table.
    static std::optional<std::string> GetMailLoginUrl(std::string_view email);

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
    static std::string FormatToString(const std::optional<std::string>& baseString,
                                      std::string_view className, const TextMap& properties);
    // The map as compact JSON with the values under "mobile_password" and "orlan_password" written as
    // "******"; "null" for none or a value that is not an object. For log lines.
    static std::string MaskedJson(const engine::Json* map);

    // Removes every entry whose value is null or the empty text (other values stay); keys are collected
    // first.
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
    [[noreturn]] static void WrongKind(std::string_view key, std::string_view expected,
                                       const engine::Json& found);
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
