#pragma once
// The dictionary under INI sections and documents: entries in the order their keys were first added, keys
// compared ignoring letter case (CaseInsensitiveStringComparer); replacing a value keeps the entry's place
// and the letter case it was first added with.
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "framework/sdk/CaseInsensitiveStringComparer.h"

namespace KVPublic {

template <class V>
class FoldedOrderedMap {
public:
    using Entry = std::pair<std::string, V>;

    const V* Find(std::string_view key) const {
        auto it = m_index.find(key);
        return it == m_index.end() ? nullptr : &m_entries[it->second].second;
    }
    V* Find(std::string_view key) {
        auto it = m_index.find(key);
        return it == m_index.end() ? nullptr : &m_entries[it->second].second;
    }
    bool Contains(std::string_view key) const { return m_index.find(key) != m_index.end(); }

    // Adds the key or replaces its value; returns the stored value.
    V& Set(std::string_view key, V value) {
        if (auto it = m_index.find(key); it != m_index.end()) {
            V& slot = m_entries[it->second].second;
            slot = std::move(value);
            return slot;
        }
        m_index.emplace(std::string(key), m_entries.size());
        m_entries.emplace_back(std::string(key), std::move(value));
        return m_entries.back().second;
    }
    // False when the key is present already (nothing changes then).
    bool Add(std::string_view key, V value) {
        if (Contains(key)) return false;
        Set(key, std::move(value));
        return true;
    }
    bool Remove(std::string_view key) {
        auto it = m_index.find(key);
        if (it == m_index.end()) return false;
        size_t at = it->second;
        m_index.erase(it);
        m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(at));
        for (auto& [k, index] : m_index)
            if (index > at) --index;
        return true;
    }
    void Clear() {
        m_entries.clear();
        m_index.clear();
    }
    size_t Count() const { return m_entries.size(); }
    void Reserve(size_t n) {
        m_entries.reserve(n);
        m_index.reserve(n);
    }

    auto begin() const { return m_entries.begin(); }
    auto end() const { return m_entries.end(); }
    auto begin() { return m_entries.begin(); }
    auto end() { return m_entries.end(); }

private:
    std::vector<Entry> m_entries;
    std::unordered_map<std::string, size_t, CaseInsensitiveStringComparer::Hash,
                       CaseInsensitiveStringComparer::Equal>
        m_index;
};

}  // namespace KVPublic
