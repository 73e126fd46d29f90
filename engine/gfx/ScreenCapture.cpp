/*
 * Copies the screen surface into a new texture, enlarging it by a whole factor through pixel
 * repetition, so no blended colours appear.
 */
#include "engine/gfx/ScreenCapture.h"

#include "engine/Errors.h"
#include "engine/assets/Texture.h"
#include "engine/gfx/Graphics.h"

namespace engine {

Texture2D* ScreenCapture::CaptureScreenshotAsTexture(int superSize) {
    if (superSize < 1 || superSize > 16) throw ArgumentError("ScreenCapture: superSize must be 1 to 16");
    const PixelSurface& screen = Graphics::Screen();
    int w = screen.Width() * superSize, h = screen.Height() * superSize;
    auto* picture = NewAsset<Texture2D>(w, h, TextureFormat::RGBA32, false);
    picture->Name("Screenshot");
    // One colour fills a flat surface, so pixel (0, 0) stands for all of it.
    if (screen.IsFlat()) {
        Color32 c = screen.At(0, 0);
        picture->SetPixels32(std::vector<Color32>(static_cast<size_t>(w) * h, c));
        return picture;
    }
    std::vector<Color32> pixels(static_cast<size_t>(w) * h);
    // Integer division repeats pixels: at superSize 2, x values 0 and 1 both read column 0.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            pixels[static_cast<size_t>(y) * w + x] = screen.At(x / superSize, y / superSize);
    picture->SetPixels32(pixels);
    return picture;
}

}  // namespace engine
