/*
 * Tests the Lua module pb, which turns Lua tables into protobuf wire bytes and back, with
 * libprotobuf as a second opinion. The tests run Lua chunks in a fresh state and compare the
 * string a chunk returns. Good input goes through both libraries and then through decode and
 * encode again, while bad bytes and bad tables must raise a Lua error with the right text and
 * leave the state usable. PbState loads the test descriptors before a test starts, whereas the
 * PbLoad tests begin with nothing loaded and hand pb.load sets that they build or alter.
 */
#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/dynamic_message.h>
#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>
#include <google/protobuf/text_format.h>
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>

#include "lua/tests/ModuleState.h"

namespace {

namespace gp = google::protobuf;
using lua::testing::ModuleState;

// The descriptor set protoc made from lua/tests/pbtest2.proto and pbtest3.proto.
std::string DescriptorSetBytes() {
    // Binary mode keeps the serialized bytes as they are; text mode translates line endings on
    // some platforms. A file that cannot be opened fails the test here, but the function goes on
    // and returns an empty string.
    std::ifstream in(GH_PB_TEST_DESCRIPTORS, std::ios::binary);
    EXPECT_TRUE(in) << GH_PB_TEST_DESCRIPTORS;
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

gp::FileDescriptorSet DescriptorSet() {
    gp::FileDescriptorSet set;
    // Empty input parses as a set with no files, so a missing descriptor file is reported by
    // DescriptorSetBytes and not by this check.
    EXPECT_TRUE(set.ParseFromString(DescriptorSetBytes()));
    return set;
}

std::string Hex(std::string_view bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    // The loop variable has to be unsigned: where char is signed, a byte such as ac would be
    // negative, and the shift would give an index before the start of digits. As unsigned, ac
    // gives index 10 and then 12, so "ac".
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// The same messages through libprotobuf's own C++ API: text format in, deterministic bytes out.
class Reference {
public:
    Reference() {
        gp::FileDescriptorSet set = DescriptorSet();
        // BuildFile returns null when an import is not in the pool yet, so the set must list
        // pbtest2.proto before pbtest3.proto, which imports it.
        for (const gp::FileDescriptorProto& f : set.file())
            EXPECT_NE(pool_.BuildFile(f), nullptr) << f.name();
    }

    // Makes a message from its descriptor at run time, so no generated classes are needed for the
    // test types. An unknown type fails the test and gives an empty string instead of passing a
    // null descriptor to the factory.
    std::string Encode(const std::string& type, const std::string& text) {
        const gp::Descriptor* d = pool_.FindMessageTypeByName(type);
        EXPECT_NE(d, nullptr) << type;
        if (d == nullptr) return {};
        // New hands over ownership, and the message depends on the factory that made its
        // prototype. Here it dies at the end of the call, well before the factory.
        std::unique_ptr<gp::Message> msg(factory_.GetPrototype(d)->New());
        EXPECT_TRUE(gp::TextFormat::ParseFromString(text, msg.get())) << text;
        std::string out;
        {
            // The inner block is needed: the coded stream buffers its output and settles the final
            // length of the string in its destructor. It is declared second so that it goes first,
            // while the string stream under it still exists.
            gp::io::StringOutputStream s(&out);
            gp::io::CodedOutputStream c(&s);
            // Map entries have no fixed order by default. Deterministic output sorts them by key,
            // which is why the row with counts b = 2, a = 1 can expect the entry for a first.
            c.SetSerializationDeterministic(true);
            // The partial form leaves out the check for required fields, so what is compared is
            // the bytes alone.
            EXPECT_TRUE(msg->SerializePartialToCodedStream(&c));
        }
        return out;
    }

private:
    // The pool must stay declared before the factory, which is built with a pointer to it. Members
    // are destroyed in reverse order, so the factory and its prototypes go before the descriptors
    // they use.
    gp::DescriptorPool pool_;
    gp::DynamicMessageFactory factory_{&pool_};
};

// A state with the test descriptors loaded as `pb`, and helpers to compare tables.
class PbState : public ModuleState {
public:
    // DESCRIPTORS must be set before the chunk that reads it. The chunk leaves pb and same as
    // globals, so later chunks in the same state can use them. The comparison goes one way: keys
    // that are only in the decoded table, such as empty lists and filled-in defaults, are no
    // difference.
    PbState() {
        SetString("DESCRIPTORS", DescriptorSetBytes());
        Run(R"(
            pb = require "pb"
            assert(pb.load(DESCRIPTORS) == true)
            -- Every key of want is in got with the same value (lists also of the same length).
            function same(want, got, path)
              path = path or ""
              if type(want) ~= "table" then
                if want == got then return true end
                return false, path .. ": want " .. tostring(want) .. ", got " .. tostring(got)
              end
              if type(got) ~= "table" then return false, path .. ": want a table, got " .. tostring(got) end
              if #want ~= #got then return false, path .. ": want " .. #want .. " elements, got " .. #got end
              for k, v in pairs(want) do
                local ok, where = same(v, got[k], path .. "." .. tostring(k))
                if not ok then return false, where end
              end
              return true
            end)");
    }
};

struct KnownCase {
    const char* type;
    // Pasted into the Lua source twice, as the argument of encode and as what decode must give
    // back. Its values therefore have to be in the form decode returns: an enum by name where it
    // has one, and a 64-bit integer beyond 2^53 as a decimal string.
    const char* table;  // the Lua table
    const char* text;   // the same message in libprotobuf's text format
    // Lowercase, since it is compared with the output of Hex. For i32 = 150 the tag 08 is field 1
    // with wire type 0. The value is 10010110 in binary, so its low seven bits, 16 in hex, go
    // first with the continuation bit set, giving 96, and the remaining 1 follows as 01.
    const char* hex;    // its bytes, worked out by hand
};

// GoogleTest finds this overload by the type's namespace and uses it to describe the row. Without
// it a failure would show the raw bytes of the struct, which are just pointers.
void PrintTo(const KnownCase& c, std::ostream* os) {
    *os << c.type << " " << c.table;
}

// A negative int32 is widened to 64 bits, so -1 takes ten bytes, while zigzag in s32 maps -1 to 1
// and needs one. Presence differs by field: in All a set false or empty string is written (6800,
// 7200), in Bag a zero title, mood or big is left out, yet maybe = 0 is written as 4000. A map
// entry is a small message with the key as field 1 and the value as field 2: a = 1 becomes 0a0161
// 1001, five bytes, hence the 1205 before it.
const KnownCase kKnownCases[] = {
    {"gh.test2.All", "{i32 = 150}", "i32: 150", "089601"},
    {"gh.test2.All", "{i32 = -1}", "i32: -1", "08ffffffffffffffffff01"},
    {"gh.test2.All", "{u32 = 4294967295}", "u32: 4294967295", "18ffffffff0f"},
    {"gh.test2.All", "{s32 = -1}", "s32: -1", "2801"},
    {"gh.test2.All", "{s32 = 1}", "s32: 1", "2802"},
    {"gh.test2.All", "{s32 = -2147483648}", "s32: -2147483648", "28ffffffff0f"},
    {"gh.test2.All", "{s64 = -3}", "s64: -3", "3005"},
    {"gh.test2.All", "{s64 = '-9223372036854775808'}", "s64: -9223372036854775808", "30ffffffffffffffffff01"},
    {"gh.test2.All", "{i64 = 2^53}", "i64: 9007199254740992", "108080808080808010"},
    {"gh.test2.All", "{i64 = '9007199254740993'}", "i64: 9007199254740993", "108180808080808010"},
    {"gh.test2.All", "{u64 = '18446744073709551615'}", "u64: 18446744073709551615", "20ffffffffffffffffff01"},
    {"gh.test2.All", "{f32 = 1}", "f32: 1", "3d01000000"},
    {"gh.test2.All", "{f64 = 1}", "f64: 1", "410100000000000000"},
    {"gh.test2.All", "{sf32 = -2}", "sf32: -2", "4dfeffffff"},
    {"gh.test2.All", "{sf64 = -2}", "sf64: -2", "51feffffffffffffff"},
    {"gh.test2.All", "{fl = 1.5}", "fl: 1.5", "5d0000c03f"},
    {"gh.test2.All", "{db = 1.5}", "db: 1.5", "61000000000000f83f"},
    {"gh.test2.All", "{flag = true}", "flag: true", "6801"},
    {"gh.test2.All", "{str = 'hi'}", "str: \"hi\"", "72026869"},
    {"gh.test2.All", "{raw = '\\0\\255'}", "raw: \"\\000\\377\"", "7a0200ff"},
    {"gh.test2.All", "{color = 'BLUE'}", "color: BLUE", "800102"},
    {"gh.test2.All", "{inner = {a = 1}}", "inner { a: 1 }", "8a01020801"},
    {"gh.test2.All", "{ints = {1, 2}}", "ints: 1 ints: 2", "900101900102"},
    {"gh.test2.All", "{packed_ints = {1, 2, 300}}", "packed_ints: [1, 2, 300]", "9a01040102ac02"},
    {"gh.test2.All", "{inners = {{a = 1}, {b = 'x'}}}", "inners { a: 1 } inners { b: \"x\" }",
     "a201020801a20103120178"},
    {"gh.test2.All", "{colors = {'RED', 'BLUE'}}", "colors: [RED, BLUE]", "b00100b00102"},
    {"gh.test2.All", "{number = 7}", "number: 7", "d00107"},
    {"gh.test2.All", "{text = 't'}", "text: \"t\"", "da010174"},
    {"gh.test2.All", "{i32 = 1, flag = false, str = ''}", "i32: 1 flag: false str: \"\"", "080168007200"},
    {"gh.test2.All", "{s32 = -1, inners = {{a = 1}}}", "s32: -1 inners { a: 1 }", "2801a201020801"},
    {"gh.test2.Node", "{value = 1, next = {value = 2}}", "value: 1 next { value: 2 }", "080112020802"},
    {"gh.test3.Bag", "{nums = {1, 2, 3}}", "nums: [1, 2, 3]", "0a03010203"},
    {"gh.test3.Bag", "{mood = 'HAPPY'}", "mood: HAPPY", "2801"},
    {"gh.test3.Bag", "{mood = 7}", "mood: 7", "2807"},
    {"gh.test3.Bag", "{moods = {'HAPPY', 'SAD'}}", "moods: [HAPPY, SAD]", "52020102"},
    {"gh.test3.Bag", "{title = '', mood = 'MOOD_UNKNOWN', big = 0}", "", ""},
    {"gh.test3.Bag", "{maybe = 0}", "maybe: 0", "4000"},
    {"gh.test3.Bag", "{blob = '\\255\\0'}", "blob: \"\\377\\000\"", "3a02ff00"},
    {"gh.test3.Bag", "{counts = {a = 1}}", "counts { key: \"a\" value: 1 }", "12050a01611001"},
    {"gh.test3.Bag", "{counts = {b = 2, a = 1}}",
     "counts { key: \"b\" value: 2 } counts { key: \"a\" value: 1 }", "12050a0161100112050a01621002"},
    {"gh.test3.Bag", "{items = {[5] = {name = 'x', count = 3}}}",
     "items { key: 5 value { name: \"x\" count: 3 } }", "1a09080512050a01781003"},
    {"gh.test3.Bag", "{flags = {[true] = 'y'}}", "flags { key: true value: \"y\" }", "22050801120179"},
    {"gh.test3.Bag", "{inner = {a = -1}}", "inner { a: -1 }", "4a0b08ffffffffffffffffff01"},
    {"gh.test3.Bag", "{zigzags = {-1, 1, '-9223372036854775808'}}", "zigzags: [-1, 1, -9223372036854775808]",
     "620c0102ffffffffffffffffff01"},
    {"gh.test3.Bag", "{fixeds = {1, 4294967295}}", "fixeds: [1, 4294967295]", "6a0801000000ffffffff"},
};

// Makes each row a test of its own, so one failing row does not stop or hide the others.
class PbKnown : public ::testing::TestWithParam<KnownCase> {};

// Checks a row in three steps: libprotobuf against the expected bytes, pb.encode against the same
// bytes, then decode followed by a second encode.
TEST_P(PbKnown, EncodesAsLibprotobufDoesAndDecodesBack) {
    const KnownCase& c = GetParam();
    // Static, so that the pool is built once, on first use, and shared by the rows run in this
    // process. It is only read after that. The Lua state below is made anew for each row.
    static Reference reference;
    // Comes first so that a mistake in the row itself can be told from a fault in the Lua module:
    // if this check fails, the expected bytes are in doubt.
    EXPECT_EQ(Hex(reference.Encode(c.type, c.text)), c.hex) << "hand-made bytes disagree with libprotobuf";

    PbState s;
    std::string type = std::string("'") + c.type + "'";
    EXPECT_EQ(s.Run("return hex(pb.encode(" + type + ", " + c.table + "))"), c.hex);
    // The chunk returns ok or a text with the path of the first difference, which then appears in
    // the failure message. Encoding the decoded table again shows that defaults and empty lists
    // put there by decode do not leak into the bytes. hex and unhex are not set by PbState itself,
    // so they have to come with ModuleState.
    EXPECT_EQ(s.Run("local got = pb.decode(" + type + ", unhex('" + c.hex + "'))\n" +
                    "local ok, where = same(" + c.table + ", got)\n" + "if not ok then return where end\n" +
                    "local again = hex(pb.encode(" + type + ", got))\n" + "return again == '" + c.hex +
                    "' and 'ok' or ('encoded again as ' .. again)"),
              "ok");
}

// The row's index becomes the end of the test name, as in
// KnownBytes/PbKnown.EncodesAsLibprotobufDoesAndDecodesBack/0 for the first. A row inserted in the
// middle shifts the names of those after it.
INSTANTIATE_TEST_SUITE_P(KnownBytes, PbKnown, ::testing::ValuesIn(kKnownCases));

// Tells a plain read, which falls back to the default, from rawget and pairs, which see just what
// the table holds. Code that walks a decoded table depends on that difference.
TEST(Pb, AbsentFieldsReadTheirDefaultsButOnlySetOnesAreInTheTable) {
    PbState s;
    // Only the repeated fields are really in an empty All, as empty lists, so that callers can
    // loop over them without a nil check. Scalars read their declared or zero defaults, and an
    // absent message, number or text reads nil.
    EXPECT_EQ(s.Run(R"(
        local t = pb.decode("gh.test2.All", "")
        assert(t.with_default == 42 and t.name_default == "anon" and t.color_default == "BLUE")
        assert(t.i32 == 0 and t.i64 == 0 and t.str == "" and t.flag == false and t.color == "RED")
        assert(t.inner == nil and t.number == nil and t.text == nil)
        assert(type(t.ints) == "table" and next(t.ints) == nil and next(t.inners) == nil)
        local raw = {}
        for k in pairs(t) do raw[#raw + 1] = k end
        table.sort(raw)
        return table.concat(raw, " ")
    )"),
              "colors inners ints packed_ints strs");
    // Bag's plain scalars are stored in the table even when absent, because the wire cannot tell
    // absent from zero. The field maybe tracks presence, so it reads 0 but rawget gives nil. In
    // 8a0100 the tag is 17 * 8 + 2 = 138, field 17 with a length, and the length is 0: inner is
    // present, and its own field a still reads its default.
    EXPECT_EQ(s.Run(R"(
        local t = pb.decode("gh.test3.Bag", "")
        assert(rawget(t, "mood") == "MOOD_UNKNOWN" and rawget(t, "title") == "" and rawget(t, "big") == 0)
        assert(rawget(t, "maybe") == nil and t.maybe == 0)
        assert(t.inner == nil and next(t.counts) == nil)
        local i = pb.decode("gh.test2.All", unhex("8a0100")).inner
        return tostring(i.a) .. " " .. tostring(rawget(i, "a"))
    )"),
              "0 nil");
}

// A double holds each integer up to 2^53 exactly, but 2^53 + 1 would round to 9007199254740992.
// Such values therefore travel as decimal strings, and both sides of the boundary are tried with
// both signs.
TEST(Pb, SixtyFourBitIntegersAreNumbersWhenExactAndDecimalStringsBeyond) {
    PbState s;
    // The values are encoded first and then decoded, so both directions are covered. The format
    // %.0f prints the full number, where tostring may shorten it to an exponent.
    EXPECT_EQ(s.Run(R"(
        local function i64(v) return pb.decode("gh.test2.All", pb.encode("gh.test2.All", {i64 = v})).i64 end
        local function u64(v) return pb.decode("gh.test2.All", pb.encode("gh.test2.All", {u64 = v})).u64 end
        local out = {}
        for _, v in ipairs({2^53, -2^53, "9007199254740993", "-9007199254740993", "9223372036854775807",
                            "-9223372036854775808"}) do
          local got = i64(v)
          out[#out + 1] = type(got) .. ":" .. (type(got) == "number" and string.format("%.0f", got) or got)
        end
        out[#out + 1] = type(u64(2^53)) .. " " .. type(u64("18446744073709551615")) .. ":" ..
                        u64("18446744073709551615")
        return table.concat(out, " ")
    )"),
              "number:9007199254740992 number:-9007199254740992 string:9007199254740993 "
              "string:-9007199254740993 string:9223372036854775807 string:-9223372036854775808 "
              "number string:18446744073709551615");
}

TEST(Pb, EnumsTakeNamesOrNumbersAndDecodeToNames) {
    PbState s;
    // In 800109 the tag 8001 is 128, field 16 as a varint, with the value 9. In 2809 the tag is
    // field 5, again with 9. The same number is thus dropped by the closed enum and kept by the
    // open one, and Run gives it back as text.
    EXPECT_EQ(s.Run(R"(
        assert(pb.encode("gh.test2.All", {color = 2}) == pb.encode("gh.test2.All", {color = "BLUE"}))
        assert(pb.encode("gh.test2.All", {colors = {1, "BLUE"}}) == unhex("b00101b00102"))
        -- A number outside a closed (proto2) enum is an unknown field on the wire: skipped, the default reads.
        local t = pb.decode("gh.test2.All", unhex("800109"))
        assert(rawget(t, "color") == nil and t.color == "RED")
        -- An open (proto3) enum keeps numbers it does not name.
        return pb.decode("gh.test3.Bag", unhex("2809")).mood
    )"),
              "9");
}

// Each wire type is skipped by its own rule, and a wrong length would make the reader take value
// bytes for the next tag. Skipped fields are dropped, not kept: encoding the result gives 0805
// alone.
TEST(Pb, UnknownFieldsAreSkipped) {
    // The tag 9806 is 0x18 + 6 * 128 = 792, which is 99 * 8 + 0, and the others follow the same
    // way. The group holds 0801, field 1 set to 1, which must be skipped with the group and must
    // not overwrite the i32 = 5 read before it.
    PbState s;
    // i32 = 5, then fields 99 (varint), 100 (bytes "ab"), 101 (fixed32), 102 (fixed64) and a group 103.
    EXPECT_EQ(s.Run(R"(
        local bytes = unhex("0805" .. "980601" .. "a206026162" .. "ad0601020304" .. "b1060102030405060708" ..
                            "bb06" .. "0801" .. "bc06")
        local t = pb.decode("gh.test2.All", bytes)
        for k in pairs(t) do
          assert(k == "i32" or type(t[k]) == "table", k)
        end
        return t.i32 .. " " .. hex(pb.encode("gh.test2.All", t))
    )"),
              "5 0805");
}

TEST(Pb, NestingUpToTheLimitWorksBothWays) {
    PbState s;
    // Builds a chain of 90 nodes below the root. The count shows that no level was lost, and the
    // value 90 shows that the walk ended at the deepest node.
    EXPECT_EQ(s.Run(R"(
        local t = {value = 0}
        local inner = t
        for i = 1, 90 do inner.next = {value = i}; inner = inner.next end
        local back = pb.decode("gh.test2.Node", pb.encode("gh.test2.Node", t))
        local n = 0
        while back.next do back = back.next; n = n + 1 end
        return n .. " " .. back.value
    )"),
              "90 90");
}

std::string NestedNodes(int depth) {
    // Node{next = Node{next = ...}} built from the inside out: each level is field 2, length-delimited.
    std::string inner;
    // Starts from an empty message and wraps it once per pass. Depth 1 gives 12 00 and depth 2
    // gives 12 02 12 00.
    for (int i = 0; i < depth; ++i) {
        std::string level = "\x12";
        size_t n = inner.size();
        // The length is a varint, low seven bits first. A do loop is needed because a length of 0
        // must still write one byte. From 64 levels on the inner part has at least 128 bytes, so
        // the length takes more than one byte: 128 becomes 80 01.
        do {
            unsigned char b = n & 0x7f;
            n >>= 7;
            // The value has already been shifted, so what is left of it tells whether another byte
            // follows and the continuation bit must be set.
            level += static_cast<char>(n ? (b | 0x80) : b);
        } while (n);
        inner = level + inner;
    }
    return inner;
}

struct BadBytes {
    const char* type;
    // A std::string keeps its length, which matters for rows with zero bytes, such as 0001; a C
    // string would end at the first of them.
    std::string bytes;
    // A part of the expected message. Some rows give the function and type as well, the others
    // only the reason.
    const char* error;
};

void PrintTo(const BadBytes& c, std::ostream* os) {
    *os << c.type << " " << Hex(c.bytes);
}

std::string Unhex(std::string_view h) {
    std::string out;
    // Written as i + 1 < size, since size - 1 would wrap round for an empty string. An odd last
    // digit is ignored. std::stoi throws if a pair does not begin with a hex digit, and the table
    // below is built during static initialization, where nothing would catch that.
    for (size_t i = 0; i + 1 < h.size(); i += 2)
        out += static_cast<char>(std::stoi(std::string(h.substr(i, 2)), nullptr, 16));
    return out;
}

// Some rows are broken in less plain ways. 08ff ends in a byte that promises another one. 8a0100
// is a complete empty inner, so the fault lies in the 00 after it, a tag with field number 0.
// Required with no bytes is well formed but lacks its id. The 150 nested nodes are valid wire data
// too and are refused for their depth.
const BadBytes kBadBytes[] = {
    {"gh.test2.All", Unhex("08"), "pb.decode: gh.test2.All: malformed message"},
    {"gh.test2.All", Unhex("08ff"), "malformed message"},
    {"gh.test2.All", Unhex("08ffffffffffffffffffff01"), "malformed message"},  // an 11-byte varint
    {"gh.test2.All", Unhex("72036869"), "malformed message"},                  // length past the end
    {"gh.test2.All", Unhex("8a01050801"), "malformed message"},                // nested length past the end
    {"gh.test2.All", Unhex("3d0100"), "malformed message"},                    // short fixed32
    {"gh.test2.All", Unhex("410100"), "malformed message"},                    // short fixed64
    {"gh.test2.All", Unhex("0f"), "malformed message"},                        // wire type 7
    {"gh.test2.All", Unhex("0001"), "malformed message"},                      // field number 0
    {"gh.test2.All", Unhex("0c"), "malformed message"},                        // end of a group never begun
    {"gh.test2.All", Unhex("8b01"), "malformed message"},                      // group never ended
    {"gh.test2.Required", "", "pb.decode: gh.test2.Required: missing required fields: id"},
    {"gh.test2.All", Unhex("8a0100") + Unhex("00"), "malformed message"},
    {"gh.test3.Bag", Unhex("3201ff"), "malformed message"},  // a proto3 string that is not UTF-8
    {"gh.test2.Node", NestedNodes(150), "malformed message"},
};

class PbBadBytes : public ::testing::TestWithParam<BadBytes> {};

TEST_P(PbBadBytes, IsALuaErrorAndTheStateCarriesOn) {
    const BadBytes& c = GetParam();
    PbState s;
    // The bytes go in as a Lua value and not as source text, because they may hold zeros and other
    // bytes that would need escaping in a literal.
    s.SetString("BYTES", c.bytes);
    // The assert covers input that decode wrongly accepts: the chunk then raises an error instead
    // of returning one.
    std::string error = s.Run(std::string("local ok, err = pcall(pb.decode, '") + c.type +
                              "', BYTES); assert(not ok); return err");
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    // Uses the same state again: after a failed decode a good message must still decode as usual.
    EXPECT_EQ(s.Run("return pb.decode('gh.test2.All', unhex('0807')).i32"), "7");
}

INSTANTIATE_TEST_SUITE_P(Malformed, PbBadBytes, ::testing::ValuesIn(kBadBytes));

struct BadTable {
    // May hold statements before the call, as the rows that first build a table in a local do.
    const char* chunk;  // Lua code whose last expression is the failing call
    const char* error;
};

void PrintTo(const BadTable& c, std::ostream* os) {
    *os << c.chunk;
}

// Paths in the messages count list elements from 1 and quote string keys, as in inners[2].a and
// counts['a']. Several values sit just past a limit: 2^31 for i32, 2^63 for i64. 1e300 is a fine
// double but too large for a float. The row with the hole asserts #t == 4 first, since Lua may
// report a shorter length for a list with a nil inside. The last row links a table to itself, so
// only the depth limit ends the walk.
const BadTable kBadTables[] = {
    {"pb.encode('nope.Type', {})", "pb.encode: unknown message type 'nope.Type'"},
    {"pb.decode('nope.Type', '')", "pb.decode: unknown message type 'nope.Type'"},
    {"pb.encode(1, {})", "bad argument #1 to 'encode' (string expected, got number)"},
    {"pb.encode('gh.test2.All', 5)", "bad argument #2 to 'encode' (table expected, got number)"},
    {"pb.decode('gh.test2.All', {})", "bad argument #2 to 'decode' (string expected, got table)"},
    {"pb.encode('gh.test2.All', {nope = 1})", "pb.encode: gh.test2.All: no field 'nope'"},
    {"pb.encode('gh.test2.All', {inner = {zz = 1}})", "pb.encode: gh.test2.All.inner: no field 'zz'"},
    {"pb.encode('gh.test2.All', {5})",
     "pb.encode: gh.test2.All: field names are strings, got the key number 1"},
    {"pb.encode('gh.test2.All', {i32 = 'x'})",
     "pb.encode: gh.test2.All.i32: integer expected, got string 'x'"},
    {"pb.encode('gh.test2.All', {i32 = 1.5})", "i32: integer expected, got number 1.5"},
    {"pb.encode('gh.test2.All', {i32 = 0/0})", "i32: integer expected"},
    {"pb.encode('gh.test2.All', {i32 = 2^31})", "i32: number 2147483648 is out of range"},
    {"pb.encode('gh.test2.All', {u32 = -1})", "u32: number -1 is out of range"},
    {"pb.encode('gh.test2.All', {i64 = 2^63})", "i64: number 9223372036854775808 is out of range"},
    {"pb.encode('gh.test2.All', {i64 = '9223372036854775808'})",
     "i64: string '9223372036854775808' is out of range"},
    {"pb.encode('gh.test2.All', {i64 = '12x'})", "i64: integer expected, got string '12x'"},
    {"pb.encode('gh.test2.All', {u64 = '-1'})", "u64: integer expected, got string '-1'"},
    {"pb.encode('gh.test2.All', {fl = 1e300})", "fl: number 1e+300 is out of range for float"},
    {"pb.encode('gh.test2.All', {db = '1'})", "db: number expected, got string '1'"},
    {"pb.encode('gh.test2.All', {flag = 1})", "flag: boolean expected, got number 1"},
    {"pb.encode('gh.test2.All', {str = 5})", "str: string expected, got number 5"},
    {"pb.encode('gh.test2.All', {color = 'PURPLE'})", "color: no value 'PURPLE' in enum gh.test2.Color"},
    {"pb.encode('gh.test2.All', {color = 9})", "color: no value 9 in enum gh.test2.Color"},
    {"pb.encode('gh.test2.All', {color = true})", "color: enum name or number expected, got boolean"},
    {"pb.encode('gh.test2.All', {inner = 5})", "inner: table expected (a message), got number 5"},
    {"pb.encode('gh.test2.All', {ints = 5})", "ints: table expected (a list), got number 5"},
    {"local t = {1, 2, 3, 4}; t[2] = nil; assert(#t == 4); pb.encode('gh.test2.All', {ints = t})",
     "ints[2]: hole in the list (nil)"},
    {"pb.encode('gh.test2.All', {inners = {{a = 1}, {a = 'x'}}})",
     "pb.encode: gh.test2.All.inners[2].a: integer expected, got string 'x'"},
    {"pb.encode('gh.test2.All', {inners = {{a = 1}, 7}})",
     "inners[2]: table expected (a message), got number 7"},
    {"pb.encode('gh.test2.All', {number = 1, text = 'a'})", "already holds"},
    {"pb.encode('gh.test3.Bag', {counts = {a = 'x'}})",
     "pb.encode: gh.test3.Bag.counts['a']: integer expected, got string 'x'"},
    {"pb.encode('gh.test3.Bag', {counts = {[1] = 2}})", "counts[1]: string expected, got number 1"},
    {"pb.encode('gh.test3.Bag', {flags = {x = 'y'}})", "flags['x']: boolean expected, got string 'x'"},
    {"pb.encode('gh.test3.Bag', {items = {[1.5] = {}}})", "items[1.5]: integer expected, got number 1.5"},
    {"pb.encode('gh.test3.Bag', {items = {[1] = {count = {}}}})",
     "items[1].count: integer expected, got table"},
    {"pb.encode('gh.test3.Bag', {counts = 'x'})", "counts: table expected (a map), got string 'x'"},
    {"pb.encode('gh.test3.Bag', {title = '\\255'})", "title: string is not valid UTF-8"},
    {"pb.encode('gh.test2.Required', {x = 1})", "pb.encode: gh.test2.Required: missing required fields: id"},
    {"local t = {value = 1}; t.next = t; pb.encode('gh.test2.Node', t)", "nested deeper than 100 levels"},
};

class PbBadTable : public ::testing::TestWithParam<BadTable> {};

TEST_P(PbBadTable, IsALuaErrorNamingThePlace) {
    const BadTable& c = GetParam();
    PbState s;
    // The row is wrapped in a function because pcall takes a function, not statements, and some
    // rows declare locals before the failing call.
    std::string error = s.Run(std::string("local ok, err = pcall(function() ") + c.chunk +
                              " end); assert(not ok); return err");
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    // The exact bytes show that nothing from the failed call is left over, such as the part of a
    // list written before its bad element.
    EXPECT_EQ(s.Run("return hex(pb.encode('gh.test2.All', {i32 = 7}))"), "0807");
}

INSTANTIATE_TEST_SUITE_P(Malformed, PbBadTable, ::testing::ValuesIn(kBadTables));

// ---- Loading

std::string SetOf(std::initializer_list<gp::FileDescriptorProto> files) {
    gp::FileDescriptorSet set;
    // Keeps the order of the arguments, which the tests use to put an importer before its import.
    for (const auto& f : files)
        *set.add_file() = f;
    return set.SerializeAsString();
}

// Returns a copy, so a test can alter the descriptor without touching what later calls read. An
// unknown name fails the test and gives an empty descriptor.
gp::FileDescriptorProto FileNamed(const std::string& name) {
    gp::FileDescriptorSet set = DescriptorSet();
    for (const gp::FileDescriptorProto& f : set.file())
        if (f.name() == name) return f;
    ADD_FAILURE() << name;
    return {};
}

// Loads the module but no descriptors, unlike PbState, so that a test decides what goes in and in
// which order.
class PbLoad : public ::testing::Test {
protected:
    ModuleState s;
    void SetUp() override { s.Run("pb = require 'pb'"); }

    std::string Load(const std::string& set) {
        s.SetString("SET", set);
        // pcall turns a refusal into a plain string, so one comparison covers both outcomes: ok or
        // the exact error text.
        return s.Run("local ok, err = pcall(pb.load, SET); return ok and 'ok' or err");
    }
    // Probes a type by encoding an empty table and reads any error as unknown. It therefore suits
    // only types without required fields: gh.test2.Required would count as unknown even when
    // loaded.
    std::string Known(const char* type) {
        return s.Run(std::string("return (pcall(pb.encode, '") + type + "', {})) and 'known' or 'unknown'");
    }
};

TEST_F(PbLoad, RefusesBytesThatAreNoDescriptorSet) {
    EXPECT_EQ(Load("\xff\xff\xff"), "pb.load: not a serialized FileDescriptorSet");
    // Called directly, since Load can only pass strings. Lua's usual string arguments also accept
    // numbers, but this one must not.
    EXPECT_NE(s.Error("pb.load(1)").find("bad argument #1 to 'load' (string expected, got number)"),
              std::string::npos);
}

TEST_F(PbLoad, ResolvesImportsFromThePoolOrTheSetInAnyOrder) {
    gp::FileDescriptorProto two = FileNamed("pbtest2.proto");
    gp::FileDescriptorProto three = FileNamed("pbtest3.proto");
    EXPECT_EQ(Load(SetOf({three})),
              "pb.load: pbtest3.proto imports pbtest2.proto, which is neither loaded nor in the set");
    // The refused file must not be left half registered.
    EXPECT_EQ(Known("gh.test3.Bag"), "unknown");
    // The importer comes first on purpose: pb.load has to find the order itself, since a file can
    // only be built after its imports.
    EXPECT_EQ(Load(SetOf({three, two})), "ok");
    EXPECT_EQ(Known("gh.test3.Bag"), "known");
    // Loading the same files again changes nothing.
    EXPECT_EQ(Load(SetOf({two})), "ok");
    // The same single file that was refused above now loads, because its import is already in the
    // pool.
    EXPECT_EQ(Load(SetOf({three})), "ok");

    ModuleState other;  // each state has its own pool
    EXPECT_EQ(other.Run("return (pcall(require('pb').encode, 'gh.test3.Bag', {})) and 'known' or 'unknown'"),
              "unknown");
}

TEST_F(PbLoad, ASetThatFailsPartWayAddsNothing) {
    // Builds a file that is sound except for one field, whose type does not exist. Its import is
    // real, so the failure comes from resolving that type and not from the import.
    gp::FileDescriptorProto bad;
    bad.set_name("bad.proto");
    bad.set_package("gh.bad");
    bad.add_dependency("pbtest2.proto");
    auto* m = bad.add_message_type();
    m->set_name("Broken");
    auto* f = m->add_field();
    f->set_name("x");
    f->set_number(1);
    f->set_label(gp::FieldDescriptorProto::LABEL_OPTIONAL);
    // The leading dot makes the name absolute, so it is looked up from the root and not relative
    // to gh.bad.
    f->set_type_name(".gh.nowhere.Missing");
    // The good file goes first, so it could already have been added when the bad one fails.
    std::string error = Load(SetOf({FileNamed("pbtest2.proto"), bad}));
    EXPECT_NE(error.find("pb.load: bad.proto"), std::string::npos) << error;
    EXPECT_NE(error.find("gh.nowhere.Missing"), std::string::npos) << error;
    // The good file must be gone as well. Loading it alone afterwards then works, which shows that
    // the failed attempt left nothing in its way.
    EXPECT_EQ(Known("gh.test2.All"), "unknown");
    EXPECT_EQ(Load(SetOf({FileNamed("pbtest2.proto")})), "ok");
    EXPECT_EQ(Known("gh.test2.All"), "known");
}

TEST_F(PbLoad, AFileOfALoadedNameWithOtherContentIsRefused) {
    EXPECT_EQ(Load(SetOf({FileNamed("pbtest2.proto")})), "ok");
    gp::FileDescriptorProto changed = FileNamed("pbtest2.proto");
    // Renaming one field keeps the file name but changes the content, which sets this apart from
    // loading an identical file again, which is allowed.
    changed.mutable_message_type(0)->mutable_field(0)->set_name("renamed");
    std::string error = Load(SetOf({changed}));
    EXPECT_NE(error.find("pb.load: pbtest2.proto"), std::string::npos) << error;
    // The definitions loaded first stay in force after the refusal.
    EXPECT_EQ(s.Run("return hex(pb.encode('gh.test2.Inner', {a = 1}))"), "0801");
}

}  // namespace
