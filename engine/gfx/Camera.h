#pragma once
// Cameras: how world points map to the screen. Headless nothing is drawn; the projection is real so that
// conversions between screen, world and rectangle points are exact. Screen points are in pixels with (0, 0)
// at the bottom left of the camera's pixel rectangle.
#include "engine/GameObject.h"
#include "engine/Math.h"

namespace engine {

class RenderTexture;

struct Ray {
    Vec3 origin;
    Vec3 direction;
    Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

class Camera : public Component {
public:
    bool orthographic = false;
    float orthographicSize = 5;  // half the view height in world units
    float fieldOfView = 60;      // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    float depth = 0;             // drawing order among cameras
    Color backgroundColor{0.19f, 0.3f, 0.47f, 0};
    int cullingMask = -1;
    RenderTexture* targetTexture = nullptr;
    // Normalised viewport rectangle (0..1 of the screen or target).
    Rect rect{0, 0, 1, 1};

    // The camera tagged "MainCamera" that is active and enabled, first in search order; null when none.
    static Camera* Main();

    // Size in pixels of what the camera draws into (its target, or the screen of the device facts).
    Rect PixelRect() const;
    float Aspect() const;

    Mat4 ProjectionMatrix() const;
    Mat4 WorldToCameraMatrix() const;  // view matrix (camera looks down its +Z)

    // x, y in pixels; z the distance in front of the camera in world units.
    Vec3 WorldToScreenPoint(Vec3 world) const;
    Vec3 ScreenToWorldPoint(Vec3 screen) const;
    Vec3 WorldToViewportPoint(Vec3 world) const;
    Vec3 ViewportToWorldPoint(Vec3 viewport) const;
    Ray ScreenPointToRay(Vec2 screen) const;

    void Reflect(FieldVisitor& v) override;
};

}  // namespace engine
