/*
 * Turns a LevelConfig into indented JSON text and back. Both directions are driven by the static
 * Fields function of each record type, which calls a visitor with every member's name and value:
 * Writer's visitor appends text, Reader's looks the name up in the parsed document. The overloads
 * of Value and Read then pick the form by C++ type and recurse into nested records and lists.
 * Reader also keeps the path to the current value, so an error can say exactly where it arose.
 * Write and Read are the entry points; they add the level id to messages, and Read checks the type
 * and board size once the fields are filled.
 */
#include "leveleditor/data/LevelJsonFile.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>
#include <vector>

#include "engine/Log.h"
#include "engine/text/Json.h"
#include "engine/text/Text.h"

namespace LevelEditor {

// ---------------------------------------------------------------------------------------------- writing

std::string LevelJsonFile::FloatText(float f) {
    // JSON has no form for NaN or infinity, so they are refused before any text is made.
    if (!std::isfinite(f)) throw engine::ArgumentError("chargeCoe is not a finite number");
    // Zero is handled apart so that its sign survives: -0.0 compares equal to 0 but is written
    // "-0.0".
    if (f == 0) return std::signbit(f) ? "-0.0" : "0.0";
    char sci[32];
    // Without a precision, to_chars gives the shortest digits that read back to the same float:
    // 0.1f becomes "1e-01", not the longer digits of its double value. The rest of the function
    // only rearranges these digits.
    auto res = std::to_chars(sci, sci + sizeof sci, f, std::chars_format::scientific);
    const char* end = res.ptr;
    const char* e = static_cast<const char*>(std::memchr(sci, 'e', static_cast<size_t>(end - sci)));
    int exponent = 0;
    // from_chars accepts a minus sign but not a plus, so a '+' is stepped over: "e+02" is read
    // from the 0, "e-05" from the minus.
    std::from_chars(e + (e[1] == '+' ? 2 : 1), end, exponent);
    std::string out;
    const char* p = sci;
    if (*p == '-') out += *p++;
    // The digits without the point, so the value is d.ddd times ten to the exponent: 123.5 is
    // "1.235e+02", giving digits "1235" and exponent 2.
    std::string digits;
    for (; p < e; ++p)
        if (*p != '.') digits += *p;
    // Very small and very large values keep an exponent of at least two digits: 0.000015 becomes
    // "1.5E-05" and 1e15 becomes "1.0E+15". From 0.0001 up to below 1e15 the plain form is used.
    if (exponent < -4 || exponent > 14) {
        out += digits[0];
        out += '.';
        out += digits.size() > 1 ? digits.substr(1) : "0";
        out += 'E';
        out += exponent < 0 ? '-' : '+';
        int a = std::abs(exponent);
        if (a < 10) out += '0';
        out += std::to_string(a);
    } else if (exponent < 0) {
        out += "0.";
        // The exponent counts the zero before the point as well, hence one zero fewer: 0.05 has
        // exponent -2 and gets one zero, "0.05".
        out.append(static_cast<size_t>(-exponent - 1), '0');
        out += digits;
    } else {
        // Number of digits before the point. When there are fewer digits than that, zeros fill up:
        // 100 has the single digit "1" and whole = 3, giving "100.0". The ".0" keeps the value
        // recognisable as a float.
        size_t whole = static_cast<size_t>(exponent) + 1;
        for (size_t i = 0; i < whole; ++i)
            out += i < digits.size() ? digits[i] : '0';
        out += '.';
        out += digits.size() > whole ? digits.substr(whole) : "0";
    }
    return out;
}

namespace {

// Picks the records that must be written by their run-time kind instead of the pointer's declared
// type.
template <class T>
inline constexpr bool kIsCustom = std::is_base_of_v<CustomDataConfig, T>;

// Appends to a string owned by the caller. Each Value starts right after its name or indent and
// ends without a newline; the enclosing record or list adds separators and line breaks. depth is
// the level of the line that holds the opening bracket, so members are indented by depth + 1.
class Writer {
public:
    explicit Writer(std::string& out) : m_out(out) {}

    template <class R>
    void Record(const R& r, int depth) {
        m_out += '{';
        Members m{*this, depth, true};
        R::Fields(r, m);
        m_out += '\n';
        Indent(depth);
        m_out += '}';
    }

private:
    struct Members {
        Writer& w;
        int depth;
        bool first;
        template <class T>
        void operator()(const char* name, const T& value) {
            // The comma goes in front of every member but the first, so the last one has none
            // after it, which JSON requires.
            if (!first) w.m_out += ',';
            w.m_out += '\n';
            first = false;
            w.Indent(depth + 1);
            w.String(name);
            w.m_out += ": ";
            w.Value(value, depth + 1);
        }
        template <class T>
        void operator()(const char* name, const T& value, MayBeNone) {
            (*this)(name, value);
        }
    };

