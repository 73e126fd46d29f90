// The Lua text form of JSON, byte for byte: layout, numbers, escaping of strings and keys, bad input, and the
// writer used directly.
#include "boot/json2lua/Json2Lua.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "boot/json2lua/LuaWriter.h"
#include "engine/Errors.h"
#include "engine/Log.h"

using VAvivozozo::Json2Lua;
using VAvivozozo::LuaWriter;

namespace {

// Every call makes its own converter, so no fixture relies on using one again.
std::string Compact(std::string_view json) {
    return Json2Lua().Convert(json, false);
}
std::string Pretty(std::string_view json) {
    return Json2Lua().Convert(json, true);
}

// Both expected texts include the leading "return ". The compact form ends without a line break,
// the pretty form with one.
struct LayoutCase {
    const char* json;
    const char* compact;
    const char* pretty;
};

class Json2LuaLayout : public testing::TestWithParam<LayoutCase> {};

TEST_P(Json2LuaLayout, CompactAndPrettyByteForByte) {
    const auto& c = GetParam();
    EXPECT_EQ(Compact(c.json), c.compact);
    EXPECT_EQ(Pretty(c.json), c.pretty);
}

// In the first fixture `a` is written before any longer key and gets no padding, while `d` follows
// `bb` and is padded to two characters, giving "d  = {". An empty table in the pretty form still
// takes two lines, one for each brace.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, Json2LuaLayout,
    testing::Values(
        LayoutCase{R"({"a":1,"bb":{"c":true},"d":[1,2]})", "return {a=1,bb={c=true},d={1,2}}",
                   "return \n{\n    a = 1,\n    bb = {\n        c = true\n    },\n    d  = {\n        1,\n"
                   "        2\n    }\n}\n"},
        LayoutCase{R"([1,"a","b"])", R"(return {1,"a","b"})",
                   "return \n{\n    1,\n    \"a\",\n    \"b\"\n}\n"},
        LayoutCase{"{}", "return {}", "return \n{\n}\n"}, LayoutCase{"[]", "return {}", "return \n{\n}\n"},
        LayoutCase{"true", "return true", "return \ntrue\n"},
        LayoutCase{"1E+20", "return 1e+20", "return \n1e+20\n"},
        LayoutCase{R"("x")", R"(return "x")", "return \n\"x\"\n"},
        LayoutCase{R"({"k":null})", "return {k=nil}", "return \n{\n    k = nil\n}\n"},
        LayoutCase{"[null,1]", "return {nil,1}", "return \n{\n    nil,\n    1\n}\n"},
        // A whole document that is null returns nil.
        LayoutCase{"null", "return nil", "return \nnil\n"},
        // Keys before a longer one keep their padding; each object pads on its own.
        LayoutCase{
            R"({"a":1,"long":{"x":[],"yy":{}},"b":3})", "return {a=1,long={x={},yy={}},b=3}",
            "return \n{\n    a = 1,\n    long = {\n        x = {\n        },\n        yy = {\n        }\n"
            "    },\n    b    = 3\n}\n"},
        // Empty tables as elements, and nested sequences.
        LayoutCase{R"([[],[[]],{}])", "return {{},{{}},{}}",
                   "return \n{\n    {\n    },\n    {\n        {\n        }\n    },\n    {\n    }\n}\n"}));

TEST(Json2Lua, LevelTwinOfANewLevel) {
    // The indented JSON of a new 3 x 3 level, as the level file holds it.
    const char* json = R"({
  "t": 1, "id": 1, "w": 3, "h": 3, "limit": 1, "limitCount": 0, "difficulty": 1, "chargeCoe": 1.0, "bg": "",
  "initGL": {},
  "chips": [ { "id": 0, "name": "Empty",
               "config": { "attachs": [], "containers": [], "type": "Empty", "ps": [] } } ],
  "gls": [], "targets": [], "covers": [], "gts": [], "rts": [], "separators": [],
  "bossInfoConfig": { "hasBoss": false, "bossList": [], "skillLib": [], "bossLib": [] },
  "bigBlocks": []
})";
    // The members come out in the order of the input, the input's own spacing is gone, and 1.0 is
    // written as 1.
    EXPECT_EQ(
        Compact(json),
        "return {t=1,id=1,w=3,h=3,limit=1,limitCount=0,difficulty=1,chargeCoe=1,bg=\"\",initGL={},chips={{id="
        "0,name=\"Empty\",config={attachs={},containers={},type=\"Empty\",ps={}}}},gls={},targets={},covers={"
        "},gts={},rts={},separators={},bossInfoConfig={hasBoss=false,bossList={},skillLib={},bossLib={}},"
        "bigBlocks={}}");
}

