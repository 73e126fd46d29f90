/*
 * Maps a C++ type to the text that describes it on the Lua side, picking the branch at compile
 * time and building the string at run time. TypeNameOf strips the type and hands it to
 * LuaTypeName, whose container, pointer and function forms call back into TypeNameOf for their
 * parts, so nested types are named from the inside out. The State is passed down unchanged and is
 * read only to name bound classes. TypeNamesOf defers all this by giving out function pointers to
 * be called later with a state.
 */
#pragma once
// The Lua names of the C++ types the conversions of lua/Value.h and lua/Reference.h take and give, for the
// binder's registry (lua/Registry.h lists the names). A subsystem that adds a kind by specialising lua::Value
// names it by the type it crosses as (`using LuaType = std::function<void(std::string)>;`); otherwise the
// registry writes the C++ name.
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <variant>
#include <vector>

#include "lua/Reference.h"
#include "lua/Registry.h"

namespace lua {

namespace detail {

// The bound class's dotted name, else the C++ name.
std::string ClassNameOf(const State& state, const std::type_info& type);
// "T?" (unchanged when nil is already a value of T).
std::string Nilable(std::string name);

// Declared ahead of its definition because TypeNameOf and the specialisations call each other.
template <class T>
struct LuaTypeName;

template <class T>
std::string TypeNameOf(const State& state) {
    // Only the outer reference and const are dropped here, so `const std::string&` and
    // `std::string` share one specialisation. The const in `const Foo*` goes on the next pass,
    // once the pointer is removed.
    return LuaTypeName<std::remove_cv_t<std::remove_reference_t<T>>>::Of(state);
}

template <class... T>
std::string TypeList(const State& state) {
    // The comma fold runs left to right, and an empty `out` marks the first name: <int32_t,
    // std::string> gives "integer, string". An empty pack gives an empty string.
    std::string out;
    ((out += (out.empty() ? "" : ", ") + TypeNameOf<T>(state)), ...);
    return out;
}

template <class T>
struct LuaTypeName {
    static std::string Of(const State& state) {
        // The order of the tests matters. bool is also integral, so it comes first; `const char*`
        // must precede the general pointer branch, which would name it after char, an integer.
        // LuaType is tried before kObject so that a specialisation can choose its name. The
        // primary Value template sets kObject, so a type with no specialisation of its own is
        // named as a bound class.
        if constexpr (std::is_same_v<T, bool>)
            return "boolean";
        else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>)
            return "integer";
        else if constexpr (std::is_floating_point_v<T>)
            return "number";
        else if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, std::string_view>)
            return "string";
        else if constexpr (std::is_same_v<T, const char*> || std::is_same_v<T, char*>)
            return "string?";
        else if constexpr (std::is_same_v<T, std::nullptr_t> || std::is_same_v<T, Nil>)
            return "nil";
        else if constexpr (std::is_same_v<T, engine::ByteView>)
            return "bytes";
        else if constexpr (std::is_same_v<T, engine::Json>)
            return "json";
        else if constexpr (std::is_same_v<T, engine::Vec2>)
            return "Vector2";
        else if constexpr (std::is_same_v<T, engine::Vec3>)
            return "Vector3";
        else if constexpr (std::is_same_v<T, engine::Vec4>)
            return "Vector4";
        else if constexpr (std::is_same_v<T, engine::Quat>)
            return "Quaternion";
        else if constexpr (std::is_same_v<T, engine::Color>)
            return "Color";
        else if constexpr (std::is_same_v<T, engine::Rect>)
            return "Rect";
        else if constexpr (std::is_same_v<T, engine::clock::LocalTime>)
            return "LocalTime";
        else if constexpr (std::is_same_v<T, Function>)
            return "function";
        else if constexpr (std::is_same_v<T, Table>)
            return "table";
        else if constexpr (std::is_array_v<T>)
            return std::is_same_v<std::remove_cv_t<std::remove_extent_t<T>>, char>
                       ? "string"
                       : TypeDisplayName(typeid(T));
        else if constexpr (std::is_pointer_v<T>)
            return Nilable(TypeNameOf<std::remove_pointer_t<T>>(state));
        else if constexpr (requires { typename Value<T>::LuaType; })
            return TypeNameOf<typename Value<T>::LuaType>(state);
        else if constexpr (ObjectOf<Value<T>>())
            return ClassNameOf(state, typeid(T));
        else
            return TypeDisplayName(typeid(T));
    }
};
template <class T>
struct LuaTypeName<std::optional<T>> {
    // `std::optional<int32_t>` gives "integer?", while `std::optional<const char*>` stays
    // "string?" because the inner name already admits nil.
    static std::string Of(const State& state) { return Nilable(TypeNameOf<T>(state)); }
};
template <class T>
struct LuaTypeName<std::shared_ptr<T>> {
    static std::string Of(const State& state) { return Nilable(TypeNameOf<T>(state)); }
};
template <class T>
struct LuaTypeName<engine::Ref<T>> {
    static std::string Of(const State& state) { return Nilable(TypeNameOf<T>(state)); }
};
template <>
struct LuaTypeName<engine::Bytes> {
    // A full specialisation wins over the partial ones, so this name holds even if the type is
    // also a vector.
    static std::string Of(const State&) { return "bytes"; }
};
template <class T, class A>
struct LuaTypeName<std::vector<T, A>> {
    static std::string Of(const State& state) { return "List<" + TypeNameOf<T>(state) + ">"; }
};
template <class K, class V, class C, class A>
struct LuaTypeName<std::map<K, V, C, A>> {
    static std::string Of(const State& state) { return "Map<" + TypeList<K, V>(state) + ">"; }
};
template <class K, class V, class H, class E, class A>
struct LuaTypeName<std::unordered_map<K, V, H, E, A>> {
    static std::string Of(const State& state) { return "Map<" + TypeList<K, V>(state) + ">"; }
};
template <class K, class V>
struct LuaTypeName<OrderedMap<K, V>> {
    // Kept distinct from "Map" because a plain keyed table is refused for this type.
    static std::string Of(const State& state) { return "OrderedMap<" + TypeList<K, V>(state) + ">"; }
};
template <>
struct LuaTypeName<std::monostate> {
    static std::string Of(const State&) { return "nil"; }
};
// "Variant<integer, string, List<integer>>" (alternatives of one Lua type named once); a nil alternative
// makes the whole nilable ("Variant<integer, string>?").
template <class... T>
struct LuaTypeName<std::variant<T...>> {
    static std::string Of(const State& state) {
        std::vector<std::string> names;
        bool nilable = false;
        // The alternative is an explicit template argument, since the lambda has no parameter to
        // deduce it from.
        auto add = [&]<class A>() {
            if constexpr (std::is_same_v<A, std::monostate>) {
                nilable = true;
            } else {
                std::string name = TypeNameOf<A>(state);
                // Names are compared, not types: int32_t and int64_t both give "integer" and are
                // listed once.
                if (std::find(names.begin(), names.end(), name) == names.end())
                    names.push_back(std::move(name));
            }
        };
        (add.template operator()<T>(), ...);
        // A single remaining name stands without the wrapper: `std::variant<std::monostate,
        // int32_t, int64_t>` ends as "integer?".
        std::string out = names.size() == 1 ? names[0] : "Variant<";
        if (names.size() != 1) {
            for (size_t i = 0; i < names.size(); ++i)
                out += (i ? ", " : "") + names[i];
            out += ">";
        }
        return nilable ? Nilable(out) : out;
    }
};
template <class R, class... A>
struct LuaTypeName<std::function<R(A...)>> {
    static std::string Of(const State& state) {
        std::string out = "function(" + TypeList<A...>(state) + ")";
        // A void result adds no arrow: `void(std::string)` gives "function(string)",
        // `bool(int32_t)` gives "function(integer) -> boolean".
        if constexpr (!std::is_void_v<R>) out += " -> " + TypeNameOf<R>(state);
        return out;
    }
};

// Left undefined, so anything but a tuple fails to compile.
template <class Tuple>
struct TypeNamesOf;
template <class... T>
struct TypeNamesOf<std::tuple<T...>> {
    // One pointer per element, in tuple order. No state is needed yet, and class names are looked
    // up only when a pointer is called.
    static std::vector<TypeNameFn> Get() { return {&TypeNameOf<T>...}; }
};

}  // namespace detail
}  // namespace lua
