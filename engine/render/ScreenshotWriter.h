#pragma once
// Pictures of the screen written to PNG files at a chosen frame of the run, for the program's --screenshot
// option: the picture is taken after everything of that frame's Draw phase (cameras, UI canvases) and
// written atomically (a failed write leaves no file and an error line).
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
};

}  // namespace engine::render
