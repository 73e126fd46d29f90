/*
 * Edits the separators of the current level on one side of the selected cells. A click on an add
 * button opens a picker with the templates of that rotation, and the chosen key comes back later
 * through AddChosen; a remove button acts at once. Both routes turn a cell and a side into an
 * ordered pair with EdgeOf and compare that pair with the stored ones. They end by asking the
 * scene manager to rebuild the separator views.
 */
#include "leveleditor/board/SeparatorSetting.h"

#include <charconv>
#include <memory>

#include "engine/Fields.h"
#include "engine/ui/Selectable.h"
#include "leveleditor/board/TerrainItem.h"
#include "leveleditor/data/LevelEditorDataManager.h"
#include "leveleditor/panels/TypeSelectManager.h"
#include "leveleditor/scene/LevelEditorManager.h"

namespace LevelEditor {

namespace {

// A picker a test put in place of the scene's.
SeparatorSetting::Picker& ThePicker() {
    static SeparatorSetting::Picker picker;
    return picker;
}

// The one the add buttons open: the test's, else the scene's type picker (nothing when the scene has none).
void Pick(const PropMap& choices, std::function<void(const std::string&)> onChosen) {
    if (ThePicker()) {
        ThePicker()(choices, std::move(onChosen));
    } else if (TypeSelectManager* picker = TypeSelectManager::instance.get()) {
        picker->Show(choices, std::move(onChosen));
    }
}

}  // namespace

// The picker is shared by all panels and stays in place until this is called again.
void SeparatorSetting::UsePicker(Picker picker) {
    ThePicker() = std::move(picker);
}

// Both cells of an edge must give the same pair, or duplicates would go unnoticed. The top of
// (2,3) and the bottom of (2,4) both give (2,3), (2,4). An unknown side gives the cell twice.
std::pair<Coord, Coord> SeparatorSetting::EdgeOf(Coord c, Side side) {
    switch (side) {
        case Side::Top:
            return {c, {c.x, c.y + 1}};
        case Side::Bottom:
            return {{c.x, c.y - 1}, c};
        case Side::Right:
            return {c, {c.x + 1, c.y}};
        case Side::Left:
            return {{c.x - 1, c.y}, c};
        default:
            return {c, c};
    }
}

std::vector<Coord> SeparatorSetting::SelectedCoords() const {
    std::vector<Coord> out;
    if (LevelEditorManager* manager = LevelEditorManager::instance.get())
        for (const auto& view : manager->GetSelectedTerrainItems())
            if (view) out.push_back(view->coord);
    return out;
}

void SeparatorSetting::OnFirstFrame() {
    // Holds a reference to the panel's member rather than a copy, so the table must not outlive
    // this function.
    struct Wire {
        engine::Ref<engine::ui::Button>& button;
        std::function<void()> handler;
    };
    // Top and bottom edges use templates of rotation 0, left and right edges those of rotation 90.
    for (const Wire& w :
         {Wire{add_up, [this] { Add(0, Side::Top); }}, Wire{add_down, [this] { Add(0, Side::Bottom); }},
          Wire{add_left, [this] { Add(90, Side::Left); }}, Wire{add_right, [this] { Add(90, Side::Right); }},
          Wire{remove_up, [this] { Remove(Side::Top); }}, Wire{remove_down, [this] { Remove(Side::Bottom); }},
          Wire{remove_left, [this] { Remove(Side::Left); }},
          Wire{remove_right, [this] { Remove(Side::Right); }}}) {
        if (!w.button) continue;
        const uint64_t token = w.button->onClick.AddListener(w.handler);
        m_detach.push_back([button = w.button, token] {
            if (button) button->onClick.RemoveListener(token);
        });
    }
}

void SeparatorSetting::OnDestroyed() {
    for (const auto& detach : m_detach)
        detach();
    m_detach.clear();
}

void SeparatorSetting::Add(int rotation, Side side) {
    // Without a selection the picker would have nothing to act on, so it is not opened.
    if (SelectedCoords().empty()) return;
    OrderedMap<std::string, std::string> choices;
    // Keyed by the id as text, which AddChosen parses back into a number.
    for (const auto& t : LevelEditorManager::Data().separatorObjectConfigs)
        if (t && t->rotation == rotation) choices.Set(std::to_string(t->id), t->display_name.value_or(""));
    // The choice may arrive after the panel is gone, so the callback holds a Ref and tests it
    // instead of using a bare `this`.
    Pick(choices, [self = engine::Ref<SeparatorSetting>(this), rotation, side](const std::string& key) {
        if (self) self->AddChosen(rotation, side, key);
    });
}

void SeparatorSetting::AddChosen(int rotation, Side side, const std::string& key) {
    int id = 0;
    const char* end = key.data() + key.size();
    // The whole key must be consumed: "12" passes, while "12a" stops at the letter and is refused.
    if (key.empty() || std::from_chars(key.data(), end, id).ptr != end) return;
    LevelConfig* level = LevelEditorManager::Data().currentLevel.get();
    if (!level) return;
    auto t = LevelEditorManager::Data().GetSeparatorObjectConfigById(id);
    if (!t) return;
    // The selection is read again here, so cells selected while the picker was open count, not
    // those at the click.
    for (Coord c : SelectedCoords()) {
        auto [first, second] = EdgeOf(c, side);
        // The list is searched anew for each cell, so an edge filled earlier in this loop is also
        // found.
        if (ExistSeparator(first, second)) continue;
        auto separator = std::make_shared<SeparatorConfig>();
        separator->id = t->id;
        separator->type = t->type;
        separator->adjoinCoord = {first, second};
        // The separator keeps the rotation of the button, which the offered templates share.
        separator->rotation = rotation;
        level->separators.push_back(std::move(separator));
    }
    if (LevelEditorManager* manager = LevelEditorManager::instance.get()) manager->RefreshSeparator();
}

void SeparatorSetting::Remove(Side side) {
    const std::vector<Coord> selected = SelectedCoords();
    LevelConfig* level = LevelEditorManager::Data().currentLevel.get();
    if (selected.empty() || !level) return;
    for (Coord c : selected) {
        auto [first, second] = EdgeOf(c, side);
        for (auto it = level->separators.begin(); it != level->separators.end(); ++it)
            if (*it && (*it)->adjoinCoord[0] == first && (*it)->adjoinCoord[1] == second) {
                // Erasing invalidates the iterator, so the loop must end here. At most one
                // separator is removed for each selected cell.
                level->separators.erase(it);
                break;
            }
    }
    if (LevelEditorManager* manager = LevelEditorManager::instance.get()) manager->RefreshSeparator();
}

// The order of the arguments matters: pass a pair made by EdgeOf, as swapped cells do not match.
bool SeparatorSetting::ExistSeparator(Coord first, Coord second) const {
    LevelConfig* level = LevelEditorManager::Data().currentLevel.get();
    if (!level) return false;
    for (const auto& s : level->separators)
        if (s && s->adjoinCoord[0] == first && s->adjoinCoord[1] == second) return true;
    return false;
}

void SeparatorSetting::Reflect(engine::FieldVisitor& v) {
    v.Field("add_up", add_up);
    v.Field("add_down", add_down);
    v.Field("add_left", add_left);
    v.Field("add_right", add_right);
    v.Field("remove_up", remove_up);
    v.Field("remove_down", remove_down);
    v.Field("remove_left", remove_left);
    v.Field("remove_right", remove_right);
}

}  // namespace LevelEditor
