// The "pb" module: protocol buffers for Lua over libprotobuf's descriptors and dynamic messages.
//   pb.load(descriptorSet)      adds the files of a serialized FileDescriptorSet to the state's pool -> true
//   pb.encode(typeName, table)  -> the message's bytes
//   pb.decode(typeName, bytes)  -> a table
// The mapping between tables and messages is written down in docs/engine.md ("Lua C modules").
#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/dynamic_message.h>
#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>
#include <google/protobuf/message.h>

#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Errors.h"
#include "engine/text/Text.h"
#include "lua/Modules.h"
#include "lua/modules/Boundary.h"

namespace lua {

namespace {

namespace gp = google::protobuf;
using modules::Entry;
using modules::TypeNameAt;

// Deepest nesting of messages (and of map entries) accepted either way; libprotobuf's parser has the same
// default.
constexpr int kMaxDepth = 100;
// Integers beyond this magnitude are not all exact as Lua numbers; they go to Lua as decimal strings.
constexpr int64_t kExactLimit = int64_t{1} << 53;
// Key of the userdata whose Context pointer Open hands to the module's functions; CollectContext
// deletes that Context when Lua finalizes the userdata.
constexpr const char* kRegistryKey = "gamehost.pb";
constexpr const char* kDefaultsKey = "gamehost.pb.defaults";  // message type name -> metatable of defaults

// The per-state pool of loaded descriptors and the factory of dynamic messages over it.
struct Context {
    // Must stay declared before factory: members are destroyed in reverse order, and the factory's
    // prototypes refer to descriptors that the pool owns.
    gp::DescriptorPool pool;
    gp::DynamicMessageFactory factory{&pool};
};

// A failure at a place inside a message; the path ("phones[2].number") is built while the exception travels
// out through the levels.
struct FieldError {
    std::string path;
    std::string why;