    void Indent(int depth) { m_out.append(static_cast<size_t>(depth) * 2, ' '); }

    // A JSON string: UTF-8 as it is; the quotation mark, the backslash and control characters escaped, the
    // short forms where JSON has one, \u00xx (lower case) for the others.
    void String(std::string_view s) {
        // Checked before the opening quotation mark; the loop below can then copy bytes from 0x80
        // up unchanged.
        if (!engine::text::IsValidUtf8(s)) throw engine::ArgumentError("a text that is not UTF-8");
        m_out += '"';
        // Start of the bytes not yet copied. Plain stretches are appended in one go: for a"b the
        // quotation mark at index 1 flushes "a", run becomes 2, and the final append adds "b".
        size_t run = 0;
        for (size_t i = 0; i < s.size(); ++i) {
            // Unsigned, because on platforms with a signed char the bytes of a multi-byte
            // character would be negative and fall below 0x20.
            auto c = static_cast<unsigned char>(s[i]);
            if (c >= 0x20 && c != '"' && c != '\\') continue;
            m_out.append(s.data() + run, i - run);
            run = i + 1;
            switch (c) {
                case '"':
                    m_out += "\\\"";
                    break;
                case '\\':
                    m_out += "\\\\";
                    break;
                case '\b':
                    m_out += "\\b";
                    break;
                case '\f':
                    m_out += "\\f";
                    break;
                case '\n':
                    m_out += "\\n";
                    break;
                case '\r':
                    m_out += "\\r";
                    break;
                case '\t':
                    m_out += "\\t";
                    break;
                default: {
                    static constexpr char kHex[] = "0123456789abcdef";
                    char esc[6] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 15]};
                    m_out.append(esc, 6);
                }
            }
        }
        m_out.append(s.data() + run, s.size() - run);
        m_out += '"';
    }

    // The unnamed depth is there so that Members and Array can call every overload alike. Sixteen
    // characters suffice, as the longest int32_t text has eleven.
    void Value(int32_t v, int) {
        char buf[16];
        auto res = std::to_chars(buf, buf + sizeof buf, v);
        m_out.append(buf, res.ptr);
    }
    void Value(bool v, int) { m_out += v ? "true" : "false"; }
    void Value(float v, int) { m_out += LevelJsonFile::FloatText(v); }
    void Value(const std::optional<std::string>& v, int) {
        if (v)
            String(*v);
        else
            m_out += "null";
    }
    void Value(const Coord& c, int depth) { Record(c, depth); }
    void Value(const PropMap& map, int depth) {
        // An empty map stays on one line; the general path would put a line break between the
        // braces.
        if (map.empty()) {
            m_out += "{}";
            return;
        }
        m_out += '{';
        bool first = true;
        for (const auto& [key, value] : map) {
            if (!first) m_out += ',';
            m_out += '\n';
            first = false;
            Indent(depth + 1);
            String(key);
            m_out += ": ";
            String(value);
        }
        m_out += '\n';
        Indent(depth);
        m_out += '}';
    }
    // Writes null for no map and {} for an empty one, which the reader tells apart again.
    void Value(const std::optional<PropMap>& map, int depth) {
        if (map)
            Value(*map, depth);
        else
            m_out += "null";
    }
    // Entries go through Value again, so lists of numbers, records or further lists nest without
    // extra code. Each entry gets its own line.
    template <class Range>
    void Array(const Range& items, int depth) {
        if (items.empty()) {
            m_out += "[]";
            return;
        }
        m_out += '[';
        bool first = true;
        for (const auto& item : items) {
            if (!first) m_out += ',';
            m_out += '\n';
            first = false;
            Indent(depth + 1);
            Value(item, depth + 1);
        }
        m_out += '\n';
        Indent(depth);
        m_out += ']';
    }
    template <class T>
    void Value(const std::vector<T>& items, int depth) {
        Array(items, depth);
    }
    template <class T, size_t N>
    void Value(const std::array<T, N>& items, int depth) {
        Array(items, depth);
    }
    template <class R>
    void Value(const std::shared_ptr<R>& r, int depth) {
        // A null record is written as null. The other two branches are chosen at compile time from
        // the declared type.
        if (!r)
            m_out += "null";
        else if constexpr (kIsCustom<R>)
            Custom(*r, depth);
        else
            Record(*r, depth);
    }

    // A typed record with the fields of its actual kind.
    void Custom(const CustomDataConfig& r, int depth) {
        WithActualKind(r, [&](const auto& kind) { Record(kind, depth); });
    }

