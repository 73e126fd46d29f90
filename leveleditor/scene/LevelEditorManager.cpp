/*
 * Runs the level editor's scene: it picks the level to show, turns mouse and keys into a board
 * selection, and saves, deletes or starts the level. Requests for a level by number go through
 * levelIndex, which snaps to a listed id and hands it to ShowLevel; a successful load there sets
 * the store's currentLevel and calls Refresh, which redraws the board and the panels. The level
 * type, m_LevelIndex and m_New decide whether a request changes anything, so m_New must be set
 * before levelIndex when the same number has to be loaded again.
 */
#include "leveleditor/scene/LevelEditorManager.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "engine/Fields.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/gfx/Camera.h"
#include "engine/input/Input.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "leveleditor/MatchUtils.h"
#include "leveleditor/board/RailwaySetting.h"
#include "leveleditor/board/TerrainItem.h"
#include "leveleditor/data/LevelEditorDataManager.h"
#include "leveleditor/panels/BossSkillEditManager.h"
#include "leveleditor/panels/GenerateLibSettingManager.h"
#include "leveleditor/panels/LevelBaseSettingManager.h"
#include "leveleditor/panels/TerrainSettingManager.h"
#include "leveleditor/scene/LuaCalls.h"
#include "leveleditor/scene/TipsManager.h"

namespace LevelEditor {
namespace {

// Not owned: a store given to UseData must outlive its use here. While this is null, Data falls
// back to the shared instance.
LevelEditorDataManager* s_data = nullptr;
std::shared_ptr<LuaCalls> s_lua;

// The host implementation is made on first use, so calls set through UseLuaCalls before that keep
// it from being created. Setting null there brings the host calls back at the next use.
LuaCalls& Lua() {
    if (!s_lua) s_lua = std::make_shared<LuaHostCalls>();
    return *s_lua;
}

// A level number as typed: a decimal integer with an optional sign and surrounding blanks that fits 32 bits;
// anything else is 0 (which shows the first level).
int ParseLevelNumber(std::string_view text) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    // from_chars accepts a minus sign but not a plus, so the plus is taken off first: " +12 " is
    // trimmed to "+12" and gives 12.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end check rejects text with a tail, so "12a" gives 0 rather than 12, and the error code
    // catches numbers too big for an int.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return 0;
    return value;
}

}  // namespace

engine::Ref<LevelEditorManager> LevelEditorManager::instance;

LevelEditorDataManager& LevelEditorManager::Data() {
    return s_data ? *s_data : LevelEditorDataManager::Instance();
}
void LevelEditorManager::UseData(LevelEditorDataManager* store) {
    s_data = store;
}
void LevelEditorManager::UseLuaCalls(std::shared_ptr<LuaCalls> calls) {
    s_lua = std::move(calls);
}

// ---------------------------------------------------------------- lifecycle

void LevelEditorManager::OnCreate() {
    instance = this;
    LevelEditorDataManager& data = Data();
    // A failure here does not stop the setup. The message is kept and shown as a tip in
    // OnFirstFrame, after the first level has been chosen.
    try {
        data.InitConfig();
    } catch (const std::exception& e) {
        m_catalogueError = e.what();
        engine::log::Warning(std::string("Catalogue error: ") + e.what());
    }
    m_TerrainItems.clear();
    m_TerrainOrder.clear();
    m_SelectedTerrains.clear();
    m_CoverItems.clear();
    m_BigBlockItems.clear();
    m_SeparatorItems.clear();
    m_BossItems.clear();
    m_ItemOffset = ItemSize * 0.5f;

    // Every level type of the store is listed, whatever the type catalogue names: the catalogue only gives
    // the dropdown its options.
    std::vector<std::string> options;
    // Options are added in the order of levelTypeConfig because SelectLevelType uses the option's
    // position as an index into that list. A type with id 3 and no display name is listed as "3".
    for (const UITypeConfig& type : data.levelTypeConfig)
        options.push_back(type.displayName.value_or(std::to_string(type.id)));
    for (auto& [type, config] : data.levelTypeDic) {
        // Each type has its own try, so one that cannot be read does not keep the others from
        // being listed.
        try {
            data.LoadAllLevelId(type);
        } catch (const std::exception& e) {
            engine::log::Warning("level type " + std::to_string(type) + ": " + e.what());
        }
    }
    // Id 0 is the debug level, which ListedIds leaves out. The two loads are tried separately, so
    // a missing one does not prevent the other.
    for (int id : {0, 1}) {
        try {
            data.LoadLevelConfig(m_LevelType, id);
        } catch (const std::exception& e) {
            engine::log::Warning("level_" + std::to_string(id) + ": " + e.what());
        }
    }

    // The listeners hold a Ref and test it before use, so a late event does not call into a
    // manager that is gone.
    engine::Ref<LevelEditorManager> self(this);
    if (engine::ui::InputField* input = LevelIndexInput.get())
        m_listeners.push_back(input->onEndEdit.AddListener([self](const std::string& text) {
            if (self) self->OnLevelIndexInputValueChanged(text);
        }));
    if (engine::ui::Dropdown* dropdown = drop_levelType.get()) {
        dropdown->AddOptions(options);
        m_listeners.push_back(dropdown->onValueChanged.AddListener([self](int option) {
            if (self) self->SelectLevelType(option);
        }));
        // Set after the listener is attached, so a change reported by the dropdown reaches
        // SelectLevelType.
        dropdown->Value(0);
    }
}

