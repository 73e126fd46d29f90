/*
 * Turns button, toggle and dropdown events into edits of the railway records behind the selected
 * cells. OnFirstFrame fills the colour lists and attaches the handlers, and OnDestroyed detaches
 * them. A handler takes the selection as it is at that moment, changes the records and then asks
 * the scene manager to redraw. Handlers that change a platform or a link end with Refresh, which
 * reads the first selected railway record back into the controls. A jump is stored in the records
 * of both its cells, so its edits write to two places.
 */
#include "leveleditor/board/RailwaySetting.h"

#include <algorithm>
#include <type_traits>

#include "engine/Fields.h"
#include "engine/Log.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "leveleditor/MatchUtils.h"
#include "leveleditor/board/TerrainItem.h"
#include "leveleditor/data/LevelEditorDataManager.h"
#include "leveleditor/scene/LevelEditorManager.h"
#include "leveleditor/scene/TipsManager.h"

namespace LevelEditor {

namespace {

// Marks an absent jump end; references are tested with GreaterEqualsThanZero before they are
// followed.
constexpr Coord kUnset{-1, -1};

// The railway record of the cell at `c` in the current level, or null.
RailwayTerrainConfig* RailwayAt(Coord c) {
    LevelConfig* level = LevelEditorManager::Data().currentLevel.get();
    if (!level) return nullptr;
    // The result is borrowed from the level's list and is good only while the record stays there.
    // If two records share a cell, the first one wins.
    for (const auto& r : level->rts)
        if (r && r->c == c) return r.get();
    return nullptr;
}

// The landing cell of `source`'s jump; null, with the warning, when it holds no railway record.
RailwayTerrainConfig* LandingOf(const RailwayTerrainConfig& source) {
    RailwayTerrainConfig* landing = RailwayAt(source.rt);
    if (!landing)
        engine::log::Warning("cell " + source.c.ToString() + ": rail jump target " + source.rt.ToString() +
                             " is not a railway cell");
    return landing;
}

// Adds the handler to the control's event and stores a closure that removes it again by its token.
// A control not set in the scene is skipped, so the panel works with part of its controls.
template <class Control, class Handler>
void Attach(std::vector<std::function<void()>>& detach, engine::Ref<Control>& control, Handler handler) {
    if (!control) return;
    if constexpr (std::is_same_v<Control, engine::ui::Button>) {
        const uint64_t token = control->onClick.AddListener(std::move(handler));
        // The closure holds its own copy of the reference and tests it again, since the control
        // may be gone by the time the panel is destroyed.
        detach.push_back([control = control, token] {
            if (control) control->onClick.RemoveListener(token);
        });
    } else {
        const uint64_t token = control->onValueChanged.AddListener(std::move(handler));
        detach.push_back([control = control, token] {
            if (control) control->onValueChanged.RemoveListener(token);
        });
    }
}

}  // namespace

// Built afresh on each call, so a handler sees the current selection. The pointers are borrowed:
// do not keep them across a change that replaces a cell's record.
std::vector<RailwayTerrainConfig*> RailwaySetting::SelectedRailways() const {
    std::vector<RailwayTerrainConfig*> out;
    if (LevelEditorManager* manager = LevelEditorManager::instance.get())
        for (const auto& view : manager->GetSelectedTerrainItems())
            if (view)
                if (RailwayTerrainConfig* rail = view->railway()) out.push_back(rail);
    return out;
}

void RailwaySetting::OnFirstFrame() {
    // The direction codes are 1 up, 2 down, 3 right and 4 left, the numbering
    // RailwayTransportSetting also uses for its sides. Note that left is 4 and right is 3.
    Attach(m_detach, setUp, [this] { SetDirection(1); });
    Attach(m_detach, setDown, [this] { SetDirection(2); });
    Attach(m_detach, setLeft, [this] { SetDirection(4); });
    Attach(m_detach, setRight, [this] { SetDirection(3); });
    Attach(m_detach, setPlatform, [this](bool on) { OnPlatformValueChanged(on); });
    Attach(m_detach, setJump, [this] { OnJumpClick(); });
    Attach(m_detach, setColor, [this](int position) { OnColorValueChanged(position); });
    Attach(m_detach, clearJump, [this] { OnClearJumpClick(); });
    for (const auto& entry : LevelEditorManager::Data().GetUIInfoConfigs("color_info_config")) {
        if (!entry) continue;
        // The two lists are filled in step: a dropdown position indexes both, so an entry must be
        // added to both or to neither.
        colorDisplayName.push_back(entry->displayName);
        colorName.push_back(entry->name);
    }
    if (setColor) setColor->AddOptions(colorDisplayName);
}

void RailwaySetting::OnDestroyed() {
    for (const auto& detach : m_detach)
        detach();
    m_detach.clear();
}

void RailwaySetting::Refresh() {
    LevelEditorManager* manager = LevelEditorManager::instance.get();
    if (!manager) return;
    RailwayTerrainConfig* rail = nullptr;
    Coord at;
    // Stops at the first selected cell with a railway record. With none selected the controls keep
    // what they showed before.
    for (const auto& view : manager->GetSelectedTerrainItems())
        if (view && (rail = view->railway())) {
            at = view->coord;
            break;
        }
    if (!rail) return;
    // Set without notifying, as is the dropdown below; otherwise showing a record would run the
    // change handlers and write to the whole selection.
    if (setPlatform) setPlatform->SetIsOnWithoutNotify(rail->p != nullptr);
    int position = 0;
    std::string info;
    // A cell can be both a source and a landing. Its outgoing jump is then the one shown, and the
    // incoming one appears only when there is no outgoing jump.
    if (rail->rt.GreaterEqualsThanZero()) {
        // A negative index, as for a colour name outside the catalogue, falls back to the first
        // entry.
        position = std::max(0, MatchUtils::GetListIndex(rail->tc.value_or(""), colorName));
        info = at.ToString() + "-->" + rail->rt.ToString();
    } else if (rail->rts.GreaterEqualsThanZero()) {
        position = std::max(0, MatchUtils::GetListIndex(rail->tsc.value_or(""), colorName));
        info = rail->rts.ToString() + "-->" + at.ToString();
    }
    if (setColor && !colorName.empty()) setColor->SetValueWithoutNotify(position);
    if (jumpInfo) jumpInfo->SetText(info);
}

void RailwaySetting::SetDirection(int dir) {
    for (RailwayTerrainConfig* rail : SelectedRailways())
        rail->dir = dir;
    if (LevelEditorManager* manager = LevelEditorManager::instance.get()) manager->RefreshRailway();
}

void RailwaySetting::OnPlatformValueChanged(bool on) {
    for (RailwayTerrainConfig* rail : SelectedRailways()) {
        // Switching off drops the record's platform together with the chip id and the layer lists
        // stored in it.
        if (on)
            rail->CreatePlatform();
        else
            rail->p = nullptr;
    }
    if (LevelEditorManager* manager = LevelEditorManager::instance.get()) manager->RefreshPlatform();
    Refresh();
}

void RailwaySetting::OnJumpClick() {
    LevelEditorManager* manager = LevelEditorManager::instance.get();
    if (!manager) return;
    auto& selection = manager->GetSelectedTerrainItems();
    if (selection.size() != 2) {
        if (TipsManager* tips = TipsManager::instance.get()) tips->ShowTips("选俩", true);
        return;
    }
    // Selection order gives the jump its direction: the first cell is the source and the second
    // the landing.
    TerrainItem* sourceView = selection[0].get();
    TerrainItem* landingView = selection[1].get();
    RailwayTerrainConfig* source = sourceView ? sourceView->railway() : nullptr;
    RailwayTerrainConfig* landing = landingView ? landingView->railway() : nullptr;
    if (!source || !landing) return;
    // The old partners lose their references back to these two cells, unless they are these two cells.
    if (source->rt.GreaterEqualsThanZero() && source->rt != landing->c)
        if (RailwayTerrainConfig* old = RailwayAt(source->rt); old && old->rts == source->c) {
            // Example: (1,1) jumps to (2,1), and now (1,1) and (5,1) are selected. The record at
            // (2,1) still names (1,1) as its source, so it is unset here before (1,1) is pointed
            // at (5,1). A partner that already names another cell is left alone.
            old->rts = kUnset;
            old->tsc = "";
        }
    if (landing->rts.GreaterEqualsThanZero() && landing->rts != source->c)
        if (RailwayTerrainConfig* old = RailwayAt(landing->rts); old && old->rt == landing->c) {
            old->rt = kUnset;
            old->tc = "";
        }
    // Written after both cuts, because they find the old partners through the values replaced
    // here.
    source->rt = landing->c;
    landing->rts = source->c;
    manager->RefreshTeleport();
    manager->RefreshRailway();
    Refresh();
}

void RailwaySetting::OnColorValueChanged(int position) {
    // With three colours, positions 0 to 2 pass and anything else leaves the records as they are.
    if (position < 0 || static_cast<size_t>(position) >= colorName.size()) return;
    const std::string& name = colorName[static_cast<size_t>(position)];
    for (RailwayTerrainConfig* rail : SelectedRailways()) {
        // Only a source recolours its jump; a selected cell that is merely a landing is passed
        // over.
        if (!rail->rt.GreaterEqualsThanZero()) continue;
        rail->tc = name;
        if (RailwayTerrainConfig* landing = LandingOf(*rail)) landing->tsc = name;
    }
    if (LevelEditorManager* manager = LevelEditorManager::instance.get()) manager->RefreshTeleport();
}

void RailwaySetting::OnClearJumpClick() {
    for (RailwayTerrainConfig* rail : SelectedRailways()) {
        if (!rail->rt.GreaterEqualsThanZero()) continue;
        rail->tc = "";
        // The landing is looked up through `rt`, so this must come before `rt` is unset below.
        if (RailwayTerrainConfig* landing = LandingOf(*rail)) {
            landing->tsc = "";
            landing->rts = kUnset;
        }
        rail->rt = kUnset;
    }
    if (LevelEditorManager* manager = LevelEditorManager::instance.get()) {
        manager->RefreshTeleport();
        manager->RefreshRailway();
    }
    Refresh();
}

void RailwaySetting::Reflect(engine::FieldVisitor& v) {
    v.Field("setUp", setUp);
    v.Field("setDown", setDown);
    v.Field("setLeft", setLeft);
    v.Field("setRight", setRight);
    v.Field("setPlatform", setPlatform);
    v.Field("setJump", setJump);
    v.Field("jumpInfo", jumpInfo);
    v.Field("setColor", setColor);
    v.Field("clearJump", clearJump);
}

}  // namespace LevelEditor