TEST(Json2Lua, NullMemberLogsItsKeyNullElementDoesNot) {
    // Must exist before the conversion, since it collects what is logged while it lives.
    engine::log::Capture log;
    EXPECT_EQ(Compact(R"({"k":null,"list":[null],"in":{"deep":null}})"),
              R"(return {k=nil,list={nil},["in"]={deep=nil}})");
    // The warnings come in document order and name the member's own key, not its path: "deep", not
    // "in.deep". The key `in` is a reserved word and is therefore bracketed in the text above.
    EXPECT_EQ(log.Messages(engine::log::Type::Warning),
              (std::vector<std::string>{"object data is null:k", "object data is null:deep"}));
    // Two lines in the whole capture, so the null inside the list added none.
    EXPECT_EQ(log.Lines().size(), 2u);
}

// The second `a` replaces the value 1 by 3 but does not move the member behind `b`.
TEST(Json2Lua, DuplicateKeyKeepsFirstPlaceAndLastValue) {
    EXPECT_EQ(Compact(R"({"a":1,"b":2,"a":3})"), "return {a=3,b=2}");
}

// Used by the number, string and key fixtures. For keys, `json` is the quoted key alone and `lua`
// what stands before the equals sign; the tests add the rest.
struct TextCase {
    const char* json;
    const char* lua;
};

class Json2LuaNumbers : public testing::TestWithParam<TextCase> {};

TEST_P(Json2LuaNumbers, ShortestRoundTripText) {
    EXPECT_EQ(Compact(GetParam().json), std::string("return ") + GetParam().lua);
}

// Doubles from 0.0001 up to, but not including, 1e15 are written out in positional form, others
// with an exponent of at least two digits: 0.00001 gives 1e-05 and 1e15 gives 1e+15. Integers that
// fit in 64 bits keep all their digits. 99999999999999.99 is held as 99999999999999.984375, and
// .98 is the two-digit fraction closest to that, hence the changed last digit.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, Json2LuaNumbers,
    testing::Values(
        TextCase{"0", "0"}, TextCase{"-17", "-17"}, TextCase{"1.0", "1"}, TextCase{"-2.50", "-2.5"},
        TextCase{"0.1", "0.1"}, TextCase{"0.30000000000000004", "0.30000000000000004"},
        TextCase{"0.0001", "0.0001"}, TextCase{"0.00012", "0.00012"}, TextCase{"0.00001", "1e-05"},
        TextCase{"1E-7", "1e-07"}, TextCase{"2.5E-7", "2.5e-07"}, TextCase{"1E+20", "1e+20"},
        TextCase{"123456789012345.0", "123456789012345"}, TextCase{"100000000000000.0", "100000000000000"},
        TextCase{"1e15", "1e+15"}, TextCase{"1234567890123456.7", "1.2345678901234568e+15"},
        TextCase{"12.5e2", "1250"}, TextCase{"-0.0", "-0"}, TextCase{"5e-324", "5e-324"},
        TextCase{"1.7976931348623157e308", "1.7976931348623157e+308"},
        TextCase{"-9223372036854775808", "-9223372036854775808"},
        TextCase{"18446744073709551615", "18446744073709551615"},
        // Beyond 64 bits the reader holds a double.
        TextCase{"123456789012345678901234567890", "1.2345678901234568e+29"},
        // Fractions and whole numbers near the edges of positional notation.
        TextCase{"12.625", "12.625"}, TextCase{"3.14159", "3.14159"}, TextCase{"-3.0", "-3"},
        TextCase{"-0.000123", "-0.000123"}, TextCase{"0.00009999", "9.999e-05"}, TextCase{"0.1e-3", "0.0001"},
        TextCase{"1e14", "100000000000000"}, TextCase{"-1e14", "-100000000000000"},
        TextCase{"123456789012345.67", "123456789012345.67"},
        TextCase{"99999999999999.99", "99999999999999.98"},
        TextCase{"999999999999999.9", "999999999999999.9"},
        TextCase{"4503599627370497.0", "4.503599627370497e+15"}));

class Json2LuaStrings : public testing::TestWithParam<TextCase> {};

TEST_P(Json2LuaStrings, EscapedOnlyWhereNeeded) {
    EXPECT_EQ(Compact(GetParam().json), std::string("return ") + GetParam().lua);
}