    // Called from the innermost level outwards. A bad number gives "number", then "[2]" makes it
    // "[2].number", then "phones" makes it "phones[2].number"; no dot goes before a bracket.
    void Prefix(std::string_view segment) {
        if (!path.empty() && path.front() != '[') path.insert(path.begin(), '.');
        path.insert(0, segment);
    }
};

// FieldError is not a std::exception, so Encode and Decode must catch it themselves; past them
// RunGuarded would report just "unexpected C++ exception". Being noreturn, it can end a function
// that has to return a value.
[[noreturn]] void Fail(std::string why) {
    throw FieldError{{}, std::move(why)};
}

std::string Quoted(std::string_view s) {
    // Counts bytes: a 40-byte string is shown whole, a 41-byte one as its first 40 bytes and
    // "...".
    constexpr size_t kShown = 40;
    std::string out = "'";
    out.append(s.substr(0, kShown));
    if (s.size() > kShown) out += "...";
    out += "'";
    return out;
}

// Integral numbers in full ("9223372036854775808"), others in the shortest form that reads back the same.
std::string NumberText(double d) {
    char buf[32];
    // Below 1e20 an integral value needs at most 20 digits and a sign, which fits buf. NaN and the
    // infinities fail the first test and take the shortest form, as does 1e20 itself.
    auto r = std::fabs(d) < 1e20 && d == std::floor(d)
                 ? std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed, 0)
                 : std::to_chars(buf, buf + sizeof buf, d);
    return std::string(buf, r.ptr);
}

// What a Lua value is, for error texts.
std::string Describe(lua_State* L, int idx) {
    switch (lua_type(L, idx)) {
        case LUA_TNUMBER:
            // Read with lua_tonumber because lua_tolstring would turn the number on the stack into
            // a string, and KeyText may still have to print the same map key as a number.
            return "number " + NumberText(lua_tonumber(L, idx));
        case LUA_TSTRING: {
            size_t n = 0;
            const char* s = lua_tolstring(L, idx, &n);
            return "string " + Quoted({s, n});
        }
        default:
            return TypeNameAt(L, idx);
    }
}

Context& ContextOf(lua_State* L) {
    auto* slot = static_cast<Context**>(lua_touserdata(L, lua_upvalueindex(1)));
    // CollectContext nulls the slot, so a call that comes after the userdata was finalized, while
    // the state closes, ends in an error and does not touch a deleted Context.
    if (slot == nullptr || *slot == nullptr) throw engine::InvalidOperation("pb: the module's state is gone");
    return **slot;
}

std::string_view StringArg(lua_State* L, int arg, const char* fn) {
    // A number is refused although Lua could convert it. The returned view points into the Lua
    // string, so it holds while the argument stays on the stack.
    if (lua_type(L, arg) != LUA_TSTRING)
        throw engine::ArgumentError(std::string("bad argument #") + std::to_string(arg) + " to '" + fn +
                                    "' (string expected, got " + TypeNameAt(L, arg) + ")");
    size_t n = 0;
    const char* s = lua_tolstring(L, arg, &n);
    return {s, n};
}

const gp::Descriptor& MessageType(Context& ctx, std::string_view name, const char* fn) {
    // ".game.Item" and "game.Item" name the same type; the pool wants the form without the dot.
    // The empty test must come before front().
    std::string full(name.substr(!name.empty() && name.front() == '.' ? 1 : 0));
    const gp::Descriptor* d = ctx.pool.FindMessageTypeByName(full);
    if (d == nullptr)
        throw engine::NotFound(std::string("pb.") + fn + ": unknown message type " + Quoted(name));
    return *d;
}

// ---- Lua values to message fields

template <class T>
T ToInteger(lua_State* L, int idx) {
    // Accepts an integral Lua number or decimal text and fails on whatever T cannot hold, so no
    // value is rounded or wrapped on its way into a message.
    constexpr bool isSigned = std::numeric_limits<T>::is_signed;
    constexpr int bits = std::numeric_limits<T>::digits;  // value bits: 31, 63, 32 or 64
    if (lua_type(L, idx) == LUA_TNUMBER) {
        double d = lua_tonumber(L, idx);
        if (!std::isfinite(d) || d != std::floor(d)) Fail("integer expected, got " + Describe(L, idx));
        // The upper bound 2^bits is itself excluded: for int32_t 2147483647 passes and 2147483648
        // fails. A power of two is exact as a double, which the largest 64-bit integers are not.
        // The test has to precede the cast, whose result is undefined out of range.
        double limit = std::ldexp(1.0, bits);
        bool fits = isSigned ? (d >= -limit && d < limit) : (d >= 0 && d < limit);
        if (!fits) Fail(Describe(L, idx) + " is out of range");
        return static_cast<T>(d);
    }
    if (lua_type(L, idx) == LUA_TSTRING) {
        // Decimal text, for 64-bit values that a Lua number cannot hold exactly.
        size_t n = 0;
        const char* s = lua_tolstring(L, idx, &n);
        T v{};
        // from_chars takes no leading space or plus sign, and a minus sign just for a signed T.
        // For "12x" it stops at the x, so r.ptr is short of the end and the text is refused.
        auto r = std::from_chars(s, s + n, v);
        if (r.ec == std::errc::result_out_of_range) Fail(Describe(L, idx) + " is out of range");
        if (n == 0 || r.ec != std::errc() || r.ptr != s + n)
            Fail("integer expected, got " + Describe(L, idx));
        return v;
    }
    Fail("integer expected, got " + Describe(L, idx));
}

int ToEnum(lua_State* L, int idx, const gp::EnumDescriptor& e) {
    if (lua_type(L, idx) == LUA_TSTRING) {
        size_t n = 0;
        const char* s = lua_tolstring(L, idx, &n);
        // Text is looked up as a value name, so the string "3" is not read as the number 3.
        const gp::EnumValueDescriptor* v = e.FindValueByName(std::string(s, n));
        if (v == nullptr) Fail("no value " + Quoted({s, n}) + " in enum " + e.full_name());
        return v->number();
    }
    if (lua_type(L, idx) != LUA_TNUMBER) Fail("enum name or number expected, got " + Describe(L, idx));
    // Fractions and numbers outside 32 bits fail here, before any lookup by number.
    int32_t v = ToInteger<int32_t>(L, idx);
    // Closed (proto2) enums hold only their listed values; open ones keep any number.
    if (e.file()->syntax() == gp::FileDescriptor::SYNTAX_PROTO2 && e.FindValueByNumber(v) == nullptr)
        Fail("no value " + std::to_string(v) + " in enum " + e.full_name());
    return v;
}

// Copies a Lua table into a dynamic message by recursion: Fill walks the keys, SetField picks the
// shape of the field, and Store converts one value, calling Fill again for a nested message. On
// failure the Lua stack is left as it is; Encode turns the FieldError into an ArgumentError and
// RunGuarded then clears the stack.
class Encoder {
public:
    Encoder(lua_State* L, Context& ctx) : L_(L), ctx_(ctx) {}

