/*
 * Renders the enabled cameras once a frame and converts points between world, viewport and screen.
 * Enabling a camera puts it in one shared list and joins the frame system, whose Tick calls Render
 * by depth. Render clears, calls the installed content drawer and passes the picture through the
 * image effects, while command lists are only counted as run. PixelRect underlies the conversions:
 * aspect and projection follow from it, and the screen and ray functions go through the viewport
 * ones.
 */
#include "engine/gfx/Camera.h"

#include <algorithm>
#include <cmath>

#include "engine/Errors.h"
#include "engine/Fields.h"
#include "engine/FrameSystem.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/device/Device.h"
#include "engine/gfx/Graphics.h"

namespace engine {

// Every enabled camera; they render in the Draw phase of every frame.
struct CameraSystem {
    static std::vector<Camera*>& Live() {
        // Allocated once and not freed, so a camera destroyed at program exit can still take
        // itself out. The pointers are plain, hence the erasing on disable and on destruction.
        static auto* live = new std::vector<Camera*>();
        return *live;
    }
    static FrameSystem& System() {
        static auto* s = new FrameSystem("cameras", SystemPhase::Draw, SystemOrder::kCameras, Tick,
                                         [] { Live().clear(); });
        return *s;
    }
    static void Tick() {
        // The screen starts each frame black; then cameras draw in increasing depth (ties: enabled first).
        Graphics::Screen().Fill(Color32(0, 0, 0, 255));
        // The list's storage is kept between frames (taken for the pass: a pass inside it makes its own),
        // and sorted in place, stably, by insertion (cameras are few), so a frame allocates nothing here.
        static auto* kept = new std::vector<Ref<Camera>>();
        // Rendering may enable or disable cameras and so change the live list; the pass walks its
        // own references instead.
        std::vector<Ref<Camera>> order = std::move(*kept);
        order.assign(Live().begin(), Live().end());
        // The strict comparison keeps ties in order: A, B, C with depths 1, 0, 0 become B, C, A.
        for (size_t i = 1; i < order.size(); ++i)
            for (size_t j = i; j > 0 && order[j]->depth < order[j - 1]->depth; --j)
                std::swap(order[j], order[j - 1]);
        for (const Ref<Camera>& c : order)
            if (c && c->IsActiveAndEnabled()) log::Guard("Camera.Render", [&] { c->Render(); });
        order.clear();
        *kept = std::move(order);
    }
};

namespace {
Camera::ContentDrawer g_contentDrawer = nullptr;
}  // namespace

void Camera::DrawContentWith(ContentDrawer drawer) {
    g_contentDrawer = drawer;
}

void Camera::DrawContent(PixelSurface& surface, Rect viewport) const {
    if (!g_contentDrawer) return;
    // One reference captured, so the guard's function needs no allocation.
    struct Call {
        const Camera& camera;
        PixelSurface& surface;
        Rect viewport;
    } call{*this, surface, viewport};
    log::Guard("Camera.Render", [&call] { g_contentDrawer(call.camera, call.surface, call.viewport); });
}

Camera::~Camera() {
    std::erase(CameraSystem::Live(), this);
}

// The search keeps a camera from being listed, and so drawn, twice. One that is enabled again goes
// to the end and draws last among equal depths.
void Camera::OnEnabled() {
    auto& live = CameraSystem::Live();
    if (std::find(live.begin(), live.end(), this) == live.end()) live.push_back(this);
    CameraSystem::System().Join();
    detail::JoinGraphicsFrame();
}

void Camera::OnDisabled() {
    std::erase(CameraSystem::Live(), this);
}

// Duplicates are kept: a list added twice at one event counts two runs per render, and
// RemoveCommandBuffer drops both entries.
void Camera::AddCommandBuffer(CameraEvent event, CommandList* list) {
    if (!list) throw ArgumentError("Camera.AddCommandBuffer: no command list");
    m_commandLists.emplace_back(event, list);
}

void Camera::RemoveCommandBuffer(CameraEvent event, CommandList* list) {
    std::erase_if(m_commandLists, [&](const auto& e) { return e.first == event && e.second.get() == list; });
}

void Camera::RemoveCommandBuffers(CameraEvent event) {
    std::erase_if(m_commandLists, [&](const auto& e) { return e.first == event; });
}

void Camera::RemoveAllCommandBuffers() {
    m_commandLists.clear();
}

// Gives a copy in the order of adding, leaving out entries whose list is gone.
std::vector<CommandList*> Camera::GetCommandBuffers(CameraEvent event) const {
    std::vector<CommandList*> out;
    for (const auto& [e, list] : m_commandLists)
        if (e == event && list) out.push_back(list.get());
    return out;
}

size_t Camera::CommandBufferCount() const {
    size_t n = 0;
    for (const auto& e : m_commandLists)
        if (e.second) ++n;
    return n;
}

void Camera::Render() {
    ++m_renders;
    RenderTexture* target = targetTexture.get();
    Rect px = PixelRect();
    int x = static_cast<int>(px.x), y = static_cast<int>(px.y);
    // At least one pixel each way: a tiny rect would truncate to 0, and the temporary pictures
    // below use this size too.
    int w = std::max(1, static_cast<int>(px.width)), h = std::max(1, static_cast<int>(px.height));
    bool clears = clearFlags == CameraClearFlags::Skybox || clearFlags == CameraClearFlags::SolidColor;
    Color32 background(backgroundColor);
    // The screen stays opaque whatever the background's alpha; a target keeps it, so the default
    // colour fills a texture with alpha 0.
    if (!target) background.a = 255;
    auto runLists = [this](CameraEvent event) {
        for (CommandList* list : GetCommandBuffers(event))
            list->NoteExecuted();
    };

    std::vector<ImageEffect*> effects;
    for (size_t i = 0; i < Owner().ComponentCount(); ++i)
        if (auto* e = dynamic_cast<ImageEffect*>(Owner().ComponentAt(i)))
            if (Owner().ComponentAt(i)->IsActiveAndEnabled()) effects.push_back(e);

    if (effects.empty()) {
        PixelSurface& out = target ? target->Surface() : Graphics::Screen();
        runLists(CameraEvent::BeforeOpaque);
        if (clears) out.Fill(x, y, w, h, background);
        DrawContent(out, px);
        runLists(CameraEvent::AfterOpaque);
        runLists(CameraEvent::BeforeImageEffects);
        runLists(CameraEvent::AfterEverything);
        return;
    }
    // With effects the camera draws into a picture of its own, which the effects carry to the target.
    RenderTexture* source = RenderTexture::GetTemporary(w, h, 24);
    runLists(CameraEvent::BeforeOpaque);
    if (clears) source->Surface().Fill(background);
    // The temporary picture covers only the camera's rectangle, so the viewport starts at (0, 0)
    // and not at the rectangle's corner.
    DrawContent(source->Surface(), Rect(0, 0, static_cast<float>(w), static_cast<float>(h)));
    runLists(CameraEvent::AfterOpaque);
    runLists(CameraEvent::BeforeImageEffects);
    // An effect may destroy this camera; the reference shows that before a member is used again.
    Ref<Camera> self(this);
    for (size_t i = 0; i < effects.size(); ++i) {
        bool last = i + 1 == effects.size();
        // With two effects, the first writes a new temporary and the second reads that and writes
        // the target, or the screen when target is null.
        RenderTexture* destination = last ? target : RenderTexture::GetTemporary(w, h, 0);
        auto* component = dynamic_cast<Component*>(effects[i]);
        Ref<Component> alive(component);
        log::Guard(component->TypeName() + ".OnRenderImage", [&] {
            if (alive) effects[i]->OnRenderImage(source, destination);
        });
        // Each picture is given back once it has been read. After the last effect `source` is the
        // target, which is no temporary, so the loop ends without releasing it.
        RenderTexture::ReleaseTemporary(source);
        source = destination;
        if (!self) {
            if (!last) RenderTexture::ReleaseTemporary(destination);
            return;
        }
    }
    runLists(CameraEvent::AfterEverything);
}

Camera* Camera::Main() {
    // Without a scene walk when the enabled cameras hold at most one candidate (the usual case).
    Camera* only = nullptr;
    int candidates = 0;
    for (Camera* c : CameraSystem::Live())
        if (c->IsActiveAndEnabled() && c->Owner().CompareTag("MainCamera")) {
            only = c;
            ++candidates;
        }
    // Null when there is no candidate. With two or more, scene search order must decide, because
    // the live list is in enabling order.
    if (candidates <= 1) return only;
    for (Camera* c : scene::FindAll<Camera>())
        if (c->IsActiveAndEnabled() && c->Owner().CompareTag("MainCamera")) return c;
    return nullptr;
}

const std::vector<Camera*>& Camera::AllCameras() {
    return CameraSystem::Live();
}

bool Camera::Sees(Vec3 world, int layer) const {
    // The range is checked before the shift, which is undefined from 32 up. A mask of 5 lets
    // layers 0 and 2 through.
    if (layer < 0 || layer > 31 || (cullingMask & (1 << layer)) == 0) return false;
    Vec3 vp = WorldToViewportPoint(world);
    // With a positive near plane the depth test also drops points behind the camera, whose x and y
    // may still fall within 0..1.
    return vp.x >= 0 && vp.x <= 1 && vp.y >= 0 && vp.y <= 1 && vp.z >= nearClipPlane && vp.z <= farClipPlane;
}

// A rect of (0.5, 0, 0.5, 1) on a 1920 by 1080 screen gives (960, 0, 960, 1080).
Rect Camera::PixelRect() const {
    float w = static_cast<float>(Device().screenWidth), h = static_cast<float>(Device().screenHeight);
    if (RenderTexture* t = targetTexture.get()) {
        w = static_cast<float>(t->Width());
        h = static_cast<float>(t->Height());
    }
    return {rect.x * w, rect.y * h, rect.width * w, rect.height * h};
}

float Camera::Aspect() const {
    Rect r = PixelRect();
    return r.height > 0 ? r.width / r.height : 1.0f;
}

Mat4 Camera::ProjectionMatrix() const {
    if (orthographic) {
        // Size 5 at an aspect of 2 shows 10 units of height and 20 of width.
        float h = orthographicSize, w = h * Aspect();
        return Mat4::Ortho(-w, w, -h, h, nearClipPlane, farClipPlane);
    }
    return Mat4::Perspective(fieldOfView, Aspect(), nearClipPlane, farClipPlane);
}

Mat4 Camera::WorldToCameraMatrix() const {
    // The projection looks down -Z (the usual clip-space convention); the camera looks down its +Z.
    Mat4 flip = Mat4::Scale({1, 1, -1});
    return flip * GetTransform().WorldToLocalMatrix();
}

Vec3 Camera::WorldToViewportPoint(Vec3 world) const {
    Vec4 view = WorldToCameraMatrix() * Vec4(world, 1);
    Vec4 clip = ProjectionMatrix() * view;
    // Avoids dividing by zero for a perspective point level with the camera itself.
    float w = clip.w == 0 ? 1 : clip.w;
    return {(clip.x / w + 1) * 0.5f, (clip.y / w + 1) * 0.5f, -view.z};
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
    Vec3 vp = WorldToViewportPoint(world);
    Rect r = PixelRect();
    return {r.x + vp.x * r.width, r.y + vp.y * r.height, vp.z};
}

Vec3 Camera::ViewportToWorldPoint(Vec3 vp) const {
    // Point at distance vp.z in front of the camera through the viewport point.
    Mat4 inv = (ProjectionMatrix() * WorldToCameraMatrix()).Inverse();
    float nx = vp.x * 2 - 1, ny = vp.y * 2 - 1;
    if (orthographic) {
        Vec3 onNear = inv.MultiplyPoint({nx, ny, -1});
        Vec3 fwd = GetTransform().Forward();
        // The start point already lies nearClipPlane ahead, so only the rest is added: z 10 with a
        // near plane of 0.3 moves 9.7.
        float d = vp.z - nearClipPlane;
        return onNear + fwd * d;
    }
    Vec3 nearP = inv.MultiplyPoint({nx, ny, -1});
    Vec3 dir = (nearP - GetTransform().Position()).Normalized();
    Vec3 fwd = GetTransform().Forward();
    float cosA = Vec3::Dot(dir, fwd);
    // The depth is measured along the forward axis but the ray is slanted, so it is divided by the
    // cosine: depth 10 at cosine 0.5 takes 20 units along the ray.
    return GetTransform().Position() + dir * (cosA != 0 ? vp.z / cosA : vp.z);
}

Vec3 Camera::ScreenToWorldPoint(Vec3 s) const {
    Rect r = PixelRect();
    float vx = r.width != 0 ? (s.x - r.x) / r.width : 0, vy = r.height != 0 ? (s.y - r.y) / r.height : 0;
    return ViewportToWorldPoint({vx, vy, s.z});
}

// Works for both projections because the direction comes from two converted points. The origin is
// on the near plane, so distances along the ray count from there and not from the camera.
Ray Camera::ScreenPointToRay(Vec2 s) const {
    Vec3 nearP = ScreenToWorldPoint({s.x, s.y, nearClipPlane});
    Vec3 farP = ScreenToWorldPoint({s.x, s.y, farClipPlane});
    return {nearP, (farP - nearP).Normalized()};
}

void Camera::Reflect(FieldVisitor& v) {
    v.Field("orthographic", orthographic);
    v.Field("orthographicSize", orthographicSize);
    v.Field("fieldOfView", fieldOfView);
    v.Field("nearClipPlane", nearClipPlane);
    v.Field("farClipPlane", farClipPlane);
    v.Field("depth", depth);
    v.Field("backgroundColor", backgroundColor);
    v.Field("clearFlags", clearFlags);
    v.Field("targetTexture", targetTexture);
    v.Field("cullingMask", cullingMask);
    v.Field("rect", rect);
}

}  // namespace engine
