#include "engine/render/Painter.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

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

// ---- row kernels: source over destination for a run of pixels, with the very bytes Blend gives pixel by
// pixel. They take the source premultiplied (r x a / 255 rounded, ..., and a itself), which is what Blend
// adds to the destination times 255 - a; no alpha needs a special case (0 leaves the destination, 255
// replaces it). Four pixels at a time where the processor has SSE2. With a stencil row, only the pixels
// whose stencil is `level` change.

// A premultiplied source pixel.
inline Color32 Premultiplied(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    return Color32(static_cast<uint8_t>(Mul(r, a)), static_cast<uint8_t>(Mul(g, a)),
                   static_cast<uint8_t>(Mul(b, a)), static_cast<uint8_t>(a));
}

inline void BlendPremultiplied(Color32& d, Color32 p) {
    const uint32_t keep = 255u - p.a;
    d.r = static_cast<uint8_t>(std::min(255u, p.r + Mul(d.r, keep)));
    d.g = static_cast<uint8_t>(std::min(255u, p.g + Mul(d.g, keep)));
    d.b = static_cast<uint8_t>(std::min(255u, p.b + Mul(d.b, keep)));
    d.a = static_cast<uint8_t>(p.a + Mul(d.a, keep));
}

// A run's source: premultiplied pixels, one premultiplied colour, or a colour (not premultiplied) with its
// alpha times a coverage value per pixel.
struct Span {
    const Color32* pixels = nullptr;
    const uint8_t* coverage = nullptr;
    Color32 colour{255, 255, 255, 255};
};

inline Color32 SourceOne(const Span& s, int i) {
    if (s.pixels) return s.pixels[i];
    if (s.coverage) return Premultiplied(s.colour.r, s.colour.g, s.colour.b, Mul(s.coverage[i], s.colour.a));
    return s.colour;
}

#if defined(__SSE2__)

// a * b / 255 rounded, in 16-bit lanes of values up to 255: Mul's (t + (t >> 8)) >> 8 is (t x 257) >> 16
// for every such t (checked for every a and b).
inline __m128i Mul16(__m128i a, __m128i b) {
    const __m128i t = _mm_add_epi16(_mm_mullo_epi16(a, b), _mm_set1_epi16(128));
    return _mm_mulhi_epu16(t, _mm_set1_epi16(257));
}

// Each pixel's alpha in all four of its lanes (16-bit lanes r g b a r g b a).
inline __m128i Alphas(__m128i v) {
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, 0xFF), 0xFF);
}

// Two premultiplied pixels in 16-bit lanes from two plain ones: the colour lanes times the alpha, the alpha
// lane kept (times 255).
inline __m128i Premultiply(__m128i v) {
    return Mul16(v, _mm_or_si128(Alphas(v), _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0)));
}

// Two premultiplied source pixels over two destination pixels, 16-bit lanes.
inline __m128i Over(__m128i p, __m128i d) {
    return _mm_add_epi16(p, Mul16(d, _mm_sub_epi16(_mm_set1_epi16(255), Alphas(p))));
}

inline __m128i Load4(const void* p) {
    return _mm_loadu_si128(static_cast<const __m128i*>(p));
}
inline __m128i Load1(const uint8_t* p) {
    uint32_t four;
    std::memcpy(&four, p, 4);
    return _mm_cvtsi32_si128(static_cast<int>(four));
}

// Four premultiplied source pixels of the span from pixel i, as 8-bit channels.
inline __m128i Source4(const Span& s, int i, __m128i flat, __m128i colour16) {
    if (s.pixels) return Load4(s.pixels + i);
    if (!s.coverage) return flat;
    const __m128i zero = _mm_setzero_si128();
    // Each pixel's alpha (the colour's alpha times its coverage) into the colour's alpha lane.
    const __m128i cov = Mul16(_mm_unpacklo_epi8(Load1(s.coverage + i), zero), _mm_set1_epi16(s.colour.a));
    const __m128i lane = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
    const __m128i lo =
        _mm_or_si128(_mm_andnot_si128(lane, colour16),
                     _mm_and_si128(lane, _mm_shuffle_epi32(_mm_unpacklo_epi16(cov, cov), 0x50)));
    const __m128i hi =
        _mm_or_si128(_mm_andnot_si128(lane, colour16),
                     _mm_and_si128(lane, _mm_shuffle_epi32(_mm_unpacklo_epi16(cov, cov), 0xFA)));
    return _mm_packus_epi16(Premultiply(lo), Premultiply(hi));
}

