#pragma once
// Conversions between C++ values and Lua values: one lua::Value<T> per kind, each with
//   static void Push(lua_State*, const T&)   the value onto the stack (throws when it has no Lua form)
//   static bool Is(lua_State*, int index)    whether the Lua value has this kind (overloads are chosen by it)
//   static T Get(lua_State*, int index)      the value, or an ArgError naming what was expected
// and `kNilable` when nil is a value of the kind (pointers, optionals, functions).
//
// The kinds (docs/engine.md, "The Lua binding layer", lists the rules):
// - bool; integers (Lua numbers; a number read as an integer is truncated toward zero, NaN, infinities and
//   values out of the type's range are errors; 64-bit values beyond 2^53 are refused in both directions);
//   floating-point numbers; enumerations (any integer);
// - std::string, std::string_view, const char* (Lua strings are bytes: NUL bytes and invalid UTF-8 pass);
// - std::optional<T> (nil is none), lua::Nil and nullptr (nil);
// - engine::Bytes and engine::ByteView: a Lua string or a byte-array object in, a byte-array object out;
// - std::vector<T>, std::map<K, V>, std::unordered_map<K, V>: a Lua table or a host list/map object in,
//   a host list/map object out (lua/Containers.h);
// - OrderedMap<K, V> (lua/OrderedMap.h): a host ordered-map object out, keys in insertion order; a Lua list
//   of {key, value} pairs or such an object in;
// - std::variant<T...>: the held alternative out (std::monostate is nil); in, the first alternative, in
//   declaration order, that takes the Lua value (so a mixed list of 32-bit, 64-bit, text and lists of 32-bit
//   values reads 5 as 32-bit and 2^40 as 64-bit);
// - engine::Json: Lua values and tables (arrays 1..n, objects with string keys);
// - engine::Vec2, Vec3, Vec4, Quat, Color, Rect, engine::clock::LocalTime: tables with named fields;
// - host objects of bound classes: T* (nil is null; a destroyed engine object reads as null), T& (required),
//   std::shared_ptr<T>, engine::Ref<T>, and T by value (a copy owned by Lua);
// - lua::Function, lua::Table, std::function<R(A...)> (lua/Reference.h).
// A subsystem adds a kind by specialising lua::Value for its type.
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "engine/Bytes.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/device/Clock.h"
#include "engine/text/Json.h"
#include "lua/OrderedMap.h"
#include "lua/State.h"

