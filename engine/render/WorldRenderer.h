#pragma once
// Draws the world's renderers into each camera as flat 2D quads, the way a 2D game's sprites, particles and
// lines look: after a camera has cleared its rectangle (Camera::Render), every active and enabled sprite
// renderer, line renderer and particle system renderer on a layer of the camera's culling mask is painted
// through the camera's projection (orthographic or perspective alike), clipped to its viewport, back to
// front: by sorting layer (in the order of SortingLayers), then sorting order, then the farther from the
// camera first, then in the order the renderers were first enabled. Colours blend as the UI's do (Painter:
// the stored sRGB values, no lighting); materials are not run.
//
// A sprite covers its rectangle's size divided by its pixels per unit, placed by its pivot at the object,
// scaled with it, and is drawn as the screen box of its corners (a rotated sprite fills that box), its
// texture rectangle mirrored by flipX and flipY, texels times the renderer's colour. A particle is a square
// of its size facing the camera in its colour; a line segment a quad across the segment (see LineRenderer).
#include <string>
#include <vector>

#include "engine/Math.h"

namespace engine {
class Camera;
class PixelSurface;
}  // namespace engine

namespace engine::render {

class WorldRenderer {
public:
    // Makes every camera draw the world after its clear.
    static void Install();

    // Draws what the camera sees into `surface`, where the camera's pixel rectangle lies at `viewport`.
    static void DrawCamera(const Camera& camera, PixelSurface& surface, Rect viewport);

    // The sorting layers from the back to the front ("Default" alone unless set); a layer not named here
    // comes after them all, such layers in the order of their names.
    static const std::vector<std::string>& SortingLayers();
    static void SortingLayers(std::vector<std::string> names);
};

}  // namespace engine::render
