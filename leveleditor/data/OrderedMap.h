#pragma once
// A map that keeps its keys in insertion order, as the level records' property maps and the editor's
// catalogue maps do: Set replaces the value of a key in its place or appends the key; Erase removes it.
// Look-ups are linear, which suits the small maps it holds (a cell's properties, a catalogue's entries).
#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

template <class K, class V>
class OrderedMap {
public:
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
        m_items.emplace_back(K(std::forward<KK>(key)), V(std::forward<VV>(value)));
        return m_items.back().second;
    }
    // Adds the key with `value` only when it is missing; true when it was added.
    template <class KK, class VV>
    bool TryAdd(KK&& key, VV&& value) {
        if (Contains(key)) return false;
        m_items.emplace_back(K(std::forward<KK>(key)), V(std::forward<VV>(value)));
        return true;
    }
    // True when the key was there.
    template <class KK>
    bool Erase(const KK& key) {
        auto it = FindIt(key);
        if (it == m_items.end()) return false;
        m_items.erase(it);
        return true;
    }
    void Clear() { m_items.clear(); }

    template <class KK>
    V* Find(const KK& key) {
        auto it = FindIt(key);
        return it == m_items.end() ? nullptr : &it->second;
    }
    template <class KK>
    const V* Find(const KK& key) const {
        auto it =
            std::find_if(m_items.begin(), m_items.end(), [&](const value_type& e) { return e.first == key; });
        return it == m_items.end() ? nullptr : &it->second;
    }
    template <class KK>
    bool Contains(const KK& key) const {
        return Find(key) != nullptr;
    }

    size_t size() const { return m_items.size(); }
    bool empty() const { return m_items.empty(); }
    iterator begin() { return m_items.begin(); }
    iterator end() { return m_items.end(); }
    const_iterator begin() const { return m_items.begin(); }
    const_iterator end() const { return m_items.end(); }

    bool operator==(const OrderedMap&) const = default;

private:
    template <class KK>
    iterator FindIt(const KK& key) {
        return std::find_if(m_items.begin(), m_items.end(),
                            [&](const value_type& e) { return e.first == key; });
    }

    std::vector<value_type> m_items;
};
