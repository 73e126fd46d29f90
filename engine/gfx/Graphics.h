#pragma once
// Drawing operations on pictures, headless: blits copy pixels (a material is recorded, not run), reads of
// pixels come from the active render target or the screen, and the screen is a picture that cameras fill
// with their background colour. See docs/engine.md, "Presentation".
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/assets/MaterialValues.h"
#include "engine/gfx/PixelSurface.h"

namespace engine {

class Material;
class RenderTexture;
class Texture;
class Texture2D;

struct BlitRecord {
    Ref<Texture> source;
    Ref<RenderTexture> destination;  // null: the screen
    bool toScreen = false;
    Ref<Material> material;  // null: a plain copy
    MaterialValues values;   // the material's values at the blit
    int pass = -1;
};

class Graphics {
public:
    // Copies `source` onto the whole of `destination` (the screen when null), scaled, and makes the
    // destination the active target. With a material the copy is the same and the material is recorded.
    static void Blit(Texture* source, RenderTexture* destination);
    static void Blit(Texture* source, RenderTexture* destination, Material* material, int pass = -1);

    // The blits of the current frame (cleared at the start of each frame).
    static const std::vector<BlitRecord>& Blits();

    // Reads the rectangle of the active target (or the screen) into `into` at (destX, destY): the part of the
    // rectangle inside the source and the part of the block inside the picture; anything cut off is an
    // error line. A picture without alpha (RGB24) gets alpha 255.
    static void ReadPixels(Texture2D& into, Rect source, int destX, int destY);

    // The screen's picture as the last frame's cameras left it (its size follows the device's screen).
    static PixelSurface& Screen();
};

namespace detail {
// Takes part in the frame's drawing bookkeeping (per-frame records cleared; state of the run reset at its
// end).
void JoinGraphicsFrame();
}  // namespace detail

}  // namespace engine
