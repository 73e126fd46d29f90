/*
 * Drives the cell side panel from the board's current selection: control events arrive in the
 * handlers registered by Wire, the handlers write to the selected cells through ForEachSelected,
 * and the Refresh methods read the cells back into the controls. Refreshes set the controls
 * through the WithoutNotify setters, which keeps showing a value from looping back as an edit.
 * Picker choices arrive later through a callback, so their handlers look up the panel, the
 * selection and the catalogue entry again. Options must be loaded before the first Refresh,
 * because the dropdown index is derived from the loaded type names.
 */
#include "leveleditor/panels/TerrainSettingManager.h"

#include <algorithm>

#include "engine/Fields.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/text/Format.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "leveleditor/board/TerrainItem.h"
#include "leveleditor/data/LevelEditorDataManager.h"
#include "leveleditor/panels/BossSetting.h"
#include "leveleditor/panels/ChipObjectLibManager.h"
#include "leveleditor/panels/RowList.h"
#include "leveleditor/panels/TypeSelectManager.h"
#include "leveleditor/scene/LevelEditorManager.h"
#include "leveleditor/scene/TipsManager.h"

namespace LevelEditor {

namespace {

// Cached result of the scene search in instance(); OnDestroyed resets it, so a panel created later
// can be found.
engine::Ref<TerrainSettingManager> g_instance;
}  // namespace

// The callback stores no panel pointer. It asks instance() when a choice is made, so a panel
// destroyed while the picker is open is not called. The callback invokes `then` without testing
// it, so callers must pass a non-empty function.
void TerrainSettingManager::OpenPicker(const PropMap& choices,
                                       std::function<void(TerrainSettingManager&, const std::string&)> then) {
    TypeSelectManager* picker = TypeSelectManager::instance.get();
    if (!picker) {
        engine::log::Error("TerrainSettingManager: the scene has no TypeSelectManager");
        return;
    }
    picker->Show(choices, [then = std::move(then)](const std::string& key) {
        if (TerrainSettingManager* panel = TerrainSettingManager::instance()) then(*panel, key);
    });
}

namespace {

// Stands in for a value the selected cells do not share, and for the coordinate when nothing is
// selected.
constexpr const char* kMixed = "--";
// Both step count bounds are inclusive; OnStepCountChanged clamps typed numbers to them.
constexpr int kMinStepCount = 1;
constexpr int kMaxStepCount = 25;

// Does nothing for a button that is not set or has no text below it, so callers pass their control
// pointers unchecked.
void SetCaption(engine::ui::Button* button, const std::string& text) {
    if (!button) return;
    if (auto* label = button->Owner().GetComponentInChildren<engine::ui::Text>(true)) label->SetText(text);
}

void SetText(engine::ui::Text* label, const std::string& text) {
    if (label) label->SetText(text);
}

void ShowTips(const std::string& text) {
    if (TipsManager* tips = TipsManager::instance.get()) tips->ShowTips(text, true);
}

// "-?[0-9]+" on the whole text, ASCII digits only.
bool IsWholeNumberText(const std::string& s) {
    // Skips one leading minus. For "-" the index 1 equals the size and for "" the index 0 does, so
    // both are rejected below, while "-12" goes on to the digit test. A leading plus fails that
    // test.
    size_t i = !s.empty() && s[0] == '-' ? 1 : 0;
    if (i == s.size()) return false;
    return std::all_of(s.begin() + static_cast<std::ptrdiff_t>(i), s.end(),
                       [](char c) { return c >= '0' && c <= '9'; });
}

// Ids travel as text in picker keys and in values from ReadByName; text that does not parse gives
// no id, and callers must test for that.
std::optional<int32_t> ParseId(const std::string& key) {
    return engine::text::TryParseInt32(key);
}

}  // namespace

// The search runs again on each call while nothing is cached, so a scene without a panel logs the
// error at every call, not just the first.
TerrainSettingManager* TerrainSettingManager::instance() {
    if (!g_instance) g_instance = engine::scene::FindFirst<TerrainSettingManager>();
    if (!g_instance)
        engine::log::Error("TerrainSettingManager: the scene needs exactly one active TerrainSettingManager");
    return g_instance.get();
}

void TerrainSettingManager::DropRow(engine::GameObject& row) {
    RowList::Drop(row);
}

// Hands out a reference, not a copy: with a controller it is the list returned by
// GetSelectedTerrainItems. Without one it is m_Empty, cleared on each call so that nothing a
// caller put into it survives.
TerrainSettingManager::Selection& TerrainSettingManager::SelectedTerrainItems() {
    if (LevelEditorManager* manager = LevelEditorManager::instance.get())
        return manager->GetSelectedTerrainItems();
    m_Empty.clear();
    return m_Empty;
}

// ---------------------------------------------------------------- lifecycle

void TerrainSettingManager::OnCreate() {
    // The keys are the gravity values themselves: OnGravitySelectFinish writes the key into the
    // cells, and ShowContent looks up a cell's value here to get the caption. Changing a key
    // therefore changes what is stored, while changing a name only changes what is shown.
    m_Directions.Clear();
    m_Directions.Set("1", "Top");
    m_Directions.Set("2", "Bottom");
    m_Directions.Set("4", "Left");
    m_Directions.Set("3", "Right");
    m_TerrainTypeNames.clear();
    m_TerrainTypeDisplayNames.clear();
}

void TerrainSettingManager::OnFirstFrame() {
    Wire();
    LevelEditorDataManager& data = LevelEditorManager::Data();
    // The two lists must run in parallel: the dropdown shows the display names, and the index it
    // reports is used directly on the type names. Reordering or filtering one of them alone would
    // assign the wrong type.
    m_TerrainTypeNames = data.GetUIInfoConfigNameList("terrain_info_config");
    m_TerrainTypeDisplayNames = data.GetUIInfoConfigDisplayNameList("terrain_info_config");
    // The options go in before Refresh, which may select one of them by index.
    if (engine::ui::Dropdown* dropdown = terrainType.get()) {
        dropdown->ClearOptions();
        dropdown->AddOptions(m_TerrainTypeDisplayNames);
    }
    Refresh();
}

void TerrainSettingManager::OnDestroyed() {
    m_TerrainGenerateLibItems.clear();
    m_BlockItems.clear();
    m_SurfaceItems.clear();
    m_BlockPropertyItems.clear();
    m_SurfacePropertyItems.clear();
    // Each entry removes one listener from its control. The controls are separate objects that may
    // outlive the panel, so their listeners have to be taken off here.
    for (auto& unwire : m_unwire)
        unwire();
    m_unwire.clear();
    // Resets the cache only when it names this panel, so destroying another instance leaves the
    // cached one in place.
    if (g_instance.get() == this) g_instance = nullptr;
}

// Registers every listener together with a matching removal in m_unwire. The handlers hold a Ref
// to the panel and test it when the event fires. Call it once per panel: a second call would
// register each handler again and run every edit twice.
void TerrainSettingManager::Wire() {
    engine::Ref<TerrainSettingManager> self(this);
    auto toggle = [&](engine::ui::Toggle* t, void (TerrainSettingManager::*handler)(bool)) {
        if (!t) return;
        // The listener captures `self` and `handler` by value because it outlives this function;
        // only the helper lambda around it may capture by reference.
        auto token = t->onValueChanged.AddListener([self, handler](bool on) {
            if (self) (self.get()->*handler)(on);
        });
        // Keeps a Ref to the control rather than the raw pointer, since the control may be gone by
        // the time OnDestroyed runs this.
        m_unwire.push_back([t = engine::Ref<engine::ui::Toggle>(t), token] {
            if (t) t->onValueChanged.RemoveListener(token);
        });
    };
    auto button = [&](engine::ui::Button* b, void (TerrainSettingManager::*handler)()) {
        if (!b) return;
        auto token = b->onClick.AddListener([self, handler] {
            if (self) (self.get()->*handler)();
        });
        m_unwire.push_back([b = engine::Ref<engine::ui::Button>(b), token] {
            if (b) b->onClick.RemoveListener(token);
        });
    };
    toggle(ActiveToggle.get(), &TerrainSettingManager::OnActiveValueChanged);
    toggle(puddingToggle.get(), &TerrainSettingManager::OnPuddingValueChanged);
    toggle(ladybirdToggle.get(), &TerrainSettingManager::OnLadybirdValueChanged);
    toggle(SkillSpawnToggle.get(), &TerrainSettingManager::OnSkillSpawnValueChanged);
    toggle(GlassWindowToggle.get(), &TerrainSettingManager::OnGlassWindowValueChange);
    toggle(PropGeneOnLevelStartToggle.get(), &TerrainSettingManager::OnPropGeneOnLevelStartValueChanged);
    button(gravitySelect.get(), &TerrainSettingManager::OnGravitySelectClick);
    button(chipSelect.get(), &TerrainSettingManager::OnChipSelectClick);
    button(transportSelect.get(), &TerrainSettingManager::OnTransportClick);
    button(coverSelect.get(), &TerrainSettingManager::OnCoverSelectClick);
    if (engine::ui::Dropdown* d = terrainType.get()) {
        auto token = d->onValueChanged.AddListener([self](int option) {
            if (self) self->OnTerrainTypeValueChanged(option);
        });
        m_unwire.push_back([d = engine::Ref<engine::ui::Dropdown>(d), token] {
            if (d) d->onValueChanged.RemoveListener(token);
        });
    }
    if (engine::ui::InputField* f = stepCountInputField.get()) {
        auto token = f->onEndEdit.AddListener([self](const std::string& text) {
            if (self) self->OnStepCountChanged(text);
        });
        m_unwire.push_back([f = engine::Ref<engine::ui::InputField>(f), token] {
            if (f) f->onEndEdit.RemoveListener(token);
        });
    }
}

// ---------------------------------------------------------------- common values

bool TerrainSettingManager::IsHasSameProperty(const Selection& items, std::string_view name,
                                              std::string& value) {
    // On a mismatch `value` still holds the first cell's value, so callers must use it only after
    // a true result. For example, values "3", "3", "1" return false with `value` at "3". An empty
    // selection, a null first cell or a name the first cell cannot read leaves it empty.
    value.clear();
    if (items.empty() || !items.front()) return false;
    std::optional<std::string> first = items.front()->ReadByName(name);
    if (!first) return false;
    value = *first;
    // Compares optionals, so a cell that cannot read the name differs from a first cell that can,
    // even when the first value is an empty string.
    for (const auto& item : items)
        if (!item || item->ReadByName(name) != first) return false;
    return true;
}

bool TerrainSettingManager::IsHasSameField(const Selection& items, std::string_view name,
                                           std::string& value) {
    return IsHasSameProperty(items, name, value);
}

bool TerrainSettingManager::IsSameChipType(const Selection& items, std::string& chipType) {
    // Unlike IsHasSameProperty, the output stays empty unless every cell agrees.
    chipType.clear();
    if (items.empty() || !items.front()) return false;
    std::string first = items.front()->GetChipType();
    if (first.empty()) return false;
    for (const auto& item : items)
        if (!item || item->GetChipType() != first) return false;
    chipType = first;
    return true;
}

// Calls `edit` for each non-null selected cell in selection order and returns after the last one.
// That is why the handlers can pass lambdas that capture their locals by reference.
void TerrainSettingManager::ForEachSelected(const std::function<void(TerrainItem&)>& edit) {
    // A copy: an edit may redraw the board, which never changes the selection, but the list is the
    // controller's own.
    Selection cells = SelectedTerrainItems();
    for (const auto& cell : cells)
        if (cell) edit(*cell.get());
}

// ---------------------------------------------------------------- refreshes

void TerrainSettingManager::Show() {
    Owner().SetAsLastSibling();
    Refresh();
}

void TerrainSettingManager::Check2Refresh() {
    const engine::GameObject* parent = Owner().Parent();
    // The last sibling counts as the front panel, which is where Show puts this one: with four
    // children, index 3 passes because 3 + 1 == 4. A panel without a parent has no siblings to be
    // behind and refreshes as well.
    if (!parent || static_cast<size_t>(Owner().SiblingIndex()) + 1 == parent->ChildCount()) Refresh();
}

void TerrainSettingManager::Refresh() {
    const Selection& cells = SelectedTerrainItems();
    // Runs before the empty check so that the step count row is also hidden when the selection
    // becomes empty.
    RefreshStepCount();
    if (cells.empty()) {
        if (ActiveToggle) ActiveToggle->SetIsOnWithoutNotify(false);
        SetText(terrainCoord.get(), kMixed);
        if (ContentSetting) ContentSetting->SetActive(false);
        return;
    }
    std::string value;
    // ReadByName yields text, so the flag is compared with "true". Cells that disagree take the
    // else branch, which shows the toggle off and hides the editing group, the same as a selection
    // of inactive cells.
    if (IsHasSameProperty(cells, "isActive", value)) {
        const bool on = value == "true";
        if (ActiveToggle) ActiveToggle->SetIsOnWithoutNotify(on);
        if (on)
            ShowContent();
        else if (ContentSetting)
            ContentSetting->SetActive(false);
    } else {
        if (ActiveToggle) ActiveToggle->SetIsOnWithoutNotify(false);
        if (ContentSetting) ContentSetting->SetActive(false);
    }
    SetText(terrainCoord.get(), IsHasSameField(cells, "coord", value) ? value : kMixed);
}

// Needs a non-empty selection with a non-null first cell. Refresh guarantees both, because it
// calls this only after IsHasSameProperty succeeded on the same list.
void TerrainSettingManager::ShowContent() {
    const Selection& cells = SelectedTerrainItems();
    if (ContentSetting) ContentSetting->SetActive(true);
    TerrainItem* first = cells.front().get();
    // The record can be null; the type is then treated as empty text and the railway sub-panel is
    // hidden.
    const std::shared_ptr<TerrainConfig>& record = first->config();

    // Terrain type: the first cell's, the first entry when the catalogue lacks it.
    const std::string type = record ? record->type.value_or("") : "";
    auto at = std::find(m_TerrainTypeNames.begin(), m_TerrainTypeNames.end(), type);
    if (terrainType)
        terrainType->SetValueWithoutNotify(
            at == m_TerrainTypeNames.end() ? 0 : static_cast<int>(at - m_TerrainTypeNames.begin()));
    if (railwaySetting) railwaySetting->SetActive(type == "railway");

    std::string value;
    // Find returns null for a value that is not among the gravity choices, so an unknown direction
    // shows the mixed caption just as differing cells do.
    const std::string* direction =
        IsHasSameProperty(cells, "gravityDirection", value) ? m_Directions.Find(value) : nullptr;
    SetCaption(gravitySelect.get(), direction ? *direction : kMixed);

    auto flag = [&](engine::ui::Toggle* toggle, const char* member) {
        // Cells that disagree and cells that are all off look the same here: both show an
        // unchecked toggle. `value` is scratch space shared by these checks and is overwritten by
        // each call.
        if (toggle) toggle->SetIsOnWithoutNotify(IsHasSameProperty(cells, member, value) && value == "true");
    };
    flag(puddingToggle.get(), "isPuddingReceivingPoint");
    flag(ladybirdToggle.get(), "isLadybirdReceivingPoint");
    RefreshChip();
    RefreshGenerateLib();
    RefreshBlockList();
    RefreshSurfaceList();
    RefreshCover();
    RefreshTransport();
    flag(SkillSpawnToggle.get(), "isBanSkillSpawn");
    if (GlassWindowToggle) GlassWindowToggle->SetIsOnWithoutNotify(first->isSetGlassWindow());
    flag(PropGeneOnLevelStartToggle.get(), "isBanPropGeneOnLeveStart");
    RefreshBossSetting();
}

void TerrainSettingManager::RefreshChip() {
    const Selection& cells = SelectedTerrainItems();
    std::string value;
    if (IsHasSameProperty(cells, "chipId", value)) {
        if (std::optional<int32_t> id = ParseId(value))
            m_ChipObjectConfig = LevelEditorManager::Data().GetChipObjectConfigById(*id);
        SetCaption(chipSelect.get(), m_ChipObjectConfig ? m_ChipObjectConfig->name.value_or("") : "");
    } else {
        SetCaption(chipSelect.get(), kMixed);
    }
}

void TerrainSettingManager::RefreshBossSetting() {
    if (auto* placement = engine::scene::FindFirst<BossSetting>()) placement->Refresh();
}

void TerrainSettingManager::RefreshStepCount() {
    const Selection& cells = SelectedTerrainItems();
    std::string chipType;
    // The order of the tests matters: IsSameChipType fills `chipType` before it is compared, and
    // cells of different chip types stop the chain there.
    const bool shown = !cells.empty() && IsSameChipType(cells, chipType) && chipType == "step_number_can";
    if (stepCount) stepCount->SetActive(shown);
    if (!shown) return;
    std::string value;
    const bool same = IsHasSameProperty(cells, "stepCount", value);
    // When the counts differ the field is emptied, and OnStepCountChanged ignores empty text, so
    // leaving the field untouched does not write to the cells.
    if (stepCountInputField) stepCountInputField->SetTextWithoutNotify(same ? value : "");
}

// Describes links as "from==>to". A single cell can be the end of one link and the start of
// another: with start S, own coordinate C and end E, the text is "S==>C___C==>E". For two cells it
// looks for a link between them in either direction. An empty selection leaves the text blank.
void TerrainSettingManager::RefreshTransport() {
    const Selection& cells = SelectedTerrainItems();
    auto pair = [](Coord from, Coord to) { return from.ToString() + "==>" + to.ToString(); };
    std::string text;
    if (cells.size() == 1 && cells[0]) {
        TerrainItem& a = *cells[0].get();
        // A link counts as set when its coordinate passes GreaterEqualsThanZero; ClearTransport
        // writes (-1, -1) to unset it.
        if (a.teleportStart().GreaterEqualsThanZero()) text = pair(a.teleportStart(), a.coord);
        if (a.teleportEnd().GreaterEqualsThanZero()) {
            if (!text.empty()) text += "___";
            text += pair(a.coord, a.teleportEnd());
        }
    } else if (cells.size() == 2 && cells[0] && cells[1]) {
        TerrainItem& a = *cells[0].get();
        TerrainItem& b = *cells[1].get();
        // The cells are compared in selection order, but the text follows the link's direction: if
        // `a` is where the link from `b` ends, `b` is printed first.
        if (a.teleportEnd() == b.coord)
            text = pair(a.coord, b.coord);
        else if (a.teleportStart() == b.coord)
            text = pair(b.coord, a.coord);
        else if (a.teleportEnd().GreaterEqualsThanZero() || b.teleportStart().GreaterEqualsThanZero())
            text = "...";
        else
            text = "Set Teleport";
    } else if (cells.size() > 2) {
        text = "...";
    }
    SetText(transportText.get(), text);
}

// Walks the level's covers rather than the cells, so a cover spanning several selected cells is
// returned once. The result shares the level's own cover objects, which lets ClearCover find them
// again by pointer.
std::vector<std::shared_ptr<CoverConfig>> TerrainSettingManager::SelectedCovers() {
    std::vector<std::shared_ptr<CoverConfig>> out;
    LevelConfig* level = LevelEditorManager::Data().currentLevel.get();
    if (!level) return out;
    const Selection& cells = SelectedTerrainItems();
    for (const auto& cover : level->covers) {
        if (!cover) continue;
        const bool touches =
            std::any_of(cells.begin(), cells.end(), [&](const engine::Ref<TerrainItem>& cell) {
                return cell && std::find(cover->coords.begin(), cover->coords.end(), cell->coord) !=
                                   cover->coords.end();
            });
        if (touches) out.push_back(cover);
    }
    return out;
}

void TerrainSettingManager::RefreshCover() {
    std::vector<std::shared_ptr<CoverConfig>> covers = SelectedCovers();
    if (covers.size() == 1) {
        std::string name;
        if (auto shape = LevelEditorManager::Data().GetCoverObjectConfigById(covers[0]->id))
            name = shape->display_name.value_or("");
        else
            engine::log::Warning("cover " + std::to_string(covers[0]->id) + " has no template");
        SetCaption(coverSelect.get(), name);
    } else {
        SetCaption(coverSelect.get(), covers.empty() ? "" : kMixed);
    }
    // Choosing a cover is possible only while no cover touches the selection; an existing one has
    // to be cleared first.
    if (coverSelect) coverSelect->Interactable(covers.empty());
}

// ---------------------------------------------------------------- edits

void TerrainSettingManager::OnActiveValueChanged(bool on) {
    ForEachSelected([on](TerrainItem& cell) { cell.isActive(on); });
    // The full refresh is needed because the activity decides whether the editing group is shown
    // at all.
    Refresh();
}

void TerrainSettingManager::OnTerrainTypeValueChanged(int option) {
    // Rejects an index that has no type name, which also covers an option reported while the name
    // list is empty.
    if (option < 0 || static_cast<size_t>(option) >= m_TerrainTypeNames.size()) return;
    const std::string name = m_TerrainTypeNames[static_cast<size_t>(option)];
    if (railwaySetting) railwaySetting->SetActive(name == "railway");
    ForEachSelected([&](TerrainItem& cell) {
        // Cells that already have the chosen type are left out, so picking it for a mixed
        // selection resets only the cells of other types.
        if (!cell.config() || cell.config()->type.value_or("") != name) cell.ResetConfig(name);
    });
    Refresh();
    if (LevelEditorManager* manager = LevelEditorManager::instance.get()) {
        manager->RefreshRailway();
        manager->RefreshPlatform();
        manager->RefreshTeleport();
    }
}

void TerrainSettingManager::OnGravitySelectClick() {
    OpenPicker(m_Directions, [](TerrainSettingManager& panel, const std::string& key) {
        panel.OnGravitySelectFinish(key);
    });
}

// An unknown key is dropped before the caption or a cell changes. What is stored is the key, such
// as "4", while the caption shows its name, "Left".
void TerrainSettingManager::OnGravitySelectFinish(const std::string& key) {
    const std::string* direction = m_Directions.Find(key);
    if (!direction) return;
    SetCaption(gravitySelect.get(), *direction);
    ForEachSelected([&](TerrainItem& cell) { cell.gravityDirection(key); });
}

void TerrainSettingManager::OnPuddingValueChanged(bool on) {
    ForEachSelected([on](TerrainItem& cell) { cell.isPuddingReceivingPoint(on); });
}
void TerrainSettingManager::OnLadybirdValueChanged(bool on) {
    ForEachSelected([on](TerrainItem& cell) { cell.isLadybirdReceivingPoint(on); });
}
void TerrainSettingManager::OnSkillSpawnValueChanged(bool on) {
    ForEachSelected([on](TerrainItem& cell) { cell.isBanSkillSpawn(on); });
}
void TerrainSettingManager::OnGlassWindowValueChange(bool on) {
    ForEachSelected([on](TerrainItem& cell) { cell.isSetGlassWindow(on); });
}
void TerrainSettingManager::OnPropGeneOnLevelStartValueChanged(bool on) {
    ForEachSelected([on](TerrainItem& cell) { cell.isBanPropGeneOnLeveStart(on); });
}

void TerrainSettingManager::OnChipSelectClick() {
    OpenPicker(LevelEditorManager::Data().GetChipObjectDic(),
               [](TerrainSettingManager& panel, const std::string& key) { panel.OnSelectedChipHandle(key); });
}

void TerrainSettingManager::OnSelectedChipHandle(const std::string& key) {
    std::optional<int32_t> id = ParseId(key);
    if (!id) return;
    m_ChipObjectConfig = LevelEditorManager::Data().GetChipObjectConfigById(*id);
    SetCaption(chipSelect.get(), m_ChipObjectConfig ? m_ChipObjectConfig->name.value_or("") : "");
    ForEachSelected([&](TerrainItem& cell) { cell.SetChip(*id); });
    // Whether the step count row is shown depends on the chip type, so it is checked again once
    // the cells have their new chip.
    RefreshStepCount();
}

void TerrainSettingManager::OnEditChipClick() {
    // The chip object shown last (none before a chip caption was shown) opens in the chip object library.
    if (!m_ChipObjectConfig) return;
    if (ChipObjectLibManager* library = ChipObjectLibManager::instance.get())
        library->Show(m_ChipObjectConfig->id);
}

void TerrainSettingManager::OnStepCountChanged(const std::string& text) {
    const Selection& cells = SelectedTerrainItems();
    // Ignores the end of an edit that arrives while the row is hidden or nothing is selected; the
    // first cell is dereferenced below and must exist.
    if (text.empty() || !stepCount || !stepCount->ActiveSelf() || cells.empty() || !cells.front()) return;
    if (!IsWholeNumberText(text)) return;
    // Passing the digit test does not ensure a value: a long run of digits can exceed 32 bits, so
    // the parse result is checked too.
    std::optional<int32_t> parsed = engine::text::TryParseInt32(text);
    if (!parsed) return;
    int n = *parsed;
    if (n == cells.front()->stepCount()) return;
    // Out-of-range input is pulled to the nearest bound instead of being refused: 40 becomes 25,
    // and 0 or -3 becomes 1. The field is then rewritten without notifying, so it shows the number
    // that is stored.
    n = std::clamp(n, kMinStepCount, kMaxStepCount);
    if (stepCountInputField) stepCountInputField->SetTextWithoutNotify(std::to_string(n));
    ForEachSelected([n](TerrainItem& cell) { cell.stepCount(n); });
}

// Links exactly two cells, and the selection order sets the direction: the first cell becomes the
// start and the second the end.
void TerrainSettingManager::OnTransportClick() {
    const Selection& cells = SelectedTerrainItems();
    if (cells.size() != 2 || !cells[0] || !cells[1]) {
        ShowTips("请选择两个地形!");
        return;
    }
    TerrainItem& a = *cells[0].get();
    TerrainItem& b = *cells[1].get();
    // Only the first cell's outgoing side and the second cell's incoming side must be free, so
    // chains are possible: with A to B in place, selecting B and then C still links B to C. Both
    // records must exist because their coordinates are read below.
    if (a.teleportEnd().GreaterEqualsThanZero() || b.teleportStart().GreaterEqualsThanZero() || !a.config() ||
        !b.config()) {
        ShowTips("请选择两个空的传送地形!");
        return;
    }
    // The link is stored on both cells, each holding the other's coordinate. ClearTransport relies
    // on this to find the partner from either end, so the two writes belong together.
    a.teleportEnd(b.config()->c);
    b.teleportStart(a.config()->c);
    RefreshTransport();
}

void TerrainSettingManager::ClearTransport() {
    LevelEditorManager* manager = LevelEditorManager::instance.get();
    auto cellAt = [&](Coord c) { return manager ? manager->GetTerrainItemByCoord(c) : nullptr; };
    constexpr Coord kUnset{-1, -1};
    // Clears both ends even if only one is selected. For a link A to B with just B selected, B's
    // start leads to A, whose end is unset before B's own start. With both selected, A's turn
    // already unsets B's start and B's turn finds nothing to do. The partner must be looked up
    // before the cell's own coordinate is overwritten.
    ForEachSelected([&](TerrainItem& cell) {
        if (cell.teleportStart().GreaterEqualsThanZero()) {
            if (TerrainItem* partner = cellAt(cell.teleportStart())) partner->teleportEnd(kUnset);
            cell.teleportStart(kUnset);
        }
        if (cell.teleportEnd().GreaterEqualsThanZero()) {
            if (TerrainItem* partner = cellAt(cell.teleportEnd())) partner->teleportStart(kUnset);
            cell.teleportEnd(kUnset);
        }
    });
    RefreshTransport();
}

// Tries each template with its lowest corner on each marked cell and offers it if the whole
// footprint is marked. With (0,0), (1,0), (0,1) and (1,1) marked, a 2x1 and a 2x2 template fit at
// (0,0), while a 3x1 fits nowhere. A board without area gives no offers.
PropMap TerrainSettingManager::CoverOffers(const std::vector<std::shared_ptr<CoverObjectConfig>>& templates,
                                           int w, int h, const std::vector<Coord>& marked) {
    PropMap offers;
    if (w <= 0 || h <= 0) return offers;
    // Holds one mark per cell, stored column by column: on a board with h = 4, cell (2, 1) is at
    // index 2 * 4 + 1 = 9. The elements are char because vector<bool> could not hand out the plain
    // reference that `cell` returns.
    std::vector<char> grid(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    auto cell = [&](int x, int y) -> char& { return grid[static_cast<size_t>(x) * h + y]; };
    // Marks off the board are skipped, as they would index outside the grid; marking a cell twice
    // has no further effect.
    for (Coord c : marked)
        if (c.x >= 0 && c.y >= 0 && c.x < w && c.y < h) cell(c.x, c.y) = 1;
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y) {
            if (!cell(x, y)) continue;
            for (const auto& shape : templates) {
                if (!shape) continue;
                // The conversion drops any fraction, so a size of 0.5 becomes 0 and is refused by
                // the check below.
                const int sx = static_cast<int>(shape->size.x);
                const int sy = static_cast<int>(shape->size.y);
                // A footprint below one cell would fit anything and cover nothing.
                if (sx < 1 || sy < 1 || x + sx > w || y + sy > h) continue;
                bool fits = true;
                // `fits` is part of both loop conditions, so the first unmarked cell ends the
                // scan. The bounds check above keeps every index inside the grid.
                for (int i = x; fits && i < x + sx; ++i)
                    for (int j = y; fits && j < y + sy; ++j)
                        fits = cell(i, j) != 0;
                // A template may fit at several positions; TryAdd keeps one entry per id.
                if (fits) offers.TryAdd(std::to_string(shape->id), shape->display_name.value_or(""));
            }
        }
    return offers;
}

void TerrainSettingManager::OnCoverSelectClick() {
    LevelEditorDataManager& data = LevelEditorManager::Data();
    LevelConfig* level = data.currentLevel.get();
    if (!level) return;
    std::vector<Coord> marked;
    for (const auto& cell : SelectedTerrainItems())
        if (cell) marked.push_back(cell->coord);
    PropMap offers = CoverOffers(data.coverObjectConfigs, level->w, level->h, marked);
    if (offers.empty()) {
        ShowTips("Invalid Choice!");
        return;
    }
    OpenPicker(offers, [](TerrainSettingManager& panel, const std::string& key) {
        panel.OnSelectedCoverHandle(key);
    });
}

void TerrainSettingManager::OnSelectedCoverHandle(const std::string& key) {
    LevelEditorDataManager& data = LevelEditorManager::Data();
    LevelConfig* level = data.currentLevel.get();
    std::optional<int32_t> id = ParseId(key);
    std::shared_ptr<CoverObjectConfig> shape = id ? data.GetCoverObjectConfigById(*id) : nullptr;
    // The level and the template are looked up again because the choice comes after the picker was
    // opened; if either is missing, neither the caption nor the level changes.
    if (!level || !shape) return;
    SetCaption(coverSelect.get(), shape->display_name.value_or(""));
    // Matches what RefreshCover would show now that a cover touches the selection.
    if (coverSelect) coverSelect->Interactable(false);
    // The new cover takes its coordinates from the cells selected at this moment and its id,
    // rotation, type and size from the template.
    auto cover = std::make_shared<CoverConfig>();
    for (const auto& cell : SelectedTerrainItems())
        if (cell) cover->coords.push_back(cell->coord);
    cover->id = shape->id;
    cover->rotation = shape->rotation;
    cover->type = shape->type;
    cover->sizeX = static_cast<int32_t>(shape->size.x);
    cover->sizeY = static_cast<int32_t>(shape->size.y);
    level->covers.push_back(std::move(cover));
    if (LevelEditorManager* manager = LevelEditorManager::instance.get()) manager->RefreshCover();
}

void TerrainSettingManager::ClearCover() {
    SetCaption(coverSelect.get(), "");
    if (coverSelect) coverSelect->Interactable(true);
    LevelConfig* level = LevelEditorManager::Data().currentLevel.get();
    if (!level) return;
    // Collected before erasing, since SelectedCovers walks the same list that is about to shrink.
    // A cover is removed whole even if only one of its cells is selected.
    std::vector<std::shared_ptr<CoverConfig>> touched = SelectedCovers();
    // Compares pointers rather than ids, so another cover made from the same template elsewhere on
    // the board stays.
    std::erase_if(level->covers, [&](const std::shared_ptr<CoverConfig>& cover) {
        return std::find(touched.begin(), touched.end(), cover) != touched.end();
    });
    if (LevelEditorManager* manager = LevelEditorManager::instance.get()) manager->RefreshCover();
}

// The strings are the names under which the visitor sees the fields. They are independent of the
// member names, so renaming a member does not rename its field, and a new scene reference needs
// its own line here to be visited.
void TerrainSettingManager::Reflect(engine::FieldVisitor& v) {
    v.Field("ContentSetting", ContentSetting);
    v.Field("terrainCoord", terrainCoord);
    v.Field("ActiveToggle", ActiveToggle);
    v.Field("terrainType", terrainType);
    v.Field("gravitySelect", gravitySelect);
    v.Field("puddingToggle", puddingToggle);
    v.Field("ladybirdToggle", ladybirdToggle);
    v.Field("SkillSpawnToggle", SkillSpawnToggle);
    v.Field("GlassWindowToggle", GlassWindowToggle);
    v.Field("PropGeneOnLevelStartToggle", PropGeneOnLevelStartToggle);
    v.Field("chipSelect", chipSelect);
    v.Field("stepCount", stepCount);
    v.Field("stepCountInputField", stepCountInputField);
    v.Field("transportSelect", transportSelect);
    v.Field("transportText", transportText);
    v.Field("coverSelect", coverSelect);
    v.Field("railwaySetting", railwaySetting);
    v.Field("bossSetting", bossSetting);
    v.Field("blockContainer", blockContainer);
    v.Field("surfaceContainer", surfaceContainer);
    v.Field("blockPropertyContainer", blockPropertyContainer);
    v.Field("surfacePropertyContainer", surfacePropertyContainer);
    v.Field("typeItem_Object", typeItem_Object);
    v.Field("propertyItem_EnumObject", propertyItem_EnumObject);
    v.Field("propertyItem_FloatObject", propertyItem_FloatObject);
    v.Field("propertyItem_IntObject", propertyItem_IntObject);
    v.Field("terrainGenerateLibContainer", terrainGenerateLibContainer);
    v.Field("terrainGenerateLibItemObject", terrainGenerateLibItemObject);
}

}  // namespace LevelEditor
