#pragma once
// KVPublic::OlSdk::Plinth::ILoadAreaCodeConfig: where the area-code table comes from. Load gives the
// table's entries in option order, each the region name the opened list shows and its value, a plus sign and
// the calling code ("+886"); a table that cannot be read gives no entry (the loader writes why). The account
// UI supplies the loader that reads the table from the account package (UI::TaiwanAreaCodeFacade::UseLoader).
#include <string>
#include <utility>
#include <vector>

namespace KVPublic::OlSdk::Plinth {

class ILoadAreaCodeConfig {
public:
    using Entries = std::vector<std::pair<std::string, std::string>>;
    virtual ~ILoadAreaCodeConfig() = default;
    virtual Entries Load() = 0;
};

}  // namespace KVPublic::OlSdk::Plinth