// The left text uses JSON escapes and the right one Lua escapes; raw literals keep C++ from
// reading either. Quote, backslash, line feed and carriage return have a short escape, while the
// other control characters, tab and DEL included, become three decimal digits. UTF-8 text passes
// unchanged, even U+2028.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, Json2LuaStrings,
    testing::Values(TextCase{R"("plain text, 'single' and [[long]] brackets")",
                             R"("plain text, 'single' and [[long]] brackets")"},
                    TextCase{"\"caf\xC3\xA9 \xE4\xB8\xAD \xF0\x9F\x98\x80\"",
                             "\"caf\xC3\xA9 \xE4\xB8\xAD \xF0\x9F\x98\x80\""},
                    TextCase{R"("say \"hi\"")", R"("say \"hi\"")"},
                    TextCase{R"("C:\\dir\\")", R"("C:\\dir\\")"}, TextCase{R"("a\nb\r\n")", R"("a\nb\r\n")"},
                    TextCase{R"("tab\there")", R"("tab\009here")"},
                    // Three digits, so that the digit after the escape stays a digit.
                    TextCase{R"("\u00001")", R"("\0001")"}, TextCase{R"("\u001f\u007f")", R"("\031\127")"},
                    TextCase{R"("\b\f")", R"("\008\012")"}, TextCase{R"("\u2028")", "\"\xE2\x80\xA8\""},
                    // A crafted name stays one string.
                    TextCase{R"({"name":"x\",y=os.execute(\"rm\"),z=\""})",
                             R"({name="x\",y=os.execute(\"rm\"),z=\""})"}));

class Json2LuaKeys : public testing::TestWithParam<TextCase> {};

TEST_P(Json2LuaKeys, BareWhenALuaNameElseBracketed) {
    // The key stands in an object of one member with the value 0, so the expected text differs
    // from case to case only in the key.
    EXPECT_EQ(Compact(std::string("{") + GetParam().json + ":0}"),
              std::string("return {") + GetParam().lua + "=0}");
}

// A key is bare when it consists of ASCII letters, digits and underscores, does not start with a
// digit and is not a reserved word. The whole word has to match, with its case: `End`, `ends` and
// `elseif2` stay bare while `end` does not. Bracketed keys are escaped like any other string.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, Json2LuaKeys,
    testing::Values(TextCase{R"("a")", "a"}, TextCase{R"("_x9")", "_x9"}, TextCase{R"("End")", "End"},
                    TextCase{R"("ends")", "ends"}, TextCase{R"("elseif2")", "elseif2"},
                    TextCase{R"("1")", R"(["1"])"}, TextCase{R"("9lives")", R"(["9lives"])"},
                    TextCase{R"("a-b")", R"(["a-b"])"}, TextCase{R"("")", R"([""])"},
                    TextCase{R"("a b")", R"(["a b"])"}, TextCase{R"("end")", R"(["end"])"},
                    TextCase{R"("nil")", R"(["nil"])"}, TextCase{R"("goto")", R"(["goto"])"},
                    TextCase{R"("function")", R"(["function"])"},
                    TextCase{"\"\xC3\xA9t\xC3\xA9\"", "[\"\xC3\xA9t\xC3\xA9\"]"},
                    TextCase{R"("a\"]=1,b=[\"")", R"(["a\"]=1,b=[\""])"},
                    TextCase{R"("x\ny")", R"(["x\ny"])"}));

TEST(Json2Lua, PrettyPaddingCountsTheWrittenKey) {
    // ["a-b"] is 7 characters; "é" in brackets is 5.
    EXPECT_EQ(Pretty(R"({"a":1,"a-b":2,"c":3})"),
              "return \n{\n    a = 1,\n    [\"a-b\"] = 2,\n    c       = 3\n}\n");
    // The width counts characters, not bytes: the bracketed key has five characters in six bytes,
    // so `b` gets four spaces of padding and then the usual one before the equals sign.
    EXPECT_EQ(Pretty("{\"\xC3\xA9\":1,\"b\":2}"), "return \n{\n    [\"\xC3\xA9\"] = 1,\n    b     = 2\n}\n");
}

// Builds the input and both expected texts side by side. Level i is indented by 4 * i spaces, so
// the number inside 40 arrays stands after 160.
TEST(Json2Lua, DeepNestingKeepsIndentation) {
    std::string json, compact = "return ", pretty = "return \n";
    const int depth = 40;
    for (int i = 0; i < depth; ++i) {
        json += "[";
        compact += "{";
        pretty += std::string(4 * i, ' ') + "{\n";
    }
    json += "7";
    compact += "7";
    pretty += std::string(4 * depth, ' ') + "7\n";
    // The closing braces run back from the innermost level, each at the indentation of its opening
    // brace.
    for (int i = depth - 1; i >= 0; --i) {
        json += "]";
        compact += "}";
        pretty += std::string(4 * i, ' ') + "}\n";
    }
    EXPECT_EQ(Compact(json), compact);
    EXPECT_EQ(Pretty(json), pretty);
}

