#pragma once
// Pictures of the screen. Headless the screen holds what the cameras drew: their background fills and what
// image effects and blits copied onto it (user interface canvases are not drawn; a capture of a screen with
// only a canvas is a flat fill of the cameras' background colours).
namespace engine {

class Texture2D;

class ScreenCapture {
public:
    // A new RGBA picture of the whole screen as the last Draw phase left it (call it at the end of the frame
    // to get this frame's picture), `superSize` times the screen's size each way (1 or more). The caller owns
    // it (a loose asset: Destroy it when done).
    static Texture2D* CaptureScreenshotAsTexture(int superSize = 1);
};

}  // namespace engine
