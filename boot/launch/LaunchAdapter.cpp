/*
 * Narrows anchor ranges around their own centres, along one axis per call: vertically when the
 * camera is smaller than the base, otherwise horizontally. The outcome depends on the camera's
 * size at the time of the call. The anchors read are the current ones, so a second call would
 * shrink them again.
 */
#include "boot/launch/LaunchAdapter.h"

#include <cmath>

#include "engine/Fields.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/device/Device.h"
#include "engine/gfx/Camera.h"
#include "engine/ui/RectTransform.h"

void LaunchAdapter::Reflect(engine::FieldVisitor& v) {
    v.Field("loading", loading);
    v.Field("login", login);
    v.Field("_baseWidth", _baseWidth);
    v.Field("_baseHeight", _baseHeight);
    v.Field("_baseCameraHeight", _baseCameraHeight);
}

void LaunchAdapter::Adapt() {
    engine::GameObject* cameraObject = engine::scene::Find(kCameraPath);
    _camera = cameraObject ? cameraObject->GetComponent<engine::Camera>() : nullptr;
    engine::Camera* camera = _camera.get();
    const engine::DeviceFacts& d = engine::Device();
    // The three sizes checked here are divisors further down.
    if (!camera || d.screenHeight <= 0 || _baseHeight <= 0 || _baseCameraHeight <= 0) return;
    _baseAspectRatio = _baseWidth / _baseHeight;
    _baseCameraWidth = _baseAspectRatio * _baseCameraHeight;
    const float size = camera->orthographicSize;
    const float h0 = _baseCameraHeight;
    engine::ui::RectTransform* rects[] = {loading.get(), login.get()};
    if (size < h0) {
        // With size 2.4 and h0 3, r is 0.2; y anchors 0 and 1 give delta 0.1 and become 0.1 and
        // 0.9.
        const float r = std::fabs(size - h0) / h0;
        for (engine::ui::RectTransform* rect : rects) {
            if (!rect) continue;
            engine::Vec2 min = rect->AnchorMin(), max = rect->AnchorMax();
            const float delta = r * (max.y - min.y) * 0.5f;
            rect->AnchorMin({min.x, min.y + delta});
            rect->AnchorMax({max.x, max.y - delta});
        }
        return;
    }
    if (static_cast<float>(d.screenWidth) == _baseWidth && static_cast<float>(d.screenHeight) == _baseHeight)
        return;
    const float aspect = static_cast<float>(d.screenWidth) / static_cast<float>(d.screenHeight);
    // A 1024 x 768 screen with the default base sizes compares 4 with about 5.336, so r is about
    // 0.25 and x anchors 0 and 1 become about 0.125 and 0.875.
    const float r = std::fabs(h0 * aspect - _baseCameraWidth) / _baseCameraWidth;
    for (engine::ui::RectTransform* rect : rects) {
        if (!rect) continue;
        engine::Vec2 min = rect->AnchorMin(), max = rect->AnchorMax();
        const float delta = r * (max.x - min.x) * 0.5f;
        rect->AnchorMin({min.x + delta, min.y});
        rect->AnchorMax({max.x - delta, max.y});
    }
}