    // Fills msg from the table at idx (an absolute index).
    void Fill(gp::Message& msg, int idx, int depth) {
        // The outermost message has depth 0, so depth 100 still passes and 101 fails. This also
        // ends the recursion for a table that contains itself.
        if (depth > kMaxDepth) Fail("messages nested deeper than " + std::to_string(kMaxDepth) + " levels");
        // One level needs three slots: the key, the value and, for a list, the current element. A
        // nested Fill or SetMap reserves its own.
        if (!lua_checkstack(L_, 4)) Fail("Lua stack exhausted");
        const gp::Descriptor& desc = *msg.GetDescriptor();
        const gp::Reflection& r = *msg.GetReflection();
        // A nil key starts the traversal. From here on the stack grows, which is why idx must be
        // absolute: a relative index would point at another value.
        lua_pushnil(L_);
        while (lua_next(L_, idx) != 0) {
            int value = lua_gettop(L_);
            // The type test comes before lua_tolstring because that call converts a number key in
            // place, and lua_next would then be given a key the table does not have.
            if (lua_type(L_, value - 1) != LUA_TSTRING)
                Fail("field names are strings, got the key " + Describe(L_, value - 1));
            size_t n = 0;
            const char* name = lua_tolstring(L_, value - 1, &n);
            const gp::FieldDescriptor* f = desc.FindFieldByName(std::string(name, n));
            if (f == nullptr) Fail("no field " + Quoted({name, n}));
            try {
                SetField(msg, r, *f, value, depth);
            } catch (FieldError& e) {
                // Changing the exception through the reference and rethrowing with a bare throw
                // keeps the same object, so each outer level extends one path.
                e.Prefix(f->name());
                throw;
            }
            // Drops the value and keeps the key, from which lua_next continues.
            lua_pop(L_, 1);
        }
    }

private:
    void SetField(gp::Message& msg, const gp::Reflection& r, const gp::FieldDescriptor& f, int value,
                  int depth) {
        // Maps are tested first because protobuf also reports a map field as repeated, and its
        // table would then be read as a list.
        if (f.is_map()) {
            SetMap(msg, r, f, value, depth);
        } else if (f.is_repeated()) {
            if (lua_type(L_, value) != LUA_TTABLE)
                Fail("table expected (a list), got " + Describe(L_, value));
            // Length and elements are read raw, without metamethods. An empty table adds no
            // elements, so the field stays empty.
            size_t count = lua_objlen(L_, value);
            for (size_t i = 1; i <= count; ++i) {
                lua_rawgeti(L_, value, static_cast<int>(i));
                try {
                    if (lua_isnil(L_, -1)) Fail("hole in the list (nil)");
                    // The element's index is taken from lua_gettop and not given as -1, since a
                    // nested Fill needs an absolute one.
                    Store(msg, r, f, lua_gettop(L_), depth, true);
                } catch (FieldError& e) {
                    e.Prefix("[" + std::to_string(i) + "]");
                    throw;
                }
                lua_pop(L_, 1);
            }
        } else {
            // Lua's traversal order is not defined, so with two members of one oneof the survivor
            // would be arbitrary; the second one met is refused instead. The "real" variant leaves
            // out the oneof protobuf makes up for a proto3 optional field.
            const gp::OneofDescriptor* oneof = f.real_containing_oneof();
            if (oneof != nullptr && r.HasOneof(msg, oneof))
                Fail("oneof '" + oneof->name() + "' already holds '" +
                     r.GetOneofFieldDescriptor(msg, oneof)->name() + "'");
            Store(msg, r, f, value, depth, false);
        }
    }

    void SetMap(gp::Message& msg, const gp::Reflection& r, const gp::FieldDescriptor& f, int value,
                int depth) {
        if (lua_type(L_, value) != LUA_TTABLE) Fail("table expected (a map), got " + Describe(L_, value));
        // Reserves room for this map's key and value on top of what the enclosing Fill holds.
        if (!lua_checkstack(L_, 4)) Fail("Lua stack exhausted");
        // On the wire and in reflection a map is a repeated message with a key and a value field,
        // so each Lua pair becomes one entry message.
        const gp::FieldDescriptor& keyField = *f.message_type()->map_key();
        const gp::FieldDescriptor& valueField = *f.message_type()->map_value();
        lua_pushnil(L_);
        while (lua_next(L_, value) != 0) {
            int v = lua_gettop(L_);
            // The entry joins msg before its parts are checked. If one fails, the partly filled
            // entry goes away with the whole message in Encode.
            gp::Message* entry = r.AddMessage(&msg, &f, &ctx_.factory);
            const gp::Reflection& er = *entry->GetReflection();
            try {
                // The entry counts as a level of its own: in a message at depth 3 the parts are
                // stored at depth 4, and a message value is filled at depth 5.
                Store(*entry, er, keyField, v - 1, depth + 1, false);
                Store(*entry, er, valueField, v, depth + 1, false);
            } catch (FieldError& e) {
                // The failed Store left the stack above the key alone or higher, so v - 1 still
                // addresses the key.
                e.Prefix("[" + KeyText(v - 1) + "]");
                throw;
            }
            lua_pop(L_, 1);
        }
    }

    // Renders a map key for an error path: the string key sword gives ['sword'] and the number 7
    // gives [7]. The key is not converted in place.
    std::string KeyText(int idx) {
        switch (lua_type(L_, idx)) {
            case LUA_TSTRING: {
                size_t n = 0;
                const char* s = lua_tolstring(L_, idx, &n);
                return Quoted({s, n});
            }
            case LUA_TNUMBER:
                return NumberText(lua_tonumber(L_, idx));
            case LUA_TBOOLEAN:
                return lua_toboolean(L_, idx) ? "true" : "false";
            default:
                return TypeNameAt(L_, idx);
        }
    }

