// Value conversions that need no template: kinds, integers, host objects, bytes, JSON and records.
#include <cxxabi.h>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/text/Format.h"
#include "lua/Lua.h"

namespace lua {
namespace detail {

// A host object is named by its class, with "destroyed" in front once it is gone. Cdata without a
// slot and all other values get Lua's own type name.
std::string KindName(lua_State* L, int idx) {
    int t = lua_type(L, idx);
    if (t == LUA_TNONE) return "no value";
    if (t == kTypeCdata) {
        State* s = State::From(L);
        if (Slot* slot = s ? s->SlotAt(L, idx) : nullptr)
            return slot->Alive() ? slot->cls->name : "destroyed " + slot->cls->name;
    }
    return lua_typename(L, t);
}

void Expected(lua_State* L, int idx, std::string_view what) {
    throw ArgError(idx, std::string(what) + " expected, got " + KindName(L, idx));
}

std::string TypeDisplayName(const std::type_info& type) {
    int status = 0;
    char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string out = status == 0 && name ? name : type.name();
    std::free(name);
    return out;
}

// Fractions are cut towards zero before the range test: with lo 0 and hiExclusive 256, 255.9 gives
// 255, -0.5 gives 0 and 256 is refused. Numeric strings pass too, because lua_tonumberx converts
// them. The upper bound is exclusive since a limit such as 2^63 is exact as a double while 2^63 -
// 1 is not.
double CheckedInteger(lua_State* L, int idx, double lo, double hiExclusive, const char* typeName) {
    int ok = 0;
    double d = lua_tonumberx(L, idx, &ok);
    if (!ok) Expected(L, idx, "number");
    // NaN has to be caught here: both comparisons of the range test below are false for it, so it
    // would slip through.
    if (std::isnan(d)) throw ArgError(idx, "number has no integer representation (nan)");
    if (std::isinf(d))
        throw ArgError(
            idx, std::string("number has no integer representation (") + (d > 0 ? "inf" : "-inf") + ")");
    double t = std::trunc(d);
    if (t < lo || t >= hiExclusive)
        throw ArgError(idx, "number " + engine::text::Shortest(d) + " is out of range for " + typeName);
    return t;
}

// Up to 2^53 in magnitude a double holds every integer; above that it skips some. The two limits
// themselves pass. The index is 0 because no argument position is known here.
void RefuseInexact(double v) {
    constexpr double kExact = 9007199254740992.0;  // 2^53
    if (v > kExact || v < -kExact)
        throw ArgError(0, "the 64-bit integer " + engine::text::Shortest(v) +
                              " is beyond 2^53 and has no exact Lua number");
}

void NotBound(const std::type_info& type) {
    throw engine::NotFound("the C++ type " + TypeDisplayName(type) + " is not bound in this Lua state");
}

// The class is checked before the liveness, so a destroyed object of the wrong class is reported
// as a wrong type. With allowNull, nil, a missing argument and a destroyed object of the right
// class all give nullptr; without it each of them throws. The owner is written only when a live
// object is returned.
void* ToPointer(lua_State* L, int idx, size_t typeId, const std::type_info& type, bool allowNull,
                std::shared_ptr<void>* owner) {
    State* s = State::From(L);
    if (!owner) {
        if (void* p = s->LivePointer(L, idx, typeId)) return p;
    }
    const ClassInfo* want = s->FindClass(typeId);
    std::string wantName = want ? want->name : TypeDisplayName(type);
    if (lua_isnoneornil(L, idx)) {
        if (allowNull) return nullptr;
        Expected(L, idx, wantName);
    }
    Slot* slot = s->SlotAt(L, idx);
    void* p = slot && want ? Upcast(slot->ptr, slot->cls, want) : nullptr;
    if (!p) Expected(L, idx, wantName);
    if (!slot->Alive()) {
        if (allowNull) return nullptr;
        throw ArgError(idx, "the " + slot->cls->name + " has been destroyed");
    }
    if (owner) *owner = slot->owner;
    return p;
}

// Tests the class, not whether the object is alive; ToPointer does that and reports a destroyed
// one. When the wanted class is not bound in this state, nothing but an allowed nil matches.
bool IsPointer(lua_State* L, int idx, size_t typeId, bool allowNil) {
    if (lua_isnoneornil(L, idx)) return allowNil;
    State* s = State::From(L);
    const ClassInfo* want = s->FindClass(typeId);
    Slot* slot = want ? s->SlotAt(L, idx) : nullptr;
    return slot && Upcast(slot->ptr, slot->cls, want) != nullptr;
}

// Indices count from 0: for size 3 the range is 0 to 2, and allowEnd adds 3, the place after the
// last element. The signed comparison refuses -1, which as a size_t would be a huge index.
size_t CheckIndex(int64_t i, size_t size, bool allowEnd) {
    int64_t limit = static_cast<int64_t>(size) + (allowEnd ? 1 : 0);
    if (i < 0 || i >= limit)
        throw engine::ArgumentError("index " + std::to_string(i) + " is out of range (count " +
                                    std::to_string(size) + ")");
    return static_cast<size_t>(i);
}

// Scripts index the bytes from 0, unlike a Lua list: an array of 4 bytes has 0 to 3, and
// CheckIndex throws for 4 on reading and on writing, so a write never grows the array.
void Box<engine::Bytes>::Register(State& s) {
    using B = engine::Bytes;
    Class<B>(s, "ByteArray", Publish::Hidden)
        .Property("Length", [](B& b) { return static_cast<int64_t>(b.size()); })
        .Method("ToString", [](B& b) { return engine::ToText(b); })
        .Indexer([](B& b, int64_t i) { return static_cast<int>(b[CheckIndex(i, b.size(), false)]); },
                 [](B& b, int64_t i, uint8_t v) { b[CheckIndex(i, b.size(), false)] = v; })
        .Length([](B& b) { return static_cast<int64_t>(b.size()); });
}

// ---- records of numbers
void PushRecord(lua_State* L, const void* base, const NumberField* fields, size_t count, bool isFloat) {
    lua_createtable(L, 0, static_cast<int>(count));
    for (size_t i = 0; i < count; ++i) {
        // One flag covers the whole record: its listed fields are all floats or all ints, and a
        // record mixing both cannot be described this way.
        const char* at = static_cast<const char*>(base) + fields[i].offset;
        double v;
        if (isFloat) {
            float f;
            std::memcpy(&f, at, sizeof f);
            v = f;
        } else {
            int n;
            std::memcpy(&n, at, sizeof n);
            v = n;
        }
        lua_pushnumber(L, v);
        lua_setfield(L, -2, fields[i].name);
    }
}

// A field that is nil in the table leaves the record as it was, so the caller's initial values act
// as defaults. The lookup is raw and runs no metamethods.
void GetRecord(lua_State* L, int idx, void* base, const NumberField* fields, size_t count, bool isFloat,
               const char* what) {
    if (lua_type(L, idx) != LUA_TTABLE) Expected(L, idx, std::string(what) + " (a table)");
    // A relative index shifts with each push, so it is made absolute first: with 5 values on the
    // stack, -1 becomes 5. Pseudo-indices such as the registry do not shift and stay as they are.
    int abs = idx < 0 && idx > LUA_REGISTRYINDEX ? lua_gettop(L) + idx + 1 : idx;
    for (size_t i = 0; i < count; ++i) {
        lua_pushstring(L, fields[i].name);
        lua_rawget(L, abs);
        int t = lua_type(L, -1);
        if (t == LUA_TNUMBER) {
            char* at = static_cast<char*>(base) + fields[i].offset;
            if (isFloat) {
                float f = Value<float>::Get(L, -1);
                std::memcpy(at, &f, sizeof f);
            } else {
                int n = Value<int>::Get(L, -1);
                std::memcpy(at, &n, sizeof n);
            }
        } else if (t != LUA_TNIL) {
            std::string kind = lua_typename(L, t);
            lua_pop(L, 1);
            throw ArgError(
                abs, std::string(what) + " field '" + fields[i].name + "': number expected, got " + kind);
        }
        lua_pop(L, 1);
    }
}

namespace {

// Leaves one value on the stack. A JSON null becomes nil, which a Lua table cannot store:
// [1,null,3] leaves a gap at index 2, and an object member that is null is absent.
void PushJson(lua_State* L, const engine::Json& v, int depth) {
    if (depth > engine::json::kMaxDepth || !lua_checkstack(L, 4))
        throw engine::ArgumentError("JSON value nested too deeply for Lua");
    switch (v.type()) {
        case engine::Json::value_t::null:
        case engine::Json::value_t::discarded:
            lua_pushnil(L);
            break;
        case engine::Json::value_t::boolean:
            lua_pushboolean(L, v.get<bool>());
            break;
        case engine::Json::value_t::number_integer:
            Value<int64_t>::Push(L, v.get<int64_t>());
            break;
        case engine::Json::value_t::number_unsigned:
            Value<uint64_t>::Push(L, v.get<uint64_t>());
            break;
        case engine::Json::value_t::number_float:
            lua_pushnumber(L, v.get<double>());
            break;
        case engine::Json::value_t::string: {
            const auto& s = v.get_ref<const std::string&>();
            lua_pushlstring(L, s.data(), s.size());
            break;
        }
        case engine::Json::value_t::binary: {
            const auto& b = v.get_binary();
            lua_pushlstring(L, reinterpret_cast<const char*>(b.data()), b.size());
            break;
        }
        case engine::Json::value_t::array: {
            lua_createtable(L, static_cast<int>(v.size()), 0);
            int i = 1;
            for (const auto& e : v) {
                PushJson(L, e, depth + 1);
                lua_rawseti(L, -2, i++);
            }
            break;
        }
        case engine::Json::value_t::object: {
            lua_createtable(L, 0, static_cast<int>(v.size()));
            for (const auto& [key, e] : v.items()) {
                lua_pushlstring(L, key.data(), key.size());
                PushJson(L, e, depth + 1);
                lua_rawset(L, -3);
            }
            break;
        }
    }
}

engine::Json GetJson(lua_State* L, int idx, int depth) {
    int abs = idx < 0 && idx > LUA_REGISTRYINDEX ? lua_gettop(L) + idx + 1 : idx;
    switch (lua_type(L, abs)) {
        case LUA_TNONE:
        case LUA_TNIL:
            return engine::Json();
        case LUA_TBOOLEAN:
            return engine::Json(lua_toboolean(L, abs) != 0);
        case LUA_TNUMBER: {
            double d = lua_tonumber(L, abs);
            // A whole number becomes a JSON integer: 3.0 is stored as 3, while 3.5 stays a double.
            // The bound of 2^63 keeps the cast defined, so 1e19 stays a double, as do NaN and the
            // infinities.
            if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9223372036854775808.0)
                return engine::Json(static_cast<int64_t>(d));
            return engine::Json(d);
        }
        case LUA_TSTRING: {
            size_t n = 0;
            const char* s = lua_tolstring(L, abs, &n);
            return engine::Json(std::string(s, n));
        }
        case LUA_TTABLE:
            break;
        default:
            Expected(L, abs, "a JSON value");
    }
    // The depth limit also stops a table that contains itself, which would otherwise recurse
    // without end.
    if (depth > engine::json::kMaxDepth || !lua_checkstack(L, 4))
        throw ArgError(idx, "table nested too deeply for JSON");
    // A table is taken for an array when its length equals its number of entries: {10, 20} has 2
    // and 2. {10, 20, x = 1} has 2 and 3, so it is read as an object and refused for its number
    // keys. An empty table has length 0 and becomes an empty object, not an empty array.
    size_t n = lua_objlen(L, abs);
    size_t count = 0;
    lua_pushnil(L);
    while (lua_next(L, abs) != 0) {
        ++count;
        lua_pop(L, 1);
    }
    if (n > 0 && count == n) {
        engine::Json arr = engine::Json::array();
        for (size_t i = 1; i <= n; ++i) {
            lua_rawgeti(L, abs, static_cast<int>(i));
            arr.push_back(GetJson(L, -1, depth + 1));
            lua_pop(L, 1);
        }
        return arr;
    }
    std::vector<std::pair<std::string, engine::Json>> members;
    members.reserve(count);
    lua_pushnil(L);
    while (lua_next(L, abs) != 0) {
        // The type is tested before lua_tolstring, which would turn a number key into a string in
        // place and confuse lua_next.
        if (lua_type(L, -2) != LUA_TSTRING) {
            std::string kind = lua_typename(L, lua_type(L, -2));
            lua_pop(L, 2);
            throw ArgError(idx, "JSON object keys must be strings, got " + kind);
        }
        size_t kn = 0;
        const char* k = lua_tolstring(L, -2, &kn);
        members.emplace_back(std::string(k, kn), GetJson(L, -1, depth + 1));
        lua_pop(L, 1);
    }
    // Lua tables have no order: members are written sorted by key, so equal tables give equal JSON.
    std::sort(members.begin(), members.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    engine::Json obj = engine::Json::object();
    for (auto& [k, v] : members)
        obj[k] = std::move(v);
    return obj;
}

}  // namespace
}  // namespace detail

engine::Bytes Value<engine::Bytes>::Get(lua_State* L, int idx) {
    if (lua_type(L, idx) == LUA_TSTRING) {
        size_t n = 0;
        const char* s = lua_tolstring(L, idx, &n);
        return engine::Bytes(reinterpret_cast<const uint8_t*>(s), reinterpret_cast<const uint8_t*>(s) + n);
    }
    // Asked first so that the message can name both accepted kinds; ToPointer alone would name
    // only the array class.
    if (!detail::IsPointer(L, idx, detail::TypeId<engine::Bytes>(), false))
        detail::Expected(L, idx, "string or byte array");
    return *static_cast<engine::Bytes*>(
        detail::ToPointer(L, idx, detail::TypeId<engine::Bytes>(), typeid(engine::Bytes), false, nullptr));
}

// Borrows the memory without a copy: the view points into the Lua string or the byte array, and is
// valid only while that value is kept alive and, for an array, not resized.
engine::ByteView Value<engine::ByteView>::Get(lua_State* L, int idx) {
    if (lua_type(L, idx) == LUA_TSTRING) {
        size_t n = 0;
        const char* s = lua_tolstring(L, idx, &n);
        return engine::ByteView(reinterpret_cast<const uint8_t*>(s), n);
    }
    if (!detail::IsPointer(L, idx, detail::TypeId<engine::Bytes>(), false))
        detail::Expected(L, idx, "string or byte array");
    const auto* b = static_cast<const engine::Bytes*>(
        detail::ToPointer(L, idx, detail::TypeId<engine::Bytes>(), typeid(engine::Bytes), false, nullptr));
    return engine::ByteView(b->data(), b->size());
}

void Value<engine::Json>::Push(lua_State* L, const engine::Json& v) {
    detail::PushJson(L, v, 0);
}

// Looks at the outer type only: a table holding a function passes here, and Get throws on it.
bool Value<engine::Json>::Is(lua_State* L, int idx) {
    int t = lua_type(L, idx);
    return t == LUA_TNONE || t == LUA_TNIL || t == LUA_TBOOLEAN || t == LUA_TNUMBER || t == LUA_TSTRING ||
           t == LUA_TTABLE;
}

engine::Json Value<engine::Json>::Get(lua_State* L, int idx) {
    return detail::GetJson(L, idx, 0);
}

namespace {
// What a script writes of a local time is its first seven fields; what it reads has all of them.
const detail::NumberField kLocalTime[] = {
    {"year", offsetof(engine::clock::LocalTime, year)},
    {"month", offsetof(engine::clock::LocalTime, month)},
    {"day", offsetof(engine::clock::LocalTime, day)},
    {"hour", offsetof(engine::clock::LocalTime, hour)},
    {"minute", offsetof(engine::clock::LocalTime, minute)},
    {"second", offsetof(engine::clock::LocalTime, second)},
    {"millisecond", offsetof(engine::clock::LocalTime, millisecond)},
    {"weekday", offsetof(engine::clock::LocalTime, weekday)},
    {"yearday", offsetof(engine::clock::LocalTime, yearday)},
    {"utcOffsetSeconds", offsetof(engine::clock::LocalTime, utcOffsetSeconds)},
};
// Counts from the front of kLocalTime, so the order there matters: the fields up to millisecond
// must stay first.
constexpr size_t kLocalTimeWritten = 7;
}  // namespace

void Value<engine::clock::LocalTime>::Push(lua_State* L, const engine::clock::LocalTime& v) {
    detail::PushRecord(L, &v, kLocalTime, std::size(kLocalTime), false);
}

engine::clock::LocalTime Value<engine::clock::LocalTime>::Get(lua_State* L, int idx) {
    engine::clock::LocalTime v;
    // The weekday, yearday and utcOffsetSeconds of the script's table are ignored; the result
    // keeps what LocalTime starts with.
    detail::GetRecord(L, idx, &v, kLocalTime, kLocalTimeWritten, false, "local time");
    return v;
}

}  // namespace lua
