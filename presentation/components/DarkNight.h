#pragma once
// DarkNight: a camera effect that darkens the whole picture except a light circle, around a character (its
// world position projected to the screen by the main camera taken at start) or around a fixed screen point
// that Lua sets as a fraction of the screen. The material is made from the shader "K27/DarkNight" on first
// use, kept out of saved data and destroyed with the component. Without the shader, or on a device that does
// not support it, the picture passes unchanged.
//
// `value`, `saturation` and `contrast` are kept for Lua and the scene editor; the effect does not pass them
// to the shader. Main thread only.
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/gfx/Camera.h"

namespace engine {
class Material;
class Shader;
class Transform;
}  // namespace engine

class DarkNight : public engine::Component, public engine::ImageEffect {
public:
    static constexpr const char* kShaderName = "K27/DarkNight";

    engine::Ref<engine::Transform> characterTrans;
    float value = 1.0f;                            // editor range 0 .. 3
    float saturation = 1.0f;                       // editor range 0 .. 3
    float contrast = 1.0f;                         // editor range 0 .. 3
    engine::Color color = engine::Color::White();  // "_Color"
    float radius = 0.2f;                           // "_Radius"
    float fade = 1.0f;                             // "_FadePercent", editor range 0.01 .. 1

    // The effect material: made on first use when the shader exists and is supported; null otherwise (tried
    // again at the next use).
    engine::Material* Mat();
    void SetCharacterTrans(engine::Transform* trans) { characterTrans = trans; }
    // With `useDefaultPos` the light stays at `pos`, a fraction of the screen; without, it follows the
    // character again and the stored point is kept.
    void SetPosition(bool useDefaultPos, engine::Vec2 pos);

    engine::Vec2 DefaultPos() const { return _defaultPos; }
    bool UseDefaultPos() const { return _useDefaultPos; }
    // The light point in screen pixels for the picture being drawn.
    engine::Vec2 LightPoint() const;

    void OnRenderImage(engine::RenderTexture* source, engine::RenderTexture* destination) override;
    void Reflect(engine::FieldVisitor& v) override;

protected:
    void OnFirstFrame() override;
    void OnDestroyed() override;

private:
    engine::Ref<engine::Shader> _shader;
    engine::Ref<engine::Camera> _camera;
    engine::Vec2 _defaultPos;
    bool _useDefaultPos = false;
    engine::Ref<engine::Material> _mat;
};
