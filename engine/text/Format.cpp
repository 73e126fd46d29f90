/*
 * Writes numbers, composite formats and dates as text, and reads numbers, booleans and HTTP dates
 * back. A number to be laid out first becomes a string of decimal digits with a point position;
 * rounding and layout then work on those digits, so they add no binary error. FormatList splits a
 * format into literal text and placeholders, and an argument takes the integer or the floating
 * path by the type it holds. Dates pass through DateParts, which is range-checked before it is
 * written or turned into seconds. Malformed patterns throw, whereas the TryParse functions and
 * ParseHttpDate return an empty optional.
 */
#include "engine/text/Format.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/Errors.h"
#include "engine/text/Text.h"

namespace engine::text {
namespace {

// ---- Decimal digits of a number

// value = (negative ? -1 : 1) * 0.d1d2d3... * 10^point. No leading or trailing zeros in digits; zero has
// none.
struct Decimal {
    bool negative = false;
    std::string digits;
    // 150 is held as "15" with point 3, and 0.05 as "5" with point -1.
    int point = 0;
};

// Restores the held form after digits were built or cut. Dropping trailing zeros keeps the value,
// because point counts from the front. When no digit is left the sign goes too, so a negative zero
// prints without "-".
void StripTrailingZeros(Decimal& d) {
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    if (d.digits.empty()) {
        d.point = 0;
        d.negative = false;
    }
}

// The shortest round-trip digits of a finite float or double.
template <class F>
Decimal FromFloating(F v) {
    Decimal d;
    d.negative = std::signbit(v);
    char buf[64];
    // Scientific form gives digits and exponent separately whatever the size of the value. fabs
    // keeps a "-" out of the digits, as signbit has already taken the sign.
    auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific);
    std::string_view s(buf, static_cast<size_t>(r.ptr - buf));  // "d.ddde+XX" or "de+XX"
    size_t e = s.find('e');
    for (char c : s.substr(0, e))
        if (c != '.') d.digits += c;
    int exponent = 0;
    std::string_view ex = s.substr(e + 1);
    // from_chars accepts a leading "-" but not a "+".
    if (!ex.empty() && ex[0] == '+') ex.remove_prefix(1);
    std::from_chars(ex.data(), ex.data() + ex.size(), exponent);
    // Scientific form has one digit before its point and the held form has none, hence the 1:
    // "1.5e+02" becomes "15" with point 3.
    d.point = exponent + 1;
    size_t lead = d.digits.find_first_not_of('0');
    if (lead == std::string::npos) d.digits.clear();
    StripTrailingZeros(d);
    return d;
}

Decimal FromUnsigned(uint64_t magnitude, bool negative) {
    Decimal d;
    d.negative = negative;
    d.digits = std::to_string(magnitude);
    // Taken before the zeros are stripped: 1500 has point 4 and ends with digits "15".
    d.point = static_cast<int>(d.digits.size());
    if (magnitude == 0) d.digits.clear();
    StripTrailingZeros(d);
    return d;
}

uint64_t Magnitude(int64_t v) {
    // Negates in unsigned arithmetic, which wraps, because -v would overflow for the lowest int64.
    // -5 gives 5, and INT64_MIN gives 2^63.
    return v < 0 ? uint64_t{0} - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
}

// Rounds to `decimals` digits after the point, half away from zero.
void RoundTo(Decimal& d, int decimals) {
    // keep is the number of leading digits that survive. 1.005 to 2 decimals has point 1 and keep
    // 3: the fourth digit, '5', rounds "100" up to "101", which is 1.01.
    long keep = static_cast<long>(d.point) + decimals;
    if (keep >= static_cast<long>(d.digits.size())) return;
    // Here the value is under a tenth of the last place kept, so it is zero. With keep at 0 the
    // first digit still decides: 0.05 to 1 decimal becomes 0.1.
    if (keep < 0) {
        d.digits.clear();
        StripTrailingZeros(d);
        return;
    }
    bool up = d.digits[static_cast<size_t>(keep)] >= '5';
    d.digits.resize(static_cast<size_t>(keep));
    if (up) {
        size_t i = d.digits.size();
        // Carries through the nines. 9.99 to 1 decimal keeps "99", which turns into "00"; the new
        // leading '1' moves the point to 2, so the value is 10.
        while (i > 0 && d.digits[i - 1] == '9')
            d.digits[--i] = '0';
        if (i == 0) {
            d.digits.insert(d.digits.begin(), '1');
            ++d.point;
        } else {
            ++d.digits[i - 1];
        }
    }
    StripTrailingZeros(d);
}

// Digits of the integer part ("" for a value below 1).
std::string IntegerDigits(const Decimal& d) {
    // Zeros that were stripped come back here: "15" with point 3 gives "150".
    if (d.point <= 0) return {};
    std::string s = d.digits.substr(0, std::min(d.digits.size(), static_cast<size_t>(d.point)));
    s.append(static_cast<size_t>(d.point) - s.size(), '0');
    return s;
}

// The i-th digit after the point (0-based).
char FractionDigit(const Decimal& d, int i) {
    // An index outside the digits stands for a zero that isn't stored: before them in 0.05, whose
    // first decimal has index -1, or after them where trailing zeros were stripped.
    long index = static_cast<long>(d.point) + i;
    if (index < 0 || index >= static_cast<long>(d.digits.size())) return '0';
    return d.digits[static_cast<size_t>(index)];
}

std::string FixedText(Decimal d, int decimals) {
    // d is a copy, so the caller's value stays as it was. The sign has to be read after rounding:
    // -0.001 to 2 decimals becomes zero and is written "0.00".
    RoundTo(d, decimals);
    std::string out = d.negative ? "-" : "";
    std::string whole = IntegerDigits(d);
    out += whole.empty() ? "0" : whole;
    if (decimals > 0) {
        out += '.';
        for (int i = 0; i < decimals; ++i)
            out += FractionDigit(d, i);
    }
    return out;
}

// The default text of a float or double: shortest digits, fixed for a decimal exponent in [-4, limit), else
// d.dddE+XX.
std::string DefaultText(const Decimal& d, int limit) {
    if (d.digits.empty()) return "0";
    int exponent = d.point - 1;
    std::string out = d.negative ? "-" : "";
    // With a limit of 15, 1e14 is written out in full and 1e15 becomes "1E+15". At the low end
    // 0.0001 stays fixed, while 0.00001 becomes "1E-05".
    if (exponent >= -4 && exponent < limit) {
        std::string whole = IntegerDigits(d);
        out += whole.empty() ? "0" : whole;
        // Counts the zeros right after the point as well: 0.0001 has one digit and point -3, so 4
        // decimals.
        int decimals = static_cast<int>(d.digits.size()) - d.point;
        if (decimals > 0) {
            out += '.';
            for (int i = 0; i < decimals; ++i)
                out += FractionDigit(d, i);
        }
        return out;
    }
    out += d.digits[0];
    if (d.digits.size() > 1) {
        out += '.';
        out += d.digits.substr(1);
    }
    out += exponent < 0 ? "E-" : "E+";
    std::string e = std::to_string(std::abs(exponent));
    if (e.size() < 2) e.insert(0, "0");
    return out + e;
}

// Callers ask this before FromFloating, which needs a finite value: the text of NaN or infinity
// has no digits or exponent to take apart.
std::optional<std::string> NonFiniteText(double v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v < 0 ? "-Infinity" : "Infinity";
    return std::nullopt;
}

// ---- Custom patterns

std::string CustomText(Decimal d, std::string_view pattern) {
    // First pass: where the point is, how many integer placeholders, the first "0" among them, and the
    // fraction's placeholders with the position of the last "0".
    int integerSlots = 0, firstZero = -1, fractionSlots = 0, lastFractionZero = -1;
    bool inFraction = false;
    for (size_t i = 0; i < pattern.size(); ++i) {
        char c = pattern[i];
        // A quoted run is skipped whole, so a '0' or '#' in it isn't counted as a placeholder. The
        // second pass relies on the check for a closing quote made here.
        if (c == '\'' || c == '"') {
            size_t close = pattern.find(c, i + 1);
            if (close == std::string_view::npos)
                throw FormatError("unterminated quote in number pattern \"" + std::string(pattern) + "\"");
            i = close;
        } else if (c == '\\') {
            // The escaped character is literal and must not be counted either.
            ++i;
        } else if (c == ',' || c == '%' || c == 'E' || c == 'e' || c == ';' || c == '{' || c == '}') {
            // Outside quotes and escapes these throw instead of appearing as literal text.
            throw FormatError("unsupported number pattern \"" + std::string(pattern) + "\"");
        } else if (c == '.') {
            if (inFraction)
                throw FormatError("number pattern with two points \"" + std::string(pattern) + "\"");
            inFraction = true;
        } else if (c == '0' || c == '#') {
            if (inFraction) {
                if (c == '0') lastFractionZero = fractionSlots;
                ++fractionSlots;
            } else {
                if (c == '0' && firstZero < 0) firstZero = integerSlots;
                ++integerSlots;
            }
        }
    }
    // Must come before the digits are split, as a carry can lengthen the integer part: 9.99 under
    // "0.0" becomes 10.0.
    RoundTo(d, fractionSlots);
    // The first '0' and each integer placeholder after it, '#' included, demand a digit. "#0##"
    // has firstZero 1 of 4 slots, so at least 3 digits are shown and 7 becomes "007".
    int minInteger = firstZero < 0 ? 0 : integerSlots - firstZero;
    std::string whole = IntegerDigits(d);
    if (static_cast<int>(whole.size()) < minInteger)
        whole.insert(0, static_cast<size_t>(minInteger) - whole.size(), '0');
    // Decimals up to the last '0' show even when they are zero; '#' places beyond it show as far
    // as the last nonzero digit. For 1.25 under "0.0##" this starts at 1 and the loop raises it to
    // 2.
    int fractionShown = lastFractionZero + 1;
    for (int i = fractionSlots; i > fractionShown; --i) {
        if (FractionDigit(d, i - 1) != '0') {
            fractionShown = i;
            break;
        }
    }

    // Second pass: write. The first integer placeholder takes every digit beyond the placeholders.
    std::string out = d.negative ? "-" : "";
    int slot = 0, fraction = 0;
    // Lines the digits up with the rightmost placeholder. 1234 under "#0" gives 2, so the first
    // slot writes "12" and then '3'. 5 under "##0" gives -2, so the first two slots write nothing.
    long wholeStart = static_cast<long>(whole.size()) - integerSlots;  // digit index of the first placeholder
    inFraction = false;
    for (size_t i = 0; i < pattern.size(); ++i) {
        char c = pattern[i];
        if (c == '\'' || c == '"') {
            size_t close = pattern.find(c, i + 1);
            out.append(pattern.substr(i + 1, close - i - 1));
            i = close;
        } else if (c == '\\') {
            if (i + 1 < pattern.size()) out += pattern[++i];
        } else if (c == '.') {
            inFraction = true;
            // The point goes when no decimal shows: 5 under "0.##" is "5".
            if (fractionShown > 0) out += '.';
        } else if (c == '0' || c == '#') {
            if (inFraction) {
                if (fraction < fractionShown) out += FractionDigit(d, fraction);
                ++fraction;
            } else {
                long index = wholeStart + slot;
                if (slot == 0 && index > 0) out.append(whole, 0, static_cast<size_t>(index));
                if (index >= 0) out += whole[static_cast<size_t>(index)];
                ++slot;
            }
        } else {
            out += c;
        }
    }
    if (integerSlots == 0 && !whole.empty()) {
        // A pattern without integer placeholders still shows the integer part, before the point.
        size_t at = d.negative ? 1 : 0;
        out.insert(at, whole);
    }
    return out;
}

// ---- Standard items

struct Item {
    char kind = 0;       // 'F', 'D', 'X', 'x', or 0 for a custom pattern
    int precision = -1;  // -1 when absent
};

// A letter followed by at most two digits is a standard item; anything else is a custom pattern.
Item ParseItem(std::string_view item) {
    Item r;
    if (item.empty() || !std::isalpha(static_cast<unsigned char>(item[0]))) return r;
    std::string_view digits = item.substr(1);
    // r still has kind 0 here, so a longer text such as "F100" is treated as a custom pattern.
    if (digits.size() > 2) return r;
    for (char c : digits)
        if (c < '0' || c > '9') return r;
    char k = item[0];
    // F and D ignore case. X and x stay apart, because they choose the case of the hexadecimal
    // letters.
    if (k == 'f') k = 'F';
    if (k == 'd') k = 'D';
    // A text shaped like a standard item throws for any other letter: "N2" is an error, not
    // literal text.
    if (k != 'F' && k != 'D' && k != 'X' && k != 'x')
        throw FormatError("unsupported format item \"" + std::string(item) + "\"");
    r.kind = k;
    if (!digits.empty()) r.precision = std::stoi(std::string(digits));
    return r;
}

std::string Hexadecimal(uint64_t bits, bool upper, int minDigits) {
    // 64 bits need at most 16 hexadecimal digits. to_chars writes no closing NUL, so the string is
    // built up to r.ptr.
    char buf[17];
    auto r = std::to_chars(buf, buf + sizeof buf, bits, 16);
    std::string s(buf, r.ptr);
    if (upper) s = AsciiUpper(s);
    // minDigits is -1 when the item has no precision, which pads nothing. The comparison is made
    // in int, since as a size_t the -1 would be a huge width.
    if (static_cast<int>(s.size()) < minDigits) s.insert(0, static_cast<size_t>(minDigits) - s.size(), '0');
    return s;
}

// Decimal items use magnitude and sign, hexadecimal ones use bits, which the caller passes at the
// argument's own width: an int32 of -1 under "X" is "FFFFFFFF", not sixteen digits.
std::string IntegerText(uint64_t magnitude, bool negative, uint64_t bits, std::string_view itemText) {
    if (itemText.empty()) return (negative ? "-" : "") + std::to_string(magnitude);
    Item item = ParseItem(itemText);
    switch (item.kind) {
        case 'D': {
            std::string s = std::to_string(magnitude);
            // The precision counts digits and leaves out the sign: -5 under "D3" is "-005".
            if (static_cast<int>(s.size()) < item.precision)
                s.insert(0, static_cast<size_t>(item.precision) - s.size(), '0');
            return (negative ? "-" : "") + s;
        }
        case 'X':
        case 'x':
            return Hexadecimal(bits, item.kind == 'X', item.precision);
        case 'F':
            return FixedText(FromUnsigned(magnitude, negative), item.precision < 0 ? 2 : item.precision);
        default:
            return CustomText(FromUnsigned(magnitude, negative), itemText);
    }
}

template <class F>
std::string FloatingText(F v, std::string_view itemText) {
    if (auto s = NonFiniteText(static_cast<double>(v))) {
        if (!itemText.empty()) ParseItem(itemText);  // still refuse an unsupported item
        return *s;
    }
    // Converted at its own width: 0.1f has the single digit "1", whereas widening it to double
    // first would bring out 0.10000000149011612.
    Decimal d = FromFloating(v);
    // A float switches to an exponent from 1e7, a double from 1e15.
    if (itemText.empty()) return DefaultText(d, std::is_same_v<F, float> ? 7 : 15);
    Item item = ParseItem(itemText);
    switch (item.kind) {
        case 'F':
            return FixedText(d, item.precision < 0 ? 2 : item.precision);
        case 'D':
        case 'X':
        case 'x':
            throw FormatError("format item \"" + std::string(itemText) + "\" needs an integer");
        default:
            return CustomText(d, itemText);
    }
}

void Pad(std::string& out, const std::string& text, int alignment) {
    // A positive alignment puts the blanks in front, a negative one behind, and zero adds none.
    // The width is measured with Utf16Length, not in bytes, and a text longer than the width is
    // kept whole.
    size_t width = static_cast<size_t>(std::abs(alignment));
    size_t length = Utf16Length(text);
    size_t fill = length < width ? width - length : 0;
    if (alignment > 0) out.append(fill, ' ');
    out += text;
    if (alignment < 0) out.append(fill, ' ');
}

// Being noreturn, it lets FormatList use a value straight after the test that called this.
[[noreturn]] void Bad(std::string_view format, const std::string& why) {
    throw FormatError("bad composite format \"" + std::string(format) + "\": " + why);
}

}  // namespace

