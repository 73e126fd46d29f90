#include "presentation/components/OutSideCamera.h"

#include <algorithm>

#include "engine/Fields.h"
#include "engine/GameObject.h"
#include "engine/assets/Asset.h"
#include "engine/device/Device.h"
#include "engine/gfx/DeviceCamera.h"
#include "engine/input/Input.h"
#include "engine/ui/Graphic.h"

void OutSideCamera::OnFrame() {
    if (engine::input::GetMouseButtonDown(0)) StartRoutine(OpenCamera());
    if (engine::input::GetMouseButtonDown(1) && tex) tex->Pause();
}

engine::Routine OutSideCamera::OpenCamera() {
    int size = std::max(engine::Device().screenWidth, engine::Device().screenHeight);
    co_await engine::DeviceCameras::RequestPermission();
    if (!engine::DeviceCameras::IsGranted()) co_return;
    const auto& cameras = engine::DeviceCameras::List();
    if (cameras.empty()) co_return;
    deviceName = cameras.front().name;
    if (tex) engine::DestroyImmediate(tex.get());
    tex = engine::NewAsset<engine::CameraTexture>(deviceName, size, size, kFramesPerSecond);
    tex->wrapMode = engine::CameraTexture::WrapMode::Repeat;
    if (oImageTrans)
        if (auto* raw = oImageTrans->GetComponent<engine::ui::RawImage>()) raw->texture = tex.get();
    tex->Play();
}

void OutSideCamera::OnDestroyed() {
    if (tex) engine::DestroyImmediate(tex.get());
}

void OutSideCamera::Reflect(engine::FieldVisitor& v) {
    v.Field("deviceName", deviceName);
    v.Field("oImageTrans", oImageTrans);
}
