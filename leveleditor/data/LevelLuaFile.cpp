/*
 * Turns a level into its Lua text by two routes: Json2Lua converts finished JSON text, while
 * TwinWriter walks the records directly and feeds a LuaWriter of its own. Record opens a table and
 * lets the record's Fields visit a Members object, which writes the key and passes the value to
 * the matching Value overload; nested records and lists come back through the same path. Both
 * routes must agree, so a change to the output of one has to be matched in the other.
 */
#include "leveleditor/data/LevelLuaFile.h"

#include <charconv>
#include <type_traits>

#include "boot/json2lua/Json2Lua.h"
#include "boot/json2lua/LuaWriter.h"
#include "engine/Errors.h"
#include "engine/Log.h"
#include "engine/text/Json.h"
#include "engine/text/Text.h"
#include "leveleditor/data/LevelJsonFile.h"

namespace LevelEditor {
namespace {

// Walks the records as the level file's writer does and writes what the JSON-to-Lua conversion writes for
// the level file's text, token for token through the same LuaWriter.
class TwinWriter {
public:
    explicit TwinWriter(VAvivozozo::LuaWriter& w) : m_w(w) {}

    template <class R>
    void Record(const R& r) {
        m_w.WriteObjectStart();
        Members m{*this};
        R::Fields(r, m);
        m_w.WriteObjectEnd();
    }

private:
    struct Members {
        TwinWriter& t;
        template <class T>
        void operator()(const char* name, const T& value) {
            t.m_w.WritePropertyName(name);
            // The key is already written, so a none member stays in the table as key and nil. The
            // test also guards the Value overloads for optionals and pointers, which dereference
            // without checking.
            if (IsNone(value)) {
                t.m_w.Write("nil");
                engine::log::Warning(std::string("object data is null:") + name);
            } else {
                t.Value(value);
            }
        }
        template <class T>
        void operator()(const char* name, const T& value, MayBeNone) {
            (*this)(name, value);
        }
    };

    template <class T>
    static bool IsNone(const T& v) {
        // Optionals are told by has_value and smart pointers by get. A type with neither is never
        // none, so an empty vector is written as an empty array and not as nil.
        if constexpr (requires { v.has_value(); })
            return !v.has_value();
        else if constexpr (requires { v.get(); })
            return v == nullptr;
        else
            return false;
    }

    void String(const std::string& s) {
        // The level file refuses such a text; so does its twin.
        if (!engine::text::IsValidUtf8(s)) throw engine::ArgumentError("a text that is not UTF-8");
        m_w.WriteString(s);
    }
    void Value(int32_t v) {
        char buf[16];
        auto res = std::to_chars(buf, buf + sizeof buf, v);
        m_w.Write(std::string_view(buf, static_cast<size_t>(res.ptr - buf)));
    }
    void Value(bool v) { m_w.Write(v ? "true" : "false"); }
    void Value(float v) {
        // The number the level file's text gives, in the conversion's own form for it.
        std::string text = LevelJsonFile::FloatText(v);
        // The digits are read back as a double instead of widening the float: 0.1f gives the text
        // 0.1 and so the double 0.1, whereas widening would give 0.10000000149011612.
        double d = 0;
        std::from_chars(text.data(), text.data() + text.size(), d);
        std::string lua = VAvivozozo::Json2Lua().ConvertValue(engine::Json(d), false);
        // The converted text opens with the seven characters of "return "; only the number after
        // them belongs inside a table.
        m_w.Write(std::string_view(lua).substr(std::string_view("return ").size()));
    }
    void Value(const std::optional<std::string>& v) { String(*v); }
    void Value(const Coord& c) { Record(c); }
    void Value(const PropMap& map) {
        m_w.WriteObjectStart();
        for (const auto& [key, value] : map) {
            if (!engine::text::IsValidUtf8(key)) throw engine::ArgumentError("a text that is not UTF-8");
            m_w.WritePropertyName(key);
            String(value);
        }
        m_w.WriteObjectEnd();
    }
    void Value(const std::optional<PropMap>& map) { Value(*map); }
    template <class Range>
    void Array(const Range& items) {
        m_w.WriteArrayStart();
        for (const auto& item : items) {
            if (IsNone(item))
                m_w.Write("nil");  // a null element: no key to warn of
            else
                Value(item);
        }
        m_w.WriteArrayEnd();
    }
    template <class T>
    void Value(const std::vector<T>& items) {
        Array(items);
    }
    template <class T, size_t N>
    void Value(const std::array<T, N>& items) {
        Array(items);
    }
    template <class R>
    void Value(const std::shared_ptr<R>& r) {
        // The pointer's static type may be a base, so the actual kind is resolved first; otherwise
        // the fields of a derived kind would be missing from the output.
        if constexpr (std::is_base_of_v<CustomDataConfig, R>)
            WithActualKind(*r, [&](const auto& kind) { Record(kind); });
        else
            Record(*r);
    }

    VAvivozozo::LuaWriter& m_w;
};

}  // namespace

std::string LevelLuaFile::FileName(int32_t levelId) {
    return "level_" + std::to_string(levelId) + ".lua";
}

std::string LevelLuaFile::Write(std::string_view levelJsonText) {
    return VAvivozozo::Json2Lua().Convert(levelJsonText, false);
}

std::string LevelLuaFile::Write(const LevelConfig& level) {
    VAvivozozo::LuaWriter w;
    w.WriteRaw("return ");
    try {
        TwinWriter(w).Record(level);
    } catch (const engine::ArgumentError& e) {
        throw engine::ArgumentError("level " + std::to_string(level.id) + ": " + e.what());
    }
    return std::move(w).ToString();
}

}  // namespace LevelEditor
