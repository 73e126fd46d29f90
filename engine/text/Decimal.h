#pragma once
// engine::text::Decimal: a decimal number held as an integer mantissa and a count of decimals (the scale), so
// that prices keep the digits they were written with and never pass through binary floating point:
// value = mantissa / 10^scale. "150.50" is mantissa 15050, scale 2, and its text stays "150.50".
//
// Fixed(n) writes the value with exactly n decimals, "." as the separator, at least one integer digit, no
// group separators, rounding half away from zero: the texts Pattern(v, "#0.00") (engine/text/Format.h) gives
// for the same digits, so Fixed(2) of 1.005 is "1.01" and of -1 is "-1.00". A result that rounds to zero has
// no sign.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine::text {

class Decimal {
public:
    static constexpr int kMaxScale = 18;

    Decimal() = default;
    // mantissa / 10^scale; a scale above kMaxScale is taken as kMaxScale.
    Decimal(int64_t mantissa, int scale);
    static Decimal FromInt(int64_t v) { return Decimal(v, 0); }
    // Millionths, trailing zero decimals dropped: 4990000 is 4.99, 30000000 is 30.
    static Decimal FromMicros(int64_t micros);

    // An optional "-", digits, and optionally "." and more digits ("150", "150.50", "0.99", "-1", ".5",
    // "5."); at least one digit, at most kMaxScale decimals, a mantissa within 64 bits. Nothing else: no
    // blanks, no "+", no exponent, no "," (none for any of these).
    static std::optional<Decimal> Parse(std::string_view text);

    int64_t Mantissa() const { return m_mantissa; }
    int Scale() const { return m_scale; }
    bool IsNegative() const { return m_mantissa < 0; }

    // The digits as held: Parse("150.50").Text() is "150.50", FromMicros(4990000).Text() is "4.99".
    std::string Text() const;
    // Exactly `decimals` decimals (0 to kMaxScale), half away from zero.
    std::string Fixed(int decimals) const;
    // The nearest double, for callers that must hand a number on (a Lua number).
    double ToDouble() const;

    // Equal values compare equal whatever their scales (150 == 150.00).
    friend bool operator==(const Decimal& a, const Decimal& b);

private:
    int64_t m_mantissa = 0;
    int m_scale = 0;
};

}  // namespace engine::text
