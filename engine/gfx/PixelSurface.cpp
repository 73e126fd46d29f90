/*
 * Holds a picture either as one colour or as a full pixel array, with m_flat telling which of the
 * two counts. Whole fills only set the colour and the flag; partial fills, scaled copies and
 * MutableData go through Materialize, which clears the flag and writes the colour into the array.
 * While the flag is set the array may still hold an old picture, so a read has to test the flag
 * first, as At does.
 */
#include "engine/gfx/PixelSurface.h"

#include <algorithm>
#include <cstring>

#include "engine/assets/Texture.h"

namespace engine {

void PixelSurface::Reset(int width, int height, Color32 fill) {
    m_width = std::max(0, width);
    m_height = std::max(0, height);
    m_fill = fill;
    m_flat = true;
    m_pixels.clear();
    // clear() alone keeps the capacity; this asks for the memory back, as the old storage need not
    // suit the new size.
    m_pixels.shrink_to_fit();
}

Color32 PixelSurface::At(int x, int y) const {
    // Must come before the clamps, whose upper bound would be -1 for an empty surface.
    if (m_width <= 0 || m_height <= 0) return Color32(0, 0, 0, 0);
    if (m_flat) return m_fill;
    x = std::clamp(x, 0, m_width - 1);
    y = std::clamp(y, 0, m_height - 1);
    return m_pixels[static_cast<size_t>(y) * m_width + x];
}

void PixelSurface::Materialize() {
    if (!m_flat) return;
    m_flat = false;
    const size_t size = static_cast<size_t>(m_width) * m_height;
    if (m_pixels.size() != size) {
        m_pixels.assign(size, m_fill);
        return;
    }
    // The storage of an earlier frame: one row filled, then copied to the others (as fast as a memset).
    Color32* first = m_pixels.data();
    std::fill(first, first + m_width, m_fill);
    for (int y = 1; y < m_height; ++y)
        std::memcpy(static_cast<void*>(first + static_cast<size_t>(y) * m_width), first,
                    sizeof(Color32) * static_cast<size_t>(m_width));
}

Color32* PixelSurface::MutableData() {
    if (m_width <= 0 || m_height <= 0) return nullptr;
    Materialize();
    return m_pixels.data();
}

void PixelSurface::Fill(Color32 c) {
    m_fill = c;
    m_flat = true;
}

void PixelSurface::Fill(int x, int y, int width, int height, Color32 c) {
    // On a 10 x 10 surface, x = -2, y = 3, width 5 and height 4 fill columns 0 to 2 and rows 3 to
    // 6.
    int x0 = std::max(0, x), y0 = std::max(0, y);
    int x1 = std::min(m_width, x + width), y1 = std::min(m_height, y + height);
    if (x0 >= x1 || y0 >= y1) return;
    // Covering everything goes back to the flat form, so no pixel is written.
    if (x0 == 0 && y0 == 0 && x1 == m_width && y1 == m_height) {
        Fill(c);
        return;
    }
    if (m_flat && c == m_fill) return;
    Materialize();
    for (int row = y0; row < y1; ++row)
        std::fill(m_pixels.begin() + static_cast<size_t>(row) * m_width + x0,
                  m_pixels.begin() + static_cast<size_t>(row) * m_width + x1, c);
}

void PixelSurface::CopyFrom(const PixelSurface& source) {
    if (&source == this) return;
    // A source of one colour needs no scaling and leaves this surface flat; an empty one reads as
    // transparent black.
    if (source.IsFlat() || source.m_width <= 0 || source.m_height <= 0) {
        Fill(source.At(0, 0));
        return;
    }
    Materialize();
    // Each target pixel takes the source pixel at x * source width / width, rounded down: from 2
    // columns to 4, columns 0 to 3 read 0, 0, 1, 1. The product is 64-bit so that it cannot
    // overflow an int. An empty target runs no step, so its zero size is never a divisor.
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x)
            m_pixels[static_cast<size_t>(y) * m_width + x] =
                source.At(static_cast<int>(static_cast<int64_t>(x) * source.m_width / m_width),
                          static_cast<int>(static_cast<int64_t>(y) * source.m_height / m_height));
}

void PixelSurface::CopyFrom(const Texture2D& source) {
    int sw = source.Width(), sh = source.Height();
    if (sw <= 0 || sh <= 0) {
        Fill(Color32(0, 0, 0, 0));
        return;
    }
    Materialize();
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x)
            m_pixels[static_cast<size_t>(y) * m_width + x] =
                source.GetPixel(static_cast<int>(static_cast<int64_t>(x) * sw / m_width),
                                static_cast<int>(static_cast<int64_t>(y) * sh / m_height));
}

void PixelSurface::MakeOpaque() {
    // The fill colour is what a flat surface reads as, so changing it is enough there; otherwise
    // the stored pixels need the change too.
    m_fill.a = 255;
    if (m_flat) return;
    for (Color32& p : m_pixels)
        p.a = 255;
}

}  // namespace engine
