#include "engine/gfx/Camera.h"

#include <cmath>

#include "engine/Device.h"
#include "engine/Fields.h"
#include "engine/Scene.h"

namespace engine {

Camera* Camera::Main() {
    for (Camera* c : scene::FindAll<Camera>())
        if (c->IsActiveAndEnabled() && c->Owner().CompareTag("MainCamera")) return c;
    return nullptr;
}

Rect Camera::PixelRect() const {
    float w = static_cast<float>(Device().screenWidth), h = static_cast<float>(Device().screenHeight);
    return {rect.x * w, rect.y * h, rect.width * w, rect.height * h};
}

float Camera::Aspect() const {
    Rect r = PixelRect();
    return r.height > 0 ? r.width / r.height : 1.0f;
}

Mat4 Camera::ProjectionMatrix() const {
    if (orthographic) {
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
        float d = vp.z - nearClipPlane;
        return onNear + fwd * d;
    }
    Vec3 nearP = inv.MultiplyPoint({nx, ny, -1});
    Vec3 dir = (nearP - GetTransform().Position()).Normalized();
    Vec3 fwd = GetTransform().Forward();
    float cosA = Vec3::Dot(dir, fwd);
    return GetTransform().Position() + dir * (cosA != 0 ? vp.z / cosA : vp.z);
}

Vec3 Camera::ScreenToWorldPoint(Vec3 s) const {
    Rect r = PixelRect();
    float vx = r.width != 0 ? (s.x - r.x) / r.width : 0, vy = r.height != 0 ? (s.y - r.y) / r.height : 0;
    return ViewportToWorldPoint({vx, vy, s.z});
}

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
    v.Field("cullingMask", cullingMask);
    v.Field("rect", rect);
}

}  // namespace engine
