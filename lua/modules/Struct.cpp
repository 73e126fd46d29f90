// The "struct" module: binary packing of Lua values into strings and back, described by format strings.
// struct.pack(fmt, ...) -> string; struct.unpack(fmt, data [, init]) -> values..., next position;
// struct.size(fmt) -> bytes. The letters and the rules are written down in docs/engine.md ("Lua C modules").
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/Errors.h"
#include "lua/Modules.h"
#include "lua/modules/Boundary.h"

namespace lua {

namespace {

using modules::Entry;
using modules::TypeNameAt;

// The strictest alignment "!" without a size stands for: that of the widest scalar a C struct holds.
union WidestScalar {
    // The members are not read or written; the union is there for alignof, which yields the
    // strictest alignment among them.
    double d;
    long l;
    void* p;
};
constexpr size_t kNativeAlign = alignof(WidestScalar);
// Integer fields travel through a uint64_t in PutBytes and GetBytes, so eight bytes is the widest
// "i" or "I" can be.
constexpr size_t kMaxIntSize = 8;
constexpr size_t kMaxCount = 0x7fffffff;  // largest size a "c" or "!" takes

// Throws instead of returning, so callers carry on below a failed check without a return of their
// own. With arg 2, fn "pack" and why "string too short" the text is: bad argument #2 to 'pack'
// (string too short).
[[noreturn]] void ArgFail(const char* fn, int arg, std::string_view why) {
    std::string text = "bad argument #" + std::to_string(arg) + " to '" + fn + "' (";
    text.append(why);
    text += ')';
    throw engine::ArgumentError(text);
}

// A power of two has a single set bit, so n & (n - 1) clears it to 0: 8 & 7 is 0, 6 & 5 is 4. Zero
// is excluded by hand because it would pass the bit test, and Padding needs a nonzero alignment.
bool IsPowerOfTwo(size_t n) {
    return n != 0 && (n & (n - 1)) == 0;
}

struct Option {
    char op = 0;
    size_t size = 0;   // bytes of the item (0 for "s" and "c0", whose size comes from the data)
    size_t align = 1;  // the item starts at a multiple of this offset
};

// Reads a format string one item at a time, applying the endianness and alignment settings on the way.
class Format {
public:
    Format(const char* fn, std::string_view text) : fn_(fn), text_(text) {}

    // Starts as the machine's own byte order. Pack and Unpack read it after Next returns, when the
    // marks standing before the current item have been applied; a mark stays in force until
    // another one replaces it.
    bool little = std::endian::native == std::endian::little;

    // Fills o and returns true for an item that takes up bytes; settings and spaces are used up
    // inside the loop and not returned. False means the text has ended, and o then still holds the
    // previous item.
    bool Next(Option& o) {
        while (pos_ < text_.size()) {
            char c = text_[pos_++];
            switch (c) {
                case ' ':
                    break;
                case '<':
                    little = true;
                    break;
                case '>':
                    little = false;
                    break;
                case '=':
                    little = std::endian::native == std::endian::little;
                    break;
                case '!': {
                    // A bare "!" gives the native alignment, while "!0" reads as 0 and is refused
                    // by the power-of-two test.
                    size_t a = ReadSize(kNativeAlign);
                    if (!IsPowerOfTwo(a)) Fail("alignment must be a power of 2");
                    maxAlign_ = a;
                    break;
                }
                case 'x':
                    o = {c, 1, 1};
                    return true;
                case 's':
                    o = {c, 0, 1};
                    return true;
                case 'c':
                    // A bare "c" is one byte. An explicit "c0" keeps size 0, which Pack, Unpack
                    // and Size each handle as a case of its own.
                    o = {c, ReadSize(1), 1};
                    return true;
                case 'b':
                case 'B':
                    return Scalar(o, c, 1);
                case 'h':
                case 'H':
                    return Scalar(o, c, sizeof(short));
                case 'l':
                case 'L':
                    return Scalar(o, c, sizeof(long));
                // "T" is missing from the signed letters in CheckInteger and Unpack, so it is
                // handled as unsigned.
                case 'T':
                    return Scalar(o, c, sizeof(size_t));
                case 'f':
                    return Scalar(o, c, sizeof(float));
                case 'd':
                    return Scalar(o, c, sizeof(double));
                case 'i':
                case 'I': {
                    // The default applies when no digit follows, so "i" is an int but "i0" gives 0
                    // and fails the range test below.
                    size_t n = ReadSize(sizeof(int));
                    if (n < 1 || n > kMaxIntSize)
                        Fail("integral size " + std::to_string(n) + " out of limits [1," +
                             std::to_string(kMaxIntSize) + "]");
                    return Scalar(o, c, n);
                }
                default:
                    Fail(std::string("invalid format option '") + c + "'");
            }
        }
        return false;
    }

