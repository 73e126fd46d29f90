#pragma once
// LanguageTable: the texts of one language by key (exact, case-sensitive keys). A key may hold a null text
// (a JSON null in a table source), which the language manager answers as the empty text.
//
// A table source is a JSON object whose members map keys to texts: a string member is stored as its
// characters (JSON escapes decoded), null as the null text, any other value as its compact JSON text (5 is
// "5", true is "true"); of two members with the same key the later wins. Merge stores every member over what
// the table holds, replacing entries of the same key and keeping the others.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/text/Json.h"

class LanguageTable {
public:
    using Text = std::optional<std::string>;

    // The entry of the key: null when the table does not hold the key; else the held text (which may be
    // none).
    const Text* Find(std::string_view key) const {
        auto it = m_values.find(key);
        return it == m_values.end() ? nullptr : &it->second;
    }
    bool ContainsKey(std::string_view key) const { return m_values.find(key) != m_values.end(); }
    size_t Count() const { return m_values.size(); }
    // Stores the text under the key, replacing an entry of the same key.
    void Set(std::string key, Text text) { m_values.insert_or_assign(std::move(key), std::move(text)); }

    // Parses a table source: engine::FormatError when the text is not JSON or not a JSON object. A UTF-8
    // byte-order mark at the start is skipped.
    static engine::Json Parse(std::string_view text);
    // Stores every member of a parsed source (an object); engine::FormatError, with nothing stored, for any
    // other value.
    void Merge(const engine::Json& source);

private:
    struct KeyHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
    };
    struct KeyEq {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const { return a == b; }
    };
    std::unordered_map<std::string, Text, KeyHash, KeyEq> m_values;
};
