#pragma once
// SeparatorSetting: the separator sub-panel of the terrain settings. Its eight buttons add or remove a
// separator on one side (top, bottom, left, right) of every selected cell, in selection order. A separator is
// identified by its ordered pair of cells (the lower or left cell first), so one edge holds one separator
// whichever of its two cells it was added from; the neighbour is not checked, so a separator may stand on
// the board's outer edge. Adding asks the type picker for a template of the button's rotation; after every
// change the separator overlays are rebuilt. Main thread only.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "leveleditor/MatchUtils.h"
#include "leveleditor/data/Coord.h"
#include "leveleditor/data/OrderedMap.h"

namespace engine::ui {
class Button;
}

namespace LevelEditor {

class SeparatorSetting : public engine::Component {
public:
    // ---- set in the scene, in declaration order
    engine::Ref<engine::ui::Button> add_up, add_down, add_left, add_right;
    engine::Ref<engine::ui::Button> remove_up, remove_down, remove_left, remove_right;

    // The type picker the add buttons open: the choices (key → shown text, in order) and what to do with the
    // chosen key. The scene's picker (`TypeSelectManager::instance`; with none the add buttons do nothing)
    // unless a test put its own in its place (an empty one gives the scene's back).
    using Picker = std::function<void(const OrderedMap<std::string, std::string>& choices,
                                      std::function<void(const std::string& key)> onChosen)>;
    static void UsePicker(Picker picker);

    // The pair of cells of the edge on `side` (Top, Bottom, Right, Left) of cell c.
    static std::pair<Coord, Coord> EdgeOf(Coord c, Side side);

    void Add(int rotation, Side side);
    // Adds a separator of the template whose id is `key` (decimal) on `side` of every selected cell whose
    // edge holds none yet; a key that is not a number or names no template does nothing.
    void AddChosen(int rotation, Side side, const std::string& key);
    void Remove(Side side);
    bool ExistSeparator(Coord first, Coord second) const;

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void OnFirstFrame() override;
    void OnDestroyed() override;

private:
    std::vector<Coord> SelectedCoords() const;

    std::vector<std::function<void()>> m_detach;  // removes the handlers attached on start
};

}  // namespace LevelEditor
