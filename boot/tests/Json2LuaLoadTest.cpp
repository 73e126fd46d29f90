// The Lua text form loaded by LuaJIT gives back the document: random documents (nested tables, UTF-8,
// control characters, quotes, numbers of every size, empty tables, keys that are not Lua names) in both
// forms, every byte value in a string, and crafted texts that would inject code if written unescaped.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <lua.hpp>
#include <random>
#include <string>

#include "boot/json2lua/Json2Lua.h"
#include "engine/text/Json.h"
#include "testkit/lua/SameAsJson.h"

using engine::Json;
using testkit::SameAsJson;

namespace {

// One Lua state without libraries: a converted chunk needs none, and without them crafted code could not
// reach the outside even if it ran.
class LuaState {
public:
    // A constructor that throws leaves no object, so the destructor does not run and lua_close is
    // not called with a null state.
    LuaState() : m_L(luaL_newstate()) {
        if (!m_L) throw std::runtime_error("luaL_newstate failed");
    }
    ~LuaState() { lua_close(m_L); }
    // The object owns its state; a copy would close the same state a second time.
    LuaState(const LuaState&) = delete;
    LuaState& operator=(const LuaState&) = delete;
    lua_State* L() const { return m_L; }

    // Loads and runs `chunk`, leaving its one result on the stack; the error text on failure.
    testing::AssertionResult Run(const std::string& chunk) {
        // Drops the result of the previous chunk and whatever a test pushed after it, so that the
        // new result sits at index 1, where the SameAsJson calls look for it.
        lua_settop(m_L, 0);
        // The length is passed along, so a NUL byte does not end the chunk early. The leading "="
        // makes Lua use "doc" as the chunk's name in messages as it stands. On failure the error
        // value, not a document, is what lies on the stack.
        if (luaL_loadbuffer(m_L, chunk.data(), chunk.size(), "=doc") != 0 || lua_pcall(m_L, 0, 1, 0) != 0) {
            // lua_tostring gives null for an error value that is neither a string nor a number,
            // and a std::string must not be built from null.
            std::string error = lua_tostring(m_L, -1) ? lua_tostring(m_L, -1) : "?";
            return testing::AssertionFailure() << error << "\nin: " << chunk.substr(0, 400);
        }
        return testing::AssertionSuccess();
    }

private:
    lua_State* m_L;
};

// Random documents, reproducible from their seed.
class DocumentMaker {
public:
    // The C++ standard fixes the sequence of mt19937_64 for a given seed, so a seed named in a
    // failure can be run again.
    explicit DocumentMaker(uint64_t seed) : m_rng(seed) {}

    Json Document() { return Value(0); }

private:
    // Gives 0 to n - 1. n must not be zero, since the remainder would then be undefined; the
    // callers pass positive constants and array sizes.
    uint64_t Next(uint64_t n) { return m_rng() % n; }

    Json Value(int depth) {
        // From depth 6 on, only cases 0 to 4 can be drawn, which are the scalars. Tables therefore
        // occur at depths 0 to 5 and the recursion ends.
        switch (Next(depth >= 6 ? 5 : 7)) {
            case 0:
                return nullptr;
            case 1:
                return Next(2) == 0;
            case 2:
                return Text();
            case 3:
            case 4:
                return Number();
            case 5: {
                Json a = Json::array();
                // The count is drawn once, in the loop's initialiser, and is 0 to 6, so empty
                // arrays come up as well.
                for (uint64_t i = 0, n = Next(7); i < n; ++i)
                    a.push_back(Value(depth + 1));
                return a;
            }
            default: {
                Json o = Json::object();
                // A key drawn twice overwrites its earlier value, so the object may hold fewer
                // than n members.
                for (uint64_t i = 0, n = Next(7); i < n; ++i)
                    o[Key()] = Value(depth + 1);
                return o;
            }
        }
    }

