#pragma once
// CellRect: a rectangle of board cells and where an overlay view stretched over it stands. For the cells from
// (x0, y0) bottom-left to (x1, y1) top-right and a cell size a: the image is a x (x1 - x0 + 1) by
// a x (y1 - y0 + 1) pixels, and the view is anchored at the rectangle's centre,
// (a/2 + a x (x0 + x1)/2, a/2 + a x (y0 + y1)/2), in the board's pixels (the views are anchored at the bottom
// left of their layer with the pivot at their centre).
#include <vector>

#include "engine/Math.h"
#include "leveleditor/data/Coord.h"

struct CellRect {
    Coord min, max;

    // The smallest and largest x and y of the cells (for the orders the editor writes: the first and the last
    // cell); none for an empty list.
    static bool Of(const std::vector<Coord>& cells, CellRect& out);

    engine::Vec2 Size(float a) const;
    engine::Vec2 Centre(float a) const;
    // The cell size of the open editor scene (96 without one).
    static float CellSize();
};