// ---- FormatArg and composite formatting

std::string FormatArg::ToText(std::string_view item) const {
    // Bools and strings ignore the item, so "{0:D3}" with a string writes the string as it is.
    // Numbers pass theirs on, and an unsupported one throws.
    return std::visit(
        [&](const auto& v) -> std::string {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, bool>)
                return BoolText(v);
            else if constexpr (std::is_same_v<T, std::string>)
                return v;
            else if constexpr (std::is_same_v<T, int32_t>)
                return IntegerText(Magnitude(v), v < 0, static_cast<uint32_t>(v), item);
            else if constexpr (std::is_same_v<T, int64_t>)
                return IntegerText(Magnitude(v), v < 0, static_cast<uint64_t>(v), item);
            else if constexpr (std::is_same_v<T, uint64_t>)
                return IntegerText(v, false, v, item);
            else
                return FloatingText(v, item);
        },
        m_value);
}

// Walks the format once, each branch moving i past what it consumed. A placeholder is an index, an
// optional ",alignment" and an optional ":item". It ends at the first '}', so an item can't
// contain one, even in quotes.
std::string FormatList(std::string_view format, std::span<const FormatArg> args) {
    std::string out;
    out.reserve(format.size() + 16 * args.size());
    size_t i = 0;
    while (i < format.size()) {
        char c = format[i];
        if (c == '}') {
            if (i + 1 < format.size() && format[i + 1] == '}') {
                out += '}';
                i += 2;
                continue;
            }
            Bad(format, "unmatched \"}\" at " + std::to_string(i));
        }
        if (c != '{') {
            // Copies up to the next brace in one piece. c is not a brace here, so at least one
            // character is taken and the loop advances.
            size_t next = format.find_first_of("{}", i);
            if (next == std::string_view::npos) next = format.size();
            out.append(format.substr(i, next - i));
            i = next;
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '{') {
            out += '{';
            i += 2;
            continue;
        }
        size_t close = format.find('}', i);
        if (close == std::string_view::npos) Bad(format, "unmatched \"{\" at " + std::to_string(i));
        std::string_view body = format.substr(i + 1, close - i - 1);
        if (body.find('{') != std::string_view::npos) Bad(format, "\"{\" inside a placeholder");
        std::string_view itemText;
        // The item is cut off first, so that a comma inside it isn't taken for the alignment.
        if (size_t colon = body.find(':'); colon != std::string_view::npos) {
            itemText = body.substr(colon + 1);
            body = body.substr(0, colon);
        }
        int alignment = 0;
        if (size_t comma = body.find(','); comma != std::string_view::npos) {
            std::string_view a = Trim(body.substr(comma + 1));
            auto parsed = TryParseInt32(a);
            // TryParseInt32 accepts a leading '+', which is refused here. Widening keeps abs
            // defined for the lowest int32, and the bound limits how many blanks Pad can add.
            if (!parsed || a.empty() || a[0] == '+' || std::abs(static_cast<int64_t>(*parsed)) > 100000)
                Bad(format, "bad alignment \"" + std::string(a) + "\"");
            alignment = *parsed;
            body = body.substr(0, comma);
        }
        // Blanks may follow the index but not come before it: "{0 ,5}" is accepted and "{ 0}" is
        // not.
        body = TrimEnd(body);
        size_t index = 0;
        auto r = std::from_chars(body.data(), body.data() + body.size(), index);
        if (body.empty() || r.ec != std::errc{} || r.ptr != body.data() + body.size() || body[0] == '+')
            Bad(format, "placeholder without an index at " + std::to_string(i));
        if (index >= args.size())
            Bad(format, "placeholder {" + std::to_string(index) + "} but " + std::to_string(args.size()) +
                            (args.size() == 1 ? " argument" : " arguments"));
        Pad(out, args[index].ToText(itemText), alignment);
        i = close + 1;
    }
    return out;
}

