#pragma once
// LaunchAdapter: fits the launch layout's two rectangles (`loading` and `login`) to the screen, once, when
// the component is created. With `size` the orthographic size of the camera of "Root/Camera" and h0 the base
// camera height:
// - size below h0 (the camera was fitted to a wide screen): r = |size - h0| / h0, and each rectangle's y
//   anchors move towards each other by r x (its anchor height) / 2 each;
// - otherwise, unless the screen is exactly the base size: r = |h0 x screen aspect - base camera width| /
//   base camera width, and each rectangle's x anchors move towards each other by r x (its anchor width) / 2.
// The camera must be fitted first (ScreenAdapter on "Root/Camera" of the scene, this on the launch template,
// which is cloned later). Without the camera, or on a screen of no height, nothing changes. Main thread only.
#include "engine/Component.h"
#include "engine/Object.h"

namespace engine {
class Camera;
namespace ui {
class RectTransform;
}
}  // namespace engine

class LaunchAdapter : public engine::Component {
public:
    static constexpr const char* kCameraPath = "Root/Camera";

    engine::Ref<engine::ui::RectTransform> loading;
    engine::Ref<engine::ui::RectTransform> login;
    float _baseWidth = 1366;
    float _baseHeight = 768;
    float _baseAspectRatio = 1366.0f / 768.0f;  // recomputed from the base sizes when fitting
    float _baseCameraHeight = 3;
    float _baseCameraWidth = 1366.0f / 768.0f * 3;  // recomputed as aspect x camera height when fitting

    void Adapt();
    void Reflect(engine::FieldVisitor& v) override;

protected:
    void OnCreate() override { Adapt(); }

private:
    engine::Ref<engine::Camera> _camera;
};
