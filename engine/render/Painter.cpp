#include "engine/render/Painter.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/assets/Texture.h"
#include "engine/gfx/PixelSurface.h"
#include "engine/gfx/RenderTexture.h"

namespace engine::render {

namespace {

// a * b / 255, rounded.
inline uint32_t Mul(uint32_t a, uint32_t b) {
    uint32_t t = a * b + 128;
    return (t + (t >> 8)) >> 8;
}

inline uint32_t Channel(float v) {
    return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
}

// Source over destination with the source's alpha, on the stored (sRGB) values.
inline void Blend(Color32& d, uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    if (a == 0) return;
    if (a == 255) {
        d = Color32(static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b), 255);
        return;
    }
    uint32_t keep = 255 - a;
    d.r = static_cast<uint8_t>(std::min(255u, Mul(r, a) + Mul(d.r, keep)));
    d.g = static_cast<uint8_t>(std::min(255u, Mul(g, a) + Mul(d.g, keep)));
    d.b = static_cast<uint8_t>(std::min(255u, Mul(b, a) + Mul(d.b, keep)));
    d.a = static_cast<uint8_t>(a + Mul(d.a, keep));
}

// The first pixel whose centre is at or past the edge.
inline int FirstCentre(float edge) {
    return static_cast<int>(std::ceil(edge - 0.5f));
}

constexpr float kDegrees = 57.29577951308232f;

// Far outside the surface the float edges would overflow an int: clamp them first.
inline float ClampEdge(float v) {
    return std::clamp(v, -1.0e6f, 1.0e6f);
}

}  // namespace

bool Quad::Upright(Rect& rect, bool& mirrorX, bool& mirrorY) const {
    constexpr float kSlack = 1e-3f;
    if (std::fabs(across.y) > kSlack || std::fabs(up.x) > kSlack) return false;
    mirrorX = across.x < 0;
    mirrorY = up.y < 0;
    rect = Rect(std::min(origin.x, origin.x + across.x), std::min(origin.y, origin.y + up.y),
                std::fabs(across.x), std::fabs(up.y));
    return true;
}

bool Sector::Keeps(float s, float t) const {
    if (sweep >= 360) return true;
    if (!(sweep > 0)) return false;
    const float angle = std::atan2(t - centre.y, s - centre.x) * kDegrees;
    float travelled = std::fmod(clockwise ? start - angle : angle - start, 360.0f);
    if (travelled < 0) travelled += 360;
    return travelled < sweep;
}

Texels Texels::Of(const Texture* texture) {
    Texels t;
    if (auto* picture = dynamic_cast<const Texture2D*>(texture)) {
        if (picture->Width() > 0 && picture->Height() > 0 &&
            picture->Pixels().size() == static_cast<size_t>(picture->Width()) * picture->Height()) {
            t.pixels = picture->Pixels().data();
            t.width = picture->Width();
            t.height = picture->Height();
        }
    } else if (auto* target = dynamic_cast<const RenderTexture*>(texture)) {
        const PixelSurface& s = target->Surface();
        t.pixels = s.Data();
        t.width = s.Width();
        t.height = s.Height();
        if (!t.pixels) t.flat = s.At(0, 0);
    }
    return t;
}

void Painter::Target(PixelSurface& target) {
    if (m_target) {
        m_shaping = false;
        while (!m_masks.empty())
            PopMask();
    }
    m_target = &target;
    m_clipX0 = m_clipY0 = 0;
    m_clipX1 = target.Width();
    m_clipY1 = target.Height();
}

void Painter::Clip(Rect pixels) {
    m_clipX0 = std::max(0, FirstCentre(pixels.xMin()));
    m_clipY0 = std::max(0, FirstCentre(pixels.yMin()));
    m_clipX1 = std::min(m_target->Width(), FirstCentre(pixels.xMax()));
    m_clipY1 = std::min(m_target->Height(), FirstCentre(pixels.yMax()));
}

