/*
 * Converts text unit by unit, each result depending on that unit alone. The single-unit
 * ShieldConvet defines the normalisation; ConvetTable stores its answer for every unit, and the
 * span and string forms read that table. The remaining conversions pass a rule of their own to
 * Map.
 */
#include "services/wordfilter/WordsConvert.h"

#include <cstdint>
#include <memory>

#include "services/wordfilter/Dict.h"

namespace KVPublic::WordsCheck {

namespace {

// The digit a look-alike stands for, or -1.
int LookAlikeDigit(char16_t c) {
    // Groups of nine that give 1..9 from their first unit.
    static constexpr char16_t kFromOne[] = {0x2474, 0x2488, 0x2776, 0x2780, 0x278A, 0x3220, 0x3280};
    if (c == 0x24EA) return 0;                              // ⓪
    // Stops at ⑨ because a result must be one digit; ③ (U+2462) gives 3 and ⑩ stays as it is.
    if (c >= 0x2460 && c <= 0x2468) return c - 0x2460 + 1;  // ①..⑨
    // The same offset rule for each group: ⑶ is U+2476, two after 0x2474, and gives 3.
    for (char16_t first : kFromOne)
        if (c >= first && c < first + 9) return c - first + 1;
    static constexpr std::u16string_view kNumerals = u"一二三四五六七八九";
    static constexpr std::u16string_view kFinancial = u"壹贰叁肆伍陆柒捌玖";
    // The position is counted from 0, so 三 at position 2 gives 3.
    if (auto at = kNumerals.find(c); at != std::u16string_view::npos) return static_cast<int>(at) + 1;
    if (auto at = kFinancial.find(c); at != std::u16string_view::npos) return static_cast<int>(at) + 1;
    if (c == u'零') return 0;
    return -1;
}

// The normalisation of every UTF-16 unit, made once: one load per unit on the hot path.
const char16_t* ConvetTable() {
    // Built on the first call and kept for the rest of the program, at 128 KiB.
    static const std::unique_ptr<char16_t[]> table = [] {
        auto t = std::make_unique<char16_t[]>(0x10000);
        // The counter is wider than 16 bits because a char16_t would wrap to 0 and never reach the
        // limit.
        for (uint32_t c = 0; c < 0x10000; ++c)
            t[c] = WordsConvert::ShieldConvet(static_cast<char16_t>(c));
        return t;
    }();
    return table.get();
}

template <class F>
std::u16string Map(std::u16string_view s, F f) {
    std::u16string out(s);
    for (char16_t& c : out)
        c = f(c);
    return out;
}

}  // namespace

char16_t WordsConvert::ShieldConvet(char16_t c) {
    if (c < 0x41) return c;
    if (c <= 0x5A) return c | 0x20;
    if (c < 0x4E00) return c;
    // The index runs from 0 to 0x51A5, so the table needs at least 20902 entries in code-point
    // order.
    if (c <= 0x9FA5) return tables::kSimplified[c - 0x4E00];
    if (c < 0xFF00 || c > 0xFF5E) return c;
    char16_t half = static_cast<char16_t>(c - 0xFEE0);
    // Full-width capitals are lowered here, as the ASCII branch above is already behind them: Ａ
    // (U+FF21) becomes 0x41, then 0x61.
    return (half >= 0x41 && half <= 0x5A) ? static_cast<char16_t>(half | 0x20) : half;
}

void WordsConvert::ShieldConvet(std::span<char16_t> text) {
    const char16_t* table = ConvetTable();
    // Every char16_t value is a valid index, so no bounds check is needed.
    for (char16_t& c : text)
        c = table[c];
}

std::u16string WordsConvert::ShieldConvet(std::u16string_view s) {
    std::u16string out(s);
    ShieldConvet(std::span<char16_t>(out));
    return out;
}

std::u16string WordsConvert::ConvrtNum(std::u16string_view s) {
    return Map(s, [](char16_t c) {
        int d = LookAlikeDigit(c);
        // For example, "①零三x" becomes "103x".
        return d < 0 ? c : static_cast<char16_t>(u'0' + d);
    });
}

std::u16string WordsConvert::ToSimplifiedChinese(std::u16string_view text) {
    return Map(text, &Dict::Simplified);
}

std::u16string WordsConvert::ToTraditionalChinese(std::u16string_view text) {
    return Map(text, &Dict::Traditional);
}

std::u16string WordsConvert::ToSBC(std::u16string_view input) {
    return Map(input, [](char16_t c) -> char16_t {
        // The space needs its own case, since the offset would turn it into U+FF00. A (0x41)
        // becomes U+FF21.
        if (c == 0x20) return 0x3000;
        return c <= 0x7E ? static_cast<char16_t>(c + 0xFEE0) : c;
    });
}

std::u16string WordsConvert::ToDBC(std::u16string_view input) {
    return Map(input, [](char16_t c) -> char16_t {
        if (c == 0x3000) return 0x20;
        // The range starts at U+FF01, so control characters moved by ToSBC, such as 0x0A to
        // U+FEEA, are not moved back.
        return (c >= 0xFF01 && c <= 0xFF5E) ? static_cast<char16_t>(c - 0xFEE0) : c;
    });
}

}  // namespace KVPublic::WordsCheck
