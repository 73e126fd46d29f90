#pragma once
// OutSideCamera: a device-camera test component (nothing in the system creates it; a scene may carry it).
// A press of the primary mouse button asks for the camera permission and, once granted, shows the first
// camera on the raw image of `oImageTrans` as a square texture of the larger screen side at 12 frames a
// second, repeating; a press of the secondary button pauses it. A new texture replaces (and destroys) the one
// before; without cameras nothing is shown. Main thread only.
#include <string>

#include "engine/Component.h"
#include "engine/Object.h"

namespace engine {
class CameraTexture;
class GameObject;
}  // namespace engine

class OutSideCamera : public engine::Component {
public:
    static constexpr int kFramesPerSecond = 12;

    std::string deviceName;
    engine::Ref<engine::GameObject> oImageTrans;

    engine::CameraTexture* Texture() const { return tex.get(); }
    void Reflect(engine::FieldVisitor& v) override;

protected:
    void OnFrame() override;
    void OnDestroyed() override;

private:
    engine::Routine OpenCamera();

    engine::Ref<engine::CameraTexture> tex;
};
