#include "engine/render/UiRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Player.h"
#include "engine/assets/Sprite.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/Graphics.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GlyphCache.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace engine::render {

namespace {

// A graphic's rectangle on the screen: its own rectangle (in its own space) mapped through its transform and
// the canvas's camera, as a quad (rotations, shears and mirrors kept).
struct Placement {
    Rect local;
    render::Quad quad;
    // The quad of the part `r` (in the graphic's own space) of the rectangle.
    render::Quad Of(Rect r) const {
        if (!(local.width != 0) || !(local.height != 0)) return quad.Part(Rect(0, 0, 0, 0));
        return quad.Part(Rect((r.x - local.x) / local.width, (r.y - local.y) / local.height,
                              r.width / local.width, r.height / local.height));
    }
};

Placement Place(const ui::RectTransform& rect, const Camera* camera) {
    const Transform& transform = rect.Owner().GetTransform();
    const Rect r = rect.GetRect();
    auto screen = [&](float x, float y) {
        return ui::WorldToScreenPoint(camera, transform.TransformPoint({x, y, 0}));
    };
    const Vec2 origin = screen(r.xMin(), r.yMin());
    return {r, {origin, screen(r.xMax(), r.yMin()) - origin, screen(r.xMin(), r.yMax()) - origin}};
}

// The part of an image the fill amount leaves: the rectangle and the uv rectangle cut alike.
void CutFill(const ui::Image& image, Rect& rect, Rect& uv) {
    const float amount = image.FillAmount();
    if (image.fillMethod == ui::Image::FillMethod::Horizontal) {
        if (image.fillOrigin == 1) {
            rect.x += rect.width * (1 - amount);
            uv.x += uv.width * (1 - amount);
        }
        rect.width *= amount;
        uv.width *= amount;
    } else if (image.fillMethod == ui::Image::FillMethod::Vertical) {
        if (image.fillOrigin == 1) {
            rect.y += rect.height * (1 - amount);
            uv.y += uv.height * (1 - amount);
        }
        rect.height *= amount;
        uv.height *= amount;
    }
}

// The sector a radial fill leaves: turning about a corner (90), an edge's middle (180) or the centre (360),
// starting clockwise from the range's counter-clockwise end (anticlockwise from its other end).
render::Sector RadialSector(const ui::Image& image) {
    const int origin = std::clamp(image.fillOrigin, 0, 3);
    render::Sector sector;
    sector.clockwise = image.fillClockwise;
    if (image.fillMethod == ui::Image::FillMethod::Radial360) {
        // from the bottom, right, top, left
        static constexpr float kStart[] = {-90, 0, 90, 180};
        sector.centre = {0.5f, 0.5f};
        sector.start = kStart[origin];
        sector.sweep = 360 * image.FillAmount();
        return sector;
    }
    // A quarter about a corner (bottom left, top left, top right, bottom right) or a half about an edge's
    // middle (bottom, left, top, right); the ranges of both start at the same direction for each origin.
    static constexpr Vec2 kCorner[] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    static constexpr Vec2 kEdge[] = {{0.5f, 0}, {0, 0.5f}, {0.5f, 1}, {1, 0.5f}};
    static constexpr float kLow[] = {0, -90, 180, 90};  // counter-clockwise from here
    const bool corner = image.fillMethod == ui::Image::FillMethod::Radial90;
    const float range = corner ? 90.0f : 180.0f;
    sector.centre = corner ? kCorner[origin] : kEdge[origin];
    sector.start = sector.clockwise ? kLow[origin] + range : kLow[origin];
    sector.sweep = range * image.FillAmount();
    return sector;
}

// One stretch of an image along one axis: where it lies (in the graphic's own space) and which part of the
// sprite's rectangle it shows (0..1).
struct Segment {
    float from, to;
    float uvFrom, uvTo;
};

// The stretches along one axis of an image `size` long showing a sprite `pixels` long with borders of
// `startBorder` and `endBorder` pixels, `perUnit` sprite pixels to a unit: the borders at their size (both
// shrunk alike when they do not fit), the rest stretched, or repeated at the sprite's size (the last tile
// cut) when tiled (and no more than kMaxTiles of them, else stretched).
constexpr int kMaxTiles = 4096;
void Segments(float at, float size, float pixels, float startBorder, float endBorder, float perUnit,
              bool tiled, std::vector<Segment>& out) {
    out.clear();
    if (!(pixels > 0) || !(perUnit > 0) || !(size > 0)) {
        out.push_back({at, at + size, 0, 1});
        return;
    }
    float start = startBorder / perUnit, end = endBorder / perUnit;
    if (start + end > size) {
        const float shrink = size / (start + end);
        start *= shrink;
        end *= shrink;
    }
    const float uvStart = startBorder / pixels, uvEnd = 1 - endBorder / pixels;
    if (start > 0) out.push_back({at, at + start, 0, uvStart});
    const float middle = size - start - end;
    const float tile = (pixels - startBorder - endBorder) / perUnit;
    if (middle > 0) {
        if (tiled && tile > 0 && middle / tile <= kMaxTiles) {
            const int tiles = static_cast<int>(std::ceil(middle / tile));
            const float stop = at + start + middle;
            for (int i = 0; i < tiles; ++i) {
                const float from = at + start + tile * i, to = std::min(from + tile, stop);
                if (to > from)
                    out.push_back({from, to, uvStart, uvStart + (uvEnd - uvStart) * (to - from) / tile});
            }
        } else {
            out.push_back({at + start, at + start + middle, uvStart, uvEnd});
        }
    }
    if (end > 0) out.push_back({at + size - end, at + size, uvEnd, 1});
}

// A rectangle shrunk to the picture's aspect, placed inside by the pivot.
Rect KeepAspect(Rect rect, Vec2 picture, Vec2 pivot) {
    if (picture.x <= 0 || picture.y <= 0 || rect.width <= 0 || rect.height <= 0) return rect;
    const float aspect = picture.x / picture.y;
    if (aspect > rect.width / rect.height) {
        const float h = rect.width / aspect;
        rect.y += (rect.height - h) * pivot.y;
        rect.height = h;
    } else {
        const float w = rect.height * aspect;
        rect.x += (rect.width - w) * pivot.x;
        rect.width = w;
    }
    return rect;
}

// An image: simple (with its aspect kept when asked), sliced (borders at their size, the middle stretched),
// tiled (borders kept, the middle repeated at the sprite's size), or filled (cut along an axis, or to a
// radial sector).
void DrawImage(Painter& painter, const ui::Image& image, const Placement& placed, Vec2 pivot, Color colour) {
    Sprite* sprite = image.ActiveSprite();
    Texture2D* texture = sprite ? sprite->GetTexture() : nullptr;
    const Texels texels = Texels::Of(texture);
    Rect uv{0, 0, 1, 1};
    if (texture && texture->Width() > 0 && texture->Height() > 0) {
        const Rect r = sprite->TextureRect();
        const float w = static_cast<float>(texture->Width()), h = static_cast<float>(texture->Height());
        uv = {r.x / w, r.y / h, r.width / w, r.height / h};
    }
    Rect rect = placed.local;
    const bool framed = image.type == ui::Image::Type::Sliced || image.type == ui::Image::Type::Tiled;
    if (framed && sprite) {
        static std::vector<Segment> across, up;  // kept between images: no allocation per frame
        const Vec4 border = sprite->Border();
        const Vec2 size = sprite->NativeSize();
        const float perUnit = image.PixelsPerUnit();
        const bool tiled = image.type == ui::Image::Type::Tiled;
        auto cut = [&](bool tiles) {
            Segments(rect.x, rect.width, size.x, border.x, border.z, perUnit, tiles, across);
            Segments(rect.y, rect.height, size.y, border.y, border.w, perUnit, tiles, up);
        };
        cut(tiled);
        if (across.size() * up.size() > static_cast<size_t>(kMaxTiles)) cut(false);  // too many to draw
        for (const Segment& v : up)
            for (const Segment& u : across)
                painter.DrawQuad(placed.Of(Rect(u.from, v.from, u.to - u.from, v.to - v.from)), texels,
                                 Rect(uv.x + uv.width * u.uvFrom, uv.y + uv.height * v.uvFrom,
                                      uv.width * (u.uvTo - u.uvFrom), uv.height * (v.uvTo - v.uvFrom)),
                                 colour);
        return;
    }
    if (image.preserveAspect && sprite) rect = KeepAspect(rect, sprite->NativeSize(), pivot);
    if (image.type == ui::Image::Type::Filled) {
        const ui::Image::FillMethod method = image.fillMethod;
        if (method == ui::Image::FillMethod::Horizontal || method == ui::Image::FillMethod::Vertical) {
            CutFill(image, rect, uv);
        } else if (image.FillAmount() < 1) {
            const render::Sector sector = RadialSector(image);
            painter.DrawQuad(placed.Of(rect), texels, uv, colour, &sector);
            return;
        }
    }
    painter.DrawQuad(placed.Of(rect), texels, uv, colour);
}

// The text's laid-out glyphs, each rasterised at the size the text has on the screen, in its colour times
// the tint with the text's effective alpha (`shape`: opaque, for a mask's shape). Upright, each is placed
// with its baseline and pen on whole pixels; turned or mirrored with its label, each is mapped as a quad.
void DrawText(Painter& painter, ui::Text& text, const ui::Canvas& canvas, bool shape) {
    ui::GlyphCache& glyphs = ui::GlyphCache::Instance();
    if (!glyphs.Available() || !(text.color.a > 0)) return;
    const float alpha = shape ? 1.0f : text.EffectiveAlpha() / text.color.a;
    if (!(alpha > 0)) return;
    text.Mesh();  // lays the text out again when it, its settings or its rectangle changed
    const std::vector<ui::PlacedGlyph>& placed = text.CachedTextGenerator().Glyphs();
    if (placed.empty()) return;
    // The label's own space to the screen: the screen offsets of one unit along its x and y.
    const Camera* camera = canvas.EventCamera();
    const Transform& transform = text.Owner().GetTransform();
    const Vec2 origin = ui::WorldToScreenPoint(camera, transform.TransformPoint({0, 0, 0}));
    const Vec2 ex = ui::WorldToScreenPoint(camera, transform.TransformPoint({1, 0, 0})) - origin;
    const Vec2 ey = ui::WorldToScreenPoint(camera, transform.TransformPoint({0, 1, 0})) - origin;
    if (!std::isfinite(origin.x + origin.y + ex.x + ex.y + ey.x + ey.y)) return;
    constexpr float kSlack = 1e-4f;
    const bool upright = std::fabs(ex.y) <= kSlack && std::fabs(ey.x) <= kSlack && ex.x > 0 && ey.y > 0;
    const float sx = ex.Magnitude(), sy = ey.Magnitude();
    if (!(sx > 0) || !(sy > 0)) return;
    const float pixels = static_cast<float>(text.fontSize) * sy;
    const Color tint = shape ? Color::White() : text.Tint();
    auto scaled = [](uint8_t v, float f) {
        return static_cast<uint8_t>(std::lround(std::clamp(v * f, 0.0f, 255.0f)));
    };
    for (const ui::PlacedGlyph& g : placed) {
        const ui::GlyphCache::Glyph& glyph = glyphs.Get(g.code, pixels);
        if (glyph.coverage.empty()) continue;
        const Color32 colour = shape ? Color32(255, 255, 255, 255)
                                     : Color32(scaled(g.color.r, tint.r), scaled(g.color.g, tint.g),
                                               scaled(g.color.b, tint.b), scaled(g.color.a, alpha));
        const Coverage coverage{glyph.coverage.data(), glyph.width, glyph.height};
        if (!upright) {
            // The glyph's box in the label's space: one bitmap pixel is one screen pixel along each axis.
            const float left = g.pen.x + glyph.left / sx, bottom = g.pen.y + (glyph.top - glyph.height) / sy;
            painter.DrawCoverageQuad(
                {origin + ex * left + ey * bottom, ex * (glyph.width / sx), ey * (glyph.height / sy)},
                coverage, colour);
            continue;
        }
        // Far off the surface the pen would overflow an int: clamp it first (nothing is drawn there).
        auto onGrid = [](float v) { return static_cast<int>(std::lround(std::clamp(v, -1.0e6f, 1.0e6f))); };
        const int penX = onGrid(origin.x + g.pen.x * ex.x), baseline = onGrid(origin.y + g.pen.y * ey.y);
        painter.DrawCoverage(penX + glyph.left, baseline + glyph.top - 1, coverage, colour);
    }
}

// One graphic in its colour (or, for a mask's shape, opaque).
void Paint(Painter& painter, ui::Graphic& graphic, const ui::Canvas& canvas, bool shape) {
    if (auto* text = dynamic_cast<ui::Text*>(&graphic)) {
        DrawText(painter, *text, canvas, shape);
        return;
    }
    ui::RectTransform* transform = graphic.GetRectTransform();
    if (!transform) return;
    const Placement placed = Place(*transform, canvas.EventCamera());
    const Color tint = graphic.Tint();
    const Color colour = shape ? Color::White()
                               : Color(graphic.color.r * tint.r, graphic.color.g * tint.g,
                                       graphic.color.b * tint.b, graphic.EffectiveAlpha());
    if (colour.a <= 0) return;
    if (auto* image = dynamic_cast<ui::Image*>(&graphic)) {
        DrawImage(painter, *image, placed, transform->Pivot(), colour);
        return;
    }
    if (auto* raw = dynamic_cast<ui::RawImage*>(&graphic)) {
        painter.DrawQuad(placed.quad, Texels::Of(raw->texture.get()), raw->uvRect, colour);
        return;
    }
    painter.DrawQuad(placed.quad, Texels::Of(nullptr), Rect(0, 0, 1, 1), colour);
}

// The masks and rectangle masks on, outermost first, as the drawing walks the trees: a graphic keeps to
// every enabled mask on its ancestors up to the canvas that draws on its own (a mask's own graphic is not
// clipped by it). Rectangle masks narrow the clip (nested ones intersect); masks draw their graphic's shape
// (or their rectangle, without an enabled graphic) into the painter's stencil.
class Clipping {
public:
    // A new canvas (or target): every mask off, the clip back to `base`.
    void Start(Painter& painter, Rect base) {
        Unwind(painter, 0);
        m_clip = base;
        painter.Clip(m_clip);
    }
    void Finish(Painter& painter) { Unwind(painter, 0); }