TEST(Json2Lua, BadJsonThrowsTheParserError) {
    // Among these are empty input, a trailing comma, a second value after the first, a leading
    // zero, a number too large for a double and a comment. In the string case the byte C3 opens a
    // two-byte UTF-8 sequence, but 28 cannot continue one.
    for (const char* bad : {"", "   ", "{", "[1,]", "{'a':1}", "nul", "{\"a\" 1}", "[1] 2", "01", "NaN",
                            "1e999", "\"\xC3\x28\"", "/* c */ 1"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(Compact(bad), engine::FormatError);
    }
    // The brackets match, so depth alone can make this text fail. With the 512 levels accepted
    // below, the two cases pin the limit to exactly 512.
    std::string deep(513, '[');
    deep += std::string(513, ']');
    EXPECT_THROW(Compact(deep), engine::FormatError);
    std::string ok(512, '[');
    ok += std::string(512, ']');
    EXPECT_NO_THROW(Compact(ok));
}

TEST(Json2Lua, ValueInMemory) {
    engine::Json j = engine::Json::object();
    // A double without a fraction is written as 2, just as 2.0 read from text would be.
    j["n"] = 2.0;
    j["s"] = "q\"";
    Json2Lua converter;
    EXPECT_EQ(converter.ConvertValue(j), R"(return {n=2,s="q\""})");
    EXPECT_EQ(converter.ConvertValue(j), R"(return {n=2,s="q\""})");  // a fresh writer every time

    // A value in memory can hold what JSON text cannot. Such values raise ArgumentError, where bad
    // text raises FormatError.
    EXPECT_THROW(converter.ConvertValue(engine::Json(std::nan(""))), engine::ArgumentError);
    // The infinity sits inside an array, so the check has to reach nested values and not only the
    // root.
    EXPECT_THROW(converter.ConvertValue(engine::Json::array({std::numeric_limits<double>::infinity()})),
                 engine::ArgumentError);
    EXPECT_THROW(converter.ConvertValue(engine::Json::binary({1, 2})), engine::ArgumentError);

    // Starts from a scalar, which is no level itself, so kMaxDepth wraps give exactly the deepest
    // value accepted and one wrap more is refused.
    engine::Json deep = 1;
    for (int i = 0; i < engine::json::kMaxDepth; ++i)
        deep = engine::Json::array({std::move(deep)});
    EXPECT_NO_THROW(converter.ConvertValue(deep));
    deep = engine::Json::array({std::move(deep)});
    EXPECT_THROW(converter.ConvertValue(deep), engine::ArgumentError);
}

TEST(LuaWriter, TokensAndSeparators) {
    LuaWriter w;
    EXPECT_FALSE(w.PrettyPrint());
    w.WriteRaw("return ");
    w.WriteObjectStart();
    w.WritePropertyName("n");
    // Write puts a finished token down as it stands, here a number and further down nil, while
    // WriteString quotes and escapes its text. The caller writes no commas; the writer places
    // them.
    w.Write("1");
    w.WritePropertyName("list");
    w.WriteArrayStart();
    w.WriteString("a");
    w.Write("nil");
    w.WriteString("b\\");
    w.WriteArrayEnd();
    // The text can be read while a table is still open, and reading it does not end or clear the
    // writing.
    EXPECT_EQ(w.ToString(), R"(return {n=1,list={"a",nil,"b\\"})");
    w.WriteObjectEnd();
    w.PutNewlineRaw();  // nothing in the compact form
    EXPECT_EQ(w.ToString(), R"(return {n=1,list={"a",nil,"b\\"}})");
    // Both tables are closed by now, so any further end has nothing to close. The last check of
    // this test shows that the refused calls left the text as it was.
    EXPECT_THROW(w.WriteObjectEnd(), engine::InvalidOperation);
    EXPECT_THROW(w.WriteArrayEnd(), engine::InvalidOperation);
    EXPECT_EQ(std::move(w).ToString(), R"(return {n=1,list={"a",nil,"b\\"}})");
}

TEST(LuaWriter, PrettyFormSwitchedOn) {
    LuaWriter w;
    // The same name reads the setting without an argument and changes it with one. It is switched
    // on here before anything is written.
    w.PrettyPrint(true);
    EXPECT_TRUE(w.PrettyPrint());
    w.WriteArrayStart();
    w.Write("1");
    w.WriteArrayEnd();
    w.PutNewlineRaw();
    // The text opens with a line break although no "return " came before it, so that break belongs
    // to the pretty form itself.
    EXPECT_EQ(w.ToString(), "\n{\n    1\n}\n");
}

}  // namespace
