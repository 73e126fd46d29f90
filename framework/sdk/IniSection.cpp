/*
 * Reads and changes one section's keys through an insertion-ordered map. Get, TryGetValue, Keys
 * and Values return copies, which stay valid when a later insertion moves the map's storage. A
 * throwing Add and a replacing Set differ only in how they treat a key already held.
 */
#include "framework/sdk/IniSection.h"

#include "engine/Errors.h"

namespace KVPublic {

IniSection::IniSection(std::initializer_list<std::pair<std::string, IniValue>> values) {
    // A key listed twice keeps its first place but takes the later value.
    for (const auto& [k, v] : values)
        Set(k, v);
}

// A stored null and an absent key look alike here; TryGetValue tells them apart.
IniValue IniSection::Get(std::string_view key) const {
    const IniValue* v = m_values.Find(key);
    return v ? *v : IniValue::Default;
}

void IniSection::Set(std::string_view key, IniValue value) {
    m_values.Set(key, std::move(value));
}

void IniSection::Add(std::string_view key, IniValue value) {
    if (!m_values.Add(key, std::move(value)))
        throw engine::ArgumentError("an item with the same key has already been added: " + std::string(key));
}

std::optional<IniValue> IniSection::TryGetValue(std::string_view key) const {
    const IniValue* v = m_values.Find(key);
    return v ? std::optional<IniValue>(*v) : std::nullopt;
}

std::vector<std::string> IniSection::Keys() const {
    std::vector<std::string> out;
    out.reserve(m_values.Count());
    for (const auto& [k, v] : m_values)
        out.push_back(k);
    return out;
}

std::vector<IniValue> IniSection::Values() const {
    std::vector<IniValue> out;
    out.reserve(m_values.Count());
    for (const auto& [k, v] : m_values)
        out.push_back(v);
    return out;
}

}  // namespace KVPublic
