#pragma once
// ARCameraMgr: a device-camera test component (nothing in the system creates it; a scene may carry it). When
// enabled it walks the device's cameras, writing each name to the engine log, and at the first one named
// "Creative GestureCam" shows that camera's picture as the main texture of its renderer's material and starts
// it. The camera texture is made once and destroyed with the component. Main thread only.
#include "engine/Component.h"
#include "engine/Object.h"

namespace engine {
class CameraTexture;
}

class ARCameraMgr : public engine::Component {
public:
    static constexpr const char* kCameraName = "Creative GestureCam";

    engine::CameraTexture* Texture() const { return m_Texture.get(); }

protected:
    void OnEnabled() override;
    void OnDestroyed() override;

private:
    engine::Ref<engine::CameraTexture> m_Texture;
};
