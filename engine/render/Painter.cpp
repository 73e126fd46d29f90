#include "engine/render/Painter.h"

#include <algorithm>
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

}  // namespace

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
    // Far outside the surface the float edges would overflow an int: clamp them first.
    auto clampEdge = [](float v) { return std::clamp(v, -1.0e6f, 1.0e6f); };
    x0 = std::max(m_clipX0, FirstCentre(clampEdge(rect.xMin())));
    y0 = std::max(m_clipY0, FirstCentre(clampEdge(rect.yMin())));
    x1 = std::min(m_clipX1, FirstCentre(clampEdge(rect.xMax())));
    y1 = std::min(m_clipY1, FirstCentre(clampEdge(rect.yMax())));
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
        for (int x = x0; x < x1; ++x) {
            const uint32_t c = source[x - left];
            if (c == 0) continue;
            Blend(row[x], colour.r, colour.g, colour.b, colour.a == 255 ? c : Mul(c, colour.a));
        }
    }
}

}  // namespace engine::render
