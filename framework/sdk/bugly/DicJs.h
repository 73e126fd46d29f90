#pragma once
// KVPublic::DicJs: the string map the crash-report requests are packed in. Members keep the order they were
// added; a value may be none (written as JSON null). GetJson writes compact JSON: UTF-8 as is, only what JSON
// requires escaped (the double quote, the backslash and control characters), "/" left alone. A value that is
// not valid UTF-8 (an engine log line may carry any bytes) is stored with each ill-formed sequence replaced
// by U+FFFD, so that every request can be written.
#include <optional>
#include <string>

#include "engine/text/Json.h"

namespace KVPublic {

class DicJs {
public:
    void Clear();
    // A key may be added once between two Clear calls; a second time is an engine::ArgumentError.
    void Add(const std::string& key, std::optional<std::string> value);
    std::string GetJson() const;

    const engine::Json& Members() const { return mDicJs; }

private:
    engine::Json mDicJs = engine::Json::object();
};

}  // namespace KVPublic
