#pragma once
// Draws axis-aligned rectangles, flat or textured, into a PixelSurface, the way a phone's UI is drawn:
// colours are multiplied by a tint and blended over what is there with the source's alpha on the 8-bit sRGB
// values as they stand (no conversion to linear light), so a half-transparent white over black is 128, not
// 188.
//
// A rectangle covers the pixels whose centres lie inside it (left and bottom edges in, right and top edges
// out), so two rectangles that share an edge never draw a pixel twice. Textured rectangles sample the
// nearest texel. Coverage masks (a text's glyphs) blend their colour with the coverage times its alpha,
// pixel for pixel. Everything outside the clip rectangle (the whole surface unless set) is left alone.
#include <cstdint>
#include <vector>

#include "engine/Math.h"

namespace engine {
class PixelSurface;
class Texture;
}  // namespace engine

namespace engine::render {

// Texels to sample: RGBA, row 0 at the bottom. A flat picture has no pixels and one colour.
// A coverage mask: one value a pixel (0 none .. 255 full), rows from the top, as a rasteriser gives them.
struct Coverage {
    const uint8_t* values = nullptr;
    int width = 0;
    int height = 0;
};

struct Texels {
    const Color32* pixels = nullptr;
    int width = 0;
    int height = 0;
    Color32 flat{255, 255, 255, 255};

    // The texels of a texture (a picture's pixels, a render texture's surface); white for anything without
    // pixels, as an image without a sprite is drawn.
    static Texels Of(const Texture* texture);
};

class Painter {
public:
    explicit Painter(PixelSurface& target) { Target(target); }
    // Draws into another surface from now on, the clip reset to the whole of it.
    void Target(PixelSurface& target);

    // Drawing is limited to this rectangle of pixels (and the surface).
    void Clip(Rect pixels);

    // The rectangle (in pixels) in the tint's colour, blended with its alpha.
    void Fill(Rect rect, Color tint);
    // The part `uv` (0..1 of the picture each way, bottom left origin) of the picture stretched over the
    // rectangle, each texel multiplied by the tint, blended with the resulting alpha.
    void Draw(Rect rect, const Texels& picture, Rect uv, Color tint);

    // The convex polygon through `count` points (pixels, in either winding) in the tint's colour, blended with
    // its alpha: the pixels whose centres lie inside it, each row's left edge in and its right edge out, so
    // two polygons that share an edge draw no pixel of it twice. Fewer than 3 points, or a point that is not
    // finite, draw nothing.
    void FillConvex(const Vec2* points, int count, Color tint);

    // The mask with its top left pixel at column `left`, row `top` (rows count upwards, so the mask's last
    // row lands at top - height + 1), in the colour, its alpha times the coverage.
    void DrawCoverage(int left, int top, const Coverage& mask, Color32 colour);

private:
    // The pixel columns [x0, x1) and rows [y0, y1) the rectangle covers inside the clip; false when none.
    bool Cover(Rect rect, int& x0, int& y0, int& x1, int& y1) const;

    PixelSurface* m_target = nullptr;
    int m_clipX0 = 0, m_clipY0 = 0, m_clipX1 = 0, m_clipY1 = 0;
    std::vector<int> m_columns;  // texel column per pixel column of the rectangle being drawn
};

}  // namespace engine::render