// ---- Number texts

std::string BoolText(bool v) {
    return v ? "True" : "False";
}

std::string Fixed(double v, int decimals) {
    // 99 is also the largest precision a two-digit format item can give.
    if (decimals < 0 || decimals > 99) throw ArgumentError("decimals must be 0 to 99");
    if (auto s = NonFiniteText(v)) return *s;
    return FixedText(FromFloating(v), decimals);
}

std::string Pattern(double v, std::string_view pattern) {
    // NaN and the infinities return before the pattern is read, so a malformed pattern throws only
    // for finite values.
    if (auto s = NonFiniteText(v)) return *s;
    return CustomText(FromFloating(v), pattern);
}

std::string General(double v, int significantDigits) {
    if (significantDigits < 1) significantDigits = 1;
    char buf[512];
    // The general form chooses between fixed and exponent as printf's %g does: 1234.5 with 3
    // digits is "1.23e+03". When the text doesn't fit in the buffer, to_chars reports an error and
    // the text is not cut.
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, significantDigits);
    if (r.ec != std::errc{}) throw ArgumentError("too many significant digits");
    return std::string(buf, r.ptr);
}

std::string Shortest(double v) {
    // Without a precision, to_chars writes the fewest digits that read back as the same value, so
    // 64 bytes are plenty.
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

std::string Shortest(float v) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// ---- Parsing

namespace {

template <class T>
std::optional<T> ParseInteger(std::string_view text) {
    text = Trim(text);
    bool plus = !text.empty() && text[0] == '+';
    // from_chars takes a '-' but no '+', so the plus is removed by hand. Without the test below,
    // "+-5" would then be read as -5.
    if (plus) text.remove_prefix(1);
    if (text.empty() || (plus && text[0] == '-')) return std::nullopt;
    const char* first = text.data();
    if (*first == '-' && text.size() == 1) return std::nullopt;
    T value{};
    auto r = std::from_chars(first, first + text.size(), value);
    // The number must use up the text: "12a" stops at 'a' and is refused. A value outside the
    // range of T sets ec and is refused too.
    if (r.ec != std::errc{} || r.ptr != first + text.size()) return std::nullopt;
    return value;
}

template <class T>
T OrThrow(std::optional<T> v, std::string_view text, const char* what) {
    // The message quotes the text as the caller passed it, blanks included, and what finishes the
    // sentence.
    if (!v) throw FormatError("\"" + std::string(text) + "\" is not " + what);
    return *v;
}

}  // namespace

std::optional<int32_t> TryParseInt32(std::string_view text) {
    return ParseInteger<int32_t>(text);
}
std::optional<int64_t> TryParseInt64(std::string_view text) {
    return ParseInteger<int64_t>(text);
}

std::optional<double> TryParseDouble(std::string_view text) {
    text = Trim(text);
    bool plus = !text.empty() && text[0] == '+';
    if (plus) text.remove_prefix(1);
    // After a removed '+', start stays 0, so a '-' found there fails the test for a digit or
    // point.
    size_t start = !plus && !text.empty() && text[0] == '-' ? 1 : 0;
    // Only digits or a point may begin the number: this refuses "inf", "nan" and "-+1".
    if (text.size() <= start ||
        !(std::isdigit(static_cast<unsigned char>(text[start])) || text[start] == '.'))
        return std::nullopt;
    double value = 0;
    auto r = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    // Exponents are read, as in "1e3". "1,5" and "0x10" stop early and are refused, as is "1e400",
    // which is out of a double's range.
    if (r.ec != std::errc{} || r.ptr != text.data() + text.size()) return std::nullopt;
    return value;
}

// Two words are known; other spellings such as "1" or "yes" give an empty result.
std::optional<bool> TryParseBool(std::string_view text) {
    text = Trim(text);
    if (EqualsIgnoreCase(text, "true")) return true;
    if (EqualsIgnoreCase(text, "false")) return false;
    return std::nullopt;
}

int32_t ParseInt32(std::string_view text) {
    return OrThrow(TryParseInt32(text), text, "a 32-bit integer");
}
int64_t ParseInt64(std::string_view text) {
    return OrThrow(TryParseInt64(text), text, "a 64-bit integer");
}
double ParseDouble(std::string_view text) {
    return OrThrow(TryParseDouble(text), text, "a number");
}
bool ParseBool(std::string_view text) {
    return OrThrow(TryParseBool(text), text, "True or False");
}

// ---- Dates

namespace {

// Indexed from 0, so a month number is one more than its index here.
constexpr const char* kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};
// Sunday is 0, which has to match the result of DayOfWeek.
constexpr const char* kDays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                 "Thursday", "Friday", "Saturday"};