    // Sets (or, for repeated fields, adds) the value at idx.
    void Store(gp::Message& msg, const gp::Reflection& r, const gp::FieldDescriptor& f, int idx, int depth,
               bool add) {
        using CT = gp::FieldDescriptor::CppType;
        // Each case checks the Lua type before it touches the message. The add flag chooses
        // between appending to a repeated field and setting a singular one, because reflection has
        // separate calls for the two.
        switch (f.cpp_type()) {
            case CT::CPPTYPE_INT32: {
                int32_t v = ToInteger<int32_t>(L_, idx);
                add ? r.AddInt32(&msg, &f, v) : r.SetInt32(&msg, &f, v);
                break;
            }
            case CT::CPPTYPE_INT64: {
                int64_t v = ToInteger<int64_t>(L_, idx);
                add ? r.AddInt64(&msg, &f, v) : r.SetInt64(&msg, &f, v);
                break;
            }
            case CT::CPPTYPE_UINT32: {
                uint32_t v = ToInteger<uint32_t>(L_, idx);
                add ? r.AddUInt32(&msg, &f, v) : r.SetUInt32(&msg, &f, v);
                break;
            }
            case CT::CPPTYPE_UINT64: {
                uint64_t v = ToInteger<uint64_t>(L_, idx);
                add ? r.AddUInt64(&msg, &f, v) : r.SetUInt64(&msg, &f, v);
                break;
            }
            case CT::CPPTYPE_DOUBLE: {
                double v = Number(idx);
                add ? r.AddDouble(&msg, &f, v) : r.SetDouble(&msg, &f, v);
                break;
            }
            case CT::CPPTYPE_FLOAT: {
                double d = Number(idx);
                // Casting a finite double beyond the range of float is undefined, so 1e39 is
                // refused. Infinities and NaN have float forms and pass.
                if (std::isfinite(d) && std::fabs(d) > FLT_MAX)
                    Fail(Describe(L_, idx) + " is out of range for float");
                float v = static_cast<float>(d);
                add ? r.AddFloat(&msg, &f, v) : r.SetFloat(&msg, &f, v);
                break;
            }
            case CT::CPPTYPE_BOOL: {
                // Lua's truthiness is not applied: 0 and "" count as true there, so accepting them
                // would store a surprising true.
                if (lua_type(L_, idx) != LUA_TBOOLEAN) Fail("boolean expected, got " + Describe(L_, idx));
                bool v = lua_toboolean(L_, idx) != 0;
                add ? r.AddBool(&msg, &f, v) : r.SetBool(&msg, &f, v);
                break;
            }
            case CT::CPPTYPE_ENUM: {
                int v = ToEnum(L_, idx, *f.enum_type());
                add ? r.AddEnumValue(&msg, &f, v) : r.SetEnumValue(&msg, &f, v);
                break;
            }
            case CT::CPPTYPE_STRING: {
                // Numbers are not turned into text, neither for string nor for bytes fields, which
                // share this C++ type.
                if (lua_type(L_, idx) != LUA_TSTRING) Fail("string expected, got " + Describe(L_, idx));
                size_t n = 0;
                const char* s = lua_tolstring(L_, idx, &n);
                // Built with the length, so zero bytes inside the Lua string are kept.
                std::string v(s, n);
                // proto3 strings must be UTF-8 (a parser refuses them otherwise); bytes take anything.
                if (f.type() == gp::FieldDescriptor::TYPE_STRING &&
                    f.file()->syntax() == gp::FileDescriptor::SYNTAX_PROTO3 && !engine::text::IsValidUtf8(v))
                    Fail("string is not valid UTF-8 (a bytes field takes any bytes)");
                add ? r.AddString(&msg, &f, std::move(v)) : r.SetString(&msg, &f, std::move(v));
                break;
            }
            case CT::CPPTYPE_MESSAGE: {
                if (lua_type(L_, idx) != LUA_TTABLE)
                    Fail("table expected (a message), got " + Describe(L_, idx));
                // Passing the same factory makes the nested message a dynamic one from this
                // Context, like its parent. MutableMessage creates the message when it is absent,
                // so an empty table still marks the field as set.
                gp::Message* sub =
                    add ? r.AddMessage(&msg, &f, &ctx_.factory) : r.MutableMessage(&msg, &f, &ctx_.factory);
                Fill(*sub, idx, depth + 1);
                break;
            }
        }
    }

    // Shared by double and float fields. Numeric text such as "1.5" fails here, unlike in integer
    // fields, where ToInteger reads decimal strings.
    double Number(int idx) {
        if (lua_type(L_, idx) != LUA_TNUMBER) Fail("number expected, got " + Describe(L_, idx));
        return lua_tonumber(L_, idx);
    }

    lua_State* L_;
    Context& ctx_;
};

// ---- Message fields to Lua values

void PushInt64(lua_State* L, int64_t v) {
    // 9007199254740992 (2^53) still goes out as a number, 9007199254740993 as a string. ToInteger
    // reads both forms, so a decoded value can be encoded again unchanged.
    if (v >= -kExactLimit && v <= kExactLimit) {
        lua_pushnumber(L, static_cast<double>(v));
        return;
    }
    // The longest value, -9223372036854775808, takes 20 characters. to_chars writes no terminator,
    // hence the push with an explicit length.
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    lua_pushlstring(L, buf, static_cast<size_t>(r.ptr - buf));
}

void PushUInt64(lua_State* L, uint64_t v) {
    // The limit is cast to unsigned so that both sides compare in the same type; there is no lower
    // bound to test.
    if (v <= static_cast<uint64_t>(kExactLimit)) {
        lua_pushnumber(L, static_cast<double>(v));
        return;
    }
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    lua_pushlstring(L, buf, static_cast<size_t>(r.ptr - buf));
}

void PushEnum(lua_State* L, const gp::EnumDescriptor& e, int v) {
    // A number the enum does not list is pushed as a number. ToEnum accepts either form, and keeps
    // unlisted numbers for open enums.
    const gp::EnumValueDescriptor* d = e.FindValueByNumber(v);
    if (d != nullptr)
        lua_pushlstring(L, d->name().data(), d->name().size());
    else
        lua_pushnumber(L, v);
}

// Turns a parsed message into Lua tables: Push makes one table per message, and PushSingular and
// PushRepeated convert the values, calling Push again for nested messages. Each of these leaves
// exactly one new value on the stack, which the caller then stores into the table below it.
class Decoder {
public:
    // defaults: the index of the table that caches, per message type, the metatable with its defaults.
    Decoder(lua_State* L, int defaults) : L_(L), defaults_(defaults) {}

