/*
 * Keeps the camera list and permission answers of a run, and the play state of camera textures. A
 * permission request takes the answer set beforehand and delivers it later through the main
 * thread's queue, and only then does Current change.
 */
#include "engine/gfx/DeviceCamera.h"

#include <utility>

#include "engine/FrameSystem.h"
#include "engine/Player.h"

namespace engine {
namespace {

struct State {
    std::vector<DeviceCameraInfo> cameras;
    // `answer` is what the next request will be told; `current` is what the last finished request
    // was told.
    CameraPermission answer = CameraPermission::Granted;
    CameraPermission current = CameraPermission::NotAsked;
};

State& S() {
    static auto* s = new State();
    return *s;
}

// The list and the answers belong to the run of one player.
void JoinRun() {
    static auto* scope =
        new FrameSystem("device cameras", SystemPhase::BeforeUpdate, 0, nullptr, [] { S() = State(); });
    scope->Join();
}

class PermissionRequest : public AsyncOperation {
public:
    void Answer(CameraPermission answer) {
        // Stored before completing, so code that waits for the operation already finds the new
        // value in Current.
        S().current = answer;
        Complete();
    }
};

}  // namespace

const std::vector<DeviceCameraInfo>& DeviceCameras::List() {
    return S().cameras;
}

void DeviceCameras::List(std::vector<DeviceCameraInfo> cameras) {
    JoinRun();
    S().cameras = std::move(cameras);
}

void DeviceCameras::Answer(CameraPermission answer) {
    JoinRun();
    S().answer = answer;
}

CameraPermission DeviceCameras::Current() {
    return S().current;
}

std::shared_ptr<AsyncOperation> DeviceCameras::RequestPermission() {
    JoinRun();
    auto request = std::make_shared<PermissionRequest>();
    // Taken now, not on delivery: Answer(Denied), a request, then Answer(Granted) still gives
    // Denied for that request.
    CameraPermission answer = S().answer;
    PostToMainThread([request, answer] { request->Answer(answer); });
    return request;
}

CameraTexture::CameraTexture(std::string device, int width, int height, int fps)
    : deviceName(std::move(device)), requestedWidth(width), requestedHeight(height), requestedFPS(fps) {}

void CameraTexture::Play() {
    m_playing = true;
    m_paused = false;
}

void CameraTexture::Pause() {
    // Pausing a stopped texture does nothing, and a paused one still reports IsPlaying.
    if (m_playing) m_paused = true;
}

void CameraTexture::Stop() {
    m_playing = false;
    m_paused = false;
}

}  // namespace engine