    std::string& m_out;
};

// ---------------------------------------------------------------------------------------------- reading

using engine::Json;

// Fills records in place. Failures throw out of nested calls without unwinding m_path, so a Reader
// is good for one document and must not be used again after an error.
class Reader {
public:
    explicit Reader(int32_t levelId) : m_levelId(levelId) {}

    // Looks up only the names that Fields passes, so members of the file that no field asks for
    // are ignored.
    template <class R>
    void Record(const Json& j, R& r) {
        Members m{*this, j};
        R::Fields(r, m);
    }

    // Builds the JSON pointer from m_path, such as "/a/3/b". Escaping works character by
    // character, so the '~' of an escape just added is not escaped again: the key a/b~c becomes
    // a~1b~0c.
    [[noreturn]] void Fail(std::string_view expected) const {
        std::string pointer;
        for (const std::string& segment : m_path) {
            pointer += '/';
            for (char c : segment) {
                if (c == '~')
                    pointer += "~0";
                else if (c == '/')
                    pointer += "~1";
                else
                    pointer += c;
            }
        }
        throw LevelFileError("level " + std::to_string(m_levelId) + ": " + pointer + ": expected " +
                             std::string(expected));
    }

private:
    struct Members {
        Reader& r;
        const Json& object;
        template <class T>
        void operator()(const char* name, T& field) {
            auto it = object.find(name);
            // A member absent from the file leaves the field as the record's constructor set it.
            if (it == object.end()) return;
            // Pushed before the read so that Fail sees the full path, and popped only after
            // success; on failure the path is not needed again.
            r.m_path.emplace_back(name);
            r.Read(*it, field);
            r.m_path.pop_back();
        }
        template <class T>
        void operator()(const char* name, std::shared_ptr<T>& field, MayBeNone) {
            auto it = object.find(name);
            if (it == object.end()) return;
            // For fields marked MayBeNone null is a real value and clears the pointer. Unmarked
            // record fields go to the shared_ptr overload of Read, which makes a new record
            // instead.
            if (it->is_null()) {
                field.reset();
                return;
            }
            r.m_path.emplace_back(name);
            r.Read(*it, field);
            r.m_path.pop_back();
        }
    };

    // What each kind of list entry must be.
    template <class T>
    static const char* KindOf() {
        if constexpr (std::is_same_v<T, int32_t>)
            return "a 32-bit integer";
        else
            return "an object";
    }