    [[noreturn]] void Fail(std::string_view why) const { ArgFail(fn_, 1, why); }

private:
    // A scalar is aligned to its own size, capped by the current "!" setting. The cap starts at 1,
    // so nothing is padded until "!" appears. A three-byte "i3" passes under "!2" (alignment 2)
    // but fails under "!4", where the alignment would be 3.
    bool Scalar(Option& o, char c, size_t size) {
        size_t a = size < maxAlign_ ? size : maxAlign_;
        if (!IsPowerOfTwo(a)) Fail("alignment must be a power of 2");
        o = {c, size, a};
        return true;
    }

    // Reads the decimal number at pos_ and moves past it, or returns absent and leaves pos_ alone
    // when no digit is there. The limit is tested after each digit, so a long run of digits stops
    // early.
    size_t ReadSize(size_t absent) {
        if (pos_ >= text_.size() || text_[pos_] < '0' || text_[pos_] > '9') return absent;
        size_t n = 0;
        while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') {
            n = n * 10 + static_cast<size_t>(text_[pos_++] - '0');
            if (n > kMaxCount) Fail("size too large in format");
        }
        return n;
    }

    const char* fn_;
    std::string_view text_;
    size_t pos_ = 0;
    size_t maxAlign_ = 1;
};

// Bytes needed to bring offset up to the next multiple of o.align, which must be a power of two
// for the masks to work. Offset 5 with alignment 4 gives (4 - 1) & 3 = 3; offset 8 gives 4 & 3 =
// 0, which is what the outer mask is for.
size_t Padding(size_t offset, const Option& o) {
    return (o.align - (offset & (o.align - 1))) & (o.align - 1);
}

// Accepts real strings and refuses numbers, unlike CheckPackString. The view points into memory
// owned by Lua, so it holds while the argument stays on the stack.
std::string_view CheckString(lua_State* L, int arg, const char* fn) {
    if (lua_type(L, arg) != LUA_TSTRING)
        ArgFail(fn, arg, std::string("string expected, got ") + TypeNameAt(L, arg));
    size_t n = 0;
    const char* s = lua_tolstring(L, arg, &n);
    return {s, n};
}

// A string argument to pack; numbers are taken in their string form, as Lua does.
std::string_view CheckPackString(lua_State* L, int arg) {
    int t = lua_type(L, arg);
    if (t != LUA_TSTRING && t != LUA_TNUMBER)
        ArgFail("pack", arg, std::string("string expected, got ") + TypeNameAt(L, arg));
    size_t n = 0;
    // For a number, lua_tolstring replaces the stack slot itself with the string, which keeps the
    // returned view alive.
    const char* s = lua_tolstring(L, arg, &n);
    return {s, n};
}

// lua_isnumber also accepts strings that convert to a number, so "12" can be packed as 12.
double CheckNumber(lua_State* L, int arg) {
    if (!lua_isnumber(L, arg))
        ArgFail("pack", arg, std::string("number expected, got ") + TypeNameAt(L, arg));
    return lua_tonumber(L, arg);
}

// An integer argument for an n-byte field: integral, and within the signed or the unsigned range of n bytes.
uint64_t CheckInteger(lua_State* L, int arg, const Option& o) {
    double d = CheckNumber(L, arg);
    if (!std::isfinite(d) || d != std::floor(d)) ArgFail("pack", arg, "number has no integer representation");
    bool isSigned = o.op == 'b' || o.op == 'h' || o.op == 'l' || o.op == 'i';
    // The limit is one past the largest value and is an exact power of two: 128 for "b", 256 for
    // "B". For eight bytes, 2^63 and 2^64 are exact doubles too, whereas the largest integers
    // themselves are not; hence the strict comparison below.
    double limit = std::ldexp(1.0, static_cast<int>(o.size * 8) - (isSigned ? 1 : 0));
    bool fits = isSigned ? (d >= -limit && d < limit) : (d >= 0 && d < limit);
    if (!fits) ArgFail("pack", arg, std::string("integer out of range for option '") + o.op + "'");
    // Converting a negative double straight to an unsigned type is undefined, so it goes through
    // int64_t first. -1 becomes all one bits, and PutBytes then keeps the low o.size bytes, 0xff
    // for "b".
    if (d < 0) return static_cast<uint64_t>(static_cast<int64_t>(d));
    return static_cast<uint64_t>(d);
}

// Takes bytes from the lowest up and places them from the front or from the back. 0x0102 in two
// bytes is written 02 01 when little and 01 02 when not.
void PutBytes(std::string& out, uint64_t v, size_t size, bool little) {
    size_t at = out.size();
    out.resize(at + size);
    for (size_t i = 0; i < size; ++i) {
        char b = static_cast<char>((v >> (8 * i)) & 0xff);
        out[little ? at + i : at + size - 1 - i] = b;
    }
}

uint64_t GetBytes(const char* p, size_t size, bool little) {
    uint64_t v = 0;
    for (size_t i = 0; i < size; ++i) {
        // Without the unsigned char step, a byte of 0x80 or more could widen as a negative number
        // and set the bits above it.
        uint64_t b = static_cast<unsigned char>(p[little ? i : size - 1 - i]);
        v |= b << (8 * i);
    }
    return v;
}

int Pack(lua_State* L) {
    Format fmt("pack", CheckString(L, 1, "pack"));
    std::string out;
    int arg = 2;
    Option o;
    while (fmt.Next(o)) {
        // Alignment is measured from the start of the output, and the gap is filled with zero
        // bytes.
        out.append(Padding(out.size(), o), '\0');
        switch (o.op) {
            case 'x':
                out.push_back('\0');
                break;
            case 'f': {
                double d = CheckNumber(L, arg++);
                // A finite double beyond the float range is refused before the cast; infinities
                // and NaN pass and are stored as floats.
                if (std::isfinite(d) && std::fabs(d) > FLT_MAX)
                    ArgFail("pack", arg - 1, "number out of range for 'f'");
                float f = static_cast<float>(d);
                uint32_t bits;
                std::memcpy(&bits, &f, sizeof bits);
                PutBytes(out, bits, sizeof bits, fmt.little);
                break;
            }
            case 'd': {
                double d = CheckNumber(L, arg++);
                uint64_t bits;
                std::memcpy(&bits, &d, sizeof bits);
                PutBytes(out, bits, sizeof bits, fmt.little);
                break;
            }
            case 's': {
                std::string_view s = CheckPackString(L, arg++);
                // Unpack ends an "s" at the first zero byte, so a string with a zero inside would
                // not come back whole. arg was already advanced, hence arg - 1.
                if (s.find('\0') != std::string_view::npos) ArgFail("pack", arg - 1, "string contains zeros");
                out.append(s);
                out.push_back('\0');
                break;
            }
            case 'c': {
                std::string_view s = CheckPackString(L, arg++);
                // "c0" writes the whole string without its length; the format has to store that in
                // the item before it. A fixed count cuts longer strings and refuses shorter ones.
                size_t n = o.size == 0 ? s.size() : o.size;
                if (s.size() < n) ArgFail("pack", arg - 1, "string too short");
                out.append(s.substr(0, n));
                break;
            }
            default:
                PutBytes(out, CheckInteger(L, arg++, o), o.size, fmt.little);
                break;
        }
    }
    lua_pushlstring(L, out.data(), out.size());
    return 1;
}

int Unpack(lua_State* L) {
    Format fmt("unpack", CheckString(L, 1, "unpack"));
    std::string_view data = CheckString(L, 2, "unpack");
    size_t pos = 0;
    if (!lua_isnoneornil(L, 3)) {
        if (lua_type(L, 3) != LUA_TNUMBER)
            ArgFail("unpack", 3, std::string("number expected, got ") + TypeNameAt(L, 3));
        double init = lua_tonumber(L, 3);
        // Written as a negated range so that NaN fails too. A position one past the end is
        // allowed, because that is what a call which used up all the data returns as its next
        // position.
        if (!(init >= 1 && init <= static_cast<double>(data.size()) + 1) || init != std::floor(init))
            ArgFail("unpack", 3, "initial position out of range");
        pos = static_cast<size_t>(init) - 1;
    }
    int results = 0;
    auto room = [&] {
        if (!lua_checkstack(L, 2)) ArgFail("unpack", 1, "too many results");
    };
    auto need = [&](size_t n) {
        // pos does not exceed data.size() here, so the subtraction cannot wrap, while pos + n
        // might for a large n.
        if (data.size() - pos < n) ArgFail("unpack", 2, "data string too short");
    };
    Option o;
    while (fmt.Next(o)) {
        // Padding counts from the start of the data and not from the initial position, so a later
        // start still lines up with the offsets Pack used.
        size_t pad = Padding(pos, o);
        need(pad);
        pos += pad;
        switch (o.op) {
            case 'x':
                need(1);
                pos += 1;
                break;
            case 'f': {
                need(o.size);
                uint32_t bits = static_cast<uint32_t>(GetBytes(data.data() + pos, o.size, fmt.little));
                float f;
                std::memcpy(&f, &bits, sizeof f);
                room();
                lua_pushnumber(L, f);
                ++results;
                pos += o.size;
                break;
            }
            case 'd': {
                need(o.size);
                uint64_t bits = GetBytes(data.data() + pos, o.size, fmt.little);
                double d;
                std::memcpy(&d, &bits, sizeof d);
                room();
                lua_pushnumber(L, d);
                ++results;
                pos += o.size;
                break;
            }
            case 's': {
                size_t end = data.find('\0', pos);
                if (end == std::string_view::npos) ArgFail("unpack", 2, "unfinished string in data");
                room();
                lua_pushlstring(L, data.data() + pos, end - pos);
                ++results;
                pos = end + 1;
                break;
            }
            case 'c': {
                size_t n = o.size;
                if (n == 0) {
                    // "c0": the length is the value unpacked just before, which is not returned.
                    if (results == 0 || lua_type(L, -1) != LUA_TNUMBER)
                        ArgFail("unpack", 1, "option 'c0' needs a previous size");
                    // The length is checked as a double before the cast. With data 03 "abc" and
                    // format "Bc0", B pushes 3, which is popped here and replaced by "abc"; the
                    // call returns "abc" and 5.
                    double len = lua_tonumber(L, -1);
                    if (!(len >= 0) || len != std::floor(len) || len > static_cast<double>(data.size()))
                        ArgFail("unpack", 2, "data string too short");
                    n = static_cast<size_t>(len);
                    lua_pop(L, 1);
                    --results;
                }
                need(n);
                room();
                lua_pushlstring(L, data.data() + pos, n);
                ++results;
                pos += n;
                break;
            }
            default: {
                need(o.size);
                uint64_t v = GetBytes(data.data() + pos, o.size, fmt.little);
                bool isSigned = o.op == 'b' || o.op == 'h' || o.op == 'l' || o.op == 'i';
                room();
                // Extends the sign of a short field: 0xfffe in two bytes has bit 15 set, so the
                // upper 48 bits are filled and the value reads as -2. Eight-byte fields are left
                // out because a shift by 64 is undefined.
                if (isSigned && o.size < 8 && (v >> (o.size * 8 - 1)) != 0) v |= ~uint64_t{0} << (o.size * 8);
                if (isSigned)
                    lua_pushnumber(L, static_cast<double>(static_cast<int64_t>(v)));
                else
                    lua_pushnumber(L, static_cast<double>(v));
                ++results;
                pos += o.size;
                break;
            }
        }
    }
    // The extra last result is the 1-based position after the data read, ready to be passed as the
    // third argument of another call.
    room();
    lua_pushnumber(L, static_cast<double>(pos + 1));
    return results + 1;
}

int Size(lua_State* L) {
    Format fmt("size", CheckString(L, 1, "size"));
    size_t total = 0;
    Option o;
    while (fmt.Next(o)) {
        if (o.op == 's') fmt.Fail("option 's' has no fixed size");
        if (o.op == 'c' && o.size == 0) fmt.Fail("option 'c0' has no fixed size");
        // Padding before an item counts, but none is added after the last one: "!4bi4" is 1 + 3 +
        // 4 = 8, and "!4i4b" is 5.
        size_t add = Padding(total, o) + o.size;
        // Subtracting on the right keeps the test itself from overflowing.
        if (total > SIZE_MAX / 2 - add) fmt.Fail("format size overflow");
        total += add;
    }
    lua_pushnumber(L, static_cast<double>(total));
    return 1;
}

const luaL_Reg kFunctions[] = {
    {"pack", Entry<Pack>},
    {"unpack", Entry<Unpack>},
    {"size", Entry<Size>},
    {nullptr, nullptr},
};

}  // namespace

int OpenStruct(lua_State* L) {
    // With a null library name, luaL_register fills the table on top of the stack and creates no
    // global; that table is the result.
    lua_createtable(L, 0, 3);
    luaL_register(L, nullptr, kFunctions);
    return 1;
}

}  // namespace lua
