#pragma once
// A map that keeps its keys in insertion order, as the level records' property maps, the editor's
// catalogue maps and the maps handed to scripts in a fixed order (notice records, query pairs) do: Set
// replaces the value of a key in its place or appends the key; Erase removes it. Keys are texts or integers;
// a text key is looked up by any text (a std::string_view, a C string) without a copy. A small map (a
// record's properties) is searched in order; from kIndexed keys on a hash index is kept, so that catalogue
// maps of hundreds of names stay fast. Erasing is linear. Lua sees it as an ordered map object
// (lua/Containers.h).
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

template <class K, class V>
class OrderedMap {
public:
    using key_type = K;
    using mapped_type = V;
    using value_type = std::pair<K, V>;
    using iterator = typename std::vector<value_type>::iterator;
    using const_iterator = typename std::vector<value_type>::const_iterator;

    OrderedMap() = default;
    OrderedMap(std::initializer_list<value_type> items) {
        for (const auto& [k, v] : items)
            Set(k, v);
    }

    // Replaces the value of an existing key (its place kept) or appends the key.
    template <class KK, class VV>
    V& Set(KK&& key, VV&& value) {
        if (V* v = Find(key)) return *v = std::forward<VV>(value);
        return Append(std::forward<KK>(key), std::forward<VV>(value));
    }
    // Adds the key with `value` only when it is missing; true when it was added.
    template <class KK, class VV>
    bool TryAdd(KK&& key, VV&& value) {
        if (Contains(key)) return false;
        Append(std::forward<KK>(key), std::forward<VV>(value));
        return true;
    }
    // True when the key was there.
    template <class KK>
    bool Erase(const KK& key) {
        size_t at = IndexOf(key);
        if (at == kNone) return false;
        m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(at));
        if (!m_index.empty()) {
            m_index.erase(m_index.find(key));
            for (auto& [k, i] : m_index)
                if (i > at) --i;
        }
        return true;
    }
    void Clear() {
        m_items.clear();
        m_index.clear();
    }

    template <class KK>
    V* Find(const KK& key) {
        size_t at = IndexOf(key);
        return at == kNone ? nullptr : &m_items[at].second;
    }
    template <class KK>
    const V* Find(const KK& key) const {
        size_t at = IndexOf(key);
        return at == kNone ? nullptr : &m_items[at].second;
    }
    template <class KK>
    bool Contains(const KK& key) const {
        return IndexOf(key) != kNone;
    }

    size_t size() const { return m_items.size(); }
    bool empty() const { return m_items.empty(); }
    // Iteration in insertion order; a value may be changed through it, a key must not.
    iterator begin() { return m_items.begin(); }
    iterator end() { return m_items.end(); }
    const_iterator begin() const { return m_items.begin(); }
    const_iterator end() const { return m_items.end(); }

    // Equal keys and values in the same order.
    bool operator==(const OrderedMap& other) const { return m_items == other.m_items; }

private:
    // Hashes texts as text views, so that every kind of text finds the same key; integers as themselves.
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
        template <class T>
        requires std::is_integral_v<T> size_t operator()(T v) const { return std::hash<T>{}(v); }
    };

    static constexpr size_t kIndexed = 16;
    static constexpr size_t kNone = static_cast<size_t>(-1);

    template <class KK>
    size_t IndexOf(const KK& key) const {
        if (!m_index.empty()) {
            auto it = m_index.find(key);
            return it == m_index.end() ? kNone : it->second;
        }
        for (size_t i = 0; i < m_items.size(); ++i)
            if (m_items[i].first == key) return i;
        return kNone;
    }

    template <class KK, class VV>
    V& Append(KK&& key, VV&& value) {
        m_items.emplace_back(K(std::forward<KK>(key)), V(std::forward<VV>(value)));
        if (!m_index.empty()) {
            m_index.emplace(m_items.back().first, m_items.size() - 1);
        } else if (m_items.size() >= kIndexed) {
            for (size_t i = 0; i < m_items.size(); ++i)
                m_index.emplace(m_items[i].first, i);
        }
        return m_items.back().second;
    }

    std::vector<value_type> m_items;
    std::unordered_map<K, size_t, Hash, std::equal_to<>> m_index;
};