    // Brings the masks on to those around the graphic.
    void For(Painter& painter, const ui::Graphic& graphic, const ui::Canvas& canvas) {
        m_chain.clear();
        for (const GameObject* o = graphic.Owner().Parent(); o; o = o->Parent()) {
            if (auto* rect = o->GetComponent<ui::RectMask2D>(); rect && rect->Enabled())
                m_chain.push_back(rect);
            if (auto* mask = o->GetComponent<ui::Mask>(); mask && mask->Enabled()) m_chain.push_back(mask);
            if (auto* c = o->GetComponent<ui::Canvas>(); c && c->Enabled() && c->DrawsOnItsOwn()) break;
        }
        std::reverse(m_chain.begin(), m_chain.end());
        size_t same = 0;
        while (same < m_chain.size() && same < m_on.size() && m_on[same].mask == m_chain[same])
            ++same;
        Unwind(painter, same);
        for (size_t i = same; i < m_chain.size(); ++i)
            Push(painter, *m_chain[i], canvas);
    }

private:
    struct On {
        const Component* mask;
        bool stencil;
        Rect clipBefore;
    };

    void Push(Painter& painter, const Component& mask, const ui::Canvas& canvas) {
        m_on.push_back({&mask, false, m_clip});
        auto* rect = ui::RectTransform::Of(mask.Owner());
        if (dynamic_cast<const ui::RectMask2D*>(&mask)) {
            m_clip = rect ? Intersect(m_clip, rect->ScreenRect(canvas.EventCamera())) : m_clip;
            painter.Clip(m_clip);
            return;
        }
        m_on.back().stencil = true;
        painter.BeginMask();
        ui::Graphic* graphic = mask.Owner().GetComponent<ui::Graphic>();
        if (graphic && graphic->Enabled()) {
            // One reference captured, so the guard's function keeps it in its own storage.
            struct {
                Painter& painter;
                ui::Graphic& graphic;
                const ui::Canvas& canvas;
            } shape{painter, *graphic, canvas};
            log::Guard("UiRenderer", [&shape] { Paint(shape.painter, shape.graphic, shape.canvas, true); });
        } else if (rect) {
            painter.DrawQuad(Place(*rect, canvas.EventCamera()).quad, Texels::Of(nullptr), Rect(0, 0, 1, 1),
                             Color::White());
        }
        painter.EndMask();
    }

