#pragma once
// The pixels of something drawn into headless (a render texture, the screen). A surface filled with one
// colour stores only that colour; its pixels are made the first time a part of it differs (a partial fill, a
// copy of a picture), so the flat fills that stand in for drawing cost nothing per frame. The storage of the
// pixels is kept through later fills (a frame's clear), so drawing every frame allocates only once.
#include <cstdint>
#include <vector>

#include "engine/Math.h"

namespace engine {

class Texture2D;

class PixelSurface {
public:
    // New size, every pixel `fill`.
    void Reset(int width, int height, Color32 fill = Color32(0, 0, 0, 0));
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // One colour everywhere (no pixels stored).
    bool IsFlat() const { return m_flat; }
    // Row 0 at the bottom; outside the surface reads clamp to its edge (transparent black when empty).
    Color32 At(int x, int y) const;

    void Fill(Color32 c);
    // Fills the part of the rectangle inside the surface.
    void Fill(int x, int y, int width, int height, Color32 c);
    // Scales the source onto the whole surface (nearest pixel).
    void CopyFrom(const PixelSurface& source);
    void CopyFrom(const Texture2D& source);
    // Every pixel's alpha set to 255 (the screen has no alpha).
    void MakeOpaque();

    // The stored pixels, row 0 at the bottom, Width() per row; null while the surface is flat.
    const Color32* Data() const { return m_flat ? nullptr : m_pixels.data(); }
    // The pixels to draw into: a flat surface gets its pixels from its fill first (the storage of an earlier
    // frame is reused, so drawing every frame allocates only once).
    Color32* MutableData();

private:
    void Materialize();
    int m_width = 0;
    int m_height = 0;
    Color32 m_fill{0, 0, 0, 0};
    bool m_flat = true;  // every pixel is m_fill (m_pixels, when there, is storage to reuse)
    std::vector<Color32> m_pixels;
};

}  // namespace engine
