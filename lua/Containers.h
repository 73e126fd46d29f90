#pragma once
// Host lists, maps and byte arrays as Lua objects. A std::vector, std::map, std::unordered_map or
// engine::Bytes returned to Lua is a host object holding a copy; its class is registered in the state on
// first use (not published under a global name). Indices are 0-based, as in the host.
//
//   list:   Count, list[i] (read and write), #list, Add(v), Insert(i, v), RemoveAt(i), Clear(), Contains(v),
//           ToTable() (a Lua table 1..n)
//   map:    Count, map[key] (nil when absent; write adds or replaces), #map, ContainsKey(k), Remove(k),
//           TryGetValue(k) -> found, value, Keys() (a list), Clear(), ToTable()
//   ordered map: as map, with Keys() and Values() (lists) in insertion order, map[key] = v replacing a
//           value in its place or appending the key, and ToTable() a Lua list of {key, value} pairs in order
//           (the form a host parameter of this kind takes)
//   bytes:  Length, bytes[i] (0..255), #bytes, ToString() (the bytes as a Lua string)
// A member name wins over a map key of the same text: use TryGetValue for such keys.
#include <algorithm>
#include <concepts>
#include <cstdint>
#include <map>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "lua/Binder.h"

namespace lua::detail {

// i as an index into a container of `size` elements (one past the end too when allowEnd); throws otherwise.
size_t CheckIndex(int64_t i, size_t size, bool allowEnd);

template <class C>
struct Box;

template <class C>
void EnsureBoxClass(State& state) {
    if (!state.FindClass(TypeId<C>())) Box<C>::Register(state);
}

template <class T, class A>
struct Box<std::vector<T, A>> {
    using V = std::vector<T, A>;
    static int ToTable(lua_State* L) {
        V& v = *Self<V>(L);
        lua_createtable(L, static_cast<int>(v.size()), 0);
        for (size_t i = 0; i < v.size(); ++i) {
            Value<T>::Push(L, v[i]);
            lua_rawseti(L, -2, static_cast<int>(i + 1));
        }
        return 1;
    }
    static void Register(State& s) {
        Class<V> c(s, "List", Publish::Hidden);
        c.Property("Count", [](V& v) { return static_cast<int64_t>(v.size()); })
            .Method("Add", [](V& v, T x) { v.push_back(std::move(x)); })
            .Method("Insert", [](V& v, int64_t i,
                                 T x) { v.insert(v.begin() + CheckIndex(i, v.size(), true), std::move(x)); })
            .Method("RemoveAt", [](V& v, int64_t i) { v.erase(v.begin() + CheckIndex(i, v.size(), false)); })
            .Method("Clear", [](V& v) { v.clear(); })
            .Method("ToTable", &ToTable)
            .Indexer([](V& v, int64_t i) -> T { return v[CheckIndex(i, v.size(), false)]; },
                     [](V& v, int64_t i, T x) { v[CheckIndex(i, v.size(), false)] = std::move(x); })
            .Length([](V& v) { return static_cast<int64_t>(v.size()); });
        if constexpr (std::equality_comparable<T>)
            c.Method("Contains", [](V& v, T x) { return std::find(v.begin(), v.end(), x) != v.end(); });
    }
};

// A map's keys in its own iteration order, as the list Lua's Keys() returns.
template <class M>
std::vector<typename M::key_type> KeyList(const M& m) {
    std::vector<typename M::key_type> keys;
    keys.reserve(m.size());
    for (const auto& e : m)
        keys.push_back(e.first);
    return keys;
}

template <class M>
struct MapBox {
    using K = typename M::key_type;
    using V = typename M::mapped_type;
    static int ToTable(lua_State* L) {
        M& m = *Self<M>(L);
        lua_createtable(L, 0, static_cast<int>(m.size()));
        for (const auto& [k, v] : m) {
            Value<K>::Push(L, k);
            Value<V>::Push(L, v);
            lua_rawset(L, -3);
        }
        return 1;
    }
    static void Register(State& s) {
        Class<M>(s, "Map", Publish::Hidden)
            .Property("Count", [](M& m) { return static_cast<int64_t>(m.size()); })
            .Method("ContainsKey", [](M& m, K k) { return m.find(k) != m.end(); })
            .Method("Remove", [](M& m, K k) { return m.erase(k) > 0; })
            .Method("Clear", [](M& m) { m.clear(); })
            .Method("TryGetValue",
                    [](M& m, K k) -> std::tuple<bool, std::optional<V>> {
                        auto it = m.find(k);
                        if (it == m.end()) return {false, std::nullopt};
                        return {true, it->second};
                    })
            .Method("Keys", [](M& m) { return KeyList(m); })
            .Method("ToTable", &ToTable)
            .Indexer(
                [](M& m, K k) -> std::optional<V> {
                    auto it = m.find(k);
                    if (it == m.end()) return std::nullopt;
                    return it->second;
                },
                [](M& m, K k, V v) { m[std::move(k)] = std::move(v); })
            .Length([](M& m) { return static_cast<int64_t>(m.size()); });
    }
};

template <class K, class V, class C, class A>
struct Box<std::map<K, V, C, A>> : MapBox<std::map<K, V, C, A>> {};
template <class K, class V, class H, class E, class A>
struct Box<std::unordered_map<K, V, H, E, A>> : MapBox<std::unordered_map<K, V, H, E, A>> {};

template <class K, class V>
struct Box<OrderedMap<K, V>> {
    using M = OrderedMap<K, V>;
    static int ToTable(lua_State* L) {
        M& m = *Self<M>(L);
        lua_createtable(L, static_cast<int>(m.size()), 0);
        int i = 0;
        for (const auto& [k, v] : m) {
            lua_createtable(L, 2, 0);
            Value<K>::Push(L, k);
            lua_rawseti(L, -2, 1);
            Value<V>::Push(L, v);
            lua_rawseti(L, -2, 2);
            lua_rawseti(L, -2, ++i);
        }
        return 1;
    }
    static void Register(State& s) {
        Class<M>(s, "OrderedMap", Publish::Hidden)
            .Property("Count", [](M& m) { return static_cast<int64_t>(m.size()); })
            .Method("ContainsKey", [](M& m, K k) { return m.Contains(k); })
            .Method("Remove", [](M& m, K k) { return m.Erase(k); })
            .Method("Clear", [](M& m) { m.Clear(); })
            .Method("TryGetValue",
                    [](M& m, K k) -> std::tuple<bool, std::optional<V>> {
                        if (V* v = m.Find(k)) return {true, *v};
                        return {false, std::nullopt};
                    })
            .Method("Keys", [](M& m) { return KeyList(m); })
            .Method("Values",
                    [](M& m) {
                        std::vector<V> values;
                        values.reserve(m.size());
                        for (const auto& e : m)
                            values.push_back(e.second);
                        return values;
                    })
            .Method("ToTable", &ToTable)
            .Indexer(
                [](M& m, K k) -> std::optional<V> {
                    if (V* v = m.Find(k)) return *v;
                    return std::nullopt;
                },
                [](M& m, K k, V v) { m.Set(std::move(k), std::move(v)); })
            .Length([](M& m) { return static_cast<int64_t>(m.size()); });
    }
};

template <>
struct Box<engine::Bytes> {
    static void Register(State& s);
};

}  // namespace lua::detail