#if defined(__x86_64__) && defined(__GNUC__)
// Eight pixels at a time where the processor has AVX2 (asked once): the same lanes as the four-pixel form,
// twice over (unpacking and packing keep to each 128-bit half alike). Pictures and flat colours only; gives
// back how many pixels it did (a multiple of eight), the rest is left to the four-pixel form.
#define GH_PAINTER_AVX2 1
__attribute__((target("avx2"))) inline __m256i Mul16x16(__m256i a, __m256i b) {
    const __m256i t = _mm256_add_epi16(_mm256_mullo_epi16(a, b), _mm256_set1_epi16(128));
    return _mm256_mulhi_epu16(t, _mm256_set1_epi16(257));
}
__attribute__((target("avx2"))) inline __m256i OverSixteen(__m256i p, __m256i d) {
    const __m256i alpha = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(p, 0xFF), 0xFF);
    return _mm256_add_epi16(p, Mul16x16(d, _mm256_sub_epi16(_mm256_set1_epi16(255), alpha)));
}
__attribute__((target("avx2"))) int BlendRunEight(Color32* d, const Span& s, int n, const uint8_t* stencil,
                                                  uint8_t level) {
    const __m256i zero = _mm256_setzero_si256();
    uint32_t colour;
    std::memcpy(&colour, &s.colour, 4);
    const __m256i flat = _mm256_set1_epi32(static_cast<int>(colour));
    const __m128i levels = _mm_set1_epi8(static_cast<char>(level));
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i src =
            s.pixels ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s.pixels + i)) : flat;
        const __m256i dst = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
        const __m256i lo = OverSixteen(_mm256_unpacklo_epi8(src, zero), _mm256_unpacklo_epi8(dst, zero));
        const __m256i hi = OverSixteen(_mm256_unpackhi_epi8(src, zero), _mm256_unpackhi_epi8(dst, zero));
        __m256i out = _mm256_packus_epi16(lo, hi);
        if (stencil) {
            uint64_t eight;
            std::memcpy(&eight, stencil + i, 8);
            // Each stencil byte's comparison (0 or -1) widened to its pixel's four bytes.
            const __m256i m = _mm256_cvtepi8_epi32(
                _mm_cmpeq_epi8(_mm_cvtsi64_si128(static_cast<long long>(eight)), levels));
            out = _mm256_or_si256(_mm256_and_si256(m, out), _mm256_andnot_si256(m, dst));
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), out);
    }
    return i;
}

bool HasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

void BlendRun(Color32* d, const Span& s, int n, const uint8_t* stencil, uint8_t level) {
    int i = 0;
#if defined(GH_PAINTER_AVX2)
    if (!s.coverage && n >= 8 && HasAvx2()) i = BlendRunEight(d, s, n, stencil, level);
#endif
    const __m128i zero = _mm_setzero_si128();
    uint32_t colour;
    std::memcpy(&colour, &s.colour, 4);
    const __m128i flat = _mm_set1_epi32(static_cast<int>(colour));
    const __m128i colour16 = _mm_unpacklo_epi8(flat, zero);
    const __m128i levels = _mm_set1_epi8(static_cast<char>(level));
    for (; i + 4 <= n; i += 4) {
        const __m128i src = Source4(s, i, flat, colour16);
        const __m128i dst = Load4(d + i);
        const __m128i lo = Over(_mm_unpacklo_epi8(src, zero), _mm_unpacklo_epi8(dst, zero));
        const __m128i hi = Over(_mm_unpackhi_epi8(src, zero), _mm_unpackhi_epi8(dst, zero));
        __m128i out = _mm_packus_epi16(lo, hi);
        if (stencil) {
            __m128i m = _mm_cmpeq_epi8(Load1(stencil + i), levels);
            m = _mm_unpacklo_epi8(m, m);
            m = _mm_unpacklo_epi16(m, m);
            out = _mm_or_si128(_mm_and_si128(m, out), _mm_andnot_si128(m, dst));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), out);
    }
    for (; i < n; ++i)
        if (!stencil || stencil[i] == level) BlendPremultiplied(d[i], SourceOne(s, i));
}

