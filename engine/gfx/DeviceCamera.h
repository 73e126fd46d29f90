#pragma once
// The device's cameras, as the desktop host offers them: a list of cameras (none unless a test sets them),
// the camera permission the user answers (granted unless a test sets another answer), and camera textures
// that record what was asked of them (device, size, frame rate, wrap mode) and whether they run. Nothing is
// captured: a camera texture's picture is empty. The list and the answer belong to the run of one player.
// Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "engine/AsyncOperation.h"
#include "engine/assets/Texture.h"

namespace engine {

struct DeviceCameraInfo {
    std::string name;
    bool isFrontFacing = false;
};

enum class CameraPermission { NotAsked, Denied, Granted };

class DeviceCameras {
public:
    // The device's cameras in the device's order.
    static const std::vector<DeviceCameraInfo>& List();
    static void List(std::vector<DeviceCameraInfo> cameras);

    // What the user answers when asked (Granted unless a test sets another) and what was answered last
    // (NotAsked before the first request).
    static void Answer(CameraPermission answer);
    static CameraPermission Current();
    static bool IsGranted() { return Current() == CameraPermission::Granted; }
    // Asks the user; the operation is done at the message phase of the next frame, the answer in Current().
    static std::shared_ptr<AsyncOperation> RequestPermission();
};

// A texture showing a device camera's picture.
class CameraTexture : public Texture {
public:
    enum class WrapMode { Repeat, Clamp };

    CameraTexture() = default;
    // A texture of the named device (empty: the first camera), asking for a size and a frame rate.
    CameraTexture(std::string deviceName, int requestedWidth, int requestedHeight, int requestedFPS = 0);
    const char* KindName() const override { return "CameraTexture"; }

    std::string deviceName;
    int requestedWidth = 0;
    int requestedHeight = 0;
    int requestedFPS = 0;
    WrapMode wrapMode = WrapMode::Clamp;

    // Starts (or resumes) the camera; pausing holds it; stopping ends it.
    void Play();
    void Pause();
    void Stop();
    bool IsPlaying() const { return m_playing; }
    bool IsPaused() const { return m_paused; }

private:
    bool m_playing = false;
    bool m_paused = false;
};

}  // namespace engine
