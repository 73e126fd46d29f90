/*
 * Checks and classifies account texts, masks them for display, reads and prints JSON maps, and
 * signs web requests. The input checks share one set of compiled patterns and one limit on input
 * length. How an account text is classified decides which mask it gets. The typed look-ups are
 * templates in the header and come back here to raise an error or log a warning. Signing builds on
 * the MD5 text and on the duplicate check for text maps.
 */
#include "accounts/plinth/Utilities.h"

#include "accounts/domain/DomainManager.h"
#include "accounts/olsdk/OLConfig.h"
#include "accounts/plinth/AccessAuthentication.h"
#include "accounts/plinth/Constants.h"
#include "accounts/plinth/OrlanLogger.h"
#include "engine/Bytes.h"
#include "engine/Random.h"
#include "engine/crypto/Crypto.h"
#include "engine/text/Regex.h"
#include "engine/text/Text.h"
#include "framework/Secrets.h"
#include "framework/sdk/cryptography/Des.h"

#include <algorithm>

namespace KVPublic::OlSdk::Plinth {

namespace {

using engine::text::Regex;
using engine::text::RegexFlags;

struct Patterns {
    Regex phoneCN{Utilities::patternPhone_CN, RegexFlags::UnixLines};
    Regex eMail{Utilities::patternEMail, RegexFlags::UnixLines};
    Regex newPwd{Utilities::patternNewPwd, RegexFlags::UnixLines};
    Regex loginPwd{Utilities::patternLoginPwd, RegexFlags::UnixLines};
    Regex digit{Utilities::patternDigit, RegexFlags::UnixLines};
    Regex phoneTW{Utilities::patternPhone_TW, RegexFlags::UnixLines};
};

// Built at the first call and then kept, so the patterns are compiled once and not at each check.
const Patterns& ThePatterns() {
    static const Patterns patterns;
    return patterns;
}

// A match anywhere in the text is enough, so a rule for the whole text depends on the "^" and "$"
// in its own pattern.
bool Matches(const Regex& pattern, std::string_view text) {
    if (engine::text::Utf16Length(text) > Utilities::kPatternInputLimit) return false;
    return pattern.IsMatch(text);
}

bool LengthIn(std::string_view text, size_t min, size_t max) {
    const size_t n = engine::text::Utf16Length(text);
    return n >= min && n <= max;
}

}  // namespace

OrlanAccountType Utilities::FindAccountType(std::string_view account) {
    if (account.empty()) return OrlanAccountType::Invalid;
    const Patterns& p = ThePatterns();
    // In the overseas version 5 to 12 digits are enough for a phone; otherwise only the 11-digit
    // form counts. "0912345678" is Phone in the first case and Invalid in the second.
    if ((OLConfig::IsOverseaVersion && Matches(p.phoneTW, account)) || Matches(p.phoneCN, account))
        return OrlanAccountType::Phone;
    if (Matches(p.eMail, account)) return OrlanAccountType::EMail;
    return OrlanAccountType::Invalid;
}

bool Utilities::IsDigit(std::string_view input) {
    return Matches(ThePatterns().digit, input);
}

bool Utilities::ValidateMobileCN(std::string_view mobile) {
    return Matches(ThePatterns().phoneCN, mobile);
}

bool Utilities::ValidateMobileTW(std::string_view mobile) {
    return Matches(ThePatterns().phoneTW, mobile);
}

bool Utilities::ValidateLoginPassword(std::string_view pwd) {
    // The length test is needed beside the pattern, which has no anchors: a text of 20 letters
    // would match on its first 16.
    return LengthIn(pwd, 6, 16) && Matches(ThePatterns().loginPwd, pwd);
}

bool Utilities::ValidateNewPassword(std::string_view pwd) {
    return LengthIn(pwd, 6, 16) && Matches(ThePatterns().newPwd, pwd);
}

std::string Utilities::EncodeOrlanAccount(std::string_view account) {
    if (account.empty()) return "";
    if (FindAccountType(account) == OrlanAccountType::EMail) return EncodeEmail(account);
    return EncodeMobile(account);
}

std::string Utilities::EncodeEmail(std::string_view email) {
    const size_t at = email.find('@');
    const std::u16string local = engine::text::Utf8ToUtf16(email.substr(0, at));
    // The first unit and the last three make four, so five is the shortest local part with
    // something to hide: "abcde" gives "a*cde".
    if (local.size() < 5) {
        OrlanLogger::Warn(std::string(email) + " lenth is less then 5, do not hide.");
        return std::string(email);
    }
    // Without an "@" the whole text was taken as the local part and the domain is empty: "abcdefg"
    // gives "a*efg@".
    const std::string_view domain = at == std::string_view::npos ? std::string_view{} : email.substr(at + 1);
    return engine::text::Utf16ToUtf8(local.substr(0, 1)) + std::string(EMAIL_INFIX) +
           engine::text::Utf16ToUtf8(local.substr(local.size() - 3)) + "@" + std::string(domain);
}

std::string Utilities::EncodeMobile(std::string_view mobile) {
    if (mobile.empty()) return "";
    const std::u16string units = engine::text::Utf8ToUtf16(mobile);
    const std::u16string tail = units.size() > 4 ? units.substr(units.size() - 4) : units;
    // The tail has at most four units, so the count of stars is at least six and the unsigned
    // subtraction cannot wrap.
    return std::string(10 - tail.size(), '*') + engine::text::Utf16ToUtf8(tail);
}

std::array<uint8_t, 16> Utilities::EncodeOrlanPassword(std::string_view pwd) {
    std::array<uint8_t, 16> out = engine::crypto::Md5(engine::AsBytes(pwd));
    // The shift is done in int: 0x1f gives 0x1f0, joined with 0x01 it is 0x1f1, and the cast keeps
    // 0xf1.
    for (uint8_t& b : out)
        b = static_cast<uint8_t>((b << 4) | (b >> 4));
    return out;
}

std::string Utilities::GetRandomStringByInput(std::string_view input, int length) {
    if (input.empty()) throw engine::ArgumentError("Para:input can't be null or empty.");
    const std::u16string units = engine::text::Utf8ToUtf16(input);
    // Holds one entry per code point, so a surrogate pair is drawn whole and never cut in half; a
    // lone half is an entry of its own. Repeats stay in, so "aab" yields "a" two times in three.
    std::vector<std::u16string> characters;
    for (size_t i = 0; i < units.size();) {
        const bool pair = i + 1 < units.size() && units[i] >= 0xD800 && units[i] <= 0xDBFF &&
                          units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF;
        characters.push_back(units.substr(i, pair ? 2 : 1));
        i += pair ? 2 : 1;
    }
    std::u16string out;
    for (int i = 0; i < length; ++i)
        out += characters[engine::rnd::SecureBelow(static_cast<uint32_t>(characters.size()))];
    return engine::text::Utf16ToUtf8(out);
}

std::optional<std::string> Utilities::GetMailLoginUrl(std::string_view email) {
    const size_t at = email.find('@');
    if (at == std::string_view::npos) return std::nullopt;
    const std::string domain = engine::text::SimpleLower(email.substr(at + 1));
    const std::optional<std::string> table = VAvivozozo::Secrets::Find(kWebmailPagesSetting);
    // A missing table is a quiet "no page"; only one that is present but not an object is logged.
    // The text is parsed again at each call, as nothing is cached here.
    if (!table) return std::nullopt;
    std::optional<engine::Json> pages = engine::json::TryParse(*table);
    if (!pages || !pages->is_object()) {
        OrlanLogger::Warn("The webmail table (setting {0}) is not a JSON object", kWebmailPagesSetting);
        return std::nullopt;
    }
    auto it = pages->find(domain);
    if (it == pages->end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

std::string Utilities::ToJson(const engine::Json& map) {
    return engine::json::Dump(map);
}

std::string Utilities::ToJson(const TextMap& map) {
    engine::Json out = engine::Json::object();
    // A none value is written as null, not left out. If a key occurs twice, the later value wins,
    // because the JSON object holds each key once.
    for (const auto& [key, value] : map)
        out[key] = value ? engine::Json(*value) : engine::Json(nullptr);
    return engine::json::Dump(out);
}

std::optional<engine::Json> Utilities::FromJson(std::string_view json) {
    std::optional<engine::Json> parsed = engine::json::TryParse(json);
    if (!parsed || !parsed->is_object()) return std::nullopt;
    return parsed;
}

// The message names the key and the kind found but not the value, so a password of the wrong kind
// does not end up in the error text.
void Utilities::WrongKind(std::string_view key, std::string_view expected, const engine::Json& found) {
    throw engine::FormatError("the value under \"" + std::string(key) + "\" is " + found.type_name() +
                              ", not " + std::string(expected));
}

void Utilities::WarnMissing(std::string_view key) {
    OrlanLogger::Warn(WarningMissingParameter, key);
}

std::shared_ptr<AccessAuthentication> Utilities::ParseAccessAuthenticationFromResult(
    const engine::Json& map) {
    // Separate statements fix the order of the reads and so of the warnings; as arguments of one
    // call their order would be unspecified. A key that is present with null gives none without a
    // warning.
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

std::string Utilities::FormatToString(const std::optional<std::string>& baseString,
                                      std::string_view className, const TextMap& properties) {
    // Without a base text the result still begins with the line break.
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
    // The mask goes into a copy, so the caller's map keeps its real values. A password key that is
    // absent is not added.
    engine::Json masked = *map;
    for (std::string_view key : {Constants::MobilePasswordKey, Constants::OrlanPasswordKey}) {
        auto it = masked.find(std::string(key));
        if (it != masked.end()) *it = std::string(kPasswordMask);
    }
    return engine::json::Dump(masked);
}

void Utilities::RemoveIfNullorEmpty(engine::Json& map) {
    if (!map.is_object()) return;
    // Erasing an entry inside the loop would invalidate the iterator in use. Of "a" empty, "b" 0
    // and "c" null, only "b" stays.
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

// A text map is a plain vector that would accept the same key twice, so uniqueness rests on this
// scan.
void Utilities::AddUnique(TextMap& map, std::string_view key, std::optional<std::string> value) {
    for (const auto& entry : map)
        if (entry.first == key)
            throw engine::ArgumentError("An item with the same key has already been added. Key: " +
                                        std::string(key));
    map.emplace_back(std::string(key), std::move(value));
}

void Utilities::UrlSignature(std::string_view query, TextMap& scope) {
    // Both names are checked before anything is added. AddUnique alone would refuse "sign" only
    // after "signmode" was already in the map.
    for (const char* added : {"signmode", "sign"})
        for (const auto& entry : scope)
            if (entry.first == added)
                throw engine::ArgumentError("An item with the same key has already been added. Key: " +
                                            std::string(added));
    // Read before the first append, so that a failing look-up leaves the map unchanged too.
    const std::string salt = VAvivozozo::Secrets::Get(kSignatureSaltSetting);
    // Added before the entries are collected, so it is part of the signed text; "sign" itself is
    // not.
    AddUnique(scope, "signmode", "1");
    // These point into the caller's map, which keeps its own order. The map must not grow while
    // they are in use, since growth can move the entries; "sign" is therefore appended after the
    // last read.
    std::vector<const TextMap::value_type*> sorted;
    for (const auto& entry : scope)
        sorted.push_back(&entry);
    // Keys compare byte by byte, so "Z" sorts before "a"; lower-casing comes only after the sort.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto* a, const auto* b) { return a->first < b->first; });
    std::string signing = DataCenter::Domain::DomainManager::NormalisedPath(query);
    // Nothing separates the parts, and a none value adds just its key. For the path "/x" with b =
    // 2 and a = 1 the text is "/xa1b2signmode1", followed by the salt.
    for (const auto* entry : sorted) {
        signing += entry->first;
        signing += entry->second.value_or("");
    }
    signing += salt;
    // Lower-casing covers the whole text, salt included, so letter case in a key or value changes
    // the signature only through the sort order.
    AddUnique(scope, "sign", Hexdigest(engine::text::SimpleLower(signing)));
}

std::string Utilities::DESDecrypt(std::string_view cryptedString, std::string_view decryptKey) {
    return KVPublic::Cryptography::Des::Decrypt(cryptedString, decryptKey);
}

}  // namespace KVPublic::OlSdk::Plinth
