#pragma once
// Cameras: how world points map to the screen. Headless nothing is drawn; the projection is real so that
// conversions between screen, world and rectangle points are exact. Screen points are in pixels with (0, 0)
// at the bottom left of the camera's pixel rectangle.
#include <utility>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/gfx/CommandList.h"
#include "engine/gfx/RenderTexture.h"

namespace engine {

// A post-process step: a component on a camera's object that also derives from ImageEffect receives the
// picture the camera drew (`source`) and must draw the result into `destination` (null: the screen), usually
// with Graphics::Blit through a material. Several effects on one camera run in component order, each one's
// destination being the next one's source.
class ImageEffect {
public:
    virtual ~ImageEffect() = default;
    virtual void OnRenderImage(RenderTexture* source, RenderTexture* destination) = 0;
};

enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };

struct Ray {
    Vec3 origin;
    Vec3 direction;
    Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

class Camera : public Component {
public:
    ~Camera() override;
    bool orthographic = false;
    float orthographicSize = 5;  // half the view height in world units
    float fieldOfView = 60;      // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    float depth = 0;  // drawing order among cameras
    Color backgroundColor{0.19f, 0.3f, 0.47f, 0};
    int cullingMask = -1;
    // Skybox and SolidColor fill the camera's rectangle with backgroundColor headless; Depth and Nothing
    // leave what is there.
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    // Draws into this texture instead of the screen when set.
    Ref<RenderTexture> targetTexture;
    // Normalised viewport rectangle (0..1 of the screen or target).
    Rect rect{0, 0, 1, 1};

    // The camera tagged "MainCamera" that is active and enabled, first in search order; null when none.
    static Camera* Main();
    // Every active and enabled camera, in the order they were enabled.
    static const std::vector<Camera*>& AllCameras();

    // Whether the camera would draw something at the world point on that layer: the layer is in the culling
    // mask and the point lies inside the view (viewport x and y within 0..1, depth from the near to the far
    // plane). Headless a renderer counts as a point at its object's position.
    bool Sees(Vec3 world, int layer) const;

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

    // ---- drawing, headless (see docs/engine.md, "Presentation")
    // Draws one picture now: the background fill of the camera's rectangle in its target (or the screen),
    // its command lists counted as run at their points, then its image effects. Active and enabled cameras
    // render by themselves in the Draw phase of every frame, in increasing depth.
    void Render();
    // What draws the world's renderers into a camera after its clear (engine/render installs it): the surface
    // is the camera's target, or with image effects the picture the effects receive, and `viewport` is where
    // the camera's pixel rectangle lies on it.
    using ContentDrawer = void (*)(const Camera& camera, PixelSurface& surface, Rect viewport);
    static void DrawContentWith(ContentDrawer drawer);
    // Times this camera has rendered.
    uint64_t RenderCount() const { return m_renders; }

    void AddCommandBuffer(CameraEvent event, CommandList* list);
    void RemoveCommandBuffer(CameraEvent event, CommandList* list);
    void RemoveCommandBuffers(CameraEvent event);
    void RemoveAllCommandBuffers();
    std::vector<CommandList*> GetCommandBuffers(CameraEvent event) const;
    size_t CommandBufferCount() const;

    void Reflect(FieldVisitor& v) override;

protected:
    void OnEnabled() override;
    void OnDisabled() override;

private:
    friend struct CameraSystem;
    void DrawContent(PixelSurface& surface, Rect viewport) const;
    std::vector<std::pair<CameraEvent, Ref<CommandList>>> m_commandLists;
    uint64_t m_renders = 0;
};

}  // namespace engine
