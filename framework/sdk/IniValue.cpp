/*
 * Converts between typed values and the text kept in Value. The To methods call the TryConvert
 * methods, which deal with null and then read the text; nothing is cached, so a changed Value
 * shows at the next call. Number and boolean readings trim white space but keep quotes, so a
 * quoted "true" is no boolean although GetString would unquote it.
 */
#include "framework/sdk/IniValue.h"

#include <cmath>
#include <limits>

#include "engine/text/Format.h"
#include "engine/text/Text.h"
#include "framework/sdk/CaseInsensitiveStringComparer.h"

namespace KVPublic {

const IniValue IniValue::Default{};

// Not widened to double first: 0.1f would then come out as 0.10000000149011612.
IniValue::IniValue(float v) : Value(engine::text::FormatArg(v).ToText()) {}
IniValue::IniValue(double v) : Value(engine::text::FormatArg(v).ToText()) {}

std::string IniValue::GetString(bool allowOuterQuotes, bool preserveWhitespace) const {
    if (!Value) return {};
    std::string_view v = *Value;
    std::string_view trimmed = CaseInsensitiveStringComparer::Trim(v);
    std::string_view result = v;
    // The size test keeps a lone quote from counting as both ends of a pair. With whitespace
    // preserved, a quoted " a " gives " a "; otherwise "a".
    if (allowOuterQuotes && trimmed.size() >= 2 && trimmed.front() == '"' && trimmed.back() == '"')
        result = trimmed.substr(1, trimmed.size() - 2);
    if (!preserveWhitespace) result = CaseInsensitiveStringComparer::Trim(result);
    return std::string(result);
}

IniValue::Parsed<int32_t> IniValue::TryParseInt(std::string_view text) {
    auto v = engine::text::TryParseInt32(CaseInsensitiveStringComparer::Trim(text));
    return v ? Parsed<int32_t>{true, *v} : Parsed<int32_t>{false, 0};
}

IniValue::Parsed<double> IniValue::TryParseDouble(std::string_view text) {
    auto v = engine::text::TryParseDouble(CaseInsensitiveStringComparer::Trim(text));
    return v ? Parsed<double>{true, *v} : Parsed<double>{false, std::numeric_limits<double>::quiet_NaN()};
}

IniValue::Parsed<int32_t> IniValue::TryConvertInt() const {
    if (!Value) return {false, 0};
    return TryParseInt(*Value);
}

// Accepts the "True" and "False" that the bool constructor writes, in any letter case; "1" or
// "yes" fails, and ToBool then returns its fallback.
IniValue::Parsed<bool> IniValue::TryConvertBool() const {
    if (!Value) return {false, false};
    std::string t = engine::text::AsciiLower(CaseInsensitiveStringComparer::Trim(*Value));
    if (t == "true") return {true, true};
    if (t == "false") return {true, false};
    return {false, false};
}

IniValue::Parsed<double> IniValue::TryConvertDouble() const {
    if (!Value) return {false, 0};
    return TryParseDouble(*Value);
}

int32_t IniValue::ToInt(int32_t valueIfInvalid) const {
    auto p = TryConvertInt();
    return p.success ? p.result : valueIfInvalid;
}

bool IniValue::ToBool(bool valueIfInvalid) const {
    auto p = TryConvertBool();
    return p.success ? p.result : valueIfInvalid;
}

double IniValue::ToDouble(double valueIfInvalid) const {
    auto p = TryConvertDouble();
    return p.success ? p.result : valueIfInvalid;
}

}  // namespace KVPublic
