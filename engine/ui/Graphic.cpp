/*
 * Supplies hit testing, alpha, sizing and a default mesh for UI elements, and the field lists of
 * masks and world sprites. Setters mark a graphic dirty, and Mesh() pays for the rebuild only when
 * a reader asks while the vertex mark is set. Alpha and canvas lookups walk from the owning object
 * up through its parents, so moving an object in the hierarchy changes their results without
 * anything being stored here. A missing RectTransform is tolerated throughout: graphics then
 * produce no mesh and take no hit, while masks let the hit through.
 */
#include "engine/ui/Graphic.h"

#include <algorithm>

#include "engine/Fields.h"
#include "engine/ui/Canvas.h"

namespace engine::ui {

// ---------------------------------------------------------------- Graphic

Canvas* Graphic::GetCanvas() const {
    // The nearest object wins, but a disabled canvas is passed over and the walk goes on to its
    // ancestors.
    for (const GameObject* o = &Owner(); o; o = o->Parent())
        if (Canvas* c = o->GetComponent<Canvas>())
            if (c->Enabled()) return c;
    return nullptr;
}

// With useAlpha false the previous tint alpha survives: a tint alpha of 0.5 and a target of (1, 0,
// 0, 1) give (1, 0, 0, 0.5).
void Graphic::CrossFadeColor(Color target, float, bool, bool useAlpha) {
    m_tint = {target.r, target.g, target.b, useAlpha ? target.a : m_tint.a};
    if (auto* r = GetComponent<CanvasRenderer>()) r->color = m_tint;
}

void Graphic::CrossFadeAlpha(float alpha, float, bool) {
    m_alpha = alpha;
    if (auto* r = GetComponent<CanvasRenderer>()) r->SetAlpha(alpha);
}

// Disabled groups are skipped. A colour alpha of 0.5 under one group of 0.5 gives 0.25, with tint
// and cross-fade at 1.
float Graphic::EffectiveAlpha() const {
    float a = color.a * m_tint.a * m_alpha;
    for (const GameObject* o = &Owner(); o; o = o->Parent()) {
        bool stop = false;
        o->ForEachComponent<CanvasGroup>([&](CanvasGroup* g) {
            if (!g->Enabled()) return;
            a *= g->alpha;
            // The group's own alpha is already multiplied in; only objects further up are cut off.
            // Stopping after the loop lets the other groups on this object count too.
            stop = stop || g->ignoreParentGroups;
        });
        if (stop) break;
    }
    return a;
}

bool Graphic::Raycast(Vec2 screen, const Camera* eventCamera) {
    RectTransform* rt = GetRectTransform();
    if (!rt || !RectangleContainsScreenPoint(*rt, screen, eventCamera)) return false;
    // An empty std::function throws when called, so a missing filter has to be tested first; it
    // accepts the point.
    return !hitFilter || hitFilter(screen, eventCamera);
}

void VertexHelper::AddUIVertexQuad(const std::array<UIVertex, 4>& quad) {
    // Taken before the vertices are added, so indices are relative to this quad. A second quad
    // starts at 4 and gets the triangles 4, 5, 6 and 6, 7, 4.
    int start = CurrentVertCount();
    for (const UIVertex& v : quad)
        AddVert(v);
    AddTriangle(start, start + 1, start + 2);
    AddTriangle(start + 2, start + 3, start);
}

const VertexHelper& Graphic::Mesh() {
    if (VerticesDirty()) Rebuild();
    return m_mesh;
}

void Graphic::Rebuild() {
    // Clearing first keeps the quads of the previous build from piling up, since OnPopulateMesh
    // only appends.
    m_mesh.Clear();
    OnPopulateMesh(m_mesh);
    m_verticesDirty = false;
}

void Graphic::OnPopulateMesh(VertexHelper& vh) {
    RectTransform* rt = GetRectTransform();
    if (!rt) return;
    Rect r = rt->GetRect();
    Color32 c(color);
    vh.AddUIVertexQuad(
        {UIVertex{{r.xMin(), r.yMax(), 0}, c, {0, 1}}, UIVertex{{r.xMax(), r.yMax(), 0}, c, {1, 1}},
         UIVertex{{r.xMax(), r.yMin(), 0}, c, {1, 0}}, UIVertex{{r.xMin(), r.yMin(), 0}, c, {0, 0}}});
}

// Tint, cross-faded alpha and the rebuild marks are runtime state and are not visited.
void Graphic::Reflect(FieldVisitor& v) {
    v.Field("color", color);
    v.Field("material", material);
    v.Field("raycastTarget", raycastTarget);
}

// ---------------------------------------------------------------- Image

void Image::FillAmount(float v) {
    float c = std::clamp(v, 0.0f, 1.0f);
    // Compared after clamping, so setting 1.7 on a full image changes nothing and costs no
    // rebuild.
    if (c != m_fillAmount) {
        m_fillAmount = c;
        SetVerticesDirty();
    }
}

float Image::PixelsPerUnit() const {
    float spritePpu = 100;
    if (Sprite* s = ActiveSprite()) spritePpu = s->PixelsPerUnit();
    float reference = 100;
    if (Canvas* c = GetCanvas()) reference = c->referencePixelsPerUnit;
    // The test avoids dividing by a zero reference. A sprite at 200 over a reference of 100 gives
    // 2, so a native width of 64 becomes 32 in PreferredSize.
    return reference > 0 ? spritePpu / reference : 1;
}

Vec2 Image::PreferredSize() const {
    Sprite* s = ActiveSprite();
    if (!s) return {};
    float ppu = PixelsPerUnit();
    Vec2 n = s->NativeSize();
    return ppu > 0 ? Vec2{n.x / ppu, n.y / ppu} : n;
}

void Image::SetNativeSize() {
    if (!ActiveSprite()) return;
    RectTransform* rt = GetRectTransform();
    if (!rt) return;
    Vec2 size = PreferredSize();
    // With both anchors at the same point the size delta is the whole size; with stretched anchors
    // it would be added to the anchor span.
    rt->AnchorMax(rt->AnchorMin());
    rt->SizeDelta(size);
    SetAllDirty();
}

void Image::Reflect(FieldVisitor& v) {
    Graphic::Reflect(v);
    v.Field("sprite", sprite);
    v.Field("type", type);
    v.Field("fillMethod", fillMethod);
    v.Field("fillAmount", m_fillAmount);
    v.Field("fillClockwise", fillClockwise);
    v.Field("fillOrigin", fillOrigin);
    v.Field("preserveAspect", preserveAspect);
    // Reading writes the field directly and bypasses the clamping setter, so the 0..1 range is
    // restored here.
    if (v.Reading()) m_fillAmount = std::clamp(m_fillAmount, 0.0f, 1.0f);
}

// ---------------------------------------------------------------- RawImage

void RawImage::SetNativeSize() {
    if (!texture) return;
    RectTransform* rt = GetRectTransform();
    if (!rt) return;
    rt->AnchorMax(rt->AnchorMin());
    // Only the shown part of the texture counts: a width of 256 with a uvRect width of 0.5 gives
    // 128.
    rt->SizeDelta({texture->Width() * uvRect.width, texture->Height() * uvRect.height});
}

void RawImage::Reflect(FieldVisitor& v) {
    Graphic::Reflect(v);
    v.Field("texture", texture);
    v.Field("uvRect", uvRect);
}

// ---------------------------------------------------------------- masks and sprites

bool Mask::IsRaycastLocationValid(Vec2 screen, const Camera* eventCamera) {
    RectTransform* rt = RectTransform::Of(Owner());
    // Without a rectangle there is nothing to clip to, so the mask refuses nothing.
    return !rt || RectangleContainsScreenPoint(*rt, screen, eventCamera);
}

void Mask::Reflect(FieldVisitor& v) {
    v.Field("showMaskGraphic", showMaskGraphic);
}

bool RectMask2D::IsRaycastLocationValid(Vec2 screen, const Camera* eventCamera) {
    RectTransform* rt = RectTransform::Of(Owner());
    return !rt || RectangleContainsScreenPoint(*rt, screen, eventCamera);
}

void SpriteRenderer::Reflect(FieldVisitor& v) {
    v.Field("sprite", sprite);
    v.Field("color", color);
    v.Field("flipX", flipX);
    v.Field("flipY", flipY);
    v.Field("sortingLayerName", sortingLayerName);
    v.Field("sortingOrder", sortingOrder);
}

}  // namespace engine::ui
