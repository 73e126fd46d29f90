/*
 * Saves the screen as PNG files, once at a chosen frame or repeatedly at a fixed step. The
 * scheduling calls only store a request and join one shared Draw-phase system. Its tick compares
 * the player's frame count with both requests, captures and writes when one is due, and records
 * the outcome that the query methods read back. The single request and the series keep separate
 * state, so one failing does not stop the other.
 */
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

struct Series {
    std::string folder;
    uint64_t every = 0;
    uint64_t written = 0;
    bool failed = false;
};

// Allocated once and not deleted, so no destructor runs on it at exit.
State& S() {
    static auto* s = new State();
    return *s;
}

Series& SeriesState() {
    static auto* s = new Series();
    return *s;
}

// Writes the screen as it is now to `path`; the error of a failed write (logged), else empty.
std::string Write(const std::string& path, uint64_t frame) {
    Texture2D* picture = ScreenCapture::CaptureScreenshotAsTexture();
    std::string failure;
    try {
        files::WriteAllBytes(path, picture->EncodeToPNG());
        log::Info("screenshot: frame " + std::to_string(frame) + " written to " + path);
    } catch (const std::exception& e) {
        failure = e.what();
        log::Error("screenshot: " + path + " not written: " + failure);
    }
    // Sits after the catch so the picture is released after a failed write too.
    DestroyImmediate(picture);
    return failure;
}

void Tick() {
    const uint64_t frame = Player::Get().FrameCount();
    State& s = S();
    // Only an exact match counts: a request for a frame already past is not met.
    if (s.frame != 0 && !s.written && s.failure.empty() && frame == s.frame) {
        s.failure = Write(s.path, frame);
        s.written = s.failure.empty();
    }
    Series& series = SeriesState();
    // Testing the step first also keeps the modulo from dividing by zero.
    if (series.every != 0 && !series.failed && frame % series.every == 0) {
        std::string number = std::to_string(frame);
        // Frame 120 gains three zeros and becomes 000120; the size test keeps the unsigned
        // subtraction from wrapping at seven digits or more.
        if (number.size() < 6) number.insert(0, 6 - number.size(), '0');
        if (Write(series.folder + "/frame_" + number + ".png", frame).empty())
            ++series.written;
        else
            series.failed = true;
    }
}

FrameSystem& System() {
    // The last function cancels both requests by zeroing frame and step, leaving results and the
    // series count readable.
    static auto* system = new FrameSystem("screenshot", SystemPhase::Draw, SystemOrder::kAdded, Tick, [] {
        S().frame = 0;
        SeriesState().every = 0;
    });
    return *system;
}

}  // namespace

void ScreenshotWriter::Schedule(std::string path, uint64_t frame) {
    if (frame == 0) throw ArgumentError("ScreenshotWriter: the first frame is 1");
    if (path.empty()) throw ArgumentError("ScreenshotWriter: no file");
    if (!Player::Current()) return;
    // Replacing the whole state also clears the previous request's result and error.
    S() = State{std::move(path), frame, false, {}};
    System().Join();
}

bool ScreenshotWriter::Written() {
    return S().written;
}

const std::string& ScreenshotWriter::Failure() {
    return S().failure;
}

void ScreenshotWriter::ScheduleSeries(std::string folder, uint64_t every) {
    if (every == 0) throw ArgumentError("ScreenshotWriter: a series needs a step of 1 or more frames");
    if (folder.empty()) throw ArgumentError("ScreenshotWriter: no folder");
    if (!Player::Current()) return;
    SeriesState() = Series{std::move(folder), every, 0, false};
    System().Join();
}

uint64_t ScreenshotWriter::SeriesWritten() {
    return SeriesState().written;
}

}  // namespace engine::render