// month must be 1 to 12, as it indexes the table. Century years are leap years only when divisible
// by 400: 2000 is one, 1900 isn't.
int DaysInMonth(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

// The order matters: && stops at a bad month before DaysInMonth uses it as an index. A second of
// 60 is refused, and the year has no limit here.
bool Valid(const DateParts& d) {
    return d.month >= 1 && d.month <= 12 && d.day >= 1 && d.day <= DaysInMonth(d.year, d.month) &&
           d.hour >= 0 && d.hour <= 23 && d.minute >= 0 && d.minute <= 59 && d.second >= 0 &&
           d.second <= 59 && d.millisecond >= 0 && d.millisecond <= 999;
}

void Check(const DateParts& d) {
    if (!Valid(d))
        throw ArgumentError("date parts out of range: " + std::to_string(d.year) + "-" +
                            std::to_string(d.month) + "-" + std::to_string(d.day) + " " +
                            std::to_string(d.hour) + ":" + std::to_string(d.minute) + ":" +
                            std::to_string(d.second) + "." + std::to_string(d.millisecond));
}

int64_t DaysFromCivil(int year, int month, int day) {
    using namespace std::chrono;
    // sys_days counts from 1970-01-01 as day 0, so earlier dates give negative numbers.
    return sys_days{std::chrono::year{year} / std::chrono::month{static_cast<unsigned>(month)} /
                    std::chrono::day{static_cast<unsigned>(day)}}
        .time_since_epoch()
        .count();
}

std::string Padded(long v, size_t width) {
    std::string s = std::to_string(v < 0 ? -v : v);
    if (s.size() < width) s.insert(0, width - s.size(), '0');
    return v < 0 ? "-" + s : s;
}

}  // namespace

