/*
 * Turns JSON text into a tree and back, and reads single values out of the tree with type and
 * range checks. Parsing runs through ParseInto, where a Builder stops at the first syntax error or
 * at too deep nesting; Parse turns that failure into a FormatError, while TryParse returns an
 * empty result. Writing first walks the whole tree for non-finite numbers and then serializes with
 * strict UTF-8 checking, so bad data ends in an ArgumentError. The Read functions take a chain of
 * Path nodes, which becomes text only when an error has to name the member.
 */
#include "engine/text/Json.h"

#include <charconv>
#include <cmath>
#include <system_error>

#include "engine/Errors.h"

namespace engine::json {
namespace {

// Feeds the parser's events to the library's own tree builder, counting the nesting depth and keeping the
// first error instead of throwing, so that Parse and TryParse share one path.
class Builder {
public:
    using string_t = Json::string_t;

    // The false turns off exceptions in the tree builder, so errors reach the caller only through
    // a false return and the fields below.
    explicit Builder(Json& root) : m_dom(root, false) {}

    bool null() { return m_dom.null(); }
    bool boolean(bool v) { return m_dom.boolean(v); }
    bool number_integer(Json::number_integer_t v) { return m_dom.number_integer(v); }
    bool number_unsigned(Json::number_unsigned_t v) { return m_dom.number_unsigned(v); }
    bool number_float(Json::number_float_t v, const string_t& s) { return m_dom.number_float(v, s); }
    bool string(string_t& v) { return m_dom.string(v); }
    bool binary(Json::binary_t& v) { return m_dom.binary(v); }
    bool key(string_t& v) { return m_dom.key(v); }
    // Depth is counted before the library creates the container, so a refused bracket adds nothing
    // to the tree.
    bool start_object(size_t n) { return Enter() && m_dom.start_object(n); }
    bool end_object() {
        --m_depth;
        return m_dom.end_object();
    }
    bool start_array(size_t n) { return Enter() && m_dom.start_array(n); }
    bool end_array() {
        --m_depth;
        return m_dom.end_array();
    }
    // Returning false ends the parse, so the message kept here belongs to the first error.
    bool parse_error(size_t position, const std::string&, const Json::exception& ex) {
        m_position = position;
        m_message = ex.what();
        return false;
    }

    bool TooDeep() const { return m_tooDeep; }
    size_t Position() const { return m_position; }
    const std::string& Message() const { return m_message; }

private:
    // Refusing a level stops the parser without a call to parse_error, so m_message stays empty
    // and ParseInto has to test TooDeep first.
    bool Enter() {
        if (++m_depth <= kMaxDepth) return true;
        m_tooDeep = true;
        return false;
    }

