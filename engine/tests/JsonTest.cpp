/*
 * Checks JSON parsing, dumping and the mapping between JSON values and C++ records. The tests are
 * mostly tables of cases: a text or value goes through the parser, a dump function or the mapper,
 * and the result is compared with an expected text, value or piece of an error message. Dumped
 * text is also parsed again, so writer and reader are held to each other. The record tests map
 * through Zone and its nested Server, whose Fields tuples pair JSON names with data members. No
 * state is shared between tests, so their order does not matter.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <functional>
#include <limits>

#include "engine/Errors.h"
#include "engine/text/Json.h"

using engine::Json;
namespace json = engine::json;

namespace {

// Returns the message TryParse gives for a malformed text, after checking that Parse throws a
// FormatError with exactly the same message. Callers therefore inspect one string and cover both
// entry points. If the text is wrongly accepted, the failure is recorded and the function still
// returns.
std::string ErrorOf(std::string_view text) {
    std::string error;
    // EXPECT rather than ASSERT, because gtest's fatal assertions can only be used in functions
    // returning void.
    EXPECT_FALSE(json::TryParse(text, &error).has_value()) << text;
    try {
        json::Parse(text);
        ADD_FAILURE() << "Parse accepted: " << text;
    } catch (const engine::FormatError& e) {
        EXPECT_EQ(error, e.what()) << "TryParse and Parse disagree";
    }
    return error;
}

// Builds nested empty arrays: depth 2 gives "[[]]". It is used on both sides of the limit, with
// kMaxDepth levels accepted and one more refused. The depth must not be negative, since it is
// converted to an unsigned string length.
std::string Nested(int depth) {
    return std::string(depth, '[') + std::string(depth, ']');
}

TEST(JsonParse, KeepsMemberOrderAndNumberKinds) {
    Json j =
        json::Parse(R"({"z":1,"a":-2,"m":9007199254740993,"d":1.0,"e":2.5e-3,"s":"x","b":true,"n":null})");
    std::vector<std::string> keys;
    // An explicit iterator is needed because key() belongs to the iterator; a range-based loop
    // would yield only the values.
    for (auto it = j.begin(); it != j.end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"z", "a", "m", "d", "e", "s", "b", "n"}));
    EXPECT_TRUE(j["z"].is_number_integer());
    EXPECT_TRUE(j["a"].is_number_integer());
    EXPECT_EQ(j["m"].get<int64_t>(), 9007199254740993LL);  // not representable as a double
    EXPECT_TRUE(j["d"].is_number_float());
    EXPECT_TRUE(j["e"].is_number_float());
    // Dumping keeps the number kind but not the spelling: 1.0 keeps its fraction and so stays a
    // float, while 2.5e-3 comes back as 0.0025.
    EXPECT_EQ(json::Dump(j),
              R"({"z":1,"a":-2,"m":9007199254740993,"d":1.0,"e":0.0025,"s":"x","b":true,"n":null})");
}

TEST(JsonParse, AcceptedForms) {
    // The input and the compact text expected after parsing and dumping it, so each row covers
    // what was accepted and also what value it became.
    struct Case {
        std::string text;
        std::string dumped;
    } cases[] = {
        {"\xEF\xBB\xBF{\"a\":1}", R"({"a":1})"},           // leading byte-order mark
        {" \r\n\t[1, 2]\n ", "[1,2]"},                     // surrounding white space
        {R"({"a":1,"b":2,"a":3})", R"({"a":3,"b":2})"},    // duplicate: first position, later value
        {R"({"a":{"x":1},"a":[2]})", R"({"a":[2]})"},      // duplicate of another kind
        {"18446744073709551615", "18446744073709551615"},  // largest 64-bit unsigned stays exact
        {"-9223372036854775808", "-9223372036854775808"},  // smallest 64-bit integer
        {"123456789012345678901234567890", "1.2345678901234568e+29"},         // beyond 64 bits: a double
        {R"("\u00e9\ud83d\ude00\n\/")", "\"\xC3\xA9\xF0\x9F\x98\x80\\n/\""},  // escapes decoded
        {Nested(json::kMaxDepth), Nested(json::kMaxDepth)},
    };
    for (const auto& c : cases) {
        auto parsed = json::TryParse(c.text);
        // Fatal on purpose: the next statement dereferences the optional, which must hold a value.
        ASSERT_TRUE(parsed.has_value()) << c.text;
        EXPECT_EQ(json::Dump(*parsed), c.dumped) << c.text;
    }
    // The input has 30 digits, while the largest 64-bit unsigned value has 20, so the number is
    // kept as a rounded double instead of failing.
    EXPECT_TRUE(json::Parse("123456789012345678901234567890").is_number_float());
}

// Lines and columns count from 1, byte offsets from 0. In the second row the first line takes
// offsets 0 to 6 and its newline offset 7, so the second line starts at 8. The brace that cuts
// "tru" short is at offset 17, giving column 17 - 8 + 1 = 10. For an unterminated text the
// position is one past the last character, as with column 5 for the four characters of "abc with
// its opening quote.
TEST(JsonParse, FaultsNameTheirPosition) {
    struct Case {
        std::string text;
        std::string fragment;
    } cases[] = {
        {"", "line 1, column 1 (byte offset 0)"},
        {"{\"a\":1,\n  \"b\":tru}", "line 2, column 10 (byte offset 17)"},
        {"[1,2,]", "line 1, column 6"},
        {"{\"a\" 1}", "line 1, column 6"},
        {"[1] x", "line 1, column 5"},
        {"\"abc", "line 1, column 5"},
        {"NaN", "line 1, column 1"},
        {"[Infinity]", "line 1, column 2"},
        {"[-Infinity]", "line 1, column 3"},
        {"[1e999]", "number overflow"},
        {"[-1e400]", "number overflow"},
        {"[\"a\xFF\"]", "line 1, column 4"},  // not UTF-8
        {"\xEF\xBB[]", "BOM"},                // incomplete byte-order mark
        {"[01]", "line 1, column 3"},
        {"{'a':1}", "line 1, column 2"},
        {"// c\n1", "line 1, column 1"},  // no comments
        {Nested(json::kMaxDepth + 1), "nesting deeper than 512 levels"},
        {"[\"[[[\"," + Nested(json::kMaxDepth) + "]", "line 1, column 519 (byte offset 518)"},
    };
    // The last row shows that brackets inside a string add no depth. Seven bytes precede the
    // nested part, whose 512 brackets sit at offsets 7 to 518. With the outer array already open,
    // the last of them opens level 513, hence offset 518. Counting the three quoted brackets would
    // move the fault to offset 515.
    for (const auto& c : cases) {
        std::string error = ErrorOf(c.text);
        EXPECT_NE(error.find("JSON text malformed at "), std::string::npos) << error;
        EXPECT_NE(error.find(c.fragment), std::string::npos) << c.text << " -> " << error;
    }
}

TEST(JsonParse, ErrorTextQuotesNoInput) {
    // The error may be logged: it must not carry the text around the fault (a secret, bytes not UTF-8).
    for (std::string text : {R"({"password":"hunter2)", R"({"token":"hunter2\q"})", "[\"hunter2\xFF\"]"}) {
        // The three inputs break inside a string in different ways: a missing closing quote, an
        // unknown escape and an invalid byte. ErrorOf also ties the exception text to this
        // message, so the check covers both.
        std::string error = ErrorOf(text);
        EXPECT_EQ(error.find("hunter2"), std::string::npos) << error;
        EXPECT_EQ(error.find('\xFF'), std::string::npos) << error;
    }
}

// The error argument may be left out; failure then shows only as an empty optional. An empty array
// is still a value, so it must not be confused with failure.
TEST(JsonParse, TryParseWithoutErrorText) {
    EXPECT_FALSE(json::TryParse("{").has_value());
    EXPECT_EQ(json::TryParse("[]")->size(), 0u);
}

// Doubles are written with the fewest digits that read back to the same value: 0.1 stays short,
// while 0.30000000000000004 needs all 17 digits to differ from 0.3.
TEST(JsonDump, CompactTextWithShortestRoundTripNumbers) {
    struct Case {
        Json value;
        std::string text;
    } cases[] = {
        {0.1, "0.1"},
        {1.0, "1.0"},
        {-0.0, "-0.0"},
        {1e20, "1e+20"},
        {1.5e-7, "1.5e-07"},
        {0.30000000000000004, "0.30000000000000004"},
        {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
        {int64_t{-42}, "-42"},
        {std::numeric_limits<int64_t>::max(), "9223372036854775807"},
        {"q\"b\\s\n\t\r\b\f\x01/\xE4\xB8\xAD", R"("q\"b\\s\n\t\r\b\f\u0001/中")"},
        {Json::object({{"b", Json::array({1, "x", nullptr})}, {"a", false}}),
         R"({"b":[1,"x",null],"a":false})"},
    };
    for (const auto& c : cases) {
        std::string text = json::Dump(c.value);
        // The text comparison is what guards the sign of -0.0, because the value comparison below
        // treats -0.0 and 0.0 as equal.
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(json::Parse(text), c.value) << text;
    }
}

TEST(JsonDump, AsciiFormEscapesEveryCharacterBeyondAscii) {
    struct Case {
        Json value;
        std::string text;
    } cases[] = {
        {"\xE8\xA7\x92\xE8\x89\xB2", R"("\u89d2\u8272")"},               // 角色
        {"\xC3\xA9", R"("\u00e9")"},                                     // é, two bytes
        {"\xF0\x9F\x98\x80", R"("\ud83d\ude00")"},                       // outside the BMP: a pair
        {"a\"\n\x7F~", R"("a\"\n\u007f~")"},                             // DEL escaped too
        {Json::object({{"\xE5\x90\x8D", 1.25}}), R"({"\u540d":1.25})"},  // member names too
    };
    // The pair for U+1F600 comes from subtracting 0x10000, which leaves 0xF600. Its upper ten
    // bits, 0x3D, give d83d and its lower ten, 0x200, give de00.
    for (const auto& c : cases) {
        std::string text = json::DumpAscii(c.value);
        EXPECT_EQ(text, c.text);
        // Testing the top bit works whether char is signed or unsigned, unlike a comparison with
        // 128.
        EXPECT_TRUE(std::all_of(text.begin(), text.end(), [](char ch) { return (ch & 0x80) == 0; })) << text;
        EXPECT_EQ(json::Parse(text), c.value) << text;
    }
    // 0xC3 opens a two-byte sequence, so alone it is not valid UTF-8 and there is no character to
    // escape.
    EXPECT_THROW(json::DumpAscii(Json::array({"\xC3"})), engine::ArgumentError);
}

// Refused numbers are located by a slash-separated path with indexes from 0: "/a/1" is the second
// element of member "a", and "/" alone is the top-level value.
TEST(JsonDump, RefusesWhatJsonCannotHold) {
    struct Case {
        Json value;
        std::string fragment;
    } cases[] = {
        {std::nan(""), "NaN or infinity (at \"/\")"},
        {Json::object({{"a", Json::array({1, std::numeric_limits<double>::infinity()})}}), "at \"/a/1\""},
        {Json::array({"ok", "\xC3"}), "not UTF-8"},
    };
    for (const auto& c : cases) {
        try {
            json::Dump(c.value);
            ADD_FAILURE() << "dumped";
        } catch (const engine::ArgumentError& e) {
            EXPECT_NE(std::string(e.what()).find(c.fragment), std::string::npos) << e.what();
        }
    }
}

// Records used by the mapper tests.
struct Server {
    std::string address;
    int port = 0;
    // Pairs each JSON member name with a pointer to the data member it fills. The tuple's order is
    // the order of members in the written text, so reordering it changes the output.
    static auto Fields() {
        using json::Field;
        return std::tuple{Field("address", &Server::address), Field("port", &Server::port)};
    }
    bool operator==(const Server&) const = default;
};

// Several defaults are deliberately distinct from zero or empty, so a test can tell a field left
// alone from one that was reset. Changing a default also changes what the tests below expect, for
// example the weight of 7 in the written text.
struct Zone {
    std::string name = "default";
    int weight = 7;
    int64_t code = 0;
    double ratio = 0.5;
    float scale = 1.0f;
    bool open = true;
    std::optional<std::string> note;
    std::optional<int> limit;
    std::vector<std::string> tags;
    std::map<std::string, int> counts;
    Server primary;
    std::vector<Server> servers;
    Json extra;
    static auto Fields() {
        using json::Field;
        return std::tuple{Field("name", &Zone::name),       Field("weight", &Zone::weight),
                          Field("code", &Zone::code),       Field("ratio", &Zone::ratio),
                          Field("scale", &Zone::scale),     Field("open", &Zone::open),
                          Field("note", &Zone::note),       Field("limit", &Zone::limit),
                          Field("tags", &Zone::tags),       Field("counts", &Zone::counts),
                          Field("primary", &Zone::primary), Field("servers", &Zone::servers),
                          Field("extra", &Zone::extra)};
    }
    // Compares all members, including the nested records and the JSON value, so a field missing
    // from Fields shows up as a round-trip difference once it holds something other than its
    // default.
    bool operator==(const Zone&) const = default;
};

TEST(JsonRecord, WritesEveryFieldInDeclarationOrder) {
    Zone z;
    z.name = "asia";
    z.code = 8613800000000LL;
    // Widened to double, 0.1f is about 0.10000000149, yet the expected text is 0.1: float fields
    // are written with the digits a float needs.
    z.scale = 0.1f;
    z.limit = 3;
    z.tags = {"b", "a"};
    // Entries are given out of order, but std::map sorts its keys, so "x" is written before "y".
    // The tags list keeps the order given.
    z.counts = {{"y", 2}, {"x", 1}};
    z.primary = {"10.0.0.1", 80};
    z.servers = {{"a", 1}, {"b", 2}};
    z.extra = json::Parse(R"({"k":[1,2.5]})");
    EXPECT_EQ(json::Dump(json::ToJson(z)),
              R"({"name":"asia","weight":7,"code":8613800000000,"ratio":0.5,"scale":0.1,"open":true,)"
              R"("note":null,"limit":3,"tags":["b","a"],"counts":{"x":1,"y":2},)"
              R"("primary":{"address":"10.0.0.1","port":80},"servers":[{"address":"a","port":1},)"
              R"({"address":"b","port":2}],"extra":{"k":[1,2.5]}})");
    EXPECT_EQ(json::FromJson<Zone>(json::ToJson(z)), z);
}

// Each row changes a default Zone into the expected result, and whole records are compared. A rule
// that also disturbed an unrelated field would therefore fail.
TEST(JsonRecord, ReadingRules) {
    struct Case {
        const char* rule;
        std::string text;
        std::function<void(Zone&)> expect;  // changes from the defaults that reading must produce
    } cases[] = {
        {"absent members keep defaults", "{}", [](Zone&) {}},
        {"unknown members ignored", R"({"other":1,"primary":{"x":2}})", [](Zone&) {}},
        {"names are case-sensitive", R"({"Name":"x","WEIGHT":3})", [](Zone&) {}},
        {"each kind read",
         R"({"name":"n","weight":-3,"code":9007199254740993,"ratio":2,"scale":0.25,"open":false})",
         [](Zone& z) {
             z.name = "n";
             z.weight = -3;
             z.code = 9007199254740993LL;
             z.ratio = 2;
             z.scale = 0.25f;
             z.open = false;
         }},
        {"integer number into text", R"({"name":8080})", [](Zone& z) { z.name = "8080"; }},
        {"negative integer into text", R"({"note":-12})", [](Zone& z) { z.note = "-12"; }},
        {"fraction into text", R"({"name":1.50})", [](Zone& z) { z.name = "1.5"; }},
        {"null into text empties it", R"({"name":null})", [](Zone& z) { z.name = ""; }},
        {"null into optional leaves it absent", R"({"note":null,"limit":null})", [](Zone&) {}},
        {"null into number or record keeps it", R"({"weight":null,"open":null,"primary":null})",
         [](Zone&) {}},
        {"null into list or map empties it", R"({"tags":null,"counts":null})", [](Zone&) {}},
        {"decimal text into int", R"({"weight":"-15","code":"123456789012"})",
         [](Zone& z) {
             z.weight = -15;
             z.code = 123456789012LL;
         }},
        {"integral fraction into int", R"({"weight":3.0})", [](Zone& z) { z.weight = 3; }},
        {"integer into double", R"({"ratio":3})", [](Zone& z) { z.ratio = 3; }},
        {"numeric text into double", R"({"ratio":"1e-3"})", [](Zone& z) { z.ratio = 0.001; }},
        {"int32 limits", R"({"weight":-2147483648})", [](Zone& z) { z.weight = INT32_MIN; }},
        {"optional present", R"({"note":"hi","limit":4})",
         [](Zone& z) {
             z.note = "hi";
             z.limit = 4;
         }},
        {"nested record fields keep their defaults", R"({"primary":{"port":9}})",
         [](Zone& z) { z.primary.port = 9; }},
        {"lists, maps and records", R"({"tags":["x"],"counts":{"b":2,"a":1},"servers":[{"port":1},{}]})",
         [](Zone& z) {
             z.tags = {"x"};
             z.counts = {{"a", 1}, {"b", 2}};
             // The second element was read from {}, so it is still added to the list, as a Server
             // with its own defaults.
             z.servers = {{"", 1}, {"", 0}};
         }},
        {"dynamic value kept as JSON", R"({"extra":{"z":[true]}})",
         [](Zone& z) {
             // The nested braces build {"z":[true]}: a list of pairs that each start with a string
             // becomes an object, while {true} becomes a one-element array.
             z.extra = {{"z", {true}}};
         }},
        {"duplicate member: later wins", R"({"weight":1,"weight":2})", [](Zone& z) { z.weight = 2; }},
    };
    for (const auto& c : cases) {
        Zone expected;
        c.expect(expected);
        Zone got = json::FromJson<Zone>(json::Parse(c.text));
        EXPECT_TRUE(got == expected) << c.rule << ": " << json::Dump(json::ToJson(got));
    }
}

TEST(JsonRecord, ReadingIntoExistingRecordKeepsAbsentFields) {
    Zone z;
    z.tags = {"keep"};
    z.weight = 99;
    // This form fills a record the caller already owns, so absent members keep the caller's
    // values, here weight 99, rather than the type's defaults.
    json::FromJson(json::Parse(R"({"name":"x"})"), z);
    EXPECT_EQ(z.name, "x");
    EXPECT_EQ(z.weight, 99);
    EXPECT_EQ(z.tags, std::vector<std::string>{"keep"});
}

// The message gives the path to the bad value: indexes from 0 in brackets, record members and map
// keys after a dot, as in "servers[1].port" and "counts.a". A fault at the top level has no path
// and reads "JSON value". The range rows sit just past a limit or well beyond it: 2147483648 is
// one above the int32 maximum, and 1e39 exceeds the float maximum of about 3.4e38.
TEST(JsonRecord, WrongKindsFailNamingTheMember) {
    struct Case {
        std::string text;
        std::string message;
    } cases[] = {
        {R"({"weight":"12a"})", "JSON member \"weight\": expected an integer, found string"},
        {R"({"weight":""})", "JSON member \"weight\": expected an integer, found string"},
        {R"({"weight":" 1"})", "JSON member \"weight\": expected an integer, found string"},
        {R"({"weight":1.5})", "JSON member \"weight\": expected an integer, found number"},
        {R"({"weight":true})", "JSON member \"weight\": expected an integer, found boolean"},
        {R"({"weight":2147483648})",
         "JSON member \"weight\": integer out of the range -2147483648 to 2147483647"},
        {R"({"weight":"-2147483649"})", "out of the range"},
        {R"({"code":9223372036854775808})", "JSON member \"code\": integer out of the range"},
        {R"({"code":"99999999999999999999"})", "JSON member \"code\": integer out of the range"},
        {R"({"code":1e19})", "JSON member \"code\": integer out of the range"},
        {R"({"ratio":"abc"})", "JSON member \"ratio\": expected a number, found string"},
        {R"({"ratio":"nan"})", "expected a number"},
        {R"({"scale":1e39})", "JSON member \"scale\": expected a number in float range"},
        {R"({"open":1})", "JSON member \"open\": expected a boolean, found number"},
        {R"({"name":true})", "JSON member \"name\": expected a text, found boolean"},
        {R"({"name":["a"]})", "JSON member \"name\": expected a text, found array"},
        {R"({"tags":"a"})", "JSON member \"tags\": expected an array, found string"},
        {R"({"tags":["a",{}]})", "JSON member \"tags[1]\": expected a text, found object"},
        {R"({"counts":[]})", "JSON member \"counts\": expected an object, found array"},
        {R"({"counts":{"a":"b"}})", "JSON member \"counts.a\": expected an integer, found string"},
        {R"({"primary":5})", "JSON member \"primary\": expected an object, found number"},
        {R"({"servers":[{},{"port":"x"}]})",
         "JSON member \"servers[1].port\": expected an integer, found string"},
        {R"([1])", "JSON value: expected an object, found array"},
    };
    for (const auto& c : cases) {
        try {
            json::FromJson<Zone>(json::Parse(c.text));
            ADD_FAILURE() << "accepted " << c.text;
        } catch (const engine::FormatError& e) {
            // Parse throws FormatError too, so the exception type alone would not show that the
            // mapper refused the value; the message fragment does.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
                << c.text << " -> " << e.what();
        }
    }
}

}  // namespace
