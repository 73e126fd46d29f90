#pragma once
// ScreenAdapter: fits an orthographic camera (on its own object) to a screen wider than the base shape: when
// the screen's width / height is above _baseWidth / _baseHeight, the orthographic size is multiplied by
// base aspect / screen aspect, so the base width stays in view; other screens leave the camera alone. It
// fits once, when the component is created. Main thread only.
#include "engine/Component.h"
#include "engine/Object.h"

namespace engine {
class Camera;
}

class ScreenAdapter : public engine::Component {
public:
    float _baseWidth = 1366;
    float _baseHeight = 768;
    float _baseAspectRatio = 1366.0f / 768.0f;  // recomputed from the two base sizes when fitting

    void Adapt();
    void Reflect(engine::FieldVisitor& v) override;

protected:
    void OnCreate() override { Adapt(); }

private:
    engine::Ref<engine::Camera> _camera;
};
