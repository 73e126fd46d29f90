#pragma once
// KVPublic::OlSdk::Plinth::ResultContainer: a reply as received and its parsed form. An empty reply holds an
// empty map; a reply whose JSON is an object holds that object; anything else (an array, a number, a text,
// invalid JSON or UTF-8, nesting deeper than the JSON reader takes) holds no map.
#include <optional>
#include <string>
#include <string_view>

#include "engine/text/Json.h"

namespace KVPublic::OlSdk::Plinth {

class ResultContainer {
public:
    explicit ResultContainer(std::string_view text);

    const std::string& RawResult() const { return m_rawResult; }
    const std::optional<engine::Json>& ResultDictionary() const { return m_resultDictionary; }

private:
    std::string m_rawResult;
    std::optional<engine::Json> m_resultDictionary;
};

}  // namespace KVPublic::OlSdk::Plinth