    void Unwind(Painter& painter, size_t keep) {
        if (m_on.size() <= keep) return;
        while (m_on.size() > keep) {
            if (m_on.back().stencil) painter.PopMask();
            m_clip = m_on.back().clipBefore;
            m_on.pop_back();
        }
        painter.Clip(m_clip);
    }

    static Rect Intersect(Rect a, Rect b) {
        const float x0 = std::max(a.xMin(), b.xMin()), y0 = std::max(a.yMin(), b.yMin());
        const float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
        return Rect(x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0));
    }

    std::vector<const Component*> m_chain;  // kept between frames: no allocation per frame
    std::vector<On> m_on;
    Rect m_clip;
};

// Whether the graphic is the hidden graphic of a mask (its shape only, not drawn).
bool HiddenMaskGraphic(const ui::Graphic& graphic) {
    auto* mask = graphic.Owner().GetComponent<ui::Mask>();
    return mask && mask->Enabled() && !mask->showMaskGraphic;
}

Painter& ThePainter() {
    static auto* painter = new Painter(Graphics::Screen());
    return *painter;
}

Clipping& TheClipping() {
    static auto* clipping = new Clipping();
    return *clipping;
}

}  // namespace

void UiRenderer::Install() {
    AddStandingSystem("ui drawing", SystemPhase::Draw, SystemOrder::kUiDrawing, [] { DrawCanvases(); });
}

