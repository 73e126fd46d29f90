/*
 * Draws the darkening pass over a camera picture. The first frame looks up the shader and the main
 * camera and puts the fixed point at the screen centre. For each picture the code gets the
 * material from Mat, works out the light point anew and uploads the current field values before
 * the blit, so a changed field or a SetPosition call shows in the next picture.
 */
#include "presentation/components/DarkNight.h"

#include "engine/Fields.h"
#include "engine/GameObject.h"
#include "engine/assets/Asset.h"
#include "engine/assets/Material.h"
#include "engine/device/Device.h"
#include "engine/gfx/Graphics.h"

void DarkNight::OnFirstFrame() {
    _shader = engine::Shader::Find(kShaderName);
    _camera = engine::Camera::Main();
    const engine::DeviceFacts& device = engine::Device();
    // SetPosition has a lasting effect only after this point, because both the fixed point and the
    // flag are set here. The halves are integer divisions: a width of 1081 gives 540.
    _defaultPos = {static_cast<float>(device.screenWidth / 2), static_cast<float>(device.screenHeight / 2)};
    _useDefaultPos = false;
}

engine::Material* DarkNight::Mat() {
    if (_mat) return _mat.get();
    if (!_shader || !_shader->IsSupported()) return nullptr;
    _mat = engine::NewAsset<engine::Material>(_shader.get());
    return _mat.get();
}

void DarkNight::SetPosition(bool useDefaultPos, engine::Vec2 pos) {
    _useDefaultPos = useDefaultPos;
    if (useDefaultPos) {
        const engine::DeviceFacts& device = engine::Device();
        // Stored in pixels: (0.5, 0.25) on a 1920 x 1080 screen becomes (960, 270). A later change
        // of screen size does not rescale it.
        _defaultPos = {pos.x * static_cast<float>(device.screenWidth),
                       pos.y * static_cast<float>(device.screenHeight)};
    }
}

engine::Vec2 DarkNight::LightPoint() const {
    // Without a camera to project through, the fixed point is the only one there is.
    if (_useDefaultPos || !characterTrans || !_camera) return _defaultPos;
    engine::Vec3 p = _camera->WorldToScreenPoint(characterTrans->Position());
    return {p.x, p.y};
}

void DarkNight::OnRenderImage(engine::RenderTexture* source, engine::RenderTexture* destination) {
    engine::Material* mat = Mat();
    if (!mat) {
        engine::Graphics::Blit(source, destination);
        return;
    }
    mat->SetColor("_Color", color);
    engine::Vec2 point = LightPoint();
    mat->SetVector("_CharPoint", {point.x, point.y, 0, 0});
    mat->SetFloat("_Radius", radius);
    mat->SetFloat("_FadePercent", fade);
    engine::Graphics::Blit(source, destination, mat);
}

void DarkNight::OnDestroyed() {
    if (_mat) engine::DestroyImmediate(_mat.get());
}

void DarkNight::Reflect(engine::FieldVisitor& v) {
    v.Field("characterTrans", characterTrans);
    v.Field("value", value);
    v.Field("saturation", saturation);
    v.Field("contrast", contrast);
    v.Field("color", color);
    v.Field("radius", radius);
    v.Field("fade", fade);
}