int DayOfWeek(const DateParts& date) {
    int64_t days = DaysFromCivil(date.year, date.month, date.day);
    // days % 7 can be as low as -6. Adding 11, which is 4 + 7, makes it positive and puts day 0 on
    // index 4. For 1969-12-31, day -1, (-1 + 11) % 7 is 3, Wednesday.
    return static_cast<int>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
}

std::string FormatDate(const DateParts& d, std::string_view pattern) {
    Check(d);
    std::string out;
    for (size_t i = 0; i < pattern.size();) {
        char c = pattern[i];
        // The length of a run of equal letters chooses the form: for a Sunday the 6th, "d" is "6",
        // "dd" is "06" and "ddd" is "Sun".
        size_t run = 1;
        while (i + run < pattern.size() && pattern[i + run] == c)
            ++run;
        switch (c) {
            case 'y':
                // For 2005, "y" gives "5", "yy" gives "05" and "yyyy" gives "2005".
                if (run == 1)
                    out += std::to_string(d.year % 100);
                else if (run == 2)
                    out += Padded(d.year % 100, 2);
                else
                    out += Padded(d.year, run);
                break;
            case 'M':
                if (run >= 4)
                    out += kMonths[d.month - 1];
                else if (run == 3)
                    out += std::string_view(kMonths[d.month - 1]).substr(0, 3);
                else
                    out += Padded(d.month, run);
                break;
            case 'd':
                if (run >= 4)
                    out += kDays[DayOfWeek(d)];
                else if (run == 3)
                    out += std::string_view(kDays[DayOfWeek(d)]).substr(0, 3);
                else
                    out += Padded(d.day, run);
                break;
            case 'H':
                out += Padded(d.hour, std::min<size_t>(run, 2));
                break;
            case 'h':
                // On the 12-hour clock, hours 0 and 12 are both written as 12.
                out += Padded(d.hour % 12 == 0 ? 12 : d.hour % 12, std::min<size_t>(run, 2));
                break;
            case 'm':
                out += Padded(d.minute, std::min<size_t>(run, 2));
                break;
            case 's':
                out += Padded(d.second, std::min<size_t>(run, 2));
                break;
            case 'f': {
                if (run > 7) throw FormatError("date pattern with more than seven \"f\"");
                // Three digits and four zeros fill the seven places allowed. Shorter runs cut and
                // don't round: 129 ms under "ff" is "12".
                std::string ms = Padded(d.millisecond, 3) + "0000";
                out += ms.substr(0, run);
                break;
            }
            case 't':
                out += d.hour < 12 ? (run == 1 ? "A" : "AM") : (run == 1 ? "P" : "PM");
                break;
            case '\'':
            case '"': {
                size_t close = pattern.find(c, i + 1);
                if (close == std::string_view::npos) throw FormatError("unterminated quote in date pattern");
                out.append(pattern.substr(i + 1, close - i - 1));
                // Moves on by itself, as the i += run below would step by the number of adjacent
                // quotes and not past the quoted text.
                i = close + 1;
                continue;
            }
            case '\\':
                if (i + 1 < pattern.size()) out += pattern[i + 1];
                // Steps over the backslash and the character it protects. After a backslash at the
                // very end, i passes pattern.size(), which ends the loop.
                i += 2;
                continue;
            default:
                out.append(run, c);
                break;
        }
        i += run;
    }
    return out;
}

