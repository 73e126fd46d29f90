#pragma once
// KVPublic::WordsCheck::NameCheckInfo: the characters allowed in player names beyond ASCII letters and digits
// and SpecialCode::AcceptNameCode: the characters of "whitelist.txt" and the code-unit ranges of
// "unicodezone.txt" (folder Config::PathRelatePub; docs/formats.md, "Name character files"). Loaded once, at
// the first GetInstance. A zone line that cannot be read is skipped with an engine error naming its line, and
// loading goes on. Main thread only.
#include <string_view>
#include <vector>

#include "services/wordfilter/RangeU16.h"

namespace KVPublic::WordsCheck {

class NameCheckInfo {
public:
    static NameCheckInfo& GetInstance();

    // Reads both files again.
    void Init();

    // ASCII A-Z, a-z, 0-9, AcceptNameCode, the whitelist, then the zones; the empty text is allowed.
    bool IsValidCode(std::u16string_view strIn) const;
    bool IsValidCode(char16_t cIn) const;
    bool IsHaveEnOrCnCode(std::u16string_view strIn) const;
    static bool IsEnOrCnCode(char16_t cIn);
    bool IsWhiteCode(char16_t cIn) const;
    bool IsInUnicodeZone(char16_t In) const;
    bool IsInUnicodeZone(std::u16string_view strIn) const;

    const std::vector<char16_t>& ListWhite() const { return listWhite; }
    const std::vector<RangeU16>& ListUnicodeRange() const { return listUnicodeRange; }

private:
    NameCheckInfo() = default;
    void LoadWhitelist();
    void LoadUnicodeZones();

    std::vector<char16_t> listWhite;
    std::vector<RangeU16> listUnicodeRange;
};

}  // namespace KVPublic::WordsCheck
