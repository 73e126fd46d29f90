/*
 * Checks the Lua struct module from inside Lua: each test builds a chunk of script, runs it in a
 * fresh ModuleState and compares the text that comes back. Two tables drive most of it. One pairs
 * formats and values with their exact bytes and is checked in both directions, the other pairs
 * malformed calls with the error text they must raise. The remaining tests cover sizes, start
 * positions and numbers beyond the exact range of a double.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "lua/tests/ModuleState.h"

namespace {

using lua::testing::ModuleState;

// One row of the byte table. back is null when unpacking returns the packed values unchanged. It
// differs where data is cut or used up: 'c3' keeps only 'abc' of 'abcdef', and in 'Bc0' the 3
// serves as the length of the string and is not returned.
struct PackCase {
    const char* format;
    const char* args;  // Lua expressions packed
    const char* hex;   // the bytes, worked out by hand
    const char* back;  // what unpack gives back, when not the same as args
};

// Little-endian x86-64 native sizes: short 2, int 4, long 8, size_t 8.
const PackCase kPackCases[] = {
    {"<i4", "1", "01000000", nullptr},
    {">i4", "1", "00000001", nullptr},
    {"<h", "-2", "feff", nullptr},
    {">H", "65535", "ffff", nullptr},
    {"b", "-128", "80", nullptr},
    {"B", "255", "ff", nullptr},
    {"<i3", "-1", "ffffff", nullptr},
    {">I3", "0x123456", "123456", nullptr},
    {"<i", "7", "07000000", nullptr},
    {"<l", "-1", "ffffffffffffffff", nullptr},
    {">L", "2^53", "0020000000000000", nullptr},
    {"<T", "5", "0500000000000000", nullptr},
    {">i8", "-2^63", "8000000000000000", nullptr},
    {"<I8", "2^64 - 2^11", "00f8ffffffffffff", nullptr},
    {">f", "1.5", "3fc00000", nullptr},
    {"<f", "-2", "000000c0", nullptr},
    {">d", "1", "3ff0000000000000", nullptr},
    {"<d", "-0.5", "000000000000e0bf", nullptr},
    {"<d", "1/0", "000000000000f07f", nullptr},
    {"s", "'hi'", "686900", nullptr},
    {"c3", "'abcdef'", "616263", "'abc'"},
    {"c", "'z'", "7a", nullptr},
    {"Bc0", "3, 'xyz'", "0378797a", "'xyz'"},
    {">!4 b i4", "1, 2", "0100000000000002", nullptr},
    {"<!2 b i4", "1, 2", "010002000000", nullptr},
    {"<! b d", "1, 1", "0100000000000000000000000000f03f", nullptr},
    {"<!8 b h b", "1, 1, 2", "0100010002", nullptr},
    {"<!4 s i2", "'ab', 5", "616200000500", nullptr},
    {">b x h", "1, 2", "01000002", nullptr},
    {"<i2 >i2 =i2", "1, 1, 1", "010000010100", nullptr},
    {" < i2  b ", "1, 2", "010002", nullptr},
    {">!4 b i4 Bc0", "1, 2, 3, 'xyz'", "01000000000000020378797a", "1, 2, 'xyz'"},
};

// GoogleTest finds this by argument-dependent lookup, so a failing row is shown by its format and
// arguments instead of as raw bytes.
void PrintTo(const PackCase& c, std::ostream* os) {
    *os << c.format << " (" << c.args << ")";
}

class StructPack : public ::testing::TestWithParam<PackCase> {};

// '!' sets the largest alignment. In '>!4 b i4' the integer moves from offset 1 to 4, giving 8
// bytes, while '<!2 b i4' pads by one byte only and gives 6.
TEST_P(StructPack, PacksToTheKnownBytesAndUnpacksBack) {
    const PackCase& c = GetParam();
    ModuleState s;
    // The format is pasted into single quotes, so a row must not contain a quote or a backslash in
    // it.
    std::string fmt = std::string("'") + c.format + "'";
    EXPECT_EQ(s.Run("return hex(require('struct').pack(" + fmt + ", " + c.args + "))"), c.hex);
    std::string back = c.back ? c.back : c.args;
    // unpack returns the values followed by the next position, hence one result more than wanted.
    // That position is 1-based and must lie just after the data: 3 bytes for 'c3' give 4. The
    // chunk returns "ok" or a description of the first difference, which then appears in the
    // failure output.
    EXPECT_EQ(s.Run(R"(
        local struct = require "struct"
        local want = {)" +
                    back + R"(}
        local got = {struct.unpack()" +
                    fmt + R"(, unhex(")" + c.hex + R"("))}
        if #got ~= #want + 1 then return "got " .. #got .. " results" end
        for i = 1, #want do
          if got[i] ~= want[i] then return "result " .. i .. ": " .. tostring(got[i]) end
        end
        return got[#got] == #unhex(")" +
                    c.hex + R"(") + 1 and "ok" or ("next position " .. got[#got])
    )"),
              "ok");
}

INSTANTIATE_TEST_SUITE_P(KnownBytes, StructPack, ::testing::ValuesIn(kPackCases));

// When packing, c0 takes its length from the string itself and writes no length. Unpacking needs
// an earlier number for it, as the error table shows.
TEST(Struct, C0PacksTheWholeString) {
    ModuleState s;
    EXPECT_EQ(s.Run("return hex(require('struct').pack('c0', 'xyz'))"), "78797a");
}

// With '!4' the sum is 1 + 3 padding + 4 = 8, with '!8' it is 1 + 7 + 8 = 16. Without '!' nothing
// is padded, so 'b d' is 9, and 10 + 1 + 2 + 8 gives 21.
TEST(Struct, SizeCountsAlignmentPadding) {
    ModuleState s;
    EXPECT_EQ(s.Run("return require('struct').size('<!4 b i4')"), "8");
    EXPECT_EQ(s.Run("return require('struct').size('!8 b d')"), "16");
    EXPECT_EQ(s.Run("return require('struct').size('b d')"), "9");
    EXPECT_EQ(s.Run("return require('struct').size('c10 x I2 l')"), "21");
    EXPECT_EQ(s.Run("return require('struct').size('')"), "0");
}

// Position 3 skips two bytes, reads 1 and ends at 5. In the second call position 2 is offset 1,
// which is padded to offset 2 and reads 7. Aligning relative to the start position would read the
// bytes 0 and 7 instead, which is 1792.
TEST(Struct, UnpackStartsAtTheGivenPositionAndAlignsOnTheWholeString) {
    ModuleState s;
    EXPECT_EQ(s.Run(R"(
        local struct = require "struct"
        local a, n = struct.unpack("<h", "\0\0\1\0", 3)
        local b, m = struct.unpack("<!4 i2", "\9\0\7\0", 2)
        return a .. " " .. n .. " " .. b .. " " .. m
    )"),
              "1 5 7 5");
}

TEST(Struct, EightByteIntegersBeyondTwoToThe53ComeBackAsTheNearestNumber) {
    ModuleState s;
    // Eight bytes of 255 are 2^64 - 1, which a double cannot hold and which rounds to 2^64. The
    // comparison uses only the first result, so the next position drops out.
    EXPECT_EQ(s.Run(R"(return require("struct").unpack("<I8", ("\255"):rep(8)) == 2^64)"), "true");
    EXPECT_EQ(s.Run(R"(return require("struct").unpack("<i8", ("\255"):rep(7) .. "\127") == 2^63)"), "true");
}

// chunk is the call as written after "struct.", and error is a part of the message that must
// appear in it.
struct ErrorCase {
    const char* chunk;
    const char* error;
};

// Several rows sit right at a limit: 'i8' ends at 2^63 - 1, so 2^63 fails. 'i3' works unaligned
// but fails under '!4', as 3 is not a power of 2. In 'Bc0' the byte 5 asks for more than the two
// characters left. Backslashes are doubled so that Lua, not C++, reads the escapes.
const ErrorCase kErrorCases[] = {
    {"pack('q')", "bad argument #1 to 'pack' (invalid format option 'q')"},
    {"pack('i9', 1)", "bad argument #1 to 'pack' (integral size 9 out of limits [1,8])"},
    {"pack('i0', 1)", "integral size 0 out of limits [1,8]"},
    {"pack('!3 i', 1)", "alignment must be a power of 2"},
    {"pack('!4 i3', 1)", "alignment must be a power of 2"},
    {"pack('c99999999999', 'x')", "size too large in format"},
    {"pack('B', 256)", "bad argument #2 to 'pack' (integer out of range for option 'B')"},
    {"pack('B', -1)", "integer out of range for option 'B'"},
    {"pack('b', 128)", "integer out of range for option 'b'"},
    {"pack('i8', 2^63)", "integer out of range for option 'i'"},
    {"pack('I8', 2^64)", "integer out of range for option 'I'"},
    {"pack('b i4', 1, 1.5)", "bad argument #3 to 'pack' (number has no integer representation)"},
    {"pack('i4', 0/0)", "number has no integer representation"},
    {"pack('i4')", "bad argument #2 to 'pack' (number expected, got no value)"},
    {"pack('i4', {})", "number expected, got table"},
    {"pack('f', 1e300)", "number out of range for 'f'"},
    {"pack('s', 'a\\0b')", "string contains zeros"},
    {"pack('c5', 'abc')", "bad argument #2 to 'pack' (string too short)"},
    {"pack('s', nil)", "string expected, got nil"},
    {"pack()", "bad argument #1 to 'pack' (string expected, got no value)"},
    {"unpack('i4', '\\1\\2\\3')", "bad argument #2 to 'unpack' (data string too short)"},
    {"unpack('!4 b i4', '\\1\\0\\0')", "data string too short"},
    {"unpack('x', '')", "data string too short"},
    {"unpack('s', 'abc')", "unfinished string in data"},
    {"unpack('c0', 'abc')", "option 'c0' needs a previous size"},
    {"unpack('Bc0', '\\5ab')", "data string too short"},
    {"unpack('bc0', '\\255ab')", "data string too short"},
    {"unpack('i4', '\\0\\0\\0\\0', 6)", "bad argument #3 to 'unpack' (initial position out of range)"},
    {"unpack('i4', '\\0\\0\\0\\0', 0)", "initial position out of range"},
    {"unpack('i4', '\\0\\0\\0\\0', 1.5)", "initial position out of range"},
    {"unpack('i4', 5)", "bad argument #2 to 'unpack' (string expected, got number)"},
    {"size('s')", "bad argument #1 to 'size' (option 's' has no fixed size)"},
    {"size('c0')", "option 'c0' has no fixed size"},
    {"size('i4 y')", "invalid format option 'y'"},
};

void PrintTo(const ErrorCase& c, std::ostream* os) {
    *os << c.chunk;
}

class StructError : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(StructError, IsALuaErrorThatPcallCatches) {
    const ErrorCase& c = GetParam();
    ModuleState s;
    // pcall keeps the error inside the script. The assert makes the chunk fail if the call
    // unexpectedly succeeds; otherwise the message is returned as the result.
    std::string chunk =
        std::string("local struct = require 'struct'; local ok, err = pcall(function() return struct.") +
        c.chunk + " end); assert(not ok); return err";
    std::string error = s.Run(chunk);
    EXPECT_NE(error.find(c.error), std::string::npos) << c.chunk << " gave: " << error;
    // The state carries on.
    EXPECT_EQ(s.Run("return require('struct').size('i4')"), "4");
}

INSTANTIATE_TEST_SUITE_P(Malformed, StructError, ::testing::ValuesIn(kErrorCases));

}  // namespace
