#pragma once
// Composite formatting, invariant number texts and date texts of the platform layer.
//
// Composite formats: "{index[,alignment][:format]}" placeholders numbered from 0, "{{" and "}}" for braces.
// An alignment pads with blanks to that width (counted in UTF-16 code units), on the left when positive and
// on the right when negative. A placeholder without an argument, an unmatched brace or an unsupported format
// item throws engine::FormatError; callers that log catch it.
//
// Number texts are culture-invariant: "." as the decimal point, "-" as the sign, no group separators.
//
// Rounding: a floating-point value is first taken as its shortest round-trip decimal digits (the digits that
// read back to the same value, so 2.675 is "2.675" and not the binary neighbour 2.67499999...), and those
// digits are rounded half away from zero. A result that rounds to zero has no sign.
//
// Format items ("{0:item}", or FormatArg::ToText(item)):
//   F[n]   fixed point with n decimals (2 when n is absent), any number:       F1 of 2.25 -> "2.3"
//   D[n]   decimal integer, at least n digits, integers only:                 D3 of -7  -> "-007"
//   X[n]/x[n]  hexadecimal integer, upper/lower case, at least n digits; a negative value is written in two's
//          complement of its own width (32 bits for int32, 64 for int64):  X of 255 -> "FF", x of -1 ->
//          "ffffffff"
//   custom patterns of "0" (a digit always shown), "#" (a digit shown when significant) and one ".", with
//   other
//          characters copied ('quoted' text and \c escapes copied literally): "0.##", "#0.00", "# ", "000".
//          The integer part gets all its digits; "," "%" "E" and ";" are not supported.
// bool and text arguments ignore the item. Without an item: integers in decimal; bool as "True"/"False";
// double and float in their shortest round-trip digits, in fixed notation when the decimal exponent is in
// [-4, 15) for a double or [-4, 7) for a float, else as "d.dddE+XX" (0.0001, 1E-05, 1E+20, 1.5E-07); NaN,
// Infinity, -Infinity.
#include <array>
#include <concepts>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace engine::text {

// One argument of a composite format: a number, a bool or a text (held by copy).
class FormatArg {
public:
    using Value = std::variant<bool, int32_t, int64_t, uint64_t, float, double, std::string>;

    FormatArg(bool v) : m_value(v) {}
    template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char> && !std::same_as<T, char8_t> &&
             !std::same_as<T, char16_t> && !std::same_as<T, char32_t> && !std::same_as<T, wchar_t>)
        FormatArg(T v)
        : m_value(Widen(v)) {}
    FormatArg(float v) : m_value(v) {}
    FormatArg(double v) : m_value(v) {}
    FormatArg(char c) : m_value(std::string(1, c)) {}
    FormatArg(const char* text) : m_value(std::string(text ? text : "")) {}
    FormatArg(std::string_view text) : m_value(std::string(text)) {}
    FormatArg(const std::string& text) : m_value(text) {}
    FormatArg(std::string&& text) : m_value(std::move(text)) {}

    const Value& Get() const { return m_value; }
    // The argument's text under a format item (empty: its default text). FormatError for an unsupported item.
    std::string ToText(std::string_view item = {}) const;

private:
    template <class T>
    static Value Widen(T v) {
        if constexpr (std::is_signed_v<T>) {
            if constexpr (sizeof(T) <= 4)
                return static_cast<int32_t>(v);
            else
                return static_cast<int64_t>(v);
        } else {
            if constexpr (sizeof(T) <= 4)
                return static_cast<int64_t>(v);
            else
                return static_cast<uint64_t>(v);
        }
    }

    Value m_value;
};

std::string FormatList(std::string_view format, std::span<const FormatArg> args);

template <class... Args>
std::string Format(std::string_view format, const Args&... args) {
    const std::array<FormatArg, sizeof...(Args)> list{FormatArg(args)...};
    return FormatList(format, list);
}

// ---- Number texts

