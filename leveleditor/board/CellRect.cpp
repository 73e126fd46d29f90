/*
 * Reduces a list of cells to its bounding rectangle and converts that to pixels for the overlay
 * views.
 */
#include "leveleditor/board/CellRect.h"

#include <algorithm>

#include "leveleditor/data/LevelEditorDataManager.h"
#include "leveleditor/scene/LevelEditorManager.h"

bool CellRect::Of(const std::vector<Coord>& cells, CellRect& out) {
    if (cells.empty()) return false;
    // Starting from a real cell keeps (0, 0) out of the bounds when no cell lies there.
    out.min = out.max = cells.front();
    for (const Coord& c : cells) {
        out.min = {std::min(out.min.x, c.x), std::min(out.min.y, c.y)};
        out.max = {std::max(out.max.x, c.x), std::max(out.max.y, c.y)};
    }
    return true;
}

engine::Vec2 CellRect::Size(float a) const {
    return {a * static_cast<float>(max.x - min.x + 1), a * static_cast<float>(max.y - min.y + 1)};
}

engine::Vec2 CellRect::Centre(float a) const {
    // Columns 2 to 3 at size 96 give 48 + 96 * 5 / 2 = 288, the edge the two columns share.
    return {a / 2 + a * static_cast<float>(min.x + max.x) / 2,
            a / 2 + a * static_cast<float>(min.y + max.y) / 2};
}

float CellRect::CellSize() {
    LevelEditor::LevelEditorManager* manager = LevelEditor::LevelEditorManager::instance.get();
    return manager ? manager->ItemSize : 96.0f;
}
