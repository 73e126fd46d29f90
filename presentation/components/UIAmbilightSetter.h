#pragma once
// UIAmbilightSetter: copies six values set in the scene editor to a UI image's material every frame
// ("_Alpha",
// "_Light", "_LightRect", "_Brightness", "_SoftSide", "_Rad"). The material is the image's own, taken at
// start and used directly, so every image sharing it changes with it. Not Lua-facing. Main thread only.
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {
class Material;
}

class UIAmbilightSetter : public engine::Component {
public:
    float alpha = 0;  // editor range 0 .. 1
    engine::Color lightColor = engine::Color::White();
    engine::Vec4 lightRect;
    float brightness = 0;  // editor range 0 .. 1
    float softSide = 0;    // editor range 0 .. 10
    float rad = 0;

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void OnFirstFrame() override;
    void OnFrame() override;

private:
    engine::Ref<engine::Material> _mat;
};
