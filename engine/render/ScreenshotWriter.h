#pragma once
// Pictures of the screen written to PNG files at a chosen frame of the run, or every so many frames, for the
// program's --screenshot and --screenshots options: the picture is taken after everything of that frame's
// Draw phase (cameras, UI canvases) and written atomically (a failed write leaves no file and an error line).
#include <cstdint>
#include <string>

namespace engine::render {

class ScreenshotWriter {
public:
    // Writes the screen of frame `frame` (1: the first frame of the current player) to `path` as an 8-bit
    // RGBA PNG. Replaces an earlier request of this run. ArgumentError for frame 0 or an empty path; nothing
    // when no player exists.
    static void Schedule(std::string path, uint64_t frame);
    // Whether the last requested picture was written, and the error of a write that failed; kept after the
    // player ends (which drops a request not yet met) until the next request.
    static bool Written();
    static const std::string& Failure();

    // Writes the screen of every `every`-th frame (frames every, 2 × every, ...) into `folder` as
    // "frame_<n>.png", n the frame number with at least six digits ("frame_000120.png"), until the player
    // ends. Replaces an earlier series of this run; the first write that fails ends the series (one error
    // line). ArgumentError for `every` 0 or an empty folder; nothing when no player exists.
    static void ScheduleSeries(std::string folder, uint64_t every);
    // The pictures the last series wrote.
    static uint64_t SeriesWritten();
};

}  // namespace engine::render
