#pragma once
// KVPublic::OlSdk::Plinth::UI::TaiwanAreaCodeFacade: the area codes of the overseas phone inputs.
//
// TryGetAreaCode reads the code in a caption ("+886", "+86"): the first match of "[1-9]\d+", so a code of at
// least two digits without its leading zeros ("+886" 886, "0886" 886, "+1" and "" none). It needs no table.
//
// The table (region names and "+code" values, in option order) is loaded once, on first use, through the
// loader the account UI gives (UseLoader; without one the table is empty, with an error line). Values
// TryGetAreaCode cannot read are kept (selectable, without a code) with a warning. The dropdown operations:
//
//   InitDropdownComponent(dd)        options = the region names, shown value refreshed, every value-changed
//                                    action replaced by one that writes values[i] into the caption
//   SetDropdownActive(dd, active)    (de)activates it; when active the caption shows values[current]
//   GetDropdownValueByAreaCode(c)    the index of "+" and TryGetAreaCode(c) among the values, else 0
//   SetDropdownValueByAreaCode(dd,c) selects that index (a change updates the caption)
//
// With an empty table the dropdown has no option and its caption is left as it is. Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "accounts/plinth/ILoadAreaCodeConfig.h"

namespace engine::ui {
class Dropdown;
}

namespace KVPublic::OlSdk::Plinth::UI {

class TaiwanAreaCodeFacade {
public:
    static std::optional<std::string> TryGetAreaCode(std::string_view caption);

    // The loader of the table; the table is read again at its next use.
    static void UseLoader(std::shared_ptr<ILoadAreaCodeConfig> loader);
    static const std::vector<std::string>& AreaCodesDisplay();
    static const std::vector<std::string>& AreaCodesData();

    static void InitDropdownComponent(engine::ui::Dropdown& dropdown);
    static void SetDropdownActive(engine::ui::Dropdown& dropdown, bool active);
    static int GetDropdownValueByAreaCode(std::string_view areaCode);
    static void SetDropdownValueByAreaCode(engine::ui::Dropdown& dropdown, std::string_view areaCode);

private:
    static void EnsureLoaded();
};

}  // namespace KVPublic::OlSdk::Plinth::UI