bool Painter::Cover(Rect rect, int& x0, int& y0, int& x1, int& y1) const {
    if (!(rect.width > 0) || !(rect.height > 0) || !std::isfinite(rect.x) || !std::isfinite(rect.y) ||
        !std::isfinite(rect.width) || !std::isfinite(rect.height))
        return false;
    x0 = std::max(m_clipX0, FirstCentre(ClampEdge(rect.xMin())));
    y0 = std::max(m_clipY0, FirstCentre(ClampEdge(rect.yMin())));
    x1 = std::min(m_clipX1, FirstCentre(ClampEdge(rect.xMax())));
    y1 = std::min(m_clipY1, FirstCentre(ClampEdge(rect.yMax())));
    return x0 < x1 && y0 < y1;
}

void Painter::Fill(Rect rect, Color tint) {
    int x0, y0, x1, y1;
    if (!Cover(rect, x0, y0, x1, y1)) return;
    uint32_t r = Channel(tint.r), g = Channel(tint.g), b = Channel(tint.b), a = Channel(tint.a);
    if (a == 0) return;
    Color32* pixels = m_target->MutableData();
    const int width = m_target->Width();
    for (int y = y0; y < y1; ++y) {
        Color32* row = pixels + static_cast<size_t>(y) * width;
        if (!Plain()) {
            uint8_t* stencil = StencilRow(y);
            for (int x = x0; x < x1; ++x)
                if (m_shaping)
                    Shape(x, y, stencil, a);
                else if (stencil[x] == m_level)
                    Blend(row[x], r, g, b, a);
            continue;
        }
        if (a == 255) {
            std::fill(row + x0, row + x1, Color32(uint8_t(r), uint8_t(g), uint8_t(b), 255));
            continue;
        }
        for (int x = x0; x < x1; ++x)
            Blend(row[x], r, g, b, a);
    }
}

void Painter::Draw(Rect rect, const Texels& picture, Rect uv, Color tint) {
    if (!picture.pixels) {
        Color flat = picture.flat;
        Fill(rect, Color(flat.r * tint.r, flat.g * tint.g, flat.b * tint.b, flat.a * tint.a));
        return;
    }
    int x0, y0, x1, y1;
    if (!Cover(rect, x0, y0, x1, y1)) return;
    uint32_t tr = Channel(tint.r), tg = Channel(tint.g), tb = Channel(tint.b), ta = Channel(tint.a);
    if (ta == 0) return;
    const bool untinted = tr == 255 && tg == 255 && tb == 255 && ta == 255;
    Color32* pixels = m_target->MutableData();
    const int width = m_target->Width();
    // The texel column of each pixel column, computed once per rectangle (texel coordinate of the pixel's
    // centre, nearest texel, clamped to the picture's edge).
    const float du = uv.width * picture.width / rect.width;
    const float dv = uv.height * picture.height / rect.height;
    const float u0 = uv.x * picture.width, v0 = uv.y * picture.height;
    auto texel = [](float t, int size) { return std::clamp(static_cast<int>(std::floor(t)), 0, size - 1); };
    m_columns.resize(static_cast<size_t>(x1 - x0));
    for (int x = x0; x < x1; ++x)
        m_columns[static_cast<size_t>(x - x0)] = texel(u0 + (x + 0.5f - rect.x) * du, picture.width);
    for (int y = y0; y < y1; ++y) {
        const Color32* source =
            picture.pixels +
            static_cast<size_t>(texel(v0 + (y + 0.5f - rect.y) * dv, picture.height)) * picture.width;
        Color32* row = pixels + static_cast<size_t>(y) * width;
        if (!Plain()) {
            uint8_t* stencil = StencilRow(y);
            for (int x = x0; x < x1; ++x) {
                const Color32 s = source[m_columns[static_cast<size_t>(x - x0)]];
                if (m_shaping)
                    Shape(x, y, stencil, Mul(s.a, ta));
                else if (stencil[x] == m_level)
                    Blend(row[x], Mul(s.r, tr), Mul(s.g, tg), Mul(s.b, tb), Mul(s.a, ta));
            }
            continue;
        }
        if (untinted) {
            // The common case of a picture drawn as it is: opaque texels are copied.
            for (int x = x0; x < x1; ++x) {
                const Color32 s = source[m_columns[static_cast<size_t>(x - x0)]];
                if (s.a == 255)
                    row[x] = s;
                else
                    Blend(row[x], s.r, s.g, s.b, s.a);
            }
            continue;
        }
        for (int x = x0; x < x1; ++x) {
            const Color32 s = source[m_columns[static_cast<size_t>(x - x0)]];
            Blend(row[x], Mul(s.r, tr), Mul(s.g, tg), Mul(s.b, tb), Mul(s.a, ta));
        }
    }
}

