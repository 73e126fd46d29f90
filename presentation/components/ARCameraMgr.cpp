/*
 * Searches the device's cameras for one fixed name at each enable and routes the picture into the
 * object's material; without a match nothing is assigned or started.
 */
#include "presentation/components/ARCameraMgr.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/assets/Asset.h"
#include "engine/assets/Material.h"
#include "engine/gfx/DeviceCamera.h"
#include "engine/gfx/Renderer.h"

void ARCameraMgr::OnEnabled() {
    if (!m_Texture) m_Texture = engine::NewAsset<engine::CameraTexture>();
    for (const engine::DeviceCameraInfo& camera : engine::DeviceCameras::List()) {
        engine::log::Info(camera.name);
        if (camera.name != kCameraName) continue;
        m_Texture->deviceName = camera.name;
        if (auto* renderer = Owner().GetComponent<engine::Renderer>())
            if (engine::Material* mat = renderer->GetMaterial()) mat->MainTexture(m_Texture.get());
        // Play stands outside the renderer check, so the camera starts even when the object has no
        // renderer or material.
        m_Texture->Play();
        break;
    }
}

void ARCameraMgr::OnDestroyed() {
    if (m_Texture) engine::DestroyImmediate(m_Texture.get());
}
