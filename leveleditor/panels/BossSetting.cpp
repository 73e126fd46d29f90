/*
 * Places bosses on the selected cells, names the one already there, and takes placements away
 * again. A select click sorts and checks the selection, offers the library entries of matching
 * size in the picker, and the picker's answer adds a placement to the level's boss list. Every
 * change to that list is followed by a board refresh through the controller. The selection is the
 * controller's own list, reached by pointer, so sorting it here reorders it for the controller
 * too. Refresh has to run before entries can be offered or named, because it is what stores the
 * level used for library lookups.
 */
#include "leveleditor/panels/BossSetting.h"

#include <algorithm>
#include <optional>

#include "engine/Fields.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/text/Format.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "leveleditor/board/TerrainItem.h"
#include "leveleditor/data/LevelEditorDataManager.h"
#include "leveleditor/panels/TypeSelectManager.h"
#include "leveleditor/scene/LevelEditorManager.h"
#include "leveleditor/scene/TipsManager.h"

namespace LevelEditor {

namespace {
const char* const kFree = "设置Boss";
}  // namespace

void BossSetting::OnCreate() {
    // The controller is created before the panels, so its selection list is there to be taken.
    if (LevelEditorManager* manager = LevelEditorManager::instance.get())
        m_SelectedTerrainItems = &manager->GetSelectedTerrainItems();
    // The handlers keep a Ref and test it on each call, so a click that outlives the control does
    // nothing.
    engine::Ref<BossSetting> self(this);
    if (bttnSelectBoss)
        m_selectListener = bttnSelectBoss->onClick.AddListener([self] {
            if (self) self->OnBttnSelectBossClick();
        });
    if (bttnClearBoss)
        m_clearListener = bttnClearBoss->onClick.AddListener([self] {
            if (self) self->OnBttnClearBossClick();
        });
}

void BossSetting::OnDestroyed() {
    // A token of 0 means the listener was never added, for instance because the button is not set
    // in the scene. The buttons are tested too, since they may be gone before this control is.
    if (bttnSelectBoss && m_selectListener) bttnSelectBoss->onClick.RemoveListener(m_selectListener);
    if (bttnClearBoss && m_clearListener) bttnClearBoss->onClick.RemoveListener(m_clearListener);
    m_selectListener = m_clearListener = 0;
}

// Fetches the list again when the controller was not yet there in OnCreate. The result is null
// while there is still no controller, so callers test it before use.
std::vector<engine::Ref<TerrainItem>>* BossSetting::Selection() {
    if (!m_SelectedTerrainItems)
        if (LevelEditorManager* manager = LevelEditorManager::instance.get())
            m_SelectedTerrainItems = &manager->GetSelectedTerrainItems();
    return m_SelectedTerrainItems;
}

// The level is stored first because the button state and the entry names are read from it.
void BossSetting::Refresh() {
    m_LevelConfig = LevelEditorManager::Data().currentLevel;
    RefreshBttnSelectInfo();
}

// Reads the current level afresh instead of the stored one. The result is a separate vector of
// shared pointers, so a caller may erase from the boss list while walking it.
std::vector<std::shared_ptr<BossObjectConfig>> BossSetting::TouchedPlacements() {
    std::vector<std::shared_ptr<BossObjectConfig>> touched;
    LevelConfig* level = LevelEditorManager::Data().currentLevel.get();
    auto* selection = Selection();
    if (!level || !level->bossInfoConfig || !selection) return touched;
    for (const auto& placement : level->bossInfoConfig->bossList) {
        if (!placement) continue;
        // Asked once per placement, so a boss on four cells with two of them selected is still
        // listed once.
        const bool holds = std::any_of(selection->begin(), selection->end(), [&](const auto& view) {
            return view && std::find(placement->coords.begin(), placement->coords.end(), view->coord) !=
                               placement->coords.end();
        });
        if (holds) touched.push_back(placement);
    }
    return touched;
}

// Sets the text and the lock together, so a label naming a boss cannot be left with an open
// button. The lock is applied even if the button has no text child.
void BossSetting::SetLabel(const std::string& text, bool interactable) {
    if (!bttnSelectBoss) return;
    if (auto* label = bttnSelectBoss->Owner().GetComponentInChildren<engine::ui::Text>(true))
        label->SetText(text);
    bttnSelectBoss->Interactable(interactable);
}

// The number of touched placements decides the state: none gives the free label and an open
// button, one gives that entry's name, two or more give dashes. Only the first case leaves the
// button open, which keeps a second boss from being placed over an occupied cell.
void BossSetting::RefreshBttnSelectInfo() {
    const bool hasBoss =
        m_LevelConfig && m_LevelConfig->bossInfoConfig && m_LevelConfig->bossInfoConfig->hasBoss;
    if (bttnRoot) bttnRoot->SetActive(hasBoss);
    std::vector<std::shared_ptr<BossObjectConfig>> touched = TouchedPlacements();
    if (touched.size() == 1)
        SetSelectBossInfoById(touched.front()->libId);
    else if (touched.size() > 1)
        SetLabel("--", false);
    else
        SetLabel(kFree, true);
}

void BossSetting::SetSelectBossInfoById(int32_t id) {
    std::shared_ptr<BossLibObjectConfig> found;
    if (m_LevelConfig && m_LevelConfig->bossInfoConfig)
        for (const auto& entry : m_LevelConfig->bossInfoConfig->bossLib)
            if (entry && entry->id == id) found = entry;  // the last one wins
    // A placement can name an id that the library does not hold. The button is then locked with a
    // blank label, because the cells are still occupied.
    if (!found) {
        engine::log::Error("No find Id in bosslib:" + std::to_string(id));
        SetLabel("", false);
        return;
    }
    SetLabel(found->name.value_or(""), false);
}

// Nothing is placed here: the method only checks the shape and opens the picker, and the placement
// is made in OnSelectedBossLibObjectHandle.
void BossSetting::OnBttnSelectBossClick() {
    auto* selection = Selection();
    if (!selection) return;
    std::stable_sort(selection->begin(), selection->end(), [](const auto& a, const auto& b) {
        if (!a || !b) return static_cast<bool>(a) && !b;  // gone views last
        return a->coord.y < b->coord.y || (a->coord.y == b->coord.y && a->coord.x < b->coord.x);
    });
    auto invalid = [] {
        if (TipsManager* tips = TipsManager::instance.get()) tips->ShowTips("Invalid Choice!", true);
    };
    // Gone views are rejected before the bounds are computed, since the code below dereferences
    // every view, and the emptiness test guards front().
    const bool complete = std::all_of(selection->begin(), selection->end(), [](const auto& v) { return v; });
    if (selection->empty() || !complete) return invalid();
    int minX = selection->front()->coord.x, maxX = minX, minY = selection->front()->coord.y, maxY = minY;
    for (const auto& view : *selection) {
        minX = std::min(minX, view->coord.x), maxX = std::max(maxX, view->coord.x);
        minY = std::min(minY, view->coord.y), maxY = std::max(maxY, view->coord.y);
    }
    // Both ends count, hence the + 1: cells from x 2 to 3 and y 1 to 2 give 2 columns and 2 rows.
    const int columns = maxX - minX + 1, rows = maxY - minY + 1;
    // A gap shows up as a wrong count: an L of three cells has 2 x 2 bounds, and 4 is not 3. The
    // product is taken in long long so that it cannot overflow int.
    if (static_cast<long long>(columns) * rows != static_cast<long long>(selection->size())) return invalid();
    // The count alone would accept a duplicate that hides a hole, so each sorted cell is compared
    // with its expected place. With minX 2, minY 1 and 2 columns, index 2 must be x = 2 + 2 % 2 =
    // 2 and y = 1 + 2 / 2 = 2.
    for (size_t k = 0; k < selection->size(); ++k) {
        const Coord c = (*selection)[k]->coord;
        if (c.x != minX + static_cast<int>(k) % columns || c.y != minY + static_cast<int>(k) / columns)
            return invalid();
    }
    PropMap choices;
    LevelEditorDataManager& data = LevelEditorManager::Data();
    if (m_LevelConfig && m_LevelConfig->bossInfoConfig)
        for (const auto& entry : m_LevelConfig->bossInfoConfig->bossLib) {
            if (!entry) continue;
            std::shared_ptr<BossTypeObjectConfig> type = data.GetBossTypeObjectConfigById(entry->bossTypeId);
            if (!type) {
                engine::log::Warning("BossSetting: boss library entry " + std::to_string(entry->id) +
                                     " names no boss type " + std::to_string(entry->bossTypeId));
                continue;
            }
            // The type's size is held as floats and compared exactly, so only a whole-number size
            // can match. Width and height are not interchangeable: a 2 x 3 selection does not
            // offer a 3 x 2 boss.
            if (type->size.x == static_cast<float>(columns) && type->size.y == static_cast<float>(rows))
                choices.TryAdd(std::to_string(entry->id), entry->name.value_or(""));
        }
    if (TypeSelectManager* picker = TypeSelectManager::instance.get())
        picker->Show(choices, [self = engine::Ref<BossSetting>(this)](const std::string& key) {
            if (self) self->OnSelectedBossLibObjectHandle(key);
        });
}

// The key is the library id as text, as the click handler wrote it. A key that is no integer
// changes nothing.
void BossSetting::OnSelectedBossLibObjectHandle(const std::string& key) {
    std::optional<int32_t> id = engine::text::TryParseInt32(key);
    auto* selection = Selection();
    if (!id || !selection || !m_LevelConfig || !m_LevelConfig->bossInfoConfig) return;
    SetSelectBossInfoById(*id);
    // The placement stores the library id and its cells only, so a renamed entry shows its new
    // name at the next refresh.
    auto placement = std::make_shared<BossObjectConfig>();
    placement->libId = *id;
    for (const auto& view : *selection)
        if (view) placement->coords.push_back(view->coord);
    m_LevelConfig->bossInfoConfig->bossList.push_back(placement);
    if (LevelEditorManager* manager = LevelEditorManager::instance.get()) manager->RefreshBoss();
}

void BossSetting::OnBttnClearBossClick() {
    SetLabel(kFree, true);
    LevelConfig* level = LevelEditorManager::Data().currentLevel.get();
    // Erasing compares pointers, not contents, so another placement of the same library entry
    // elsewhere on the board stays.
    if (level && level->bossInfoConfig)
        for (const auto& placement : TouchedPlacements())
            std::erase(level->bossInfoConfig->bossList, placement);
    if (LevelEditorManager* manager = LevelEditorManager::instance.get()) manager->RefreshBoss();
}

void BossSetting::Reflect(engine::FieldVisitor& v) {
    v.Field("bttnRoot", bttnRoot);
    v.Field("bttnSelectBoss", bttnSelectBoss);
    v.Field("bttnClearBoss", bttnClearBoss);
}

}  // namespace LevelEditor
