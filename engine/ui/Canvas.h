#pragma once
// Canvases: the roots of UI trees. A root canvas sizes its rectangle from the screen (through its scaler) and
// fixes the drawing order of its graphics; the drawing order decides which graphic a pointer hits. See
// docs/engine.md, "UI".
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace engine {
class Camera;
}

namespace engine::ui {

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };

class Canvas : public Component {
public:
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    int sortingOrder = 0;
    // A nested canvas with its own sorting order draws as a canvas of its own.
    bool overrideSorting = false;
    std::string sortingLayerName = "Default";
    // The camera of a screen-space camera or world-space canvas.
    Ref<Camera> worldCamera;
    float planeDistance = 100;
    float referencePixelsPerUnit = 100;
    bool pixelPerfect = false;

    float ScaleFactor() const { return m_scaleFactor; }
    void ScaleFactor(float s);

    // True when no enabled canvas is above this one.
    bool IsRootCanvas() const;
    Canvas* RootCanvas();
    // A root canvas or one that overrides sorting: it has a drawing order of its own.
    bool DrawsOnItsOwn() const { return IsRootCanvas() || overrideSorting; }
    // The camera hit tests and conversions use: none for an overlay (or a camera canvas without a camera),
    // else the world camera (world space: the main camera when none is set).
    Camera* EventCamera() const;

    // Sizes and places a root canvas from the screen and its scaler. Called for every canvas by
    // UpdateCanvases; harmless for nested canvases.
    void Refresh();

    void Reflect(FieldVisitor& v) override;

protected:
    void OnEnabled() override;
    void OnDisabled() override;

private:
    float m_scaleFactor = 1;
};

class CanvasScaler : public Component {
public:
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize, ConstantPhysicalSize };
    enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };
    enum class Unit { Centimeters, Millimeters, Inches, Points, Picas };

    ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
    float scaleFactor = 1;
    float referencePixelsPerUnit = 100;
    Vec2 referenceResolution{800, 600};
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    float matchWidthOrHeight = 0;  // 0 width, 1 height
    Unit physicalUnit = Unit::Points;
    float fallbackScreenDPI = 96;
    float defaultSpriteDPI = 96;

    // The canvas scale for a screen of that size and density.
    float ComputeScale(Vec2 screen, float dpi) const;
    void Reflect(FieldVisitor& v) override;
};

// Alpha, interactivity and hit blocking for a whole subtree.
class CanvasGroup : public Component, public ICanvasRaycastFilter {
public:
    float alpha = 1;
    bool interactable = true;
    // False lets pointers pass through every graphic of the subtree.
    bool blocksRaycasts = true;
    // The groups above this one no longer count for its subtree.
    bool ignoreParentGroups = false;

    bool IsRaycastLocationValid(Vec2, const Camera*) override { return blocksRaycasts; }
    void Reflect(FieldVisitor& v) override;
};

// What would be handed to the renderer for one graphic; record-only.
class CanvasRenderer : public Component {
public:
    Color color = Color::White();
    bool cull = false;
    float GetAlpha() const { return color.a; }
    void SetAlpha(float a) { color.a = a; }
};

struct RaycastResult {
    Ref<GameObject> gameObject;
    Ref<Graphic> graphic;
    Ref<Canvas> canvas;
    Vec2 screenPosition;
    Vec3 worldPosition;
    int depth = 0;  // place in the drawing order, larger is drawn later (on top)
    bool IsValid() const { return gameObject.get() != nullptr; }
};

// Makes the graphics of its canvas (the graphics whose nearest canvas it is) reachable by pointers.
class GraphicRaycaster : public Component {
public:
    bool ignoreReversedGraphics = true;
    void Reflect(FieldVisitor& v) override;
};

// ---- the whole UI

// One drawn graphic in drawing order.
struct DrawnGraphic {
    Graphic* graphic;
    Canvas* canvas;  // the nearest canvas of the graphic
};
// Every active and enabled graphic of every active root canvas, in drawing order (first drawn first):
// canvases that draw on their own sorted (overlay canvases over the others; then the camera's depth; then the
// sorting order; then the order found in the scenes), and within each the tree in pre-order.
std::vector<DrawnGraphic> DrawOrder();
// The same into `out` (cleared first): the frame's drawing keeps one list, so it allocates nothing once the
// list is large enough.
void DrawOrder(std::vector<DrawnGraphic>& out);
// Every graphic hit at the screen point, topmost first (see docs/engine.md, "UI", hit testing).
std::vector<RaycastResult> RaycastAll(Vec2 screen);
// Brings every root canvas up to date with the screen, then the layout of every tree with layout controllers.
// The frame does it in the drawing phase; hit tests do it before they look.
void UpdateCanvases();

}  // namespace engine::ui