int64_t ToUnixSeconds(const DateParts& d) {
    Check(d);
    // The parts are taken as UTC and the milliseconds are dropped. The day count is an int64, so
    // the multiplication by 86400 is done in 64 bits.
    return DaysFromCivil(d.year, d.month, d.day) * 86400 + d.hour * 3600 + d.minute * 60 + d.second;
}

DateParts FromUnixSeconds(int64_t seconds) {
    using namespace std::chrono;
    int64_t days = seconds / 86400, rest = seconds % 86400;
    // Division rounds toward zero, so a time before 1970 has to move to the day before. -1 gives
    // day 0 and rest -1, corrected to day -1 and rest 86399, which is 23:59:59.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    year_month_day ymd{sys_days{std::chrono::days{days}}};
    DateParts d;
    d.year = static_cast<int>(ymd.year());
    d.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
    d.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
    d.hour = static_cast<int>(rest / 3600);
    d.minute = static_cast<int>(rest / 60 % 60);
    d.second = static_cast<int>(rest % 60);
    return d;
}

std::string FormatHttpDate(int64_t unixSeconds) {
    // GMT is quoted because its M would otherwise be replaced by the month. 784111777 gives "Sun,
    // 06 Nov 1994 08:49:37 GMT".
    return FormatDate(FromUnixSeconds(unixSeconds), "ddd, dd MMM yyyy HH:mm:ss 'GMT'");
}

