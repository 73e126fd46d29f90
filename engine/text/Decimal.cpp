/*
 * Does exact decimal arithmetic on an int64 mantissa and a scale, widening to 128 bits wherever a
 * power of ten is multiplied in or a sign is dropped. Parsing and the constructors keep the scale
 * within 0 to kMaxScale, and the writing and comparing code relies on that range.
 */
#include "engine/text/Decimal.h"

#include <algorithm>
#include <charconv>
#include <string>

namespace engine::text {

namespace {

using Wide = __int128;

// Callers pass 0 to 18, and an int64 magnitude times 10^18 is about 9.2e36, which fits in 128
// bits.
Wide Pow10(int n) {
    Wide p = 1;
    for (int i = 0; i < n; ++i)
        p *= 10;
    return p;
}

// The digits of a non-negative wide value.
std::string Digits(Wide v) {
    if (v == 0) return "0";
    std::string s;
    while (v > 0) {
        s += static_cast<char>('0' + static_cast<int>(v % 10));
        v /= 10;
    }
    std::reverse(s.begin(), s.end());
    return s;
}

// sign, integer digits, and exactly `decimals` decimals of |magnitude| / 10^decimals.
std::string Write(bool negative, Wide magnitude, int decimals) {
    std::string digits = Digits(magnitude);
    // Leaves one digit before the point: magnitude 5 with 2 decimals becomes "005", then "0.05".
    if (static_cast<int>(digits.size()) <= decimals) digits.insert(0, decimals + 1 - digits.size(), '0');
    std::string out = negative && magnitude != 0 ? "-" : "";
    out += digits.substr(0, digits.size() - decimals);
    if (decimals > 0) out += "." + digits.substr(digits.size() - decimals);
    return out;
}

}  // namespace

Decimal::Decimal(int64_t mantissa, int scale)
    : m_mantissa(mantissa), m_scale(std::clamp(scale, 0, kMaxScale)) {}

Decimal Decimal::FromMicros(int64_t micros) {
    int scale = 6;
    // The scale test also ends the loop for zero, which comes out with scale 0.
    while (scale > 0 && micros % 10 == 0) {
        micros /= 10;
        --scale;
    }
    return Decimal(micros, scale);
}

std::optional<Decimal> Decimal::Parse(std::string_view text) {
    bool negative = !text.empty() && text.front() == '-';
    if (negative) text.remove_prefix(1);
    Wide mantissa = 0;
    int scale = 0, digits = 0;
    bool point = false;
    for (char c : text) {
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        if (c < '0' || c > '9') return std::nullopt;
        mantissa = mantissa * 10 + (c - '0');
        // Checked after each digit, so the 128-bit value can't overflow however long the text is.
        if (mantissa > Wide(INT64_MAX)) return std::nullopt;
        ++digits;
        if (point && ++scale > kMaxScale) return std::nullopt;
    }
    if (digits == 0) return std::nullopt;
    return Decimal(static_cast<int64_t>(negative ? -mantissa : mantissa), scale);
}

std::string Decimal::Text() const {
    // Widened before negating, since the lowest int64 has no positive int64 counterpart.
    Wide magnitude = m_mantissa < 0 ? -Wide(m_mantissa) : Wide(m_mantissa);
    return Write(m_mantissa < 0, magnitude, m_scale);
}

std::string Decimal::Fixed(int decimals) const {
    decimals = std::clamp(decimals, 0, kMaxScale);
    Wide magnitude = m_mantissa < 0 ? -Wide(m_mantissa) : Wide(m_mantissa);
    if (decimals >= m_scale) {
        magnitude *= Pow10(decimals - m_scale);
    } else {
        // 1.005 to 2 decimals: divisor 10, rest 5, magnitude 100, raised to 101 for "1.01".
        Wide divisor = Pow10(m_scale - decimals);
        Wide rest = magnitude % divisor;
        magnitude /= divisor;
        if (rest * 2 >= divisor) ++magnitude;  // half away from zero, on the magnitude
    }
    return Write(m_mantissa < 0, magnitude, decimals);
}

double Decimal::ToDouble() const {
    // Reading the text rounds once; dividing a converted mantissa by a power of ten could round
    // twice.
    std::string text = Text();
    double v = 0;
    std::from_chars(text.data(), text.data() + text.size(), v);
    return v;
}

bool operator==(const Decimal& a, const Decimal& b) {
    int scale = std::max(a.m_scale, b.m_scale);
    // Both sides are brought to the larger scale: 150 and 150.00 compare as 15000 and 15000.
    return Wide(a.m_mantissa) * Pow10(scale - a.m_scale) == Wide(b.m_mantissa) * Pow10(scale - b.m_scale);
}

}  // namespace engine::text
