#pragma once
// Draws rectangles and parallelograms, flat or textured, into a PixelSurface, the way a phone's UI is drawn:
// colours are multiplied by a tint and blended over what is there with the source's alpha on the 8-bit sRGB
// values as they stand (no conversion to linear light), so a half-transparent white over black is 128, not
// 188.
//
// A rectangle covers the pixels whose centres lie inside it (left and bottom edges in, right and top edges
// out), so two rectangles that share an edge never draw a pixel twice. Textured rectangles sample the
// nearest texel. Coverage masks (a text's glyphs) blend their colour with the coverage times its alpha,
// pixel for pixel. Everything outside the clip rectangle (the whole surface unless set) is left alone.
//
// A quad (a rotated, sheared or mirrored rectangle) covers the pixels whose centres lie inside it, each
// sampled through the inverse of its map. Masks nest: between BeginMask and EndMask nothing is painted, the
// pixels drawn (alpha above kMaskCutoff) become the mask's shape instead, and until PopMask everything drawn
// keeps to the shapes of all the masks begun (a stencil of one byte a pixel, kept zero while no mask is on,
// so drawing without masks pays nothing for it).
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

// A parallelogram in pixels: its point (s, t), 0..1 each way, is origin + across * s + up * t.
struct Quad {
    Vec2 origin, across, up;
    static Quad Of(Rect r) { return {{r.x, r.y}, {r.width, 0}, {0, r.height}}; }
    // The part st (in s, t) of it.
    Quad Part(Rect st) const {
        return {origin + across * st.x + up * st.y, across * st.width, up * st.height};
    }
    // When its sides run along the axes (within a thousandth of a pixel): the rectangle it covers and
    // whether it is mirrored in x (across points left) or y (up points down).
    bool Upright(Rect& rect, bool& mirrorX, bool& mirrorY) const;
};

// The part of a quad a radial fill leaves: the points whose angle about `centre` (in s, t, so a square's
// quarter is 90 degrees whatever the quad's shape), counted from `start` (degrees counter-clockwise from the
// s axis) in the fill's direction, is below `sweep` degrees.
struct Sector {
    Vec2 centre;
    float start = 0;
    float sweep = 360;
    bool clockwise = true;
    bool Keeps(float s, float t) const;
};

class Painter {
public:
    // Source alpha a pixel must be above to join a mask's shape (about a tenth).
    static constexpr uint32_t kMaskCutoff = 25;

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

    // The convex polygon through `count` points (pixels, in either winding) in the tint's colour, blended
    // with its alpha: the pixels whose centres lie inside it, each row's left edge in and its right edge out,
    // so two polygons that share an edge draw no pixel of it twice. Fewer than 3 points, or a point that is
    // not finite, draw nothing.
    void FillConvex(const Vec2* points, int count, Color tint);

    // The mask with its top left pixel at column `left`, row `top` (rows count upwards, so the mask's last
    // row lands at top - height + 1), in the colour, its alpha times the coverage.
    void DrawCoverage(int left, int top, const Coverage& mask, Color32 colour);

    // The part `uv` of the picture mapped over the quad (s along u, t along v), tinted, limited to the
    // sector when one is given.
    void DrawQuad(const Quad& quad, const Texels& picture, Rect uv, Color tint,
                  const Sector* sector = nullptr);
    // The mask over the quad (its first row at t = 1), in the colour, its alpha times the coverage.
    void DrawCoverageQuad(const Quad& quad, const Coverage& mask, Color32 colour);

    // What is drawn from BeginMask to EndMask is the shape of a new mask (inside the masks already on and
    // the clip); from EndMask until its PopMask, drawing keeps to it. Up to 254 masks nest; more are left
    // out (drawing keeps to the outer ones).
    void BeginMask();
    void EndMask();
    void PopMask();
    // The masks on (begun and not popped).
    int Masks() const { return static_cast<int>(m_masks.size()); }

private:
    struct MaskBox {
        int x0, y0, x1, y1;  // the pixels the shape may have marked
        bool counted;        // false for a mask past the nesting limit
    };
    // Puts the source pixel at (x, y): into the shape while one is being drawn, else blended where the
    // masks allow it.
    void Put(int x, int y, Color32* row, uint8_t* stencilRow, uint32_t r, uint32_t g, uint32_t b, uint32_t a);
    // Marks the pixel as the new mask's when the source alpha is above the cut-off and the masks on let it.
    void Shape(int x, int y, uint8_t* stencilRow, uint32_t a);
    // Shape for the pixels [x0, x1) of row y, alpha(x) giving each one's source alpha.
    template <class Alpha>
    void ShapeRow(int y, int x0, int x1, Alpha&& alpha);
    bool Plain() const { return m_level == 0 && !m_shaping; }
    uint8_t* StencilRow(int y);
    // Calls put(x, y, s, t) for every pixel of the quad inside the clip.
    template <class F>
    void Rasterise(const Quad& quad, F&& put);

    // The pixel columns [x0, x1) and rows [y0, y1) the rectangle covers inside the clip; false when none.
    bool Cover(Rect rect, int& x0, int& y0, int& x1, int& y1) const;

    PixelSurface* m_target = nullptr;
    int m_clipX0 = 0, m_clipY0 = 0, m_clipX1 = 0, m_clipY1 = 0;
    std::vector<int> m_columns;            // texel column per pixel column of the rectangle being drawn
    std::vector<Color32> m_texels;         // the texels of the row being drawn
    std::vector<Color32> m_premultiplied;  // and tinted and premultiplied, to be blended

    std::vector<uint8_t> m_stencil;  // per pixel of the target: how many masks let it through
    std::vector<MaskBox> m_masks;
    uint8_t m_level = 0;     // masks on that count
    bool m_shaping = false;  // between BeginMask and EndMask
    MaskBox m_shape{0, 0, 0, 0, true};
};

}  // namespace engine::render
