#include "engine/render/UiRenderer.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Player.h"
#include "engine/assets/Sprite.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/Graphics.h"
#include "engine/ui/Canvas.h"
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
    // Texts are drawn by the font renderer, which is not built yet.
    if (dynamic_cast<ui::Text*>(&graphic)) return;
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