void Painter::FillConvex(const Vec2* points, int count, Color tint) {
    if (!points || count < 3) return;
    float minY = points[0].y, maxY = points[0].y;
    for (int i = 0; i < count; ++i) {
        if (!std::isfinite(points[i].x) || !std::isfinite(points[i].y)) return;
        minY = std::min(minY, points[i].y);
        maxY = std::max(maxY, points[i].y);
    }
    const uint32_t r = Channel(tint.r), g = Channel(tint.g), b = Channel(tint.b), a = Channel(tint.a);
    if (a == 0) return;
    auto clampEdge = [](float v) { return std::clamp(v, -1.0e6f, 1.0e6f); };
    const int y0 = std::max(m_clipY0, FirstCentre(clampEdge(minY)));
    const int y1 = std::min(m_clipY1, FirstCentre(clampEdge(maxY)));
    Color32* pixels = m_target->MutableData();
    const int width = m_target->Width();
    for (int y = y0; y < y1; ++y) {
        // Where the row's centre line crosses the edges: a convex polygon is one span of it.
        const float cy = y + 0.5f;
        float left = INFINITY, right = -INFINITY;
        for (int i = 0; i < count; ++i) {
            const Vec2 p = points[i], q = points[(i + 1) % count];
            if ((p.y <= cy && q.y > cy) || (q.y <= cy && p.y > cy)) {
                const float x = p.x + (cy - p.y) * (q.x - p.x) / (q.y - p.y);
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
        if (!(left < right)) continue;
        const int x0 = std::max(m_clipX0, FirstCentre(clampEdge(left)));
        const int x1 = std::min(m_clipX1, FirstCentre(clampEdge(right)));
        Color32* row = pixels + static_cast<size_t>(y) * width;
        for (int x = x0; x < x1; ++x)
            Blend(row[x], r, g, b, a);
    }
}

void Painter::DrawCoverage(int left, int top, const Coverage& mask, Color32 colour) {
    if (!mask.values || mask.width <= 0 || mask.height <= 0 || colour.a == 0) return;
    const int x0 = std::max(m_clipX0, left), x1 = std::min(m_clipX1, left + mask.width);
    const int y0 = std::max(m_clipY0, top - mask.height + 1), y1 = std::min(m_clipY1, top + 1);
    if (x0 >= x1 || y0 >= y1) return;
    Color32* pixels = m_target->MutableData();
    const int width = m_target->Width();
    for (int y = y0; y < y1; ++y) {
        const uint8_t* source = mask.values + static_cast<size_t>(top - y) * mask.width;
        Color32* row = pixels + static_cast<size_t>(y) * width;
        uint8_t* stencil = Plain() ? nullptr : StencilRow(y);
        for (int x = x0; x < x1; ++x) {
            const uint32_t c = source[x - left];
            if (c == 0) continue;
            Put(x, y, row, stencil, colour.r, colour.g, colour.b, colour.a == 255 ? c : Mul(c, colour.a));
        }
    }
}

uint8_t* Painter::StencilRow(int y) {
    return m_stencil.empty() ? nullptr : m_stencil.data() + static_cast<size_t>(y) * m_target->Width();
}

void Painter::Put(int x, int y, Color32* row, uint8_t* stencilRow, uint32_t r, uint32_t g, uint32_t b,
                  uint32_t a) {
    if (m_shaping)
        Shape(x, y, stencilRow, a);
    else if (!stencilRow || stencilRow[x] == m_level)
        Blend(row[x], r, g, b, a);
}

void Painter::Shape(int x, int y, uint8_t* stencilRow, uint32_t a) {
    if (a <= kMaskCutoff || !m_shape.counted || stencilRow[x] != m_level) return;
    stencilRow[x] = static_cast<uint8_t>(m_level + 1);
    m_shape.x0 = std::min(m_shape.x0, x);
    m_shape.x1 = std::max(m_shape.x1, x + 1);
    m_shape.y0 = std::min(m_shape.y0, y);
    m_shape.y1 = std::max(m_shape.y1, y + 1);
}

template <class F>
void Painter::Rasterise(const Quad& quad, F&& put) {
    const float det = quad.across.x * quad.up.y - quad.across.y * quad.up.x;
    if (!std::isfinite(det) || std::fabs(det) < 1e-9f || !std::isfinite(quad.origin.x) ||
        !std::isfinite(quad.origin.y))
        return;
    const Vec2 o = quad.origin, far = o + quad.across + quad.up;
    const float minX = std::min({o.x, o.x + quad.across.x, o.x + quad.up.x, far.x});
    const float maxX = std::max({o.x, o.x + quad.across.x, o.x + quad.up.x, far.x});
    const float minY = std::min({o.y, o.y + quad.across.y, o.y + quad.up.y, far.y});
    const float maxY = std::max({o.y, o.y + quad.across.y, o.y + quad.up.y, far.y});
    if (!std::isfinite(minX + maxX + minY + maxY)) return;
    const int x0 = std::max(m_clipX0, FirstCentre(ClampEdge(minX)));
    const int x1 = std::min(m_clipX1, FirstCentre(ClampEdge(maxX)));
    const int y0 = std::max(m_clipY0, FirstCentre(ClampEdge(minY)));
    const int y1 = std::min(m_clipY1, FirstCentre(ClampEdge(maxY)));
    if (x0 >= x1 || y0 >= y1) return;
    Color32* pixels = m_target->MutableData();
    const int width = m_target->Width();
    // (s, t) of a pixel centre: the inverse map, linear in x along a row.
    const double inv = 1.0 / det;
    const double sA = quad.up.y * inv, tA = -quad.across.y * inv;
    for (int y = y0; y < y1; ++y) {
        const double dy = y + 0.5 - o.y;
        const double sC = -quad.up.x * dy * inv, tC = quad.across.x * dy * inv;
        // The columns where both lie in [0, 1), found from the two lines, then tested pixel by pixel.
        double lo = -1.0e6, hi = 1.0e6;
        bool none = false;
        for (auto [a, c] : {std::pair{sA, sC}, std::pair{tA, tC}}) {
            if (std::fabs(a) < 1e-12) {
                none = none || c < 0 || c >= 1;
                continue;
            }
            double p0 = -c / a, p1 = (1 - c) / a;
            if (p0 > p1) std::swap(p0, p1);
            lo = std::max(lo, p0);
            hi = std::min(hi, p1);
        }
        if (none || lo > hi) continue;
        const int xs = std::max(x0, FirstCentre(ClampEdge(static_cast<float>(o.x + lo))) - 1);
        const int xe = std::min(x1, FirstCentre(ClampEdge(static_cast<float>(o.x + hi))) + 1);
        Color32* row = pixels + static_cast<size_t>(y) * width;
        uint8_t* stencil = Plain() ? nullptr : StencilRow(y);
        for (int x = xs; x < xe; ++x) {
            const double dx = x + 0.5 - o.x;
            const float s = static_cast<float>(sA * dx + sC), t = static_cast<float>(tA * dx + tC);
            if (!(s >= 0 && s < 1 && t >= 0 && t < 1)) continue;
            put(x, y, row, stencil, s, t);
        }
    }
}

void Painter::DrawQuad(const Quad& quad, const Texels& picture, Rect uv, Color tint, const Sector* sector) {
    Rect rect;
    bool mirrorX = false, mirrorY = false;
    if (!sector && quad.Upright(rect, mirrorX, mirrorY)) {
        if (mirrorX) {
            uv.x += uv.width;
            uv.width = -uv.width;
        }
        if (mirrorY) {
            uv.y += uv.height;
            uv.height = -uv.height;
        }
        Draw(rect, picture, uv, tint);
        return;
    }
    const uint32_t tr = Channel(tint.r), tg = Channel(tint.g), tb = Channel(tint.b), ta = Channel(tint.a);
    if (ta == 0) return;
    if (!picture.pixels) {
        const Color32 f = picture.flat;
        const uint32_t r = Mul(f.r, tr), g = Mul(f.g, tg), b = Mul(f.b, tb), a = Mul(f.a, ta);
        Rasterise(quad, [&](int x, int y, Color32* row, uint8_t* stencil, float s, float t) {
            if (sector && !sector->Keeps(s, t)) return;
            Put(x, y, row, stencil, r, g, b, a);
        });
        return;
    }
    const int w = picture.width, h = picture.height;
    Rasterise(quad, [&](int x, int y, Color32* row, uint8_t* stencil, float s, float t) {
        if (sector && !sector->Keeps(s, t)) return;
        const int tx = std::clamp(static_cast<int>(std::floor((uv.x + s * uv.width) * w)), 0, w - 1);
        const int ty = std::clamp(static_cast<int>(std::floor((uv.y + t * uv.height) * h)), 0, h - 1);
        const Color32 c = picture.pixels[static_cast<size_t>(ty) * w + tx];
        Put(x, y, row, stencil, Mul(c.r, tr), Mul(c.g, tg), Mul(c.b, tb), Mul(c.a, ta));
    });
}

void Painter::DrawCoverageQuad(const Quad& quad, const Coverage& mask, Color32 colour) {
    if (!mask.values || mask.width <= 0 || mask.height <= 0 || colour.a == 0) return;
    const int w = mask.width, h = mask.height;
    Rasterise(quad, [&](int x, int y, Color32* row, uint8_t* stencil, float s, float t) {
        const int cx = std::clamp(static_cast<int>(s * w), 0, w - 1);
        const int cy = std::clamp(static_cast<int>((1 - t) * h), 0, h - 1);
        const uint32_t c = mask.values[static_cast<size_t>(cy) * w + cx];
        if (c == 0) return;
        Put(x, y, row, stencil, colour.r, colour.g, colour.b, colour.a == 255 ? c : Mul(c, colour.a));
    });
}

void Painter::BeginMask() {
    const size_t size = static_cast<size_t>(m_target->Width()) * m_target->Height();
    if (m_stencil.size() != size) m_stencil.assign(size, 0);  // only ever resized while no mask is on
    m_shaping = true;
    m_shape = {INT_MAX, INT_MAX, INT_MIN, INT_MIN, m_level < 254};
}

void Painter::EndMask() {
    if (!m_shaping) return;
    m_shaping = false;
    m_masks.push_back(m_shape);
    if (m_shape.counted) ++m_level;
}

void Painter::PopMask() {
    if (m_masks.empty()) return;
    const MaskBox box = m_masks.back();
    m_masks.pop_back();
    if (!box.counted) return;
    // Every pixel at this level inside the box is this mask's (the masks inside it are popped already).
    const int width = m_target->Width();
    for (int y = box.y0; y < box.y1; ++y) {
        uint8_t* row = m_stencil.data() + static_cast<size_t>(y) * width;
        for (int x = box.x0; x < box.x1; ++x)
            if (row[x] == m_level) row[x] = static_cast<uint8_t>(m_level - 1);
    }
    --m_level;
}

}  // namespace engine::render