// The texels times the tint, premultiplied, into `out`.
void PremultiplyRow(const Color32* texels, Color32* out, int n, Color32 tint) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i tint16 = _mm_set_epi16(tint.a, tint.b, tint.g, tint.r, tint.a, tint.b, tint.g, tint.r);
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i t = Load4(texels + i);
        const __m128i lo = Premultiply(Mul16(_mm_unpacklo_epi8(t, zero), tint16));
        const __m128i hi = Premultiply(Mul16(_mm_unpackhi_epi8(t, zero), tint16));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lo, hi));
    }
    for (; i < n; ++i) {
        const Color32 t = texels[i];
        out[i] = Premultiplied(Mul(t.r, tint.r), Mul(t.g, tint.g), Mul(t.b, tint.b), Mul(t.a, tint.a));
    }
}

// n pixels of one colour.
void FillRun(Color32* d, Color32 c, int n) {
    uint32_t colour;
    std::memcpy(&colour, &c, 4);
    const __m128i four = _mm_set1_epi32(static_cast<int>(colour));
    int i = 0;
    for (; i + 4 <= n; i += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), four);
    for (; i < n; ++i)
        d[i] = c;
}

#else

void FillRun(Color32* d, Color32 c, int n) {
    std::fill(d, d + n, c);
}

void BlendRun(Color32* d, const Span& s, int n, const uint8_t* stencil, uint8_t level) {
    for (int i = 0; i < n; ++i)
        if (!stencil || stencil[i] == level) BlendPremultiplied(d[i], SourceOne(s, i));
}

void PremultiplyRow(const Color32* texels, Color32* out, int n, Color32 tint) {
    for (int i = 0; i < n; ++i) {
        const Color32 t = texels[i];
        out[i] = Premultiplied(Mul(t.r, tint.r), Mul(t.g, tint.g), Mul(t.b, tint.b), Mul(t.a, tint.a));
    }
}

#endif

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
    const Color32 colour{uint8_t(r), uint8_t(g), uint8_t(b), uint8_t(a)};
    Span span;
    span.colour = Premultiplied(r, g, b, a);
    for (int y = y0; y < y1; ++y) {
        Color32* row = pixels + static_cast<size_t>(y) * width;
        if (m_shaping) {
            ShapeRow(y, x0, x1, [&](int) { return a; });
            continue;
        }
        const uint8_t* stencil = Plain() ? nullptr : StencilRow(y);
        if (a == 255 && !stencil) {
            FillRun(row + x0, colour, x1 - x0);
            continue;
        }
        BlendRun(row + x0, span, x1 - x0, stencil ? stencil + x0 : nullptr, m_level);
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
    const size_t n = static_cast<size_t>(x1 - x0);
    if (m_columns.size() < n) m_columns.resize(n);
    if (m_texels.size() < n) m_texels.resize(n);
    if (m_premultiplied.size() < n) m_premultiplied.resize(n);
    bool contiguous = true;  // texel for pixel, left to right: rows are read where they are
    for (int x = x0; x < x1; ++x) {
        const size_t i = static_cast<size_t>(x - x0);
        m_columns[i] = texel(u0 + (x + 0.5f - rect.x) * du, picture.width);
        contiguous = contiguous && (i == 0 || m_columns[i] == m_columns[i - 1] + 1);
    }
    const Color32 tint32{uint8_t(tr), uint8_t(tg), uint8_t(tb), uint8_t(ta)};
    Span span;
    span.pixels = m_premultiplied.data();
    // The texels of a pixel row, gathered (and tinted and premultiplied when blended) once for the rows
    // that show the same picture row.
    const Color32* gathered = nullptr;
    const Color32* texels = nullptr;
    const Color32* premultiplied = nullptr;
    bool opaque = false;
    int shapeAlpha = -1;  // for a mask's shape: the least texel alpha that joins it (256: none), once known
    for (int y = y0; y < y1; ++y) {
        const Color32* source =
            picture.pixels +
            static_cast<size_t>(texel(v0 + (y + 0.5f - rect.y) * dv, picture.height)) * picture.width;
        if (source != gathered) {
            uint8_t all = 255;
            if (contiguous) {
                texels = source + m_columns[0];
                for (size_t i = 0; i < n; ++i)
                    all &= texels[i].a;
            } else {
                for (size_t i = 0; i < n; ++i) {
                    const Color32 c = source[m_columns[i]];
                    m_texels[i] = c;
                    all &= c.a;
                }
                texels = m_texels.data();
            }
            gathered = source;
            opaque = all == 255;
        }
        Color32* row = pixels + static_cast<size_t>(y) * width;
        if (m_shaping) {
            // A texel joins the shape when its alpha times the tint's is above the cut-off: when its
            // alpha is at least the least one that is (the product grows with it).
            if (shapeAlpha < 0) {
                shapeAlpha = 256;
                for (uint32_t a = 255; Mul(a, ta) > kMaskCutoff; --a) {
                    shapeAlpha = static_cast<int>(a);
                    if (a == 0) break;
                }
            }
            ShapeRow(y, x0, x1, [&](int x) { return texels[x - x0].a >= shapeAlpha ? 255u : 0u; });
            continue;
        }
        const uint8_t* stencil = Plain() ? nullptr : StencilRow(y);
        if (untinted && opaque && !stencil) {
            // The common case of an opaque picture drawn as it is: the texels are copied.
            std::memcpy(static_cast<void*>(row + x0), texels, n * sizeof(Color32));
            continue;
        }
        if (premultiplied != gathered) {
            PremultiplyRow(texels, m_premultiplied.data(), x1 - x0, tint32);
            premultiplied = gathered;
        }
        BlendRun(row + x0, span, x1 - x0, stencil ? stencil + x0 : nullptr, m_level);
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
    Span span;
    span.colour = Premultiplied(r, g, b, a);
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
        if (x0 < x1) BlendRun(pixels + static_cast<size_t>(y) * width + x0, span, x1 - x0, nullptr, 0);
    }
}