    Json Number() {
        switch (Next(9)) {
            case 0:
                // The cast comes before the subtraction: a draw of 3 gives -997, where unsigned
                // arithmetic would wrap round to a huge number.
                return static_cast<int64_t>(Next(2001)) - 1000;
            case 1:
                return static_cast<int64_t>(m_rng());  // the whole 64-bit range
            case 2:
                // With the top bit set the value is at least 2^63, which only an unsigned 64-bit
                // integer can hold.
                return static_cast<uint64_t>(m_rng() | (1ull << 63));
            case 3: {
                double d;
                // Random bits reach every exponent, tiny and huge alike. Infinities and NaNs are
                // drawn again because JSON has no number for them.
                do {
                    uint64_t bits = m_rng();
                    std::memcpy(&d, &bits, sizeof d);
                } while (!std::isfinite(d));
                return d;
            }
            case 4:
                return static_cast<double>(Next(2000000)) / 1000.0 - 1000.0;
            case 5:
                return std::pow(10.0, static_cast<double>(Next(60)) - 30.0) * (Next(2) ? 1 : -1);
            case 6:
                // Negative zero half of the time, otherwise 0 to 98 times the smallest positive
                // double.
                return Next(2) ? -0.0
                               : std::numeric_limits<double>::denorm_min() * static_cast<double>(Next(99));
            case 7:
                // Doubles are 2 apart here, so the literal itself rounds to 9007199254740992, and
                // the four draws give the values ending in 992, 994, 996 and 998.
                return 9007199254740993.0 + static_cast<double>(Next(4)) * 2.0;  // beyond 2^53
            default:
                // Products such as 0.1 * 3 = 0.30000000000000004 need all 17 digits to read back
                // as the same double.
                return 0.1 * static_cast<double>(Next(30));
        }
    }

    std::string Text() {
        // Each multibyte piece is one whole UTF-8 sequence, so any joining of pieces stays valid
        // UTF-8. The piece of a backslash and an "n" must come back as two characters, not as a
        // line break.
        static const char* kPieces[] = {"a",
                                        "Z",
                                        "7",
                                        " ",
                                        "_",
                                        "\"",
                                        "\\",
                                        "\n",
                                        "\r",
                                        "\t",
                                        "'",
                                        "]]",
                                        "[[",
                                        "\\n",
                                        "%s",
                                        "\xC3\xA9",
                                        "\xE4\xB8\xAD",
                                        "\xF0\x9F\x98\x80",
                                        "\xE2\x80\xA8",
                                        "\x7F",
                                        "=",
                                        ",",
                                        "{",
                                        "}",
                                        "--"};
        std::string s;
        for (uint64_t i = 0, n = Next(10); i < n; ++i) {
            if (Next(5) == 0) {
                s += static_cast<char>(Next(32));                     // any control byte, NUL included
                // Lua reads up to three decimal digits after a backslash: byte 1 followed by "7"
                // would turn into byte 17 if it were written as \17.
                if (Next(2)) s += static_cast<char>('0' + Next(10));  // a digit right after it
            } else {
                s += kPieces[Next(std::size(kPieces))];
            }
        }
        return s;
    }

    std::string Key() {
        static const char* kWords[] = {"end", "nil", "true", "function", "goto", "return", "in", "and"};
        switch (Next(6)) {
            case 0:
                return kWords[Next(std::size(kWords))];
            case 1:
                // In Lua t["7"] and t[7] are different entries, so such a key has to stay a
                // string.
                return std::to_string(Next(100));  // a number as text, not an index
            case 2:
                return Text();
            default: {
                // The first character is not a digit while later ones may be, which gives the form
                // of a Lua name. No reserved word can be spelled from these letters.
                std::string s(1, "abcXYZ_"[Next(7)]);
                for (uint64_t i = 0, n = Next(6); i < n; ++i)
                    s += "abz09_Q"[Next(7)];
                return s;
            }
        }
    }