namespace {

// A small cursor over the date text.
struct Reader {
    std::string_view s;
    // Moves only past text that matched, so it stays within s, and after a failed read the same
    // place can be tried as something else.
    size_t at = 0;

    bool Literal(std::string_view lit) {
        if (s.substr(at, lit.size()) != lit) return false;
        at += lit.size();
        return true;
    }
    // Exactly `count` digits (or, with padBlank, a blank followed by count - 1 digits).
    std::optional<int> Number(size_t count, bool padBlank = false) {
        if (at + count > s.size()) return std::nullopt;
        int v = 0;
        for (size_t i = 0; i < count; ++i) {
            char c = s[at + i];
            // The blank counts as a leading zero: " 6" gives 6.
            if (padBlank && i == 0 && c == ' ' && count > 1) continue;
            if (c < '0' || c > '9') return std::nullopt;
            v = v * 10 + (c - '0');
        }
        at += count;
        return v;
    }
    // One of the names, by its first three letters (case-sensitive, as HTTP writes them).
    std::optional<int> ShortName(const char* const* names, int count) {
        for (int i = 0; i < count; ++i)
            if (Literal(std::string_view(names[i]).substr(0, 3))) return i;
        return std::nullopt;
    }
    std::optional<int> LongDay() {
        for (int i = 0; i < 7; ++i)
            if (Literal(kDays[i])) return i;
        return std::nullopt;
    }
    bool End() const { return at == s.size(); }
};

// The weekday name is read but not checked against the date: a server's wrong name costs nothing.
std::optional<int64_t> Finish(DateParts d, int /*weekday*/) {
    // Tested first so that an impossible date, such as 31 February, gives an empty result;
    // ToUnixSeconds would throw for it.
    if (!Valid(d)) return std::nullopt;
    return ToUnixSeconds(d);
}

bool Time(Reader& r, DateParts& d) {
    auto h = r.Number(2);
    if (!h || !r.Literal(":")) return false;
    auto m = r.Number(2);
    if (!m || !r.Literal(":")) return false;
    auto s = r.Number(2);
    if (!s) return false;
    // Stored once the whole time has been read. Ranges are left to Finish: 25:00:00 passes here
    // and is refused there.
    d.hour = *h;
    d.minute = *m;
    d.second = *s;
    return true;
}

}  // namespace

