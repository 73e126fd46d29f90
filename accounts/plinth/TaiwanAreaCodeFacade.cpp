/*
 * Keeps one shared table of area codes as two parallel lists: names for the dropdown's options and
 * values for its caption. Each read of a list first goes through a load-once step, and giving a
 * new loader empties the table so that the next read loads again. The option index is the link
 * between the lists, so the index a dropdown reports is used directly on the values.
 */
#include "accounts/plinth/TaiwanAreaCodeFacade.h"

#include "engine/Log.h"
#include "engine/text/Regex.h"
#include "engine/ui/Dropdown.h"

namespace KVPublic::OlSdk::Plinth::UI {

namespace {

struct Table {
    std::shared_ptr<ILoadAreaCodeConfig> loader;
    bool loaded = false;
    std::vector<std::string> display;
    std::vector<std::string> data;
};

Table& Shared() {
    static Table table;
    return table;
}

// The caption shows values[i] (an index outside the table leaves it as it is).
void ShowValue(engine::ui::Dropdown& dropdown, int index) {
    const auto& data = TaiwanAreaCodeFacade::AreaCodesData();
    if (index < 0 || static_cast<size_t>(index) >= data.size() || !dropdown.captionText) return;
    dropdown.captionText->SetText(data[static_cast<size_t>(index)]);
}

}  // namespace

std::optional<std::string> TaiwanAreaCodeFacade::TryGetAreaCode(std::string_view caption) {
    static const engine::text::Regex pattern(R"([1-9]\d+)");
    std::optional<engine::text::RegexMatch> match = pattern.Find(caption);
    if (!match) return std::nullopt;
    return match->value;
}

void TaiwanAreaCodeFacade::UseLoader(std::shared_ptr<ILoadAreaCodeConfig> loader) {
    Table& t = Shared();
    t.loader = std::move(loader);
    t.loaded = false;
    t.display.clear();
    t.data.clear();
}

void TaiwanAreaCodeFacade::EnsureLoaded() {
    Table& t = Shared();
    if (t.loaded) return;
    // Set before the loader is looked at, so a missing loader is logged once and not at each read.
    // UseLoader clears it again.
    t.loaded = true;
    if (!t.loader) {
        engine::log::Error("TaiwanAreaCodeFacade: no area-code table loader; the area-code lists are empty");
        return;
    }
    for (auto& [name, value] : t.loader->Load()) {
        if (!TryGetAreaCode(value))
            engine::log::Warning("TaiwanAreaCodeFacade: the area-code entry '" + name + "' holds no code: '" +
                                 value + "'");
        // The warning above needs both texts, so they are moved only here. Pushing to both lists
        // in the same pass keeps their indices equal.
        t.display.push_back(std::move(name));
        t.data.push_back(std::move(value));
    }
}

// The reference points into the shared table, so a list held by a caller becomes empty at the next
// UseLoader.
const std::vector<std::string>& TaiwanAreaCodeFacade::AreaCodesDisplay() {
    EnsureLoaded();
    return Shared().display;
}

const std::vector<std::string>& TaiwanAreaCodeFacade::AreaCodesData() {
    EnsureLoaded();
    return Shared().data;
}

void TaiwanAreaCodeFacade::InitDropdownComponent(engine::ui::Dropdown& dropdown) {
    std::vector<engine::ui::Dropdown::OptionData> options;
    for (const std::string& name : AreaCodesDisplay())
        options.push_back({name, {}});
    if (options.empty()) {
        // No option: the caption keeps what it shows.
        const std::string caption = dropdown.captionText ? dropdown.captionText->GetText() : std::string();
        // The caption was read beforehand and is written back below, so a change made to it by the
        // clearing does not last.
        dropdown.ClearOptions();
        if (dropdown.captionText) dropdown.captionText->SetText(caption);
    } else {
        dropdown.Options(std::move(options));
        dropdown.RefreshShownValue();
    }
    // Without this, a second init of the same dropdown would add a second listener.
    dropdown.onValueChanged.RemoveAllListeners();
    engine::Ref<engine::ui::Dropdown> self(&dropdown);
    dropdown.onValueChanged.AddListener([self](int index) {
        if (engine::ui::Dropdown* d = self.get()) ShowValue(*d, index);
    });
}

void TaiwanAreaCodeFacade::SetDropdownActive(engine::ui::Dropdown& dropdown, bool active) {
    dropdown.Owner().SetActive(active);
    if (active) ShowValue(dropdown, dropdown.Value());
}

int TaiwanAreaCodeFacade::GetDropdownValueByAreaCode(std::string_view areaCode) {
    const std::optional<std::string> code = TryGetAreaCode(areaCode);
    // Index 0 is also the first entry, so a caller cannot tell "not found" from a match there.
    // With the values "+886" and "+86", "0086" is read as 86, looked up as "+86" and gives 1.
    if (!code) return 0;
    const std::string wanted = "+" + *code;
    const auto& data = AreaCodesData();
    for (size_t i = 0; i < data.size(); ++i)
        if (data[i] == wanted) return static_cast<int>(i);
    return 0;
}

void TaiwanAreaCodeFacade::SetDropdownValueByAreaCode(engine::ui::Dropdown& dropdown,
                                                      std::string_view areaCode) {
    dropdown.Value(GetDropdownValueByAreaCode(areaCode));
}

}  // namespace KVPublic::OlSdk::Plinth::UI
