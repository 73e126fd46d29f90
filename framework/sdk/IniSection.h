#pragma once
// KVPublic::IniSection: the keys of one INI section with their values, in the order the keys were first
// added, keys compared ignoring letter case.
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/sdk/FoldedOrderedMap.h"
#include "framework/sdk/IniValue.h"

namespace KVPublic {

class IniSection {
public:
    IniSection() = default;
    IniSection(std::initializer_list<std::pair<std::string, IniValue>> values);

    // The indexer: the stored value, or IniValue::Default for an absent key (which is not added).
    IniValue Get(std::string_view key) const;
    void Set(std::string_view key, IniValue value);
    // engine::ArgumentError for a key that is present already; nothing changes then.
    void Add(std::string_view key, IniValue value);
    bool ContainsKey(std::string_view key) const { return m_values.Contains(key); }
    bool Remove(std::string_view key) { return m_values.Remove(key); }
    std::optional<IniValue> TryGetValue(std::string_view key) const;
    std::vector<std::string> Keys() const;
    std::vector<IniValue> Values() const;
    size_t Count() const { return m_values.Count(); }
    void Clear() { m_values.Clear(); }

    // (key, value) pairs in order.
    auto begin() const { return m_values.begin(); }
    auto end() const { return m_values.end(); }

private:
    friend class IniFile;
    FoldedOrderedMap<IniValue> m_values;
};

}  // namespace KVPublic
