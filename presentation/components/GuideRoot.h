#pragma once
// GuideRoot: the interface root the tutorial guide masks work in. Positions and sizes are local coordinates
// of the rectangle of "UI/UICanvas/UIRoot"; pointer positions are converted into that space with the world
// camera of the canvas on "UI/UICanvas". Main thread only.
#include <string>

#include "engine/Math.h"
#include "engine/Object.h"

namespace engine::ui {
class Canvas;
class RectTransform;
}  // namespace engine::ui

namespace Guide {

struct GuideRoot {
    engine::Ref<engine::ui::Canvas> canvas;
    engine::Ref<engine::ui::RectTransform> root;

    // Finds the canvas and the root rectangle; false with what is missing in `why`.
    bool Find(std::string& why);
    // The screen point in root space; false when the canvas or the root is gone or the point's ray misses
    // the root's plane.
    bool ToRoot(engine::Vec2 screen, engine::Vec2& local) const;
    // x from the left edge inclusive to the right edge exclusive, y from the bottom inclusive to the top
    // exclusive.
    static bool Contains(const engine::Rect& r, engine::Vec2 p) {
        return p.x >= r.x && p.x < r.x + r.width && p.y >= r.y && p.y < r.y + r.height;
    }
};

}  // namespace Guide
