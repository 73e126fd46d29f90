#include "engine/render/ScreenshotWriter.h"

#include "engine/Errors.h"
#include "engine/FrameSystem.h"
#include "engine/Log.h"
#include "engine/assets/Texture.h"
#include "engine/gfx/ScreenCapture.h"
#include "engine/io/Files.h"

namespace engine::render {

namespace {

struct State {
    std::string path;
    uint64_t frame = 0;
    bool written = false;
    std::string failure;
};

State& S() {
    static auto* s = new State();
    return *s;
}

void Tick() {
    State& s = S();
    if (s.frame == 0 || s.written || !s.failure.empty() || Player::Get().FrameCount() != s.frame) return;
    Texture2D* picture = ScreenCapture::CaptureScreenshotAsTexture();
    try {
        files::WriteAllBytes(s.path, picture->EncodeToPNG());
        s.written = true;
        log::Info("screenshot: frame " + std::to_string(s.frame) + " written to " + s.path);
    } catch (const std::exception& e) {
        s.failure = e.what();
        log::Error("screenshot: " + s.path + " not written: " + s.failure);
    }
    DestroyImmediate(picture);
}

FrameSystem& System() {
    static auto* system =
        new FrameSystem("screenshot", SystemPhase::Draw, SystemOrder::kAdded, Tick, [] { S().frame = 0; });
    return *system;
}

}  // namespace

void ScreenshotWriter::Schedule(std::string path, uint64_t frame) {
    if (frame == 0) throw ArgumentError("ScreenshotWriter: the first frame is 1");
    if (path.empty()) throw ArgumentError("ScreenshotWriter: no file");
    if (!Player::Current()) return;
    S() = State{std::move(path), frame, false, {}};
    System().Join();
}

bool ScreenshotWriter::Written() {
    return S().written;
}

const std::string& ScreenshotWriter::Failure() {
    return S().failure;
}

}  // namespace engine::render
