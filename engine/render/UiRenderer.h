#pragma once
// Draws the UI canvases into pixels: after the cameras have cleared their rectangles (the Draw phase's camera
// system), every graphic of every canvas in drawing order (engine/ui/Canvas.h, DrawOrder) is painted onto the
// screen, or onto the target texture of the camera a screen-space camera canvas belongs to, clipped to that
// camera's viewport. Screen captures and pixel reads then see the drawn UI.
//
// Drawn so far: images (the sprite's texture rectangle, the colour times the transition tint, the effective
// alpha with the canvas groups above; simple and sliced images alike, since sprites carry no borders, and
// horizontal and vertical fills), raw images (texture and uv rectangle), plain graphics (a quad in their
// colour) and texts (the generator's glyphs, rasterised at the text's size on the screen by the UI's glyph
// cache, engine/ui/GlyphCache.h, in their markup's colour). Masks, tiled and radial images are not drawn
// yet; a rotated graphic fills its screen bounding box, a rotated text is drawn upright.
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
