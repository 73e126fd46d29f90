#pragma once
// Draws the UI canvases into pixels: after the cameras have cleared their rectangles (the Draw phase's camera
// system), every graphic of every canvas in drawing order (engine/ui/Canvas.h, DrawOrder) is painted onto the
// screen, or onto the target texture of the camera a screen-space camera canvas belongs to, clipped to that
// camera's viewport. Screen captures and pixel reads then see the drawn UI.
//
// Every graphic is mapped through its transform as a quad (rotated, stretched and mirrored graphics show as
// such): images (the sprite's texture rectangle; simple, sliced and tiled with the sprite's border; filled
// along an axis or radially), raw images (texture and uv rectangle), plain graphics (a quad in their colour)
// and texts (the generator's glyphs, rasterised at the text's size on the screen by the UI's glyph cache,
// engine/ui/GlyphCache.h, in their markup's colour), each in its colour times the transition tint with the
// effective alpha of the canvas groups above. Masks clip the graphics below them to their graphic's shape
// (the painter's stencil), rectangle masks to their rectangle (the clip).
#include "engine/render/Painter.h"

namespace engine {
class PixelSurface;
}

namespace engine::ui {
class Graphic;
class Canvas;
}  // namespace engine::ui

namespace engine::render {

class UiRenderer {
public:
    // Registers the drawing system ("ui drawing", Draw phase, after the cameras) that every player runs.
    static void Install();

    // Draws every canvas now. With no active camera the screen is first filled black, as a camera-less
    // frame starts.
    static void DrawCanvases();

    // Draws one graphic of the canvas onto the target through the painter (clip already set).
    static void DrawGraphic(Painter& painter, ui::Graphic& graphic, const ui::Canvas& canvas);
};

}  // namespace engine::render
