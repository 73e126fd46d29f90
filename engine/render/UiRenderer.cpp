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

// The text's laid-out glyphs, each rasterised at the size the text has on the screen and placed with its
// baseline and pen on whole pixels, in its colour times the tint with the text's effective alpha.
void DrawText(Painter& painter, ui::Text& text, const ui::Canvas& canvas) {
    ui::GlyphCache& glyphs = ui::GlyphCache::Instance();
    if (!glyphs.Available() || !(text.color.a > 0)) return;
    const float alpha = text.EffectiveAlpha() / text.color.a;
    if (!(alpha > 0)) return;
    text.Mesh();  // lays the text out again when it, its settings or its rectangle changed
    const std::vector<ui::PlacedGlyph>& placed = text.CachedTextGenerator().Glyphs();
    if (placed.empty()) return;
    // The label's own space to the screen: texts are drawn upright, so an axis scale each way.
    const Camera* camera = canvas.EventCamera();
    const Transform& transform = text.Owner().GetTransform();
    const Vec2 origin = ui::WorldToScreenPoint(camera, transform.TransformPoint({0, 0, 0}));
    const float sx = ui::WorldToScreenPoint(camera, transform.TransformPoint({1, 0, 0})).x - origin.x;
    const float sy = ui::WorldToScreenPoint(camera, transform.TransformPoint({0, 1, 0})).y - origin.y;
    if (!std::isfinite(origin.x) || !std::isfinite(origin.y) || !std::isfinite(sx) || !std::isfinite(sy))
        return;
    const float pixels = static_cast<float>(text.fontSize) * sy;
    const Color tint = text.Tint();
    auto scaled = [](uint8_t v, float f) {
        return static_cast<uint8_t>(std::lround(std::clamp(v * f, 0.0f, 255.0f)));
    };
    for (const ui::PlacedGlyph& g : placed) {
        const ui::GlyphCache::Glyph& glyph = glyphs.Get(g.code, pixels);
        if (glyph.coverage.empty()) continue;
        // Far off the surface the pen would overflow an int: clamp it first (nothing is drawn there).
        auto onGrid = [](float v) { return static_cast<int>(std::lround(std::clamp(v, -1.0e6f, 1.0e6f))); };
        const int penX = onGrid(origin.x + g.pen.x * sx), baseline = onGrid(origin.y + g.pen.y * sy);
        const Color32 colour(scaled(g.color.r, tint.r), scaled(g.color.g, tint.g), scaled(g.color.b, tint.b),
                             scaled(g.color.a, alpha));
        painter.DrawCoverage(penX + glyph.left, baseline + glyph.top - 1,
                             {glyph.coverage.data(), glyph.width, glyph.height}, colour);
    }
}

Painter& ThePainter() {
    static auto* painter = new Painter(Graphics::Screen());
    return *painter;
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
    const ui::Canvas* current = nullptr;
    for (const ui::DrawnGraphic& drawn : ui::DrawOrder()) {
        if (!drawn.graphic || !drawn.canvas) continue;
        ui::Canvas* root = drawn.canvas->RootCanvas();
        if (!root) continue;
        if (root != current) {
            current = root;
            Camera* camera = root->EventCamera();
            if (camera && camera->targetTexture) {
                painter.Target(camera->targetTexture->Surface());
            } else {
                painter.Target(screen);
            }
            if (camera && root->renderMode == ui::RenderMode::ScreenSpaceCamera)
                painter.Clip(camera->PixelRect());
        }
        log::Guard("UiRenderer", [&] { DrawGraphic(painter, *drawn.graphic, *root); });
    }
}

void UiRenderer::DrawGraphic(Painter& painter, ui::Graphic& graphic, const ui::Canvas& canvas) {
    if (auto* text = dynamic_cast<ui::Text*>(&graphic)) {
        DrawText(painter, *text, canvas);
        return;
    }
    ui::RectTransform* transform = graphic.GetRectTransform();
    if (!transform) return;
    Rect rect = transform->ScreenRect(canvas.EventCamera());
    const Color tint = graphic.Tint();
    const Color colour(graphic.color.r * tint.r, graphic.color.g * tint.g, graphic.color.b * tint.b,
                       graphic.EffectiveAlpha());
    if (colour.a <= 0) return;

    if (auto* image = dynamic_cast<ui::Image*>(&graphic)) {
        Sprite* sprite = image->ActiveSprite();
        Texture2D* texture = sprite ? sprite->GetTexture() : nullptr;
        Rect uv{0, 0, 1, 1};
        if (texture && texture->Width() > 0 && texture->Height() > 0) {
            const Rect r = sprite->TextureRect();
            const float w = static_cast<float>(texture->Width()), h = static_cast<float>(texture->Height());
            uv = {r.x / w, r.y / h, r.width / w, r.height / h};
        }
        if (image->preserveAspect && sprite && image->type != ui::Image::Type::Sliced &&
            image->type != ui::Image::Type::Tiled)
            rect = KeepAspect(rect, sprite->NativeSize(), transform->Pivot());
        if (image->type == ui::Image::Type::Filled) CutFill(*image, rect, uv);
        painter.Draw(rect, Texels::Of(texture), uv, colour);
        return;
    }
    if (auto* raw = dynamic_cast<ui::RawImage*>(&graphic)) {
        painter.Draw(rect, Texels::Of(raw->texture.get()), raw->uvRect, colour);
        return;
    }
    painter.Fill(rect, colour);
}

}  // namespace engine::render
