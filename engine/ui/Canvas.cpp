/*
 * Sizes and places root canvases, works out the order in which graphics are drawn, and finds the
 * graphics under a screen point. Enabled canvases sit in one shared list, which UpdateCanvases
 * walks to refresh the roots before it rebuilds the layout. DrawOrder turns the active canvases
 * into sorted layers and collects the graphics of each, back to front. RaycastAll updates the
 * canvases first, then walks that order from its end, so the topmost hit comes first.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/Fields.h"
#include "engine/Scene.h"
#include "engine/device/Device.h"
#include "engine/gfx/Camera.h"
#include "engine/ui/Layout.h"

namespace engine::ui {

// ---------------------------------------------------------------- Canvas

namespace {
// Canvases enabled on active objects, in the order they were enabled (the frame refreshes these without
// walking the scenes).
std::vector<Canvas*>& EnabledCanvases() {
    // Never destroyed, so a canvas disabled late, during shutdown, still finds the list.
    static std::vector<Canvas*>* list = new std::vector<Canvas*>();
    return *list;
}
}  // namespace

// The search keeps a canvas from being listed twice. The refresh at once gives a root its size
// before the next UpdateCanvases.
void Canvas::OnEnabled() {
    auto& l = EnabledCanvases();
    if (std::find(l.begin(), l.end(), this) == l.end()) l.push_back(this);
    Refresh();
}

// The list holds raw pointers, so a canvas has to leave it here before it goes away.
void Canvas::OnDisabled() {
    std::erase(EnabledCanvases(), this);
}

// Zero, negative and non-finite values are ignored and the old factor stays, because Refresh
// divides by it.
void Canvas::ScaleFactor(float s) {
    if (s > 0 && std::isfinite(s)) m_scaleFactor = s;
}

// Only an enabled canvas on an ancestor makes this one nested; a disabled one is passed over.
bool Canvas::IsRootCanvas() const {
    for (const GameObject* o = Owner().Parent(); o; o = o->Parent())
        if (const Canvas* c = o->GetComponent<Canvas>())
            if (c->Enabled()) return false;
    return true;
}

// Goes on to the top and overwrites `root` at each enabled canvas, so the outermost wins, not the
// nearest. Without one above, it is this canvas.
Canvas* Canvas::RootCanvas() {
    Canvas* root = this;
    for (const GameObject* o = Owner().Parent(); o; o = o->Parent())
        if (Canvas* c = o->GetComponent<Canvas>())
            if (c->Enabled()) root = c;
    return root;
}

// The root's mode and camera decide, whatever a nested canvas has set. Null means that screen
// coordinates are used directly; a camera-mode root without a camera ends up there too. World
// space falls back to the main camera.
Camera* Canvas::EventCamera() const {
    const Canvas* root = const_cast<Canvas*>(this)->RootCanvas();
    switch (root->renderMode) {
        case RenderMode::ScreenSpaceOverlay:
            return nullptr;
        case RenderMode::ScreenSpaceCamera:
            return root->worldCamera.get();
        case RenderMode::WorldSpace:
            return root->worldCamera ? root->worldCamera.get() : Camera::Main();
    }
    return nullptr;
}

// Only a root in a scene is handled, as a nested canvas takes its size from its own rect. The
// scaler runs first because the size below depends on the factor it sets, and it also counts for
// world-space canvases, which then keep their own rect and transform.
void Canvas::Refresh() {
    if (!IsRootCanvas() || !Owner().InScene()) return;
    RectTransform* rt = Owner().GetOrAddComponent<RectTransform>();
    if (auto* scaler = GetComponent<CanvasScaler>(); scaler && scaler->Enabled()) {
        Vec2 screen{static_cast<float>(Device().screenWidth), static_cast<float>(Device().screenHeight)};
        ScaleFactor(scaler->ComputeScale(screen, static_cast<float>(Device().dpi)));
        // Assigned afresh at each refresh, so the DPI correction below does not pile up from frame
        // to frame.
        referencePixelsPerUnit = scaler->referencePixelsPerUnit;
        if (scaler->uiScaleMode == CanvasScaler::ScaleMode::ConstantPhysicalSize) {
            // Indexed by the integer value of `physicalUnit`, so the order must follow that enum
            // and match the same table in ComputeScale.
            static constexpr float kUnitDpi[] = {2.54f, 25.4f, 1, 72, 6};
            float target = kUnitDpi[static_cast<int>(scaler->physicalUnit)];
            // A target of 72 with a sprite DPI of 96 multiplies the value by 0.75.
            if (scaler->defaultSpriteDPI > 0) referencePixelsPerUnit *= target / scaler->defaultSpriteDPI;
        }
    }
    if (renderMode == RenderMode::WorldSpace) return;

    // Camera mode without a camera is laid out like an overlay, over the whole screen.
    const Camera* cam = renderMode == RenderMode::ScreenSpaceCamera ? worldCamera.get() : nullptr;
    Rect pixels =
        cam ? cam->PixelRect()
            : Rect{0, 0, static_cast<float>(Device().screenWidth), static_cast<float>(Device().screenHeight)};
    float s = m_scaleFactor;
    // The rect shrinks by the factor and the transform grows by it, so the canvas always covers
    // the pixel area: 1920 x 1080 at factor 1.5 is a rect of 1280 x 720, scaled by 1.5.
    Vec2 size{pixels.width / s, pixels.height / s};
    // Each value is written only when it differs, so a refresh that changes nothing leaves the
    // rect alone.
    if (!(rt->AnchorMin() == Vec2{0, 0})) rt->AnchorMin({0, 0});
    if (!(rt->AnchorMax() == Vec2{0, 0})) rt->AnchorMax({0, 0});
    if (!(rt->Pivot() == Vec2{0.5f, 0.5f})) rt->Pivot({0.5f, 0.5f});
    if (!(rt->SizeDelta() == size)) rt->SizeDelta(size);

    Transform& t = GetTransform();
    Vec3 worldScale{s, s, 1};
    // For an overlay one world unit is one pixel. The pivot is the middle, so 1920 x 1080 puts the
    // canvas at (960, 540, 0).
    if (!cam) {
        t.Position({pixels.x + pixels.width / 2, pixels.y + pixels.height / 2, 0});
        t.Rotation(Quat::Identity());
    } else {
        const Transform& ct = cam->GetTransform();
        // The height the camera sees at the plane; with perspective it grows with the distance. An
        // orthographic size of 5 over 1000 pixels gives 10 / 1000 = 0.01 units per pixel, and a
        // factor of 2 makes the scale 0.02. The rect is then 500 high, and 500 * 0.02 is the full
        // 10.
        float worldHeight = cam->orthographic ? 2 * cam->orthographicSize
                                              : 2 * planeDistance * std::tan(cam->fieldOfView * kDeg2Rad / 2);
        float perPixel = pixels.height > 0 ? worldHeight / pixels.height : 1;
        worldScale = {perPixel * s, perPixel * s, perPixel * s};
        t.Position(ct.Position() + ct.Forward() * planeDistance);
        t.Rotation(ct.Rotation());
    }
    // The scale wanted is a world scale, so the parent's is divided out. An axis the parent scales
    // to 0 keeps the undivided value.
    Vec3 parentScale = Owner().Parent() ? Owner().Parent()->GetTransform().LossyScale() : Vec3::One();
    auto div = [](float a, float b) { return b != 0 ? a / b : a; };
    t.LocalScale({div(worldScale.x, parentScale.x), div(worldScale.y, parentScale.y),
                  div(worldScale.z, parentScale.z)});
}

void Canvas::Reflect(FieldVisitor& v) {
    v.Field("renderMode", renderMode);
    v.Field("sortingOrder", sortingOrder);
    v.Field("overrideSorting", overrideSorting);
    v.Field("sortingLayerName", sortingLayerName);
    v.Field("worldCamera", worldCamera);
    v.Field("planeDistance", planeDistance);
    v.Field("referencePixelsPerUnit", referencePixelsPerUnit);
    v.Field("pixelPerfect", pixelPerfect);
    v.Field("scaleFactor", m_scaleFactor);
}

// ---------------------------------------------------------------- CanvasScaler, groups, raycasters

float CanvasScaler::ComputeScale(Vec2 screen, float dpi) const {
    switch (uiScaleMode) {
        case ScaleMode::ConstantPixelSize:
            return scaleFactor;
        case ScaleMode::ScaleWithScreenSize: {
            // Guards the divisions and the logarithms below, which need ratios above 0.
            if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0)
                return 1;
            // A 1920 x 1080 screen with a 960 x 1080 reference gives rw = 2 and rh = 1: Expand
            // takes 1, so the whole reference fits, and Shrink takes 2.
            float rw = screen.x / referenceResolution.x, rh = screen.y / referenceResolution.y;
            switch (screenMatchMode) {
                case ScreenMatchMode::Expand:
                    return std::min(rw, rh);
                case ScreenMatchMode::Shrink:
                    return std::max(rw, rh);
                case ScreenMatchMode::MatchWidthOrHeight: {
                    float w = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
                    // Blends in log space, so doubling one side and halving the other cancel out:
                    // ratios 2 and 0.5 with a match of 0.5 give 2^0 = 1, where a plain average
                    // would give 1.25.
                    float lw = std::log2(rw), lh = std::log2(rh);
                    return std::exp2(lw + (lh - lw) * w);
                }
            }
            return 1;
        }
        case ScaleMode::ConstantPhysicalSize: {
            static constexpr float kUnitDpi[] = {2.54f, 25.4f, 1, 72, 6};
            // A DPI of 0 or less counts as unknown and the fallback is used. 144 with a table
            // value of 72 gives a factor of 2.
            float current = dpi > 0 ? dpi : fallbackScreenDPI;
            return current / kUnitDpi[static_cast<int>(physicalUnit)];
        }
    }
    return 1;
}

void CanvasScaler::Reflect(FieldVisitor& v) {
    v.Field("uiScaleMode", uiScaleMode);
    v.Field("scaleFactor", scaleFactor);
    v.Field("referencePixelsPerUnit", referencePixelsPerUnit);
    v.Field("referenceResolution", referenceResolution);
    v.Field("screenMatchMode", screenMatchMode);
    v.Field("matchWidthOrHeight", matchWidthOrHeight);
    v.Field("physicalUnit", physicalUnit);
    v.Field("fallbackScreenDPI", fallbackScreenDPI);
    v.Field("defaultSpriteDPI", defaultSpriteDPI);
}

void CanvasGroup::Reflect(FieldVisitor& v) {
    v.Field("alpha", alpha);
    v.Field("interactable", interactable);
    v.Field("blocksRaycasts", blocksRaycasts);
    v.Field("ignoreParentGroups", ignoreParentGroups);
}

void GraphicRaycaster::Reflect(FieldVisitor& v) {
    v.Field("ignoreReversedGraphics", ignoreReversedGraphics);
}

// ---------------------------------------------------------------- drawing order and hit testing

namespace {

// A canvas that draws on its own, with the keys its layer is sorted by. `cameraDepth` is 0 when
// there is no camera.
struct Layer {
    Canvas* canvas;
    bool overlay;
    float cameraDepth;
    int sortingOrder;
    size_t found;
};

Canvas* EnabledCanvas(const GameObject& o) {
    Canvas* c = o.GetComponent<Canvas>();
    return c && c->Enabled() ? c : nullptr;
}

// Pre-order walk: the graphics of an object come before those of its children, so children are
// drawn on top. `context` is the nearest enabled canvas above a graphic and is stored with it. An
// inactive object ends its whole branch.
void Collect(GameObject& o, Canvas* context, bool layerRoot, std::vector<DrawnGraphic>& out) {
    if (!o.ActiveInHierarchy()) return;
    if (Canvas* c = EnabledCanvas(o)) {
        // Without `layerRoot`, a canvas with its own sorting would stop here even when its own
        // layer is being collected.
        if (!layerRoot && c->overrideSorting) return;  // drawn as a layer of its own
        context = c;
    }
    o.ForEachComponent<Graphic>([&](Graphic* g) {
        if (g->Enabled()) out.push_back({g, context});
    });
    for (size_t i = 0; i < o.ChildCount(); ++i)
        Collect(*o.Child(i), context, false, out);
}

// Every active canvas of the scenes in search order (loaded scenes, then the keep-alive scene), each tree in
// pre-order, as scene::FindAll finds them, without making a list per object.
void ActiveCanvases(std::vector<Canvas*>& out) {
    // Disabled canvases on active objects are listed too; DrawOrder drops them.
    SceneManager& scenes = scene::Manager();
    auto walk = [&](const Scene* s) {
        if (!s) return;
        for (size_t i = 0; i < s->RootCount(); ++i)
            s->Root(i)->Visit([&](GameObject* o) {
                if (!o->ActiveInHierarchy()) return false;
                o->ForEachComponent<Canvas>([&](Canvas* c) { out.push_back(c); });
                return true;
            });
    };
    for (size_t i = 0; i < scenes.LoadedCount(); ++i)
        walk(scenes.LoadedAt(i));
    walk(scenes.KeepAliveScene());
}

}  // namespace

// Gathers the layers, sorts them and appends the graphics of each, so the last entry is the front
// one. The old content of `out` is discarded.
void DrawOrder(std::vector<DrawnGraphic>& out) {
    out.clear();
    // The lists are kept between calls (the frame asks every frame), so nothing is allocated once they are
    // large enough; a call made while one runs finds them taken and makes its own.
    static auto* keptCanvases = new std::vector<Canvas*>();
    static auto* keptLayers = new std::vector<Layer>();
    std::vector<Canvas*> canvases = std::move(*keptCanvases);
    std::vector<Layer> layers = std::move(*keptLayers);
    canvases.clear();
    layers.clear();
    ActiveCanvases(canvases);
    for (Canvas* c : canvases) {
        if (!c->IsActiveAndEnabled() || !c->DrawsOnItsOwn()) continue;
        // A nested canvas takes overlay state and camera depth from its root; only `sortingOrder`
        // is its own.
        Canvas* root = c->RootCanvas();
        Camera* cam = root->EventCamera();
        bool overlay = root->renderMode == RenderMode::ScreenSpaceOverlay ||
                       (root->renderMode == RenderMode::ScreenSpaceCamera && !cam);
        layers.push_back({c, overlay, cam ? cam->depth : 0.0f, c->sortingOrder, layers.size()});
    }
    // A stable insertion sort: the canvases are few, and std::stable_sort would take a buffer each time.
    auto before = [](const Layer& a, const Layer& b) {
        if (a.overlay != b.overlay) return !a.overlay;
        if (!a.overlay && a.cameraDepth != b.cameraDepth) return a.cameraDepth < b.cameraDepth;
        return a.sortingOrder < b.sortingOrder;
    };
    // Swaps only when the later layer is strictly before the earlier one, so equal layers keep the
    // order in which they were found.
    for (size_t i = 1; i < layers.size(); ++i)
        for (size_t j = i; j > 0 && before(layers[j], layers[j - 1]); --j)
            std::swap(layers[j], layers[j - 1]);
    for (const Layer& l : layers)
        Collect(l.canvas->Owner(), l.canvas, true, out);
    *keptCanvases = std::move(canvases);
    *keptLayers = std::move(layers);
}

std::vector<DrawnGraphic> DrawOrder() {
    std::vector<DrawnGraphic> out;
    DrawOrder(out);
    return out;
}

namespace {

// Looks only at the canvas's own object. As graphics carry their nearest canvas, a nested canvas
// needs a raycaster of its own to be hit.
bool HasRaycaster(const Canvas& c) {
    for (GraphicRaycaster* r : c.Owner().GetComponents<GraphicRaycaster>())
        if (r->Enabled()) return true;
    return false;
}

// The filters of the object and its ancestors, up to the canvas that draws on its own.
bool FiltersAccept(GameObject& start, Vec2 screen, const Camera* cam) {
    // Once a group ignores its parents, groups on higher objects are skipped, while other filters
    // up there still count.
    bool groupsDone = false;
    for (GameObject* o = &start; o; o = o->Parent()) {
        bool stopGroups = false;
        for (size_t i = 0; i < o->ComponentCount(); ++i) {
            Component* comp = o->ComponentAt(i);
            auto* filter = dynamic_cast<ICanvasRaycastFilter*>(comp);
            if (!filter || !comp->Enabled()) continue;
            if (auto* g = dynamic_cast<CanvasGroup*>(comp)) {
                if (groupsDone) continue;
                if (g->ignoreParentGroups) stopGroups = true;
            }
            if (!filter->IsRaycastLocationValid(screen, cam)) return false;
        }
        // Updated only after all components of the object were seen, so a second group on the same
        // object is still asked.
        groupsDone = groupsDone || stopGroups;
        // Comes after the components, so filters on the canvas object itself take part.
        if (Canvas* c = EnabledCanvas(*o); c && c->DrawsOnItsOwn()) break;
    }
    return true;
}

}  // namespace

// Returns every hit, not just the front one. A NaN or infinite point hits nothing.
std::vector<RaycastResult> RaycastAll(Vec2 screen) {
    std::vector<RaycastResult> hits;
    if (!std::isfinite(screen.x) || !std::isfinite(screen.y)) return hits;
    // Brings sizes and layout up to date, so the test runs against current rects even in the
    // middle of a frame.
    UpdateCanvases();
    std::vector<DrawnGraphic> order = DrawOrder();
    // The index is unsigned, so it is tested before it is lowered; an empty order never enters the
    // loop.
    for (size_t i = order.size(); i-- > 0;) {
        Graphic* g = order[i].graphic;
        Canvas* canvas = order[i].canvas;
        if (!g->raycastTarget || !canvas || !HasRaycaster(*canvas)) continue;
        const Camera* cam = canvas->EventCamera();
        // The graphic's own test runs first, and the walk up through its ancestors only for those
        // it accepts.
        if (!g->Raycast(screen, cam)) continue;
        if (!FiltersAccept(g->Owner(), screen, cam)) continue;
        RaycastResult r;
        r.gameObject = &g->Owner();
        r.graphic = g;
        r.canvas = canvas;
        r.screenPosition = screen;
        Vec3 world;
        // `worldPosition` is set only when the point can be projected onto the rect; otherwise it
        // keeps its initial value, and the hit still counts.
        if (RectTransform* rt = g->GetRectTransform();
            rt && ScreenPointToWorldPointInRectangle(*rt, screen, cam, world))
            r.worldPosition = world;
        // Index in the draw order: larger is nearer the front, so the depths fall along the
        // result.
        r.depth = static_cast<int>(i);
        hits.push_back(std::move(r));
    }
    return hits;
}

void UpdateCanvases() {
    if (!EnabledCanvases().empty()) {
        // A copy, as a refresh may enable or disable canvases; its storage is kept between frames (a call
        // made while one runs finds it taken and makes its own).
        static auto* kept = new std::vector<Ref<Canvas>>();
        std::vector<Ref<Canvas>> list = std::move(*kept);
        list.assign(EnabledCanvases().begin(), EnabledCanvases().end());
        // The Ref and the state are tested at each step, as an earlier refresh may have destroyed,
        // disabled or nested a canvas in the copy.
        for (const auto& c : list)
            if (c && c->IsActiveAndEnabled() && c->IsRootCanvas()) c->Refresh();
        list.clear();
        *kept = std::move(list);
    }
    // Runs after all roots have their size, since layout inside them builds on it, and also when
    // no canvas is enabled.
    LayoutRebuilder::RebuildAll();
}

}  // namespace engine::ui