    std::mt19937_64 m_rng;
};

TEST(Json2LuaLoad, RandomDocumentsReadBackInBothForms) {
    LuaState lua;
    VAvivozozo::Json2Lua converter;
    for (uint64_t seed = 1; seed <= 600; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::string json = engine::json::Dump(DocumentMaker(seed).Document());
        // The expected document is read back from the same text the converter gets, so both sides
        // start from what the text says and not from the values in memory before Dump.
        Json doc = engine::json::Parse(json);
        for (bool pretty : {false, true}) {
            std::string lua_text = converter.Convert(json, pretty);
            // Must stop the test on failure, because the stack then holds an error text that
            // cannot be compared with the document.
            ASSERT_TRUE(lua.Run(lua_text));
            ASSERT_TRUE(SameAsJson(lua.L(), 1, doc, "")) << lua_text;
        }
    }
}

TEST(Json2LuaLoad, EveryByteValueInStringsAndKeys) {
    std::string all;
    for (int c = 1; c < 0x80; ++c)
        all += static_cast<char>(c);
    // Appended as a single char; inside a string literal a NUL would end the text at that point.
    all += '\0';
    all += "0\xC3\xA9\xF4\x8F\xBF\xBF";  // a digit after NUL, then U+00E9 and U+10FFFF
    Json doc = Json::object();
    doc[all] = all;
    // The shorter element holds bytes 1 to 40, which are all ASCII, so the cut does not split a
    // UTF-8 sequence.
    doc["list"] = Json::array({all, all.substr(0, 40)});
    LuaState lua;
    for (bool pretty : {false, true}) {
        ASSERT_TRUE(lua.Run(VAvivozozo::Json2Lua().ConvertValue(doc, pretty)));
        EXPECT_TRUE(SameAsJson(lua.L(), 1, doc, ""));
    }
}

TEST(Json2LuaLoad, CraftedTextsStayText) {
    LuaState lua;
    // The first text closes the quotes, the second adds a line break and a comment mark, the third
    // puts a backslash before the quote so that escaping the quote alone would still end the
    // string, and the fourth closes a long bracket.
    const std::string attacks[] = {
        R"(x",y=(function() HACKED=true end)(),z=")",
        "x\"\n}HACKED=true;return{--",
        R"(\",y=(function() HACKED=true end)(),z=\")",
        "]]..(function() HACKED=true end)()..[[",
    };
    for (const auto& attack : attacks) {
        SCOPED_TRACE(attack);
        Json doc = Json::object();
        // The text goes in as a member's value, as a key and as an array element, since each is
        // written at a different place in the table.
        doc["name"] = attack;
        doc[attack] = 1;
        doc["list"] = Json::array({attack});
        for (bool pretty : {false, true}) {
            ASSERT_TRUE(lua.Run(VAvivozozo::Json2Lua().ConvertValue(doc, pretty)));
            EXPECT_TRUE(SameAsJson(lua.L(), 1, doc, ""));
            // An assignment run from the chunk would leave this global behind. The state is shared
            // by all passes, so it would show in the later ones too. The value pushed here is
            // cleared by the next Run.
            lua_getglobal(lua.L(), "HACKED");
            EXPECT_TRUE(lua_isnil(lua.L(), -1));
        }
    }
}

TEST(Json2LuaLoad, NestingLuaJitStillLoads) {
    // LuaJIT refuses chunks nested deeper than its syntax-level limit (about 200 levels), far above any level
    // file; this depth must load in both forms.
    Json doc = Json::object({{"leaf", "x"}});
    // Starts with one table and wraps it 149 times, arrays and objects in turn, which makes 150
    // levels. Each array also carries its number i, so a lost or misplaced level shows up in the
    // comparison.
    for (int i = 1; i < 150; ++i)
        doc = i % 2 ? Json::array({std::move(doc), i}) : Json::object({{"k", std::move(doc)}});
    LuaState lua;
    for (bool pretty : {false, true}) {
        ASSERT_TRUE(lua.Run(VAvivozozo::Json2Lua().ConvertValue(doc, pretty)));
        EXPECT_TRUE(SameAsJson(lua.L(), 1, doc, ""));
    }
}

}  // namespace
