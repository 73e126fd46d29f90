/*
 * Narrows the camera's view on wide screens, using a base ratio recomputed from the two reflected
 * sizes.
 */
#include "boot/launch/ScreenAdapter.h"

#include "engine/Fields.h"
#include "engine/device/Device.h"
#include "engine/gfx/Camera.h"

void ScreenAdapter::Reflect(engine::FieldVisitor& v) {
    v.Field("_baseWidth", _baseWidth);
    v.Field("_baseHeight", _baseHeight);
}

void ScreenAdapter::Adapt() {
    _camera = GetComponent<engine::Camera>();
    engine::Camera* camera = _camera.get();
    const engine::DeviceFacts& d = engine::Device();
    if (!camera || d.screenHeight <= 0 || _baseHeight <= 0) return;
    _baseAspectRatio = _baseWidth / _baseHeight;
    float aspect = static_cast<float>(d.screenWidth) / static_cast<float>(d.screenHeight);
    // A 2000 x 1000 screen has ratio 2 against about 1.779, so a size of 5 becomes about 4.45.
    // Each call scales the current size, so a repeat would shrink it again.
    if (aspect > _baseAspectRatio) camera->orthographicSize *= _baseAspectRatio / aspect;
}
