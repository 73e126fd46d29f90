/*
 * Turns JSON source text into table entries in two steps: Parse checks the text and returns the
 * JSON object, then Merge copies its members in, so sources merged later override earlier ones.
 */
#include "framework/language/LanguageTable.h"

#include "engine/Errors.h"

engine::Json LanguageTable::Parse(std::string_view text) {
    // Without the casts, a signed char would hold 0xEF as -17 and the comparison would never
    // match.
    if (text.size() >= 3 && static_cast<unsigned char>(text[0]) == 0xEF &&
        static_cast<unsigned char>(text[1]) == 0xBB && static_cast<unsigned char>(text[2]) == 0xBF)
        text.remove_prefix(3);
    engine::Json json = engine::json::Parse(text);
    if (!json.is_object()) throw engine::FormatError("a language table is a JSON object of texts");
    return json;
}

void LanguageTable::Merge(const engine::Json& source) {
    if (!source.is_object()) throw engine::FormatError("a language table is a JSON object of texts");
    m_values.reserve(m_values.size() + source.size());
    for (const auto& [key, value] : source.items()) {
        if (value.is_string())
            Set(key, value.get<std::string>());
        else if (value.is_null())
            Set(key, std::nullopt);
        else
            Set(key, engine::json::Dump(value));
    }
}