namespace lua {

// A wrong argument or result: its stack index and what was wrong. A bound function turns it into the Lua
// error "bad argument #<index> to '<function>' (<message>)".
class ArgError : public engine::ArgumentError {
public:
    ArgError(int index, const std::string& message) : engine::ArgumentError(message), m_index(index) {}
    int Index() const { return m_index; }

private:
    int m_index;
};

// Pushes nil.
struct Nil {};

namespace detail {

constexpr int kTypeCdata = 10;  // lua_type of an FFI value

template <class T>
using Bare = std::remove_cv_t<std::remove_reference_t<T>>;

// What the value at idx is, for messages: "nil", "number", ..., or the class of a host object.
std::string KindName(lua_State* L, int idx);
// Throws ArgError "<what> expected, got <kind>".
[[noreturn]] void Expected(lua_State* L, int idx, std::string_view what);
std::string TypeDisplayName(const std::type_info& type);

// 2 to the power n, as a constant (std::ldexp is a constant expression only in some compilers).
constexpr double PowerOfTwo(int n) {
    double v = 1.0;
    for (int i = 0; i < n; ++i)
        v *= 2.0;
    return v;
}

// Integers: truncated toward zero, range-checked.
double CheckedInteger(lua_State* L, int idx, double lo, double hiExclusive, const char* typeName);
void RefuseInexact(double v);

template <class T>
const char* IntegerName() {
    constexpr bool s = std::is_signed_v<T>;
    switch (sizeof(T)) {
        case 1:
            return s ? "int8" : "uint8";
        case 2:
            return s ? "int16" : "uint16";
        case 4:
            return s ? "int32" : "uint32";
        default:
            return s ? "int64" : "uint64";
    }
}

// Host objects (implemented in lua/Objects.cpp).
void* ToPointer(lua_State* L, int idx, size_t typeId, const std::type_info& type, bool allowNull,
                std::shared_ptr<void>* owner);
bool IsPointer(lua_State* L, int idx, size_t typeId, bool allowNil);
[[noreturn]] void NotBound(const std::type_info& type);

template <class T>
void PushPointer(lua_State* L, T* p, std::shared_ptr<void> owner) {
    using B = std::remove_cv_t<T>;
    if (!p) {
        lua_pushnil(L);
        return;
    }
    State* s = State::From(L);
    const ClassInfo* cls = s->FindClass(TypeId<B>());
    if (!cls) NotBound(typeid(B));
    B* q = const_cast<B*>(p);
    if constexpr (std::is_base_of_v<engine::Object, B>) {
        engine::Object* o = static_cast<engine::Object*>(q);
        const ClassInfo* best = s->EngineClassOf(o, cls);
        void* ptr = best == cls ? static_cast<void*>(q) : best->fromObject(o);
        s->PushObject(L, best, ptr, ObjectKey{nullptr, o->Id(), true}, o, std::move(owner));
    } else if constexpr (std::is_polymorphic_v<B>) {
        void* most = dynamic_cast<void*>(q);
        const ClassInfo* dyn = s->FindClass(std::type_index(typeid(*q)));
        if (dyn && dyn != cls && Upcast(most, dyn, cls) == static_cast<void*>(q))
            s->PushObject(L, dyn, most, ObjectKey{most}, nullptr, std::move(owner));
        else
            s->PushObject(L, cls, q, ObjectKey{most}, nullptr, std::move(owner));
    } else {
        s->PushObject(L, cls, q, ObjectKey{q}, nullptr, std::move(owner));
    }
}

// Container boxes (lua/Containers.h registers their classes on first use).
template <class C>
void EnsureBoxClass(State& state);

template <class V>
constexpr bool NilableOf() {
    if constexpr (requires { V::kNilable; })
        return V::kNilable;
    else
        return false;
}
template <class V>
constexpr bool ObjectOf() {
    if constexpr (requires { V::kObject; })
        return V::kObject;
    else
        return false;
}

// A table field read without metamethods.
inline void RawField(lua_State* L, int idx, const char* name) {
    lua_pushstring(L, name);
    lua_rawget(L, idx < 0 && idx > LUA_REGISTRYINDEX ? idx - 1 : idx);
}

}  // namespace detail

// ---- host objects of bound classes by value: a copy owned by Lua (the primary template)
template <class T>
struct Value {
    static constexpr bool kObject = true;
    static void Push(lua_State* L, const T& v) {
        static_assert(!std::is_base_of_v<engine::Object, T>,
                      "engine objects cross by pointer or engine::Ref");
        auto copy = std::make_shared<T>(v);
        detail::PushPointer(L, copy.get(), copy);
    }
    static void Push(lua_State* L, T&& v) {
        static_assert(!std::is_base_of_v<engine::Object, T>,
                      "engine objects cross by pointer or engine::Ref");
        auto moved = std::make_shared<T>(std::move(v));
        detail::PushPointer(L, moved.get(), moved);
    }
    static bool Is(lua_State* L, int idx) { return detail::IsPointer(L, idx, detail::TypeId<T>(), false); }
    static T Get(lua_State* L, int idx) {
        return *static_cast<T*>(detail::ToPointer(L, idx, detail::TypeId<T>(), typeid(T), false, nullptr));
    }
};

template <class T>
requires std::is_class_v<T>
struct Value<T*> {
    static constexpr bool kNilable = true;
    static void Push(lua_State* L, T* p) { detail::PushPointer(L, p, nullptr); }
    static bool Is(lua_State* L, int idx) {
        return detail::IsPointer(L, idx, detail::TypeId<std::remove_cv_t<T>>(), true);
    }
    static T* Get(lua_State* L, int idx) {
        using B = std::remove_cv_t<T>;
        return static_cast<T*>(detail::ToPointer(L, idx, detail::TypeId<B>(), typeid(B), true, nullptr));
    }
};

template <class T>
struct Value<std::shared_ptr<T>> {
    static_assert(!std::is_base_of_v<engine::Object, std::remove_cv_t<T>>,
                  "engine objects are owned by the engine: use T* or engine::Ref<T>");
    static constexpr bool kNilable = true;
    static void Push(lua_State* L, const std::shared_ptr<T>& p) {
        detail::PushPointer(L, p.get(), std::const_pointer_cast<std::remove_cv_t<T>>(p));
    }
    static bool Is(lua_State* L, int idx) {
        return detail::IsPointer(L, idx, detail::TypeId<std::remove_cv_t<T>>(), true);
    }
    static std::shared_ptr<T> Get(lua_State* L, int idx) {
        using B = std::remove_cv_t<T>;
        std::shared_ptr<void> owner;
        T* p = static_cast<T*>(detail::ToPointer(L, idx, detail::TypeId<B>(), typeid(B), true, &owner));
        if (!p) return nullptr;
        if (!owner) throw ArgError(idx, "the " + detail::KindName(L, idx) + " is not shared with Lua");
        return std::shared_ptr<T>(owner, p);
    }
};

template <class T>
struct Value<engine::Ref<T>> {
    static constexpr bool kNilable = true;
    static void Push(lua_State* L, const engine::Ref<T>& r) { detail::PushPointer(L, r.get(), nullptr); }
    static bool Is(lua_State* L, int idx) { return Value<T*>::Is(L, idx); }
    static engine::Ref<T> Get(lua_State* L, int idx) { return engine::Ref<T>(Value<T*>::Get(L, idx)); }
};

// ---- scalars
template <>
struct Value<bool> {
    static void Push(lua_State* L, bool v) { lua_pushboolean(L, v); }
    static bool Is(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TBOOLEAN; }
    static bool Get(lua_State* L, int idx) {
        if (lua_type(L, idx) != LUA_TBOOLEAN) detail::Expected(L, idx, "boolean");
        return lua_toboolean(L, idx) != 0;
    }
};

template <class T>
requires(std::is_integral_v<T> && !std::is_same_v<T, bool>) struct Value<T> {
    static void Push(lua_State* L, T v) {
        if constexpr (sizeof(T) >= 8) detail::RefuseInexact(static_cast<double>(v));
        lua_pushnumber(L, static_cast<lua_Number>(v));
    }
    static bool Is(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TNUMBER; }
    static T Get(lua_State* L, int idx) {
        constexpr double hi = detail::PowerOfTwo(std::numeric_limits<T>::digits);
        constexpr double lo = std::is_signed_v<T> ? -hi : 0.0;
        // lua_tonumber gives 0 for what is not a number (nor a numeric string): only a 0 needs a second look.
        double t = std::trunc(lua_tonumber(L, idx));
        if (t >= lo && t < hi && (t != 0 || lua_isnumber(L, idx))) return static_cast<T>(t);  // NaN fails
        return static_cast<T>(detail::CheckedInteger(L, idx, lo, hi, detail::IntegerName<T>()));
    }
};

template <class T>
requires std::is_floating_point_v<T>
struct Value<T> {
    static void Push(lua_State* L, T v) { lua_pushnumber(L, static_cast<lua_Number>(v)); }
    static bool Is(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TNUMBER; }
    static T Get(lua_State* L, int idx) {
        double d = lua_tonumber(L, idx);  // 0 for what is not a number: only a 0 needs a second look
        if (d == 0 && !lua_isnumber(L, idx)) detail::Expected(L, idx, "number");
        if constexpr (sizeof(T) < sizeof(double)) {
            constexpr double m = std::numeric_limits<T>::max();
            if (d > m) return std::numeric_limits<T>::infinity();
            if (d < -m) return -std::numeric_limits<T>::infinity();
        }
        return static_cast<T>(d);
    }
};

template <class T>
requires std::is_enum_v<T>
struct Value<T> {
    using U = std::underlying_type_t<T>;
    static void Push(lua_State* L, T v) { Value<U>::Push(L, static_cast<U>(v)); }
    static bool Is(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TNUMBER; }
    static T Get(lua_State* L, int idx) { return static_cast<T>(Value<U>::Get(L, idx)); }
};

template <>
struct Value<std::string> {
    static void Push(lua_State* L, const std::string& v) { lua_pushlstring(L, v.data(), v.size()); }
    static bool Is(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TSTRING; }
    static std::string Get(lua_State* L, int idx) {
        int t = lua_type(L, idx);
        if (t != LUA_TSTRING && t != LUA_TNUMBER) detail::Expected(L, idx, "string");
        size_t n = 0;
        const char* s = lua_tolstring(L, idx, &n);
        return std::string(s, n);
    }
};

template <>
struct Value<std::string_view> {
    static void Push(lua_State* L, std::string_view v) { lua_pushlstring(L, v.data(), v.size()); }
    static bool Is(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TSTRING; }
    // A view of the Lua string, valid while the value stays on the stack.
    static std::string_view Get(lua_State* L, int idx) {
        int t = lua_type(L, idx);
        if (t != LUA_TSTRING && t != LUA_TNUMBER) detail::Expected(L, idx, "string");
        size_t n = 0;
        const char* s = lua_tolstring(L, idx, &n);
        return std::string_view(s, n);
    }
};

template <>
struct Value<const char*> {
    static constexpr bool kNilable = true;
    static void Push(lua_State* L, const char* v) {
        if (v)
            lua_pushstring(L, v);
        else
            lua_pushnil(L);
    }
    static bool Is(lua_State* L, int idx) { return lua_isnil(L, idx) || lua_type(L, idx) == LUA_TSTRING; }
    static const char* Get(lua_State* L, int idx) {
        if (lua_isnoneornil(L, idx)) return nullptr;
        int t = lua_type(L, idx);
        if (t != LUA_TSTRING && t != LUA_TNUMBER) detail::Expected(L, idx, "string");
        return lua_tostring(L, idx);
    }
};

template <>
struct Value<std::nullptr_t> {
    static constexpr bool kNilable = true;
    static void Push(lua_State* L, std::nullptr_t) { lua_pushnil(L); }
    static bool Is(lua_State* L, int idx) { return lua_isnoneornil(L, idx); }
    static std::nullptr_t Get(lua_State*, int) { return nullptr; }
};

template <>
struct Value<Nil> {
    static constexpr bool kNilable = true;
    static void Push(lua_State* L, Nil) { lua_pushnil(L); }
    static bool Is(lua_State* L, int idx) { return lua_isnoneornil(L, idx); }
    static Nil Get(lua_State*, int) { return {}; }
};

template <class T>
struct Value<std::optional<T>> {
    static constexpr bool kNilable = true;
    static void Push(lua_State* L, const std::optional<T>& v) {
        if (v)
            Value<T>::Push(L, *v);
        else
            lua_pushnil(L);
    }
    static bool Is(lua_State* L, int idx) { return lua_isnoneornil(L, idx) || Value<T>::Is(L, idx); }
    static std::optional<T> Get(lua_State* L, int idx) {
        if (lua_isnoneornil(L, idx)) return std::nullopt;
        return Value<T>::Get(L, idx);
    }
};

// ---- bytes
template <>
struct Value<engine::Bytes> {
    static void Push(lua_State* L, const engine::Bytes& v) {
        auto box = std::make_shared<engine::Bytes>(v);
        detail::PushPointer(L, box.get(), box);
    }
    static void Push(lua_State* L, engine::Bytes&& v) {
        auto box = std::make_shared<engine::Bytes>(std::move(v));
        detail::PushPointer(L, box.get(), box);
    }
    static bool Is(lua_State* L, int idx) {
        return lua_type(L, idx) == LUA_TSTRING ||
               detail::IsPointer(L, idx, detail::TypeId<engine::Bytes>(), false);
    }
    static engine::Bytes Get(lua_State* L, int idx);
};

template <>
struct Value<engine::ByteView> {
    static void Push(lua_State* L, engine::ByteView v) {
        Value<engine::Bytes>::Push(L, engine::Bytes(v.begin(), v.end()));
    }
    static bool Is(lua_State* L, int idx) { return Value<engine::Bytes>::Is(L, idx); }
    // A view of the Lua string or of the byte-array object, valid while the value stays on the stack.
    static engine::ByteView Get(lua_State* L, int idx);
};

// ---- lists and maps
template <class T>
struct Value<std::vector<T>> {
    static void Push(lua_State* L, const std::vector<T>& v) {
        PushBox(L, std::make_shared<std::vector<T>>(v));
    }
    static void Push(lua_State* L, std::vector<T>&& v) {
        PushBox(L, std::make_shared<std::vector<T>>(std::move(v)));
    }
    static bool Is(lua_State* L, int idx) {
        return lua_type(L, idx) == LUA_TTABLE ||
               detail::IsPointer(L, idx, detail::TypeId<std::vector<T>>(), false);
    }
    static std::vector<T> Get(lua_State* L, int idx) {
        if (lua_type(L, idx) != LUA_TTABLE)
            return *static_cast<std::vector<T>*>(detail::ToPointer(L, idx, detail::TypeId<std::vector<T>>(),
                                                                   typeid(std::vector<T>), false, nullptr));
        int abs = idx < 0 && idx > LUA_REGISTRYINDEX ? lua_gettop(L) + idx + 1 : idx;
        size_t n = lua_objlen(L, abs);
        std::vector<T> out;
        out.reserve(n);
        for (size_t i = 1; i <= n; ++i) {
            lua_rawgeti(L, abs, static_cast<int>(i));
            try {
                out.push_back(Value<T>::Get(L, -1));
            } catch (const ArgError& e) {
                lua_pop(L, 1);
                throw ArgError(abs, "element " + std::to_string(i) + ": " + e.what());
            }
            lua_pop(L, 1);
        }
        return out;
    }

private:
    static void PushBox(lua_State* L, std::shared_ptr<std::vector<T>> box) {
        detail::EnsureBoxClass<std::vector<T>>(*State::From(L));
        detail::PushPointer(L, box.get(), box);
    }
};

namespace detail {
template <class M>
struct MapValue {
    using K = typename M::key_type;
    using V = typename M::mapped_type;
    static void Push(lua_State* L, const M& v) { PushBox(L, std::make_shared<M>(v)); }
    static void Push(lua_State* L, M&& v) { PushBox(L, std::make_shared<M>(std::move(v))); }
    static bool Is(lua_State* L, int idx) {
        return lua_type(L, idx) == LUA_TTABLE || IsPointer(L, idx, TypeId<M>(), false);
    }
    static M Get(lua_State* L, int idx) {
        if (lua_type(L, idx) != LUA_TTABLE)
            return *static_cast<M*>(ToPointer(L, idx, TypeId<M>(), typeid(M), false, nullptr));
        int abs = idx < 0 && idx > LUA_REGISTRYINDEX ? lua_gettop(L) + idx + 1 : idx;
        M out;
        lua_pushnil(L);
        while (lua_next(L, abs) != 0) {
            // Read the key from a copy: reading a number key as text would change it under lua_next.
            lua_pushvalue(L, -2);
            try {
                K key = Value<K>::Get(L, -1);
                V value = Value<V>::Get(L, -2);
                out[std::move(key)] = std::move(value);
            } catch (const ArgError& e) {
                lua_pop(L, 3);
                throw ArgError(abs, std::string("entry: ") + e.what());
            }
            lua_pop(L, 2);
        }
        return out;
    }
    static void PushBox(lua_State* L, std::shared_ptr<M> box) {
        EnsureBoxClass<M>(*State::From(L));
        PushPointer(L, box.get(), box);
    }
};
}  // namespace detail

template <class K, class V, class C, class A>
struct Value<std::map<K, V, C, A>> : detail::MapValue<std::map<K, V, C, A>> {};
template <class K, class V, class H, class E, class A>
struct Value<std::unordered_map<K, V, H, E, A>> : detail::MapValue<std::unordered_map<K, V, H, E, A>> {};

// ---- insertion-ordered maps: a host object out; in, that object or a Lua list of {key, value} pairs (a
// plain table has no order of its own, so it is refused); a key given twice keeps its first place and its
// last value.
template <class K, class V>
struct Value<OrderedMap<K, V>> {
    using M = OrderedMap<K, V>;
    static void Push(lua_State* L, const M& v) { PushBox(L, std::make_shared<M>(v)); }
    static void Push(lua_State* L, M&& v) { PushBox(L, std::make_shared<M>(std::move(v))); }
    static bool Is(lua_State* L, int idx) {
        return lua_type(L, idx) == LUA_TTABLE || detail::IsPointer(L, idx, detail::TypeId<M>(), false);
    }
    static M Get(lua_State* L, int idx) {
        if (lua_type(L, idx) != LUA_TTABLE)
            return *static_cast<M*>(
                detail::ToPointer(L, idx, detail::TypeId<M>(), typeid(M), false, nullptr));
        int abs = idx < 0 && idx > LUA_REGISTRYINDEX ? lua_gettop(L) + idx + 1 : idx;
        size_t n = lua_objlen(L, abs);
        size_t keys = 0;
        lua_pushnil(L);
        while (lua_next(L, abs) != 0) {
            ++keys;
            lua_pop(L, 1);
        }
        if (keys != n)
            throw ArgError(abs, "a list of {key, value} pairs expected, got a table with other keys");
        M out;
        for (size_t i = 1; i <= n; ++i) {
            lua_rawgeti(L, abs, static_cast<int>(i));
            const std::string where = "pair " + std::to_string(i) + ": ";
            if (lua_type(L, -1) != LUA_TTABLE) {
                std::string kind = detail::KindName(L, -1);
                lua_pop(L, 1);
                throw ArgError(abs, where + "{key, value} expected, got " + kind);
            }
            lua_rawgeti(L, -1, 1);
            lua_rawgeti(L, -2, 2);
            try {
                K key = Value<K>::Get(L, -2);
                V value = Value<V>::Get(L, -1);
                out.Set(std::move(key), std::move(value));
            } catch (const ArgError& e) {
                lua_pop(L, 3);
                throw ArgError(abs, where + e.what());
            }
            lua_pop(L, 3);
        }
        return out;
    }

private:
    static void PushBox(lua_State* L, std::shared_ptr<M> box) {
        detail::EnsureBoxClass<M>(*State::From(L));
        detail::PushPointer(L, box.get(), box);
    }
};

// ---- variants: a value of one of several kinds
template <>
struct Value<std::monostate> {
    static constexpr bool kNilable = true;
    static void Push(lua_State* L, std::monostate) { lua_pushnil(L); }
    static bool Is(lua_State* L, int idx) { return lua_isnoneornil(L, idx); }
    static std::monostate Get(lua_State*, int) { return {}; }
};

namespace detail {
// The Lua kind that an alternative of a variant takes, for messages.
template <class A>
constexpr const char* LuaKindOf() {
    if constexpr (std::is_same_v<A, bool>)
        return "boolean";
    else if constexpr (std::is_arithmetic_v<A> || std::is_enum_v<A>)
        return "number";
    else if constexpr (std::is_same_v<A, std::string> || std::is_same_v<A, std::string_view>)
        return "string";
    else if constexpr (std::is_same_v<A, std::monostate>)
        return "nil";
    else
        return "table or host object";
}
}  // namespace detail

template <class... T>
struct Value<std::variant<T...>> {
    using V = std::variant<T...>;
    static constexpr bool kNilable = (detail::NilableOf<Value<T>>() || ...);
    static void Push(lua_State* L, const V& v) {
        std::visit([L](const auto& x) { Value<detail::Bare<decltype(x)>>::Push(L, x); }, v);
    }
    static bool Is(lua_State* L, int idx) { return (Value<T>::Is(L, idx) || ...); }
    static V Get(lua_State* L, int idx) {
        std::optional<V> out;
        std::optional<ArgError> last;
        // Each alternative whose kind fits is tried in turn: a number out of the 32-bit range goes on to the
        // 64-bit one; the last refusal is the message when none takes the value.
        auto tryOne = [&]<class A>() {
            if (out || !Value<A>::Is(L, idx)) return;
            try {
                out.emplace(std::in_place_type<A>, Value<A>::Get(L, idx));
            } catch (const ArgError& e) {
                last.emplace(e);
            }
        };
        (tryOne.template operator()<T>(), ...);
        if (out) return std::move(*out);
        if (last) throw *last;
        std::string kinds;
        auto addKind = [&kinds](std::string_view k) {
            if (kinds.find(k) == std::string::npos) kinds += (kinds.empty() ? "" : " or ") + std::string(k);
        };
        (addKind(detail::LuaKindOf<T>()), ...);
        detail::Expected(L, idx, kinds);
    }
};

// ---- JSON values: null is nil; arrays are tables 1..n; objects are tables with string keys. A Lua table is
// an array when its keys are exactly 1..n (n > 0), otherwise an object whose keys must be strings.
template <>
struct Value<engine::Json> {
    static constexpr bool kNilable = true;
    static void Push(lua_State* L, const engine::Json& v);
    static bool Is(lua_State* L, int idx);
    static engine::Json Get(lua_State* L, int idx);
};

// ---- value records of the scene: tables with named number fields (absent fields keep their defaults)
namespace detail {
struct NumberField {
    const char* name;
    size_t offset;
};
void PushRecord(lua_State* L, const void* base, const NumberField* fields, size_t count, bool isFloat);
void GetRecord(lua_State* L, int idx, void* base, const NumberField* fields, size_t count, bool isFloat,
               const char* what);
}  // namespace detail

#define GH_LUA_FLOAT_RECORD(Type, ...)                                                   \
    template <>                                                                          \
    struct Value<Type> {                                                                 \
        static const detail::NumberField* Fields(size_t& n) {                            \
            static const detail::NumberField f[] = {__VA_ARGS__};                        \
            n = sizeof(f) / sizeof(f[0]);                                                \
            return f;                                                                    \
        }                                                                                \
        static void Push(lua_State* L, const Type& v) {                                  \
            size_t n;                                                                    \
            const detail::NumberField* f = Fields(n);                                    \
            detail::PushRecord(L, &v, f, n, true);                                       \
        }                                                                                \
        static bool Is(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TTABLE; } \
        static Type Get(lua_State* L, int idx) {                                         \
            Type v{};                                                                    \
            size_t n;                                                                    \
            const detail::NumberField* f = Fields(n);                                    \
            detail::GetRecord(L, idx, &v, f, n, true, #Type);                            \
            return v;                                                                    \
        }                                                                                \
    };
#define GH_LUA_FIELD(Type, m) \
    detail::NumberField {     \
#m, offsetof(Type, m) \
    }

GH_LUA_FLOAT_RECORD(engine::Vec2, GH_LUA_FIELD(engine::Vec2, x), GH_LUA_FIELD(engine::Vec2, y))
GH_LUA_FLOAT_RECORD(engine::Vec3, GH_LUA_FIELD(engine::Vec3, x), GH_LUA_FIELD(engine::Vec3, y),
                    GH_LUA_FIELD(engine::Vec3, z))
GH_LUA_FLOAT_RECORD(engine::Vec4, GH_LUA_FIELD(engine::Vec4, x), GH_LUA_FIELD(engine::Vec4, y),
                    GH_LUA_FIELD(engine::Vec4, z), GH_LUA_FIELD(engine::Vec4, w))
GH_LUA_FLOAT_RECORD(engine::Quat, GH_LUA_FIELD(engine::Quat, x), GH_LUA_FIELD(engine::Quat, y),
                    GH_LUA_FIELD(engine::Quat, z), GH_LUA_FIELD(engine::Quat, w))
GH_LUA_FLOAT_RECORD(engine::Color, GH_LUA_FIELD(engine::Color, r), GH_LUA_FIELD(engine::Color, g),
                    GH_LUA_FIELD(engine::Color, b), GH_LUA_FIELD(engine::Color, a))
GH_LUA_FLOAT_RECORD(engine::Rect, GH_LUA_FIELD(engine::Rect, x), GH_LUA_FIELD(engine::Rect, y),
                    GH_LUA_FIELD(engine::Rect, width), GH_LUA_FIELD(engine::Rect, height))
#undef GH_LUA_FIELD
#undef GH_LUA_FLOAT_RECORD

// A local date and time: {year, month, day, hour, minute, second, millisecond} in; the same plus weekday,
// yearday and utcOffsetSeconds out.
template <>
struct Value<engine::clock::LocalTime> {
    static void Push(lua_State* L, const engine::clock::LocalTime& v);
    static bool Is(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TTABLE; }
    static engine::clock::LocalTime Get(lua_State* L, int idx);
};

// ---- shorthands
template <class T>
void Push(lua_State* L, const T& v) {
    Value<std::remove_cv_t<std::decay_t<const T&>>>::Push(L, v);
}
template <class T>
bool Is(lua_State* L, int idx) {
    return Value<T>::Is(L, idx);
}
template <class T>
T Get(lua_State* L, int idx) {
    return Value<T>::Get(L, idx);
}

}  // namespace lua