std::string BoolText(bool v);               // "True" / "False"
std::string Fixed(double v, int decimals);  // the F item: Fixed(2.675, 2) == "2.68"
// A custom pattern of the kind described above: Pattern(3.5, "0.##") == "3.5", Pattern(2, "#0.00") == "2.00".
std::string Pattern(double v, std::string_view pattern);
// As printf's "%.<n>g": n significant digits rounded to nearest (ties to even on the exact binary value),
// trailing zeros removed, exponent form "1e+20" outside [-4, n). General(v, 7) is "%.7g", General(v, 15) is
// "%.15G" lower-cased.
std::string General(double v, int significantDigits);
// The shortest text that reads back to the same value, fixed or exponent form, whichever is shorter
// ("0.1", "100", "1e+20", "1.5e-07"; "inf", "-inf", "nan").
std::string Shortest(double v);
std::string Shortest(float v);

// ---- Parsing (invariant; blanks around the text allowed; an optional leading "+" or "-")

// Decimal digits only: no group separators, no decimal point, no hexadecimal; out of range fails.
std::optional<int32_t> TryParseInt32(std::string_view text);
std::optional<int64_t> TryParseInt64(std::string_view text);
// Digits with an optional "." and an optional exponent ("1.5", ".5", "5.", "1e-3"); no group separators, no
// "inf"/"nan", no hexadecimal; a value beyond the range of a double fails.
std::optional<double> TryParseDouble(std::string_view text);
// "True" or "False" in any case.
std::optional<bool> TryParseBool(std::string_view text);
// The same, throwing FormatError naming the text.
int32_t ParseInt32(std::string_view text);
int64_t ParseInt64(std::string_view text);
double ParseDouble(std::string_view text);
bool ParseBool(std::string_view text);

// ---- Dates

// A calendar date and time of day, proleptic Gregorian. The caller reads the clock; this only writes texts.
struct DateParts {
    int year = 1, month = 1, day = 1;
    int hour = 0, minute = 0, second = 0, millisecond = 0;
    bool operator==(const DateParts&) const = default;
};

// Writes the parts by a custom pattern of runs of letters (invariant, English names):
//   yyyy 4-digit year (yyyyy and more: padded to that width), yy two last digits, y last digits unpadded;
//   MMMM month name, MMM its first three letters, MM/M month number padded/unpadded; dddd weekday name,
//   ddd its first three letters, dd/d day padded/unpadded; HH/H hour 0-23, hh/h hour 1-12, mm/m minute,
//   ss/s second, f to fffffff fractions of the second (digits past milliseconds are 0), tt AM/PM, t A/P.
// 'quoted' or "quoted" text and \c are copied literally, as is any other character (":" "/" "-" blanks).
// ArgumentError when a part is out of range (month 1-12, day within its month, hour 0-23, minute and second
// 0-59, millisecond 0-999).
std::string FormatDate(const DateParts& date, std::string_view pattern);
int DayOfWeek(const DateParts& date);  // 0 Sunday .. 6 Saturday

// Conversions between parts taken as UTC and seconds since 1970-01-01 00:00:00 UTC (milliseconds dropped).
int64_t ToUnixSeconds(const DateParts& date);
DateParts FromUnixSeconds(int64_t seconds);

// HTTP dates (Last-Modified and the like). Writing gives the IMF-fixdate form "Sun, 06 Nov 1994 08:49:37
// GMT". Reading takes that form and the two obsolete forms HTTP recipients must accept, RFC 850
// ("Sunday, 06-Nov-94 08:49:37 GMT", a two-digit year 70-99 is 19xx, 00-69 is 20xx) and asctime
// ("Sun Nov  6 08:49:37 1994"); nullopt for anything else or an impossible date. The weekday name must be
// one, but is not checked against the date.
std::string FormatHttpDate(int64_t unixSeconds);
std::optional<int64_t> ParseHttpDate(std::string_view text);

}  // namespace engine::text