    void Push(const gp::Message& msg, int depth) {
        if (depth > kMaxDepth) Fail("messages nested deeper than " + std::to_string(kMaxDepth) + " levels");
        // Covers this level's table, a map or list with its key and value, and the tables
        // SetDefaults builds; a nested Push reserves again.
        if (!lua_checkstack(L_, 8)) Fail("Lua stack exhausted");
        const gp::Descriptor& desc = *msg.GetDescriptor();
        const gp::Reflection& r = *msg.GetReflection();
        lua_createtable(L_, 0, desc.field_count());
        for (int i = 0; i < desc.field_count(); ++i) {
            const gp::FieldDescriptor& f = *desc.field(i);
            // As in the encoder, the map test has to come before the repeated test.
            if (f.is_map()) {
                const gp::FieldDescriptor& keyField = *f.message_type()->map_key();
                const gp::FieldDescriptor& valueField = *f.message_type()->map_value();
                int n = r.FieldSize(msg, &f);
                lua_createtable(L_, 0, n);
                for (int j = 0; j < n; ++j) {
                    const gp::Message& entry = r.GetRepeatedMessage(msg, &f, j);
                    // Key and value go through the same conversion as ordinary fields, so a 64-bit
                    // key beyond 2^53 becomes a string key. A part missing from the entry reads as
                    // its default, which keeps the key from being nil.
                    PushSingular(entry, *entry.GetReflection(), keyField, depth + 1);
                    PushSingular(entry, *entry.GetReflection(), valueField, depth + 1);
                    lua_rawset(L_, -3);
                }
            } else if (f.is_repeated()) {
                int n = r.FieldSize(msg, &f);
                lua_createtable(L_, n, 0);
                for (int j = 0; j < n; ++j) {
                    PushRepeated(msg, r, f, j, depth);
                    // Protobuf counts elements from 0 and Lua lists from 1, so element 0 lands at
                    // index 1.
                    lua_rawseti(L_, -2, j + 1);
                }
            } else {
                // A field with presence is in the table only when set (its default is read through the
                // metatable); one without (a proto3 scalar) always is.
                if (f.has_presence() && !r.HasField(msg, &f)) continue;
                PushSingular(msg, r, f, depth);
            }
            // Shared end of the three branches: each has pushed one value, and this pops it into
            // the message's table. The continue above skips it because nothing was pushed.
            lua_setfield(L_, -2, f.name().c_str());
        }
        // Defaults sit behind __index, which lua_next ignores. Encoding a decoded table therefore
        // does not write its unset fields out as if they had been set.
        SetDefaults(desc);
    }

private:
    // Gives the table on top the metatable whose __index holds the defaults of the type's scalar fields with
    // presence (none for messages and oneof members, which read as nil when absent).
    void SetDefaults(const gp::Descriptor& desc) {
        // The cache is keyed by full type name and outlives this call, so the metatable is built
        // once per type and shared by its tables. nil means not built yet, false means the type
        // has no defaults to offer.
        lua_getfield(L_, defaults_, desc.full_name().c_str());
        if (lua_isnil(L_, -1)) {
            lua_pop(L_, 1);
            PushDefaultsMetatable(desc);
            // lua_setfield pops what it stores, so a copy goes into the cache and the original
            // stays for the test below.
            lua_pushvalue(L_, -1);
            lua_setfield(L_, defaults_, desc.full_name().c_str());
        }
        // lua_setmetatable pops the metatable, and the other branch pops false; either way the
        // message's table is back on top.
        if (lua_istable(L_, -1))
            lua_setmetatable(L_, -2);
        else
            lua_pop(L_, 1);
    }