void LevelEditorManager::OnFirstFrame() {
    LevelEditorDataManager& data = Data();
    if (ListedIds().empty()) {
        NewLevel();
    } else if (!data.currentLevel) {
        levelIndex(1);
    } else {
        // The id is copied before the dropdown is touched, since a change of type can replace
        // currentLevel. The final levelIndex call then goes back to the level that was current on
        // entry.
        const int id = data.currentLevel->id;
        std::vector<int> typeIds;
        for (const UITypeConfig& type : data.levelTypeConfig)
            typeIds.push_back(type.id);
        if (engine::ui::Dropdown* dropdown = drop_levelType.get())
            dropdown->Value(MatchUtils::GetListIndex(data.currentLevel->t, typeIds));
        levelIndex(id);
    }
    if (!m_catalogueError.empty()) ShowTips("Catalogue error: " + m_catalogueError, true);
}

void LevelEditorManager::OnDestroyed() {
    if (engine::ui::InputField* input = LevelIndexInput.get())
        for (uint64_t token : m_listeners)
            input->onEndEdit.RemoveListener(token);
    if (engine::ui::Dropdown* dropdown = drop_levelType.get())
        for (uint64_t token : m_listeners)
            dropdown->onValueChanged.RemoveListener(token);
    m_listeners.clear();
    // Cleared only when it still points here, so a manager created later keeps its registration.
    if (instance.get() == this) instance = nullptr;
}

// ---------------------------------------------------------------- level type and number