    nlohmann::detail::json_sax_dom_parser<Json> m_dom;
    int m_depth = 0;
    bool m_tooDeep = false;
    size_t m_position = 0;
    std::string m_message;
};

// The library's message without its "[json.exception...] parse error at line L, column C: " prefix, which
// is replaced by our own position text.
std::string Reason(const std::string& what) {
    std::string_view s = what;
    if (auto close = s.find("] "); s.starts_with("[json.exception.") && close != std::string_view::npos) {
        s.remove_prefix(close + 2);
    }
    if (s.starts_with("parse error")) {
        if (auto column = s.find("column "); column != std::string_view::npos) {
            if (auto colon = s.find(": ", column); colon != std::string_view::npos)
                s.remove_prefix(colon + 2);
        } else if (auto colon = s.find(": "); colon != std::string_view::npos) {
            s.remove_prefix(colon + 2);
        }
    }
    // Drop the library's "; last read: '<token>'" part: the token may hold raw bytes of the input (part of a
    // secret, bytes that are not UTF-8), and the position already says where the fault is.
    std::string out(s);
    if (auto lastRead = out.find("; last read: '"); lastRead != std::string::npos) {
        // The last match is taken because the token may itself contain this text. Erasing up to
        // and including the closing quote turns "invalid literal; last read: 'nux'; expected ']'"
        // into "invalid literal; expected ']'".
        auto expected = out.rfind("'; expected ");
        if (expected != std::string::npos && expected >= lastRead + 13) {
            out.erase(lastRead, expected + 1 - lastRead);
        } else {
            out.erase(lastRead);
        }
    }
    return out;
}

// Offset of the first opening bracket nested deeper than kMaxDepth (outside strings).
size_t DepthOffset(std::string_view text) {
    // Enter is not given a position, so the text is scanned again, counting brackets the same way
    // as Builder does.
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            // An escaped character is skipped whole, so a \" does not end the string and shift the
            // bracket count.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxDepth) return i;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return text.size();
}

std::string PositionText(std::string_view text, size_t offset) {
    offset = std::min(offset, text.size());
    size_t line = 1, lineStart = 0;
    for (size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(offset - lineStart + 1) +
           " (byte offset " + std::to_string(offset) + ")";
}

// On failure out may hold a partly built tree, which both callers discard. The whole text must be
// one JSON value; anything but white space after it is an error.
bool ParseInto(std::string_view text, Json& out, std::string* error) {
    Builder builder(out);
    if (Json::sax_parse(text.begin(), text.end(), &builder)) return true;
    // A null error skips the position scans, which read the text again from its start.
    if (error) {
        if (builder.TooDeep()) {
            *error = "JSON text malformed at " + PositionText(text, DepthOffset(text)) +
                     ": nesting deeper than " + std::to_string(kMaxDepth) + " levels";
        } else {
            // The parser counts bytes read, so the byte it stopped at is one before its count.
            size_t offset = builder.Position() > 0 ? builder.Position() - 1 : 0;
            *error =
                "JSON text malformed at " + PositionText(text, offset) + ": " + Reason(builder.Message());
        }
    }
    return false;
}

// Recursion writes the outermost node first, though the chain links from the inside out. Names are
// joined by dots and indexes are not: "items", 2, "id" gives "items[2].id". A null path gives an
// empty text.
void PointerText(const detail::Path* p, std::string& out) {
    if (!p) return;
    PointerText(p->parent, out);
    if (p->name) {
        if (p->parent) out += '.';
        out += p->name;
    } else {
        out += '[' + std::to_string(p->index) + ']';
    }
}

// The library would write NaN and infinity as null, silently changing the data, so they are
// refused before dumping. One buffer serves the whole walk: each child appends its step, such as
// "/a/1", and the resize afterwards restores the parent's text.
void CheckFinite(const Json& j, std::string& where) {
    if (j.is_number_float()) {
        if (!std::isfinite(j.get<double>())) {
            throw ArgumentError("JSON cannot hold NaN or infinity (at \"" + (where.empty() ? "/" : where) +
                                "\")");
        }
    } else if (j.is_array()) {
        for (size_t i = 0; i < j.size(); ++i) {
            size_t keep = where.size();
            where += '/' + std::to_string(i);
            CheckFinite(j[i], where);
            where.resize(keep);
        }
    } else if (j.is_object()) {
        for (auto it = j.begin(); it != j.end(); ++it) {
            size_t keep = where.size();
            where += '/' + it.key();
            CheckFinite(it.value(), where);
            where.resize(keep);
        }
    }
}

}  // namespace

Json Parse(std::string_view text) {
    Json out;
    std::string error;
    if (!ParseInto(text, out, &error)) throw FormatError(error);
    return out;
}

std::optional<Json> TryParse(std::string_view text, std::string* error) {
    Json out;
    if (!ParseInto(text, out, error)) return std::nullopt;
    return out;
}

namespace {

std::string DumpText(const Json& value, bool ascii) {
    std::string where;
    CheckFinite(value, where);
    try {
        // The indent of -1 gives compact output on one line. Strict handling throws on invalid
        // UTF-8 instead of replacing or dropping bytes.
        return value.dump(-1, ' ', ascii, Json::error_handler_t::strict);
    } catch (const Json::type_error& e) {
        throw ArgumentError("JSON text is not UTF-8: " + Reason(e.what()));
    }
}

}  // namespace

std::string Dump(const Json& value) {
    return DumpText(value, false);
}

std::string DumpAscii(const Json& value) {
    return DumpText(value, true);
}

namespace detail {

// Always throws, and the readers below rely on that: several of them end in this call without a
// return value.
void Fail(const Path* path, std::string_view expected, const Json& found) {
    std::string where;
    PointerText(path, where);
    std::string head = where.empty() ? "JSON value" : "JSON member \"" + where + "\"";
    throw FormatError(head + ": expected " + std::string(expected) + ", found " + found.type_name());
}

namespace {

[[noreturn]] void FailRange(const Path* path, int64_t min, int64_t max) {
    std::string where;
    PointerText(path, where);
    std::string head = where.empty() ? "JSON value" : "JSON member \"" + where + "\"";
    throw FormatError(head + ": integer out of the range " + std::to_string(min) + " to " +
                      std::to_string(max));
}

}  // namespace

int64_t ReadInteger(const Json& j, const Path* path, int64_t min, int64_t max) {
    // Must come before the is_number_integer test, which is also true for unsigned values; a
    // number above the int64_t maximum would turn negative there.
    if (j.is_number_unsigned()) {
        uint64_t u = j.get<uint64_t>();
        if (u > static_cast<uint64_t>(max)) FailRange(path, min, max);
        return static_cast<int64_t>(u);
    }
    if (j.is_number_integer()) {
        int64_t v = j.get<int64_t>();
        if (v < min || v > max) FailRange(path, min, max);
        return v;
    }
    if (j.is_number_float()) {
        // A fraction with no fractional part ("3.0") is that integer; anything else is not an integer.
        double d = j.get<double>();
        // NaN differs from itself and so fails here too, while infinity passes and is caught by
        // the range test below, before the cast that could not represent it.
        if (d != std::trunc(d)) Fail(path, "an integer", j);
        // -(double)min is 2^(bits-1), exact; the range is [min, -min).
        if (!(d >= static_cast<double>(min) && d < -static_cast<double>(min))) FailRange(path, min, max);
        return static_cast<int64_t>(d);
    }
    if (j.is_string()) {
        const auto& s = j.get_ref<const std::string&>();
        int64_t v = 0;
        auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
        // Tested first so that twenty nines are reported as out of range and not as "not an
        // integer".
        if (ec == std::errc::result_out_of_range) FailRange(path, min, max);
        // The whole string must be used: "42" is accepted, but "42x", " 42" and "+42" are not.
        if (s.empty() || ec != std::errc{} || end != s.data() + s.size()) Fail(path, "an integer", j);
        // from_chars checks only the limits of int64_t, so narrower targets need their own test.
        if (v < min || v > max) FailRange(path, min, max);
        return v;
    }
    Fail(path, "an integer", j);
}

double ReadDouble(const Json& j, const Path* path) {
    if (j.is_number()) return j.get<double>();
    if (j.is_string()) {
        const auto& s = j.get_ref<const std::string&>();
        double v = 0;
        auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
        // from_chars accepts "inf" and "nan", which the isfinite test turns away.
        if (!s.empty() && ec == std::errc{} && end == s.data() + s.size() && std::isfinite(v)) return v;
    }
    Fail(path, "a number", j);
}

float ReadFloat(const Json& j, const Path* path) {
    double d = ReadDouble(j, path);
    // Checked before narrowing, because converting a double beyond the float range is undefined.
    if (std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max()))
        Fail(path, "a number in float range", j);
    return static_cast<float>(d);
}

bool ReadBool(const Json& j, const Path* path) {
    if (!j.is_boolean()) Fail(path, "a boolean", j);
    return j.get<bool>();
}

// Null reads as an empty text. On a boolean, array or object it throws and leaves out unchanged.
void ReadString(const Json& j, const Path* path, std::string& out) {
    if (j.is_string()) {
        out = j.get_ref<const std::string&>();
    } else if (j.is_null()) {
        out.clear();
    } else if (j.is_number()) {
        out = j.dump();  // integers in decimal, fractions in their shortest round-trip text
    } else {
        Fail(path, "a text", j);
    }
}

Json WriteFloat(float v) {
    // Non-finite values are passed on as they are, so that Dump can refuse them and name their
    // place in the tree.
    if (!std::isfinite(v)) return Json(static_cast<double>(v));
    // The shortest text that reads back as this float, as a double: 0.1f is written 0.1, not
    // 0.10000000149011612.
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    double d = v;
    if (ec == std::errc{}) std::from_chars(buf, end, d);
    return Json(d);
}

}  // namespace detail
}  // namespace engine::json
