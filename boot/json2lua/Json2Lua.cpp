#include "boot/json2lua/Json2Lua.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "engine/Errors.h"
#include "engine/Log.h"

namespace VAvivozozo {
namespace {

using Kind = engine::Json::value_t;

// The Lua text of a floating-point number: the shortest digits that read back to the same double, in
// positional notation when the decimal exponent is from -4 to 14 ("1" for 1.0, "0.0001", "0.3"), otherwise
// as d.ddde±XX ("1e+20", "1e-05"); "." in every locale, lower case. Returns the length written to `out`
// (at least 40 bytes).
size_t FormatDouble(double d, char* out) {
    // A whole number below 10^15 (the usual case): its digits are the shortest that read back, in positional
    // notation; -0 keeps its sign.
    if (d > -1e15 && d < 1e15 && d == std::trunc(d)) {
        if (d == 0 && std::signbit(d)) {
            std::memcpy(out, "-0", 2);
            return 2;
        }
        return static_cast<size_t>(std::to_chars(out, out + 40, static_cast<int64_t>(d)).ptr - out);
    }
    // In the range of positional notation the shortest form is usually positional already.
    double magnitude = std::fabs(d);
    if (magnitude >= 1e-4 && magnitude < 1e15) {
        auto plain = std::to_chars(out, out + 40, d);
        size_t len = static_cast<size_t>(plain.ptr - out);
        if (!std::memchr(out, 'e', len)) return len;
    }
    char sci[40];
    auto res = std::to_chars(sci, sci + sizeof sci, d, std::chars_format::scientific);
    size_t len = static_cast<size_t>(res.ptr - sci);
    const char* e = static_cast<const char*>(std::memchr(sci, 'e', len));
    int exponent = 0;
    std::from_chars(e + (e[1] == '+' ? 2 : 1), res.ptr, exponent);
    if (exponent < -4 || exponent > 14) {
        std::memcpy(out, sci, len);
        return len;
    }
    // Digits of the mantissa without sign and point.
    const char* p = sci;
    char* o = out;
    if (*p == '-') *o++ = *p++;
    char digits[24];
    int n = 0;
    for (; p < e; ++p)
        if (*p != '.') digits[n++] = *p;
    if (exponent < 0) {
        *o++ = '0';
        *o++ = '.';
        for (int i = 0; i < -exponent - 1; ++i)
            *o++ = '0';
        std::memcpy(o, digits, static_cast<size_t>(n));
        o += n;
    } else {
        int whole = exponent + 1;  // digits before the point
        for (int i = 0; i < whole; ++i)
            *o++ = i < n ? digits[i] : '0';
        if (n > whole) {
            *o++ = '.';
            std::memcpy(o, digits + whole, static_cast<size_t>(n - whole));
            o += n - whole;
        }
    }
    return static_cast<size_t>(o - out);
}

}  // namespace

std::string Json2Lua::Convert(std::string_view jsonString, bool prettyPrint) {
    engine::Json data = engine::json::Parse(jsonString);
    // The compact Lua text is about as long as compact JSON (a key loses its quotes, a bracketed key gains
    // two bytes); the pretty form puts every item on a line of its own, indented, and runs to about four
    // times compact JSON on level-like documents (less against indented JSON). Room reserved and not written
    // is never touched.
    const size_t reserve = prettyPrint ? 4 * jsonString.size() + 64 : jsonString.size() + 64;
    return Write(data, prettyPrint, reserve);
}

std::string Json2Lua::ConvertValue(const engine::Json& data, bool prettyPrint) {
    return Write(data, prettyPrint, 0);
}

std::string Json2Lua::Write(const engine::Json& data, bool prettyPrint, size_t reserve) {
    m_LuaWriter = std::make_unique<LuaWriter>();
    m_LuaWriter->Reserve(reserve);
    m_LuaWriter->PrettyPrint(prettyPrint);
    m_LuaWriter->WriteRaw("return ");
    WriteValue(data, 0);
    m_LuaWriter->PutNewlineRaw();
    std::string text = std::move(*m_LuaWriter).ToString();
    m_LuaWriter.reset();
    return text;
}

void Json2Lua::WriteValue(const engine::Json& value, int depth) {
    LuaWriter& w = *m_LuaWriter;
    char buf[48];
    switch (value.type()) {
        case Kind::object: {
            if (depth >= engine::json::kMaxDepth)
                throw engine::ArgumentError("JSON value nested deeper than " +
                                            std::to_string(engine::json::kMaxDepth) + " levels");
            w.WriteObjectStart();
            for (const auto& [key, member] : value.get_ref<const engine::Json::object_t&>()) {
                w.WritePropertyName(key);
                if (member.is_null()) {
                    w.Write("nil");
                    engine::log::Warning("object data is null:" + key);
                } else {
                    WriteValue(member, depth + 1);
                }
            }
            w.WriteObjectEnd();
            break;
        }
        case Kind::array: {
            if (depth >= engine::json::kMaxDepth)
                throw engine::ArgumentError("JSON value nested deeper than " +
                                            std::to_string(engine::json::kMaxDepth) + " levels");
            w.WriteArrayStart();
            for (const auto& element : value.get_ref<const engine::Json::array_t&>())
                WriteValue(element, depth + 1);
            w.WriteArrayEnd();
            break;
        }
        case Kind::string:
            w.WriteString(value.get_ref<const std::string&>());
            break;
        case Kind::number_integer: {
            auto res = std::to_chars(buf, buf + sizeof buf, value.get<int64_t>());
            w.Write(std::string_view(buf, static_cast<size_t>(res.ptr - buf)));
            break;
        }
        case Kind::number_unsigned: {
            auto res = std::to_chars(buf, buf + sizeof buf, value.get<uint64_t>());
            w.Write(std::string_view(buf, static_cast<size_t>(res.ptr - buf)));
            break;
        }
        case Kind::number_float: {
            double d = value.get<double>();
            if (!std::isfinite(d))
                throw engine::ArgumentError("a NaN or infinite number has no Lua text form");
            w.Write(std::string_view(buf, FormatDouble(d, buf)));
            break;
        }
        case Kind::boolean:
            w.Write(value.get<bool>() ? "true" : "false");
            break;
        case Kind::null:
            w.Write("nil");
            break;  // a null element of an array, or the whole document
        case Kind::binary:
        case Kind::discarded:
            throw engine::ArgumentError(std::string("a JSON value of kind ") + value.type_name() +
                                        " has no Lua text form");
    }
}

}  // namespace VAvivozozo
