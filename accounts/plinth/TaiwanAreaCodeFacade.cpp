#include "accounts/plinth/TaiwanAreaCodeFacade.h"

#include "engine/text/Regex.h"

namespace KVPublic::OlSdk::Plinth::UI {

std::optional<std::string> TaiwanAreaCodeFacade::TryGetAreaCode(std::string_view caption) {
    static const engine::text::Regex pattern(R"([1-9]\d+)");
    std::optional<engine::text::RegexMatch> match = pattern.Find(caption);
    if (!match) return std::nullopt;
    return match->value;
}

}  // namespace KVPublic::OlSdk::Plinth::UI
