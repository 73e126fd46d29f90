#pragma once
// Graphics: the UI elements a canvas draws (images, raw images, texts). Headless nothing is drawn; a graphic
// keeps what it would draw and takes part in hit testing (see docs/engine.md, "UI").
#include <array>
#include <functional>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/assets/Material.h"
#include "engine/assets/Sprite.h"
#include "engine/ui/RectTransform.h"

namespace engine {
class Camera;
}

namespace engine::ui {

class Canvas;

// One vertex of a UI mesh.
struct UIVertex {
    Vec3 position;
    Color32 color{255, 255, 255, 255};
    Vec2 uv0;
};

// Builds a graphic's mesh: vertices and triangles (indices into the vertices).
class VertexHelper {
public:
    void Clear() {
        m_vertices.clear();
        m_indices.clear();
    }
    int CurrentVertCount() const { return static_cast<int>(m_vertices.size()); }
    int CurrentIndexCount() const { return static_cast<int>(m_indices.size()); }
    void AddVert(const UIVertex& v) { m_vertices.push_back(v); }
    void AddTriangle(int a, int b, int c) { m_indices.insert(m_indices.end(), {a, b, c}); }
    // Four vertices in the order top left, top right, bottom right, bottom left; two triangles.
    void AddUIVertexQuad(const std::array<UIVertex, 4>& quad);
    UIVertex GetUIVertex(int i) const { return m_vertices.at(static_cast<size_t>(i)); }
    void SetUIVertex(const UIVertex& v, int i) { m_vertices.at(static_cast<size_t>(i)) = v; }
    const std::vector<UIVertex>& Vertices() const { return m_vertices; }
    const std::vector<int>& Indices() const { return m_indices; }

private:
    std::vector<UIVertex> m_vertices;
    std::vector<int> m_indices;
};

// A component that can refuse a hit at a screen point. The raycaster asks every such component on the hit
// graphic's object and on its ancestors (up to the canvas that draws on its own); one refusal means no hit.
class ICanvasRaycastFilter {
public:
    virtual ~ICanvasRaycastFilter() = default;
    virtual bool IsRaycastLocationValid(Vec2 screen, const Camera* eventCamera) = 0;
};

class Graphic : public Component {
public:
    Color color = Color::White();
    Ref<Material> material;
    // Whether hit testing considers the graphic at all.
    bool raycastTarget = true;

    // A hit filter of this graphic alone, set in code: asked when the point lies in its rectangle, before the
    // filter components of the object and its ancestors.
    std::function<bool(Vec2 screen, const Camera* eventCamera)> hitFilter;

    RectTransform* GetRectTransform() const { return RectTransform::Of(Owner()); }
    // The nearest enabled canvas on the object or above it; null when there is none.
    Canvas* GetCanvas() const;

    // The tint a selectable's colour transition last gave (multiplied with the colour when drawn), and the
    // cross-faded alpha; both record-only and applied at once.
    Color Tint() const { return m_tint; }
    void CrossFadeColor(Color target, float duration, bool ignoreTimeScale, bool useAlpha);
    void CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale);
    // Colour alpha times the cross-faded alpha times the alpha of the canvas groups above.
    float EffectiveAlpha() const;

    // Rebuild marks: the mesh (SetVerticesDirty), the layout and the material. Derived graphics may override.
    virtual void SetVerticesDirty() { m_verticesDirty = true; }
    virtual void SetLayoutDirty() { m_layoutDirty = true; }
    virtual void SetMaterialDirty() { m_materialDirty = true; }
    void SetAllDirty() {
        SetVerticesDirty();
        SetLayoutDirty();
        SetMaterialDirty();
    }
    virtual bool VerticesDirty() const { return m_verticesDirty; }

    // The mesh of the last build; Mesh() builds it first when it is marked for rebuild.
    const VertexHelper& Mesh();
    // Builds the mesh now (OnPopulateMesh) and clears the rebuild mark.
    void Rebuild();

    // The graphic's own part of hit testing: the point lies in its rectangle and its hit filter accepts it.
    bool Raycast(Vec2 screen, const Camera* eventCamera);
    virtual void SetNativeSize() {}

    void Reflect(FieldVisitor& v) override;

protected:
    void OnEnabled() override { SetAllDirty(); }
    // Fills the mesh; the default is one quad over the rectangle in the graphic's colour.
    virtual void OnPopulateMesh(VertexHelper& vh);

    VertexHelper m_mesh;
    Color m_tint = Color::White();
    float m_alpha = 1;
    bool m_verticesDirty = true;
    bool m_layoutDirty = true;
    bool m_materialDirty = true;
};

class Image : public Graphic {
public:
    enum class Type { Simple, Sliced, Tiled, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

    Ref<Sprite> sprite;
    // Shown in place of the sprite while set (the sprite-swap transition uses it); not saved in templates.
    Ref<Sprite> overrideSprite;
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    bool fillClockwise = true;
    int fillOrigin = 0;
    bool preserveAspect = false;

    // The override sprite when set, else the sprite.
    Sprite* ActiveSprite() const { return overrideSprite ? overrideSprite.get() : sprite.get(); }
    float FillAmount() const { return m_fillAmount; }
    void FillAmount(float v);  // clamped to 0..1

    // Pixels of the sprite per canvas unit: the sprite's pixels per unit over the canvas's reference pixels
    // per unit (100 when there is no canvas).
    float PixelsPerUnit() const;
    // The rectangle's size becomes the sprite's size in canvas units.
    void SetNativeSize() override;
    // The layout's preferred size: the sprite's size in canvas units (0 without a sprite).
    Vec2 PreferredSize() const;

    void Reflect(FieldVisitor& v) override;

private:
    float m_fillAmount = 1;
};

class RawImage : public Graphic {
public:
    Ref<Texture> texture;
    Rect uvRect{0, 0, 1, 1};
    void SetNativeSize() override;
    void Reflect(FieldVisitor& v) override;
};

// Clips its children to its own rectangle (drawing and hit testing), optionally drawing its own graphic.
class Mask : public Component, public ICanvasRaycastFilter {
public:
    bool showMaskGraphic = true;
    bool IsRaycastLocationValid(Vec2 screen, const Camera* eventCamera) override;
    void Reflect(FieldVisitor& v) override;
};

// Clips its children to its rectangle without a graphic of its own.
class RectMask2D : public Component, public ICanvasRaycastFilter {
public:
    bool IsRaycastLocationValid(Vec2 screen, const Camera* eventCamera) override;
};

// Sprites drawn in the world (not on a canvas); record-only.
class SpriteRenderer : public Component {
public:
    Ref<Sprite> sprite;
    Color color = Color::White();
    bool flipX = false, flipY = false;
    std::string sortingLayerName = "Default";
    int sortingOrder = 0;
    void Reflect(FieldVisitor& v) override;
};

}  // namespace engine::ui
