/*
 * Decides which UTF-16 units may stand in a name, from fixed character classes and two lists read
 * from text files. Init clears and refills each list, so a file that fails to load leaves its list
 * empty while the fixed classes still pass. The single-unit tests do the work, and the text forms
 * apply them unit by unit.
 */
#include "services/wordfilter/NameCheckInfo.h"

#include <algorithm>
#include <optional>
#include <string>

#include "engine/Log.h"
#include "engine/text/Text.h"
#include "framework/sdk/PubFileLoader.h"
#include "services/wordfilter/Config.h"
#include "services/wordfilter/SpecialCode.h"

namespace KVPublic::WordsCheck {

namespace {

// A hexadecimal number of at most 16 bits with an optional "0x".
std::optional<uint16_t> Hex16(std::string_view field) {
    // The prefix goes only when something follows it: "0x4E00" is read as 4E00, while "0x" alone
    // keeps its x and fails as a non-digit.
    if (field.size() > 2 && field[0] == '0' && (field[1] == 'x' || field[1] == 'X')) field.remove_prefix(2);
    if (field.empty()) return std::nullopt;
    uint32_t value = 0;
    for (char c : field) {
        int digit = c >= '0' && c <= '9'   ? c - '0'
                    : c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                           : -1;
        if (digit < 0) return std::nullopt;
        value = value * 16 + static_cast<uint32_t>(digit);
        // Tested after each digit, so value never exceeds 0xFFFF before the next step and cannot
        // overflow: "10000" fails here, "00041" gives 0x41.
        if (value > 0xFFFF) return std::nullopt;
    }
    return static_cast<uint16_t>(value);
}

std::optional<std::vector<std::string>> Lines(const char* name) {
    return PubFileLoader::LoadLines(Config::PathRelatePub + "/" + name);
}

}  // namespace

NameCheckInfo& NameCheckInfo::GetInstance() {
    static NameCheckInfo sInstance;
    // The initialiser of this static runs Init on the first call only.
    static const bool loaded = (sInstance.Init(), true);
    (void)loaded;
    return sInstance;
}

void NameCheckInfo::Init() {
    LoadWhitelist();
    LoadUnicodeZones();
}

void NameCheckInfo::LoadWhitelist() {
    listWhite.clear();
    auto lines = Lines("whitelist.txt");
    if (!lines) {
        engine::log::Error(" load whitelist failed");
        return;
    }
    // Index 0 is skipped, so nothing on the first line is ever allowed by it.
    for (size_t i = 1; i < lines->size(); ++i) {
        std::u16string line = engine::text::Utf8ToUtf16((*lines)[i]);
        listWhite.insert(listWhite.end(), line.begin(), line.end());
    }
}

void NameCheckInfo::LoadUnicodeZones() {
    listUnicodeRange.clear();
    auto lines = Lines("unicodezone.txt");
    if (!lines) {
        engine::log::Error(" load unicodezone failed");
        return;
    }
    for (size_t i = 1; i < lines->size(); ++i) {
        auto fields = engine::text::SplitText((*lines)[i], ',');
        // A shorter line is passed over without an error; the third field must be present but is
        // not read.
        if (fields.size() < 3) continue;
        auto first = Hex16(fields[0]);
        auto last = Hex16(fields[1]);
        if (!first || !last) {
            engine::log::Error("unicodezone.txt: line " + std::to_string(i + 1) +
                               " is not a range of two 16-bit hexadecimal numbers; skipped");
            continue;
        }
        listUnicodeRange.push_back({*first, *last});
    }
}

bool NameCheckInfo::IsWhiteCode(char16_t cIn) const {
    return std::find(listWhite.begin(), listWhite.end(), cIn) != listWhite.end();
}

bool NameCheckInfo::IsInUnicodeZone(char16_t In) const {
    return std::any_of(listUnicodeRange.begin(), listUnicodeRange.end(),
                       [In](const RangeU16& r) { return r.Contains(In); });
}

bool NameCheckInfo::IsInUnicodeZone(std::u16string_view strIn) const {
    // The units may lie in different zones, and an empty text gives true.
    return std::all_of(strIn.begin(), strIn.end(), [this](char16_t c) { return IsInUnicodeZone(c); });
}

bool NameCheckInfo::IsValidCode(char16_t cIn) const {
    // Plain comparisons come first, so common letters and digits skip the list searches below.
    if (SpecialCode::IsEnCode(cIn) || SpecialCode::IsArabicNum(cIn)) return true;
    return SpecialCode::IsAcceptNameCode(cIn) || IsWhiteCode(cIn) || IsInUnicodeZone(cIn);
}

bool NameCheckInfo::IsValidCode(std::u16string_view strIn) const {
    return std::all_of(strIn.begin(), strIn.end(), [this](char16_t c) { return IsValidCode(c); });
}

bool NameCheckInfo::IsEnOrCnCode(char16_t cIn) {
    return SpecialCode::IsEnCode(cIn) || SpecialCode::IsCnCode(cIn);
}

bool NameCheckInfo::IsHaveEnOrCnCode(std::u16string_view strIn) const {
    // One match is enough, and an empty text gives false. Full-width letters do not count as
    // English here.
    return std::any_of(strIn.begin(), strIn.end(), &NameCheckInfo::IsEnOrCnCode);
}

}  // namespace KVPublic::WordsCheck
