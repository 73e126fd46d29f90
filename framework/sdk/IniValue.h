#pragma once
// KVPublic::IniValue: one value of an INI document, its text (which may be null) and the typed readings of
// it.
#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace KVPublic {

class IniValue {
public:
    template <class T>
    struct Parsed {
        bool success = false;
        T result{};
    };

    std::optional<std::string> Value;  // null: no text at all
    static const IniValue Default;     // the null value

    IniValue() = default;
    IniValue(std::nullopt_t) {}
    IniValue(std::string text) : Value(std::move(text)) {}
    IniValue(const char* text) : Value(text ? std::optional<std::string>(text) : std::nullopt) {}
    IniValue(std::string_view text) : Value(std::string(text)) {}
    // Integers of 8, 16 and 32 bits, as invariant decimal text (no 64-bit conversion).
    template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char> && sizeof(T) <= 4) IniValue(T v)
        : Value(std::to_string(v)) {}
    // Shortest round-trip text with "." ("1.5", "1E+20"); booleans are "True" / "False".
    IniValue(float v);
    IniValue(double v);
    IniValue(bool v) : Value(v ? "True" : "False") {}

    // The text, "" for null.
    std::string ToString() const { return Value.value_or(std::string()); }

    // Trimmed; one pair of outer double quotes removed (when allowed and the trimmed text has at least two
    // characters); then trimmed again unless whitespace is preserved. Null gives "".
    std::string GetString() const { return GetString(true, false); }
    std::string GetString(bool preserveWhitespace) const { return GetString(true, preserveWhitespace); }
    std::string GetString(bool allowOuterQuotes, bool preserveWhitespace) const;

    int32_t ToInt(int32_t valueIfInvalid = 0) const;
    bool ToBool(bool valueIfInvalid = false) const;
    double ToDouble(double valueIfInvalid = 0) const;
    // success false with 0 / false for null; for a failed parse 0, false or NaN.
    Parsed<int32_t> TryConvertInt() const;
    Parsed<bool> TryConvertBool() const;
    Parsed<double> TryConvertDouble() const;

    // Decimal 32-bit integers with an optional sign and white space around (no separators, hexadecimal or
    // point); doubles with an optional sign, "." and an exponent.
    static Parsed<int32_t> TryParseInt(std::string_view text);
    static Parsed<double> TryParseDouble(std::string_view text);

    bool operator==(const IniValue& other) const = default;
};

}  // namespace KVPublic