std::vector<int> LevelEditorManager::ListedIds() const {
    // Returns the ids of the current level type in ascending order, without the debug level 0. The
    // binary searches in levelIndex, PrevLevel, NextLevel and DeleteRoutine depend on this order.
    std::vector<int> ids;
    if (const LevelTypeConfig* type = Data().levelTypeDic.Find(m_LevelType))
        for (const auto& [id, level] : type->levelConfigs)
            if (id > 0) ids.push_back(id);
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Switches type and shows the listed level nearest to the current number in it. The type has to
// change before levelIndex runs, because ListedIds and ShowLevel read it.
void LevelEditorManager::levelType(int type) {
    if (type == m_LevelType) return;
    const int previous = m_LevelType;
    const std::shared_ptr<LevelConfig> shown = Data().currentLevel;
    m_LevelType = type;
    // Forces a load even when the number stays the same: level 2 of the new type is a different
    // level from level 2 of the old one.
    m_New = true;
    levelIndex(m_LevelIndex);
    // A level of the new type that could not be loaded leaves the previous level shown, and with it its type.
    if (shown && Data().currentLevel == shown) {
        m_LevelType = previous;
        m_New = false;
        std::vector<int> typeIds;
        for (const UITypeConfig& t : Data().levelTypeConfig)
            typeIds.push_back(t.id);
        // Set without notification, as an event from here would start another type change.
        if (engine::ui::Dropdown* dropdown = drop_levelType.get())
            dropdown->SetValueWithoutNotify(MatchUtils::GetListIndex(previous, typeIds));
    }
}

// Shows the smallest listed id that is not below the value, or the last one if there is none. With
// ids 1, 2 and 5, a value of 3 gives 5, 9 gives 5, and 0 gives 1. With no ids, a new level is made
// instead.
void LevelEditorManager::levelIndex(int value) {
    const std::vector<int> ids = ListedIds();
    if (ids.empty()) {
        NewLevel();
        return;
    }
    auto above = std::lower_bound(ids.begin(), ids.end(), value);
    const int index = above != ids.end() ? *above : ids.back();
    // Asking for the number already shown does nothing unless m_New demands a load.
    if (index == m_LevelIndex && !m_New) return;
    ShowLevel(index);
}

// Loads first and changes the manager's state only once a level is in hand, so a failure leaves
// m_LevelIndex and the shown level as they were. Returns false on failure, even when a new level
// was put up in its place.
bool LevelEditorManager::ShowLevel(int id) {
    LevelEditorDataManager& data = Data();
    std::shared_ptr<LevelConfig> level;
    std::string reason;
    try {
        level = data.GetLevelConfig(m_LevelType, id);
        if (!level) reason = "no level in the file";
    } catch (const std::exception& e) {
        reason = e.what();
    }
    if (!level) {
        const std::string message = "Load failed: level_" + std::to_string(id) + ": " + reason;
        engine::log::Warning(message);
        // With nothing on screen there is no level to fall back on, so a new one is made.
        // Otherwise the input field, which may hold the rejected number, is put back to the level
        // still shown.
        if (!data.currentLevel) {
            m_New = true;
            NewLevel();
        } else if (engine::ui::InputField* input = LevelIndexInput.get()) {
            const bool debug = data.currentLevel == data.debugLevelConfig && data.currentLevel->id == 0;
            input->SetTextWithoutNotify(debug ? "DEBUG" : std::to_string(data.currentLevel->id));
        }
        ShowTips(message, true);
        return false;
    }
    m_New = false;
    m_LevelIndex = id;
    // The old cells are unmarked before currentLevel is replaced and Refresh runs.
    CancelSelection();
    if (TotalLevelCount) TotalLevelCount->SetText("Total: " + std::to_string(ListedIds().size()));
    data.currentLevel = level;
    if (LevelIndexInput) LevelIndexInput->SetTextWithoutNotify(std::to_string(level->id));
    Refresh();
    return true;
}

// Takes the number after the highest listed one and does not fill gaps: ids 1, 2 and 5 lead to 6,
// and an empty list to 1. The level is put in the store's list in memory here; SaveRoutine is what
// hands it over for saving.
void LevelEditorManager::NewLevel() {
    const std::vector<int> ids = ListedIds();
    const int id = ids.empty() ? 1 : ids.back() + 1;
    LevelTypeConfig* type = Data().levelTypeDic.Find(m_LevelType);
    if (!type) {
        engine::log::Warning("NewLevel: unknown level type " + std::to_string(m_LevelType));
        return;
    }
    type->levelConfigs.Set(id, std::make_shared<LevelConfig>(m_LevelType, id, 3, 3));
    // The new id can equal m_LevelIndex, for instance when the last remaining level 1 was deleted,
    // and levelIndex would then skip it without this flag.
    m_New = true;
    levelIndex(id);
}

void LevelEditorManager::FirstLevel() {
    const std::vector<int> ids = ListedIds();
    levelIndex(ids.empty() ? 1 : ids.front());
}

void LevelEditorManager::LastLevel() {
    const std::vector<int> ids = ListedIds();
    levelIndex(ids.empty() ? 1 : ids.back());
}

void LevelEditorManager::PrevLevel() {
    const std::vector<int> ids = ListedIds();
    // Finds the first id not below the current one, so the entry before it is the largest smaller
    // id, even if the current number is no longer listed. With 1, 2 and 5, going back from 5 gives
    // 2, and from 1 it stays at 1.
    auto below = std::lower_bound(ids.begin(), ids.end(), m_LevelIndex);
    levelIndex(below == ids.begin() ? (ids.empty() ? 1 : ids.front()) : *(below - 1));
}

void LevelEditorManager::NextLevel() {
    const std::vector<int> ids = ListedIds();
    // The first id strictly above the current one, so gaps are jumped: with 1, 2 and 5, going on
    // from 2 gives 5. At the end the last id is asked for again, and an empty list leads to a new
    // level through levelIndex.
    auto above = std::upper_bound(ids.begin(), ids.end(), m_LevelIndex);
    levelIndex(above == ids.end() ? (ids.empty() ? 1 : ids.back()) : *above);
}

void LevelEditorManager::SelectLevelType(int option) {
    const auto& types = Data().levelTypeConfig;
    // An index outside the list, such as -1, is ignored and the type stays as it is.
    if (option < 0 || static_cast<size_t>(option) >= types.size()) return;
    levelType(types[static_cast<size_t>(option)].id);
}

void LevelEditorManager::OnLevelIndexInputValueChanged(const std::string& text) {
    levelIndex(ParseLevelNumber(text));
}

// ---------------------------------------------------------------- refreshes

void LevelEditorManager::Refresh() {
    // Board parts are rebuilt before the panels are refreshed. A panel without an instance is
    // skipped, so a scene may leave some out.
    RefreshTerrain();
    RefreshBigBlock();
    RefreshCover();
    RefreshSeparator();
    RefreshBoss();
    if (GenerateLibSettingManager* libs = GenerateLibSettingManager::instance.get()) {
        libs->RefreshInitGenerateLib();
        libs->RefreshGenerateLib();
    }
    if (TerrainSettingManager* panel = TerrainSettingManager::instance()) panel->Refresh();
    // The base settings come to the front with every level shown.
    if (LevelBaseSettingManager* base = LevelBaseSettingManager::instance.get()) {
        base->Refresh();
        base->Show();
    }
}

void LevelEditorManager::ShowTerrainSettingPanel() {
    if (TerrainSettingManager* panel = TerrainSettingManager::instance()) panel->Show();
}

void LevelEditorManager::ShowBaseSettingPanel() {
    if (LevelBaseSettingManager* panel = LevelBaseSettingManager::instance.get()) panel->Show();
}

void LevelEditorManager::ShowGenerateLibPanel() {
    if (GenerateLibSettingManager* panel = GenerateLibSettingManager::instance.get()) panel->Show();
}

void LevelEditorManager::ShowBossSkillEditPanel() {
    if (BossSkillEditManager* panel = BossSkillEditManager::instance.get()) panel->Show();
}

void LevelEditorManager::CheckAndRefreshTerrainSettingPanel() {
    if (TerrainSettingManager* panel = TerrainSettingManager::instance()) panel->Check2Refresh();
    // The railway sub-panel follows the selection too (the terrain settings panel only shows or hides it).
    if (auto* railway = engine::scene::FindFirst<RailwaySetting>()) railway->Refresh();
}

void LevelEditorManager::RefreshAllChip() {
    for (const auto& view : m_TerrainOrder)
        if (view) view->OnChipUpdate();
}

void LevelEditorManager::OnGenerateLibDeleted(int id) {
    LevelConfig* level = Data().currentLevel.get();
    if (!level) return;
    // The id is removed from the level's records first and the cells are updated afterwards, so
    // that they draw from lists that no longer hold it.
    auto strip = [id](TerrainConfig& record) { std::erase(record.gls, id); };
    for (const auto& r : level->gts)
        if (r) strip(*r);
    for (const auto& r : level->rts)
        if (r) strip(*r);
    for (const auto& view : m_TerrainOrder)
        if (view && view->config()) {
            view->OnGenerateLibUpdate();
            view->OnChipUpdate();
        }
}

// ---------------------------------------------------------------- board input

void LevelEditorManager::CancelSelection() {
    // Removes the marks but leaves the cells in m_SelectedTerrains. A caller starting a new
    // selection must clear the list itself, as BoardInput does.
    for (const auto& view : m_SelectedTerrains)
        if (view) view->CancelSelected();
}

// Keeps a cell's mark and its place in the list in step, comparing by address. The view must not
// be null.
void LevelEditorManager::ToggleSelected(TerrainItem* view) {
    auto it = std::find_if(m_SelectedTerrains.begin(), m_SelectedTerrains.end(),
                           [view](const auto& v) { return v.get() == view; });
    if (it != m_SelectedTerrains.end()) {
        view->CancelSelected();
        m_SelectedTerrains.erase(it);
    } else {
        view->Selected();
        m_SelectedTerrains.emplace_back(view);
    }
}

TerrainItem* LevelEditorManager::CellUnderPointer() const {
    // The pointer position goes to the physics query without conversion through the camera, so
    // cell colliders have to lie in the same coordinates as the mouse.
    const engine::Vec3 mouse = engine::input::MousePosition();
    engine::Collider2D* hit = engine::Physics2D::OverlapPoint({mouse.x, mouse.y});
    return hit ? hit->Owner().GetComponent<TerrainItem>() : nullptr;
}

void LevelEditorManager::OnFrame() {
    // Board input runs before the Ctrl state is updated, so a Ctrl press in the same frame as a
    // click counts from the next frame on.
    if (!isBlockInput && !m_IsBusy) BoardInput();
    // Multi-choice follows Left Ctrl also while input is blocked, so a release then is not lost.
    if (engine::input::GetKeyDown(engine::input::Key::LeftControl)) m_IsMultiChoice = true;
    if (engine::input::GetKeyUp(engine::input::Key::LeftControl)) m_IsMultiChoice = false;
}

// Blocks are counted so that several users can overlap: after two adds and one remove, input is
// still blocked. Each add needs its own RemoveInputBlock.
void LevelEditorManager::AddInputBlock() {
    ++m_InputBlocks;
    isBlockInput = true;
}

void LevelEditorManager::RemoveInputBlock() {
    // An extra remove stops at zero, so it cannot cancel out a later block.
    if (m_InputBlocks > 0) --m_InputBlocks;
    isBlockInput = m_InputBlocks > 0;
}

void LevelEditorManager::BoardInput() {
    using engine::input::Key;
    // A press selects one cell alone, or toggles it while Left Ctrl is held. The cell is
    // remembered as the current target so that the drag step below, which runs in the same frame,
    // does not toggle it straight back.
    if (engine::input::GetMouseButtonDown(0) && engine::ui::PointerOverUi())
        if (TerrainItem* hit = CellUnderPointer()) {
            m_CurrentSeletedTarget = hit;
            if (!m_IsMultiChoice) {
                CancelSelection();
                m_SelectedTerrains.clear();
                hit->Selected();
                m_SelectedTerrains.emplace_back(hit);
            } else {
                ToggleSelected(hit);
            }
            CheckAndRefreshTerrainSettingPanel();
        }
    if (engine::input::GetMouseButton(0) && engine::ui::PointerOverUi())
        if (TerrainItem* hit = CellUnderPointer(); hit && hit != m_CurrentSeletedTarget.get()) {
            ToggleSelected(hit);
            CheckAndRefreshTerrainSettingPanel();
            m_CurrentSeletedTarget = hit;
        }
    // Forgetting the target on release lets a later drag that starts off the cells toggle this
    // same cell.
    if (engine::input::GetMouseButtonUp(0)) m_CurrentSeletedTarget = nullptr;
    if (engine::input::GetKeyDown(Key::F2) && !m_SelectedTerrains.empty()) {
        // Walks a copy, so the loop stays valid if switching a cell on or off alters the
        // selection.
        for (const auto& view : std::vector<engine::Ref<TerrainItem>>(m_SelectedTerrains))
            if (view) view->isActive(!view->isActive());
        CheckAndRefreshTerrainSettingPanel();
    }
    if (engine::input::GetKeyDown(Key::F1)) {
        LevelEditorDataManager& data = Data();
        if (!data.debugLevelConfig) {
            engine::log::Warning("Debug Level Not Found.");
        } else {
            // The debug level is shown without ShowLevel, and m_LevelIndex keeps its value, so
            // PrevLevel and NextLevel still count from the last numbered level.
            CancelSelection();
            data.currentLevel = data.debugLevelConfig;
            if (LevelIndexInput) LevelIndexInput->SetTextWithoutNotify("DEBUG");
            Refresh();
        }
    }
}

// ---------------------------------------------------------------- save, delete, run

void LevelEditorManager::ShowTips(const std::string& text, bool showCloseBtn) {
    // Without a tips panel, m_IsBusy takes its place and holds back board input until HideTips is
    // called.
    if (TipsManager* tips = TipsManager::instance.get())
        tips->ShowTips(text, showCloseBtn);
    else
        m_IsBusy = true;
}

void LevelEditorManager::HideTips() {
    if (TipsManager* tips = TipsManager::instance.get())
        tips->HideTips();
    else
        m_IsBusy = false;
}

void LevelEditorManager::SaveLevel() {
    StartRoutine(SaveRoutine());
}
void LevelEditorManager::DeleteLevel() {
    StartRoutine(DeleteRoutine());
}

engine::Routine LevelEditorManager::SaveRoutine() {
    // The routine keeps its own shared pointer, so the level stays alive across the wait even if
    // another one is shown meanwhile.
    std::shared_ptr<LevelConfig> level = Data().currentLevel;
    if (!level) co_return;
    ShowTips("Processing", false);
    std::string error;
    try {
        Data().SaveLevelConfig(*level);
    } catch (const std::exception& e) {
        error = e.what();
    }
    co_await engine::Seconds{0.1f};
    HideTips();
    // The error is reported after the wait because HideTips would otherwise close its message
    // along with "Processing".
    if (!error.empty()) {
        engine::log::Error("Save failed: " + error);
        ShowTips("Save failed: " + error, true);
    }
}

engine::Routine LevelEditorManager::DeleteRoutine() {
    ShowTips("Processing", false);
    LevelEditorDataManager& data = Data();
    std::shared_ptr<LevelConfig> level = data.currentLevel;
    if (!level) {
        HideTips();
        co_return;
    }
    // Id and type are copied before the wait, so a level or type chosen in the meantime cannot
    // redirect the file deletion.
    const int id = level->id;
    const int type = m_LevelType;
    // The record leaves the list before its file is deleted. If the file cannot be removed, the
    // failure is logged and the level stays out of the list in memory.
    if (LevelTypeConfig* config = data.levelTypeDic.Find(type)) config->levelConfigs.Erase(id);
    if (id == 0) data.debugLevelConfig = nullptr;
    co_await engine::Seconds{0.1f};
    try {
        data.DeleteLevelFile(type, id);
    } catch (const std::exception& e) {
        engine::log::Error("Delete failed: level_" + std::to_string(id) + ".json: " + e.what());
    }
    HideTips();
    // The deleted level must not stay shown (a later save would write it back): the next listed id above it,
    // else the largest below, else a new level.
    const std::vector<int> ids = ListedIds();
    if (ids.empty()) {
        NewLevel();
    } else {
        // With 1, 2 and 5 listed before the deletion, deleting 2 shows 5 and deleting 5 shows 2.
        auto above = std::upper_bound(ids.begin(), ids.end(), id);
        // Needed when the debug level is deleted: the search from 0 gives the first id, say 1, and
        // if m_LevelIndex is already 1, levelIndex would return and leave the deleted level on
        // screen.
        m_New = true;
        levelIndex(above != ids.end() ? *above : ids.back());
    }
}

void LevelEditorManager::RunLevel() {
    const std::shared_ptr<LevelConfig>& level = Data().currentLevel;
    if (!level) return;
    LuaCalls& lua = Lua();
    // Both settings are written before the scene change is requested, so they are in place when
    // the match scene starts. The type comes from the level itself, not from m_LevelType.
    lua.SetSetting("level_id", std::to_string(level->id));
    lua.SetSetting("level_type", std::to_string(level->t));
    if (!lua.CallGlobal("SceneMgr.ChangeScene", {"Match"})) engine::log::Warning("RunLevel: no Lua state");
}

// Passes the scene links and the settings to the visitor by name. Working state such as the
// selection and the current number is not passed, and a new member needs its own line here to be
// visited.
void LevelEditorManager::Reflect(engine::FieldVisitor& v) {
    v.Field("MainCamera", MainCamera);
    v.Field("terrainItemContainer", terrainItemContainer);
    v.Field("coverItemContainer", coverItemContainer);
    v.Field("bigBlockContainer", bigBlockContainer);
    v.Field("separatorItemContainer", separatorItemContainer);
    v.Field("bossItemContainer", bossItemContainer);
    v.Field("LevelIndexInput", LevelIndexInput);
    v.Field("TotalLevelCount", TotalLevelCount);
    v.Field("drop_levelType", drop_levelType);
    v.Field("ItemObject", ItemObject);
    v.Field("coverObject", coverObject);
    v.Field("bigBlockObject", bigBlockObject);
    v.Field("separatorObject", separatorObject);
    v.Field("bossChessBoardObject", bossChessBoardObject);
    v.Field("ItemSize", ItemSize);
    v.Field("isBlockInput", isBlockInput);
}

}  // namespace LevelEditor