std::optional<int64_t> ParseHttpDate(std::string_view text) {
    // Tries three layouts, each with a fresh Reader at the start of the text. The weekday and the
    // separator after it pick the layout; from then on a mismatch ends the parse and no other
    // layout is tried.
    text = Trim(text);
    DateParts d;
    {  // IMF-fixdate: Sun, 06 Nov 1994 08:49:37 GMT
        Reader r{text};
        auto wd = r.ShortName(kDays, 7);
        // "Sunday, 06-Nov-94" also matches "Sun" but goes on with "day" instead of ", ", so it
        // falls through to the next layout.
        if (wd && r.Literal(", ")) {
            auto day = r.Number(2);
            if (!day || !r.Literal(" ")) return std::nullopt;
            auto month = r.ShortName(kMonths, 12);
            if (!month || !r.Literal(" ")) return std::nullopt;
            auto year = r.Number(4);
            if (!year || !r.Literal(" ") || !Time(r, d) || !r.Literal(" GMT") || !r.End())
                return std::nullopt;
            d.year = *year;
            // ShortName returns an index from 0, while DateParts counts months from 1.
            d.month = *month + 1;
            d.day = *day;
            return Finish(d, *wd);
        }
    }
    {  // RFC 850: Sunday, 06-Nov-94 08:49:37 GMT
        Reader r{text};
        auto wd = r.LongDay();
        if (wd && r.Literal(", ")) {
            auto day = r.Number(2);
            if (!day || !r.Literal("-")) return std::nullopt;
            auto month = r.ShortName(kMonths, 12);
            if (!month || !r.Literal("-")) return std::nullopt;
            auto year = r.Number(2);
            if (!year || !r.Literal(" ") || !Time(r, d) || !r.Literal(" GMT") || !r.End())
                return std::nullopt;
            // Two-digit years split at 70: 94 is 1994, 70 is 1970 and 69 is 2069.
            d.year = *year + (*year < 70 ? 2000 : 1900);
            d.month = *month + 1;
            d.day = *day;
            return Finish(d, *wd);
        }
    }
    {  // asctime: Sun Nov  6 08:49:37 1994
        Reader r{text};
        auto wd = r.ShortName(kDays, 7);
        if (!wd || !r.Literal(" ")) return std::nullopt;
        auto month = r.ShortName(kMonths, 12);
        if (!month || !r.Literal(" ")) return std::nullopt;
        // padBlank accepts a one-digit day filled with a blank, which the other two layouts
        // refuse.
        auto day = r.Number(2, true);
        if (!day || !r.Literal(" ") || !Time(r, d) || !r.Literal(" ")) return std::nullopt;
        auto year = r.Number(4);
        if (!year || !r.End()) return std::nullopt;
        d.year = *year;
        d.month = *month + 1;
        d.day = *day;
        return Finish(d, *wd);
    }
}

}  // namespace engine::text
