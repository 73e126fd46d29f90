#pragma once
// KVPublic::WordsCheck::WordsConvert: the word filter's text conversions over UTF-16 code units. Each keeps
// the length, one unit for one, so a position in the result is the same position in its input.
//
// ShieldConvet is the normalisation every check runs before comparing with the word lists (whose entries are
// written normalised): A-Z to lower case, U+4E00..U+9FA5 to its simplified form, the full-width forms
// U+FF00..U+FF5E to ASCII (U+FF00 to a space, the full-width capitals on to a-z); everything else, the
// ideographic space U+3000 included, stays. The other conversions are complete but nothing calls them.
#include <span>
#include <string>
#include <string_view>

namespace KVPublic::WordsCheck {

class WordsConvert {
public:
    static void ShieldConvet(std::span<char16_t> text);  // in place
    static std::u16string ShieldConvet(std::u16string_view s);
    static char16_t ShieldConvet(char16_t c);

    // Digit look-alikes (circled, parenthesised, dotted digits, CJK numerals and their financial forms) to
    // the ASCII digits; other units stay.
    static std::u16string ConvrtNum(std::u16string_view s);
    static std::u16string ToSimplifiedChinese(std::u16string_view text);
    static std::u16string ToTraditionalChinese(std::u16string_view text);
    // To full width: a space becomes U+3000, every other unit up to U+007E (control characters too) moves up
    // by 0xFEE0.
    static std::u16string ToSBC(std::u16string_view input);
    // To half width: U+3000 becomes a space, U+FF01..U+FF5E move down by 0xFEE0.
    static std::u16string ToDBC(std::u16string_view input);
};

}  // namespace KVPublic::WordsCheck