void UiRenderer::DrawCanvases() {
    PixelSurface& screen = Graphics::Screen();
    bool anyCamera = std::any_of(Camera::AllCameras().begin(), Camera::AllCameras().end(),
                                 [](const Camera* c) { return c->IsActiveAndEnabled(); });
    if (!anyCamera) screen.Fill(Color32(0, 0, 0, 255));
    Painter& painter = ThePainter();
    Clipping& clipping = TheClipping();
    const ui::Canvas* current = nullptr;
    // The drawing order's storage is kept between frames (taken for the pass, so a pass started inside
    // this one, none is expected, would make its own).
    static auto* kept = new std::vector<ui::DrawnGraphic>();
    std::vector<ui::DrawnGraphic> order = std::move(*kept);
    ui::DrawOrder(order);
    for (const ui::DrawnGraphic& drawn : order) {
        if (!drawn.graphic || !drawn.canvas) continue;
        ui::Canvas* root = drawn.canvas->RootCanvas();
        if (!root) continue;
        if (root != current) {
            clipping.Finish(painter);
            current = root;
            Camera* camera = root->EventCamera();
            PixelSurface& target =
                camera && camera->targetTexture ? camera->targetTexture->Surface() : screen;
            painter.Target(target);
            const bool onCamera = camera && root->renderMode == ui::RenderMode::ScreenSpaceCamera;
            clipping.Start(painter, onCamera ? camera->PixelRect()
                                             : Rect(0, 0, static_cast<float>(target.Width()),
                                                    static_cast<float>(target.Height())));
        }
        // One reference captured, so the guard's function keeps it in its own storage (no allocation).
        struct {
            Painter& painter;
            Clipping& clipping;
            const ui::DrawnGraphic& drawn;
            ui::Canvas& root;
        } step{painter, clipping, drawn, *root};
        log::Guard("UiRenderer", [&step] {
            step.clipping.For(step.painter, *step.drawn.graphic, step.root);
            if (!HiddenMaskGraphic(*step.drawn.graphic))
                Paint(step.painter, *step.drawn.graphic, step.root, false);
        });
    }
    clipping.Finish(painter);
    *kept = std::move(order);
}

void UiRenderer::DrawGraphic(Painter& painter, ui::Graphic& graphic, const ui::Canvas& canvas) {
    Paint(painter, graphic, canvas, false);
}

}  // namespace engine::render
