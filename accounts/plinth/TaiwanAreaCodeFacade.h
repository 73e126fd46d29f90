#pragma once
// KVPublic::OlSdk::Plinth::UI::TaiwanAreaCodeFacade: the area code in the caption of the overseas phone
// input's area-code choice ("+886", "+86"): the first match of "[1-9]\d+" in the caption, so a code of at
// least two digits without its leading zeros ("+886" 886, "0886" 886, "+1" and "" none).
#include <optional>
#include <string>
#include <string_view>

namespace KVPublic::OlSdk::Plinth::UI {

class TaiwanAreaCodeFacade {
public:
    static std::optional<std::string> TryGetAreaCode(std::string_view caption);
};

}  // namespace KVPublic::OlSdk::Plinth::UI