    // Pushes the metatable, or false when the type has no such field.
    void PushDefaultsMetatable(const gp::Descriptor& desc) {
        bool any = false;
        for (int i = 0; i < desc.field_count(); ++i) {
            const gp::FieldDescriptor& f = *desc.field(i);
            if (f.is_repeated() || !f.has_presence() ||
                f.cpp_type() == gp::FieldDescriptor::CPPTYPE_MESSAGE || f.real_containing_oneof() != nullptr)
                continue;
            // The two tables are made at the first field that qualifies. After that the defaults
            // table is on top with its future metatable below.
            if (!any) {
                lua_createtable(L_, 0, 1);
                lua_createtable(L_, 0, desc.field_count());
                any = true;
            }
            PushDefault(f);
            lua_setfield(L_, -2, f.name().c_str());
        }
        if (!any) {
            // false and not nil, because storing nil in the cache would leave no entry and the
            // fields would be scanned again at each decode.
            lua_pushboolean(L_, 0);
            return;
        }
        // Pops the defaults table into the metatable, which remains as the one pushed value.
        lua_setfield(L_, -2, "__index");
    }

    // Uses the same conversions as PushSingular, so an unset field reads as the same kind of Lua
    // value as a set one: a large 64-bit default is a string, an enum default its name.
    void PushDefault(const gp::FieldDescriptor& f) {
        using CT = gp::FieldDescriptor::CppType;
        switch (f.cpp_type()) {
            case CT::CPPTYPE_INT32:
                lua_pushnumber(L_, f.default_value_int32());
                break;
            case CT::CPPTYPE_INT64:
                PushInt64(L_, f.default_value_int64());
                break;
            case CT::CPPTYPE_UINT32:
                lua_pushnumber(L_, f.default_value_uint32());
                break;
            case CT::CPPTYPE_UINT64:
                PushUInt64(L_, f.default_value_uint64());
                break;
            case CT::CPPTYPE_DOUBLE:
                lua_pushnumber(L_, f.default_value_double());
                break;
            case CT::CPPTYPE_FLOAT:
                lua_pushnumber(L_, f.default_value_float());
                break;
            case CT::CPPTYPE_BOOL:
                lua_pushboolean(L_, f.default_value_bool());
                break;
            case CT::CPPTYPE_ENUM:
                PushEnum(L_, *f.enum_type(), f.default_value_enum()->number());
                break;
            case CT::CPPTYPE_STRING:
                lua_pushlstring(L_, f.default_value_string().data(), f.default_value_string().size());
                break;
            // PushDefaultsMetatable skips message fields, so this case just completes the switch.
            case CT::CPPTYPE_MESSAGE:
                lua_pushnil(L_);
                break;
        }
    }

    void PushSingular(const gp::Message& msg, const gp::Reflection& r, const gp::FieldDescriptor& f,
                      int depth) {
        using CT = gp::FieldDescriptor::CppType;
        // The getters return the default for an unset field. Push relies on that for map entries
        // and for fields without presence, and tests HasField itself for the others.
        switch (f.cpp_type()) {
            case CT::CPPTYPE_INT32:
                lua_pushnumber(L_, r.GetInt32(msg, &f));
                break;
            case CT::CPPTYPE_INT64:
                PushInt64(L_, r.GetInt64(msg, &f));
                break;
            case CT::CPPTYPE_UINT32:
                lua_pushnumber(L_, r.GetUInt32(msg, &f));
                break;
            case CT::CPPTYPE_UINT64:
                PushUInt64(L_, r.GetUInt64(msg, &f));
                break;
            case CT::CPPTYPE_DOUBLE:
                lua_pushnumber(L_, r.GetDouble(msg, &f));
                break;
            case CT::CPPTYPE_FLOAT:
                lua_pushnumber(L_, r.GetFloat(msg, &f));
                break;
            case CT::CPPTYPE_BOOL:
                lua_pushboolean(L_, r.GetBool(msg, &f));
                break;
            case CT::CPPTYPE_ENUM:
                PushEnum(L_, *f.enum_type(), r.GetEnumValue(msg, &f));
                break;
            case CT::CPPTYPE_STRING: {
                // The reference may point into the message or into scratch, so scratch has to live
                // until the bytes have been pushed.
                std::string scratch;
                const std::string& s = r.GetStringReference(msg, &f, &scratch);
                lua_pushlstring(L_, s.data(), s.size());
                break;
            }
            case CT::CPPTYPE_MESSAGE:
                Push(r.GetMessage(msg, &f), depth + 1);
                break;
        }
    }

    void PushRepeated(const gp::Message& msg, const gp::Reflection& r, const gp::FieldDescriptor& f, int j,
                      int depth) {
        using CT = gp::FieldDescriptor::CppType;
        // Mirrors PushSingular case by case, since reflection reads list elements through its own
        // getters; a change to one conversion belongs in both. j must be below the field's size.
        switch (f.cpp_type()) {
            case CT::CPPTYPE_INT32:
                lua_pushnumber(L_, r.GetRepeatedInt32(msg, &f, j));
                break;
            case CT::CPPTYPE_INT64:
                PushInt64(L_, r.GetRepeatedInt64(msg, &f, j));
                break;
            case CT::CPPTYPE_UINT32:
                lua_pushnumber(L_, r.GetRepeatedUInt32(msg, &f, j));
                break;
            case CT::CPPTYPE_UINT64:
                PushUInt64(L_, r.GetRepeatedUInt64(msg, &f, j));
                break;
            case CT::CPPTYPE_DOUBLE:
                lua_pushnumber(L_, r.GetRepeatedDouble(msg, &f, j));
                break;
            case CT::CPPTYPE_FLOAT:
                lua_pushnumber(L_, r.GetRepeatedFloat(msg, &f, j));
                break;
            case CT::CPPTYPE_BOOL:
                lua_pushboolean(L_, r.GetRepeatedBool(msg, &f, j));
                break;
            case CT::CPPTYPE_ENUM:
                PushEnum(L_, *f.enum_type(), r.GetRepeatedEnumValue(msg, &f, j));
                break;
            case CT::CPPTYPE_STRING: {
                std::string scratch;
                const std::string& s = r.GetRepeatedStringReference(msg, &f, j, &scratch);
                lua_pushlstring(L_, s.data(), s.size());
                break;
            }
            case CT::CPPTYPE_MESSAGE:
                Push(r.GetRepeatedMessage(msg, &f, j), depth + 1);
                break;
        }
    }