void Painter::DrawCoverage(int left, int top, const Coverage& mask, Color32 colour) {
    if (!mask.values || mask.width <= 0 || mask.height <= 0 || colour.a == 0) return;
    const int x0 = std::max(m_clipX0, left), x1 = std::min(m_clipX1, left + mask.width);
    const int y0 = std::max(m_clipY0, top - mask.height + 1), y1 = std::min(m_clipY1, top + 1);
    if (x0 >= x1 || y0 >= y1) return;
    Color32* pixels = m_target->MutableData();
    const int width = m_target->Width();
    Span span;
    span.colour = colour;
    for (int y = y0; y < y1; ++y) {
        const uint8_t* source = mask.values + static_cast<size_t>(top - y) * mask.width;
        Color32* row = pixels + static_cast<size_t>(y) * width;
        uint8_t* stencil = Plain() ? nullptr : StencilRow(y);
        if (m_shaping) {
            ShapeRow(y, x0, x1, [&](int x) { return Mul(source[x - left], colour.a); });
            continue;
        }
        span.coverage = source + (x0 - left);
        BlendRun(row + x0, span, x1 - x0, stencil ? stencil + x0 : nullptr, m_level);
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

template <class Alpha>
void Painter::ShapeRow(int y, int x0, int x1, Alpha&& alpha) {
    if (!m_shape.counted || x0 >= x1) return;
    uint8_t* stencil = StencilRow(y);
    const uint8_t level = m_level, inside = static_cast<uint8_t>(m_level + 1);
    int first = -1, last = -1;
    for (int x = x0; x < x1; ++x) {
        if (stencil[x] != level || alpha(x) <= kMaskCutoff) continue;
        stencil[x] = inside;
        if (first < 0) first = x;
        last = x;
    }
    if (first < 0) return;
    m_shape.x0 = std::min(m_shape.x0, first);
    m_shape.x1 = std::max(m_shape.x1, last + 1);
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
        int x = box.x0;
#if defined(__SSE2__)
        // Sixteen at a time: where the value is the level, adding the comparison's -1 lowers it by one.
        const __m128i level = _mm_set1_epi8(static_cast<char>(m_level));
        for (; x + 16 <= box.x1; x += 16) {
            __m128i* p = reinterpret_cast<__m128i*>(row + x);
            const __m128i v = _mm_loadu_si128(p);
            _mm_storeu_si128(p, _mm_add_epi8(v, _mm_cmpeq_epi8(v, level)));
        }
#endif
        for (; x < box.x1; ++x)
            if (row[x] == m_level) row[x] = static_cast<uint8_t>(m_level - 1);
    }
    --m_level;
}

}  // namespace engine::render