    void Read(const Json& j, int32_t& v) {
        if (j.is_null()) return;
        // Tested first because the library counts unsigned values as integers too. Each branch
        // compares within its own type, so 3000000000 is refused instead of wrapping to a negative
        // number.
        if (j.is_number_unsigned()) {
            if (j.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) {
                v = static_cast<int32_t>(j.get<uint64_t>());
                return;
            }
        } else if (j.is_number_integer()) {
            int64_t n = j.get<int64_t>();
            if (n >= std::numeric_limits<int32_t>::min() && n <= std::numeric_limits<int32_t>::max()) {
                v = static_cast<int32_t>(n);
                return;
            }
        }
        Fail("a 32-bit integer");
    }
    void Read(const Json& j, bool& v) {
        if (j.is_null()) return;
        if (!j.is_boolean()) Fail("true or false");
        v = j.get<bool>();
    }
    void Read(const Json& j, float& v) {
        if (j.is_null()) return;
        if (!j.is_number()) Fail("a number");
        double d = j.get<double>();
        // Values up to half a step beyond the largest float round to it (its own shortest text reads back
        // slightly above it); anything larger would be infinite.
        constexpr double kMax = std::numeric_limits<float>::max();
        constexpr double kHalfStep = 0x1p103;
        // The limit itself is excluded: a value exactly halfway between the largest float and the
        // next step would round to infinity.
        if (!(std::fabs(d) < kMax + kHalfStep)) Fail("a number that fits a 32-bit float");
        // The range above kMax is clamped by hand, keeping the sign, as C++ does not define the
        // conversion of a double outside the float range.
        v = std::fabs(d) > kMax ? static_cast<float>(std::copysign(kMax, d)) : static_cast<float>(d);
    }
    void Read(const Json& j, std::optional<std::string>& v) {
        if (j.is_null()) {
            v.reset();
            return;
        }
        if (!j.is_string()) Fail("a string");
        v = j.get<std::string>();
    }
    void Read(const Json& j, Coord& c) {
        if (j.is_null()) return;
        if (!j.is_object()) Fail("an object");
        Record(j, c);
    }
    void Read(const Json& j, PropMap& map) {
        if (j.is_null()) {
            map.Clear();
            return;
        }
        if (!j.is_object()) Fail("an object");
        // Read into a local map so that the field changes only if all values are strings.
        PropMap out;
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (!it->is_string()) {
                // The key joins the path only on failure, since Fail is what uses it and does not
                // return.
                m_path.push_back(it.key());
                Fail("a string");
            }
            out.Set(it.key(), it->get<std::string>());
        }
        map = std::move(out);
    }
    void Read(const Json& j, std::optional<PropMap>& map) {
        if (j.is_null()) {
            map.reset();
            return;
        }
        PropMap out;
        Read(j, out);
        map = std::move(out);
    }
    // Replaces the record instead of merging into the old one: members absent from the file take
    // the defaults of a new R, not the values r had before.
    template <class R>
    void Read(const Json& j, std::shared_ptr<R>& r) {
        // A record field read as null becomes a new record, so that nothing later meets none there.
        auto fresh = std::make_shared<R>();
        if (!j.is_null()) {
            if (!j.is_object()) Fail("an object");
            Record(j, *fresh);
        }
        r = std::move(fresh);
    }
    template <class T>
    void Entry(const Json& j, size_t index, T& out) {
        m_path.push_back(std::to_string(index));
        // Checked before Read, because most Read overloads accept null quietly and a null entry
        // would otherwise become a default one.
        if (j.is_null()) Fail(KindOf<T>());
        Read(j, out);
        m_path.pop_back();
    }
    template <class T>
    void Read(const Json& j, std::vector<T>& items) {
        if (j.is_null()) {
            items.clear();
            return;
        }
        if (!j.is_array()) Fail("an array");
        // Sized up front with default entries and moved into the field at the end, so a bad entry
        // leaves the old list in place.
        std::vector<T> out(j.size());
        for (size_t i = 0; i < j.size(); ++i)
            Entry(j[i], i, out[i]);
        items = std::move(out);
    }
    void Read(const Json& j, std::array<Coord, 2>& pair) {
        if (j.is_null()) return;
        if (!j.is_array()) Fail("an array");
        // Exactly two coords: missing ones stay (0,0), more are dropped.
        if (j.size() != 2) {
            // The last path segment is this field's name and the one before it the index in the
            // enclosing list: with the path ending in 4 and the field name, the warning says
            // "separator 4".
            std::string index = m_path.size() >= 2 ? m_path[m_path.size() - 2] : std::string("?");
            engine::log::Warning("separator " + index + ": adjoinCoord has " + std::to_string(j.size()) +
                                 " coords");
        }
        for (size_t i = 0; i < j.size() && i < 2; ++i)
            Entry(j[i], i, pair[i]);
    }

    // Used only in error messages.
    int32_t m_levelId;
    std::vector<std::string> m_path;  // segments of the JSON pointer of the value being read
};

}  // namespace

std::string LevelJsonFile::FileName(int32_t levelId) {
    return "level_" + std::to_string(levelId) + ".json";
}

// Throws if a text is not valid UTF-8 or a float is not finite. The partial text is dropped with
// the local string, so a caller receives complete JSON or nothing.
std::string LevelJsonFile::Write(const LevelConfig& level) {
    std::string out;
    out.reserve(1 << 16);
    try {
        Writer(out).Record(level, 0);
    } catch (const engine::ArgumentError& e) {
        throw engine::ArgumentError("level " + std::to_string(level.id) + ": " + e.what());
    }
    return out;
}

// Has two kinds of failure: a root that is not an object returns null, while a wrong member or a
// value out of range throws LevelFileError. Callers must handle both. levelId only labels the
// messages; it is not compared with the id in the file.
std::shared_ptr<LevelConfig> LevelJsonFile::Read(std::string_view text, int32_t levelId) {
    engine::Json root = engine::json::Parse(text);
    if (!root.is_object()) return nullptr;
    auto level = std::make_shared<LevelConfig>();
    Reader reader(levelId);
    reader.Record(root, *level);
    std::string prefix = "level " + std::to_string(levelId) + ": ";
    // Checked after reading, as the field readers test only that a number fits 32 bits. Both
    // bounds of the board size are inclusive, so 0 passes.
    if (level->t < 0 || level->t > 2)
        throw LevelFileError(prefix + "unknown level type " + std::to_string(level->t));
    if (level->w < 0 || level->w > kMaxBoardSize || level->h < 0 || level->h > kMaxBoardSize)
        throw LevelFileError(prefix + "board size " + std::to_string(level->w) + "x" +
                             std::to_string(level->h) + " out of range");
    return level;
}

}  // namespace LevelEditor
