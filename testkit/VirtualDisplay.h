#pragma once
// A virtual X display for the tests of the program's window: an Xvfb server with one screen of a given size
// on a display number no other server uses, the screen's pixels read back through xwd, and pointer and key
// actions through xdotool (the Debian packages xvfb, x11-apps and xdotool, which ./dev setup installs).
// Without a window manager a new window is placed as it asks and has no frame, so a window centred on a
// screen of its own size covers the screen exactly.
#include <memory>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "testkit/BackgroundProgram.h"

namespace testkit {

struct ScreenPicture {
    int width = 0, height = 0;
    std::vector<engine::Color32> pixels;  // row 0 at the top, as the display has it; alpha 255
    engine::Color32 At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

class VirtualDisplay {
public:
    // Starts the server with a 24-bit screen of `width` × `height`; throws std::runtime_error (with the
    // server's output) when no server comes up.
    VirtualDisplay(int width, int height, const std::string& logFile);
    ~VirtualDisplay();

    // ":<n>", for DISPLAY.
    const std::string& Name() const { return m_name; }
    // The whole screen now. Throws std::runtime_error when it cannot be read.
    ScreenPicture Capture(const std::string& scratchFile) const;
    // Runs xdotool with these arguments on the display ("mousemove", "10", "20", "click", "1"); its exit
    // code.
    int Xdotool(const std::vector<std::string>& args) const;

private:
    std::string m_name;
    std::unique_ptr<BackgroundProgram> m_server;
};

}  // namespace testkit