    lua_State* L_;
    // A pseudo-index to the function's upvalue, so it stays valid however far the stack grows
    // during recursion.
    int defaults_;
};

// ---- Loading descriptor sets

class FirstError : public gp::DescriptorPool::ErrorCollector {
public:
    std::string text;

    void AddError(const std::string& filename, const std::string& element, const gp::Message*, ErrorLocation,
                  const std::string& message) override {
        if (!text.empty()) return;
        text = filename;
        if (!element.empty()) text += ": " + element;
        text += ": " + message;
    }
};

// Builds every file of the set into pool, each after the files it imports (from the pool or the set).
void BuildAll(gp::DescriptorPool& pool, const gp::FileDescriptorSet& set) {
    // These pointers refer into set, which must stay alive and unchanged until the build is done.
    std::vector<const gp::FileDescriptorProto*> pending;
    for (const gp::FileDescriptorProto& f : set.file())
        pending.push_back(&f);
    while (!pending.empty()) {
        std::vector<const gp::FileDescriptorProto*> blocked;
        // Each pass builds the files whose imports are present and puts off the others. If a.proto
        // imports b.proto and comes first, pass one puts a off and builds b, and pass two builds
        // a.
        for (const gp::FileDescriptorProto* f : pending) {
            bool ready = true;
            for (const std::string& dep : f->dependency())
                if (pool.FindFileByName(dep) == nullptr) ready = false;
            if (!ready) {
                blocked.push_back(f);
                continue;
            }
            FirstError errors;
            if (pool.BuildFileCollectingErrors(*f, &errors) == nullptr)
                throw engine::FormatError("pb.load: " + (errors.text.empty() ? f->name() : errors.text));
        }
        // A pass that built nothing would repeat forever, so it ends in an error about the first
        // file left and its first import that the pool lacks.
        if (blocked.size() == pending.size()) {
            const gp::FileDescriptorProto& f = *blocked.front();
            for (const std::string& dep : f.dependency())
                if (pool.FindFileByName(dep) == nullptr)
                    throw engine::FormatError("pb.load: " + f.name() + " imports " + dep +
                                              ", which is neither loaded nor in the set");
        }
        pending = std::move(blocked);
    }
}

// ---- The module's functions

int Load(lua_State* L) {
    Context& ctx = ContextOf(L);
    std::string_view bytes = StringArg(L, 1, "load");
    gp::FileDescriptorSet set;
    // The size is compared first because the parser takes an int, and a larger size would not
    // survive the cast. An empty string parses as a set without files, so loading it succeeds and
    // adds nothing.
    if (bytes.size() > INT_MAX || !set.ParseFromArray(bytes.data(), static_cast<int>(bytes.size())))
        throw engine::FormatError("pb.load: not a serialized FileDescriptorSet");
    // A trial build over the loaded files first, so that a set that fails part-way adds nothing.
    {
        // The trial pool looks up through the loaded pool but keeps new files to itself. When
        // BuildAll throws, the trial pool is destroyed and ctx.pool has not been touched.
        gp::DescriptorPool trial(&ctx.pool);
        BuildAll(trial, set);
    }
    BuildAll(ctx.pool, set);
    lua_pushboolean(L, 1);
    return 1;
}

int Encode(lua_State* L) {
    Context& ctx = ContextOf(L);
    const gp::Descriptor& type = MessageType(ctx, StringArg(L, 1, "encode"), "encode");
    if (lua_type(L, 2) != LUA_TTABLE)
        throw engine::ArgumentError(std::string("bad argument #2 to 'encode' (table expected, got ") +
                                    TypeNameAt(L, 2) + ")");
    // The factory owns the prototype, the unique_ptr the new message. The message is freed when
    // Encode is left, before Entry raises a Lua error.
    std::unique_ptr<gp::Message> msg(ctx.factory.GetPrototype(&type)->New());
    try {
        Encoder(L, ctx).Fill(*msg, 2, 0);
    } catch (const FieldError& e) {
        // A finished text looks like "pb.encode: Person.phones[2].number: integer expected, got
        // string 'x'". The dot is dropped when the path is empty, as for an unknown field of the
        // outermost message.
        throw engine::ArgumentError("pb.encode: " + type.full_name() + (e.path.empty() ? "" : ".") + e.path +
                                    ": " + e.why);
    }
    // Concerns proto2 required fields. SerializeWithCachedSizes does not report them itself, so
    // they are checked before anything is written.
    if (!msg->IsInitialized())
        throw engine::ArgumentError("pb.encode: " + type.full_name() +
                                    ": missing required fields: " + msg->InitializationErrorString());
    // Besides measuring, this call stores the sizes of nested messages that
    // SerializeWithCachedSizes uses, so msg must not change between the two.
    size_t size = msg->ByteSizeLong();
    if (size > INT_MAX)
        throw engine::ArgumentError("pb.encode: " + type.full_name() + ": message larger than 2 GiB");
    std::string out(size, '\0');
    {
        // The inner block ends the streams before out is pushed, because the coded stream may hold
        // bytes back until it is destroyed.
        gp::io::ArrayOutputStream array(out.data(), static_cast<int>(size));
        gp::io::CodedOutputStream stream(&array);
        stream.SetSerializationDeterministic(true);  // map entries sorted by key: one table, one encoding
        msg->SerializeWithCachedSizes(&stream);
        if (stream.HadError())
            throw engine::ArgumentError("pb.encode: " + type.full_name() + ": serialization failed");
    }
    lua_pushlstring(L, out.data(), out.size());
    return 1;
}

int Decode(lua_State* L) {
    Context& ctx = ContextOf(L);
    const gp::Descriptor& type = MessageType(ctx, StringArg(L, 1, "decode"), "decode");
    std::string_view bytes = StringArg(L, 2, "decode");
    std::unique_ptr<gp::Message> msg(ctx.factory.GetPrototype(&type)->New());
    // The partial parse accepts absent required fields, so that they get their own message below
    // and are not reported as malformed bytes. Empty input is a valid message with no field set.
    if (bytes.size() > INT_MAX || !msg->ParsePartialFromArray(bytes.data(), static_cast<int>(bytes.size())))
        throw engine::FormatError("pb.decode: " + type.full_name() + ": malformed message");
    if (!msg->IsInitialized())
        throw engine::FormatError("pb.decode: " + type.full_name() +
                                  ": missing required fields: " + msg->InitializationErrorString());
    try {
        Decoder(L, lua_upvalueindex(2)).Push(*msg, 0);
    } catch (const FieldError& e) {
        // The decoder adds no path segments, so the reason alone is reported.
        throw engine::FormatError("pb.decode: " + type.full_name() + ": " + e.why);
    }
    return 1;
}

int CollectContext(lua_State* L) {
    // Runs as the userdata's __gc without the Entry wrapper, so it must not throw. Deleting a null
    // pointer, left when creating the Context failed, does nothing.
    auto* slot = static_cast<Context**>(lua_touserdata(L, 1));
    if (slot != nullptr) {
        delete *slot;
        *slot = nullptr;
    }
    return 0;
}

int Open(lua_State* L) {
    // One pool per Lua state, kept in the registry, so that every opening of the module shares it.
    lua_getfield(L, LUA_REGISTRYINDEX, kRegistryKey);
    if (lua_type(L, -1) != LUA_TUSERDATA) {
        lua_pop(L, 1);
        // The userdata holds a pointer and not the Context itself. It is nulled at once and gets
        // its finalizer before the Context is created, so an error at any later step finds either
        // null or a Context that __gc will delete.
        auto* slot = static_cast<Context**>(lua_newuserdata(L, sizeof(Context*)));
        *slot = nullptr;
        lua_createtable(L, 0, 1);
        lua_pushcfunction(L, CollectContext);
        lua_setfield(L, -2, "__gc");
        lua_setmetatable(L, -2);
        *slot = new Context();
        lua_pushvalue(L, -1);
        lua_setfield(L, LUA_REGISTRYINDEX, kRegistryKey);
    }
    const luaL_Reg functions[] = {
        {"load", Entry<Load>},
        {"encode", Entry<Encode>},
        {"decode", Entry<Decode>},
    };
    // The defaults table is shared through the registry as well, so that each opening of the
    // module uses the same cached metatables.
    lua_getfield(L, LUA_REGISTRYINDEX, kDefaultsKey);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushvalue(L, -1);
        lua_setfield(L, LUA_REGISTRYINDEX, kDefaultsKey);
    }
    lua_createtable(L, 0, 3);
    for (const luaL_Reg& f : functions) {
        // The stack holds the userdata, the defaults table and the module table. The first push
        // copies the userdata; with the stack one higher, the same index -3 then means the
        // defaults table. They become upvalues 1 and 2, which ContextOf and Decode read.
        lua_pushvalue(L, -3);
        lua_pushvalue(L, -3);
        lua_pushcclosure(L, f.func, 2);
        lua_setfield(L, -2, f.name);
    }
    // Just the module table on top is returned; Lua discards the userdata and the defaults table
    // below it.
    return 1;
}

}  // namespace

int OpenPb(lua_State* L) {
    // Goes through Entry like the module's functions, so that a failed allocation of the Context
    // reaches Lua as an error and not as a C++ exception.
    return Entry<Open>(L);
}

}  // namespace lua
