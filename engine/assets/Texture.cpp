/*
 * Keeps a picture in one row-major vector, where pixel (x, y) sits at y * width + x. Calls that
 * change the size check their arguments first and set width, height and pixels together, so the
 * vector holds width * height entries. Single pixels outside the picture are clamped or ignored,
 * while blocks reaching outside throw.
 */
#include "engine/assets/Texture.h"

#include <algorithm>

#include "engine/Errors.h"

namespace engine {

Texture2D::Texture2D(int width, int height, TextureFormat format, bool mipmaps)
    : m_format(format), m_mipmaps(mipmaps) {
    Resize(width, height);
}

void Texture2D::Resize(int width, int height) {
    if (width < 0 || height < 0) throw ArgumentError("texture size must not be negative");
    m_width = width;
    m_height = height;
    // Widening before the multiplication keeps large sizes from overflowing int. A zero side
    // leaves the vector empty.
    m_pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), Color32(0, 0, 0, 0));
}

void Texture2D::SetPicture(int width, int height, std::vector<Color32> pixels, TextureFormat format) {
    if (width < 0 || height < 0 || pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height))
        throw ArgumentError("SetPicture: the pixels do not match the size");
    m_width = width;
    m_height = height;
    m_pixels = std::move(pixels);
    m_format = format;
}

Color32 Texture2D::GetPixel(int x, int y) const {
    // Has to come before the clamps: with a zero side the upper bound would be -1, below the lower
    // one, which std::clamp does not allow.
    if (m_pixels.empty()) return {};
    x = std::clamp(x, 0, m_width - 1);
    y = std::clamp(y, 0, m_height - 1);
    return m_pixels[static_cast<size_t>(y) * m_width + x];
}

void Texture2D::SetPixel(int x, int y, Color32 c) {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return;
    m_pixels[static_cast<size_t>(y) * m_width + x] = c;
}

std::vector<Color32> Texture2D::GetPixels32() const {
    return m_pixels;
}

std::vector<Color32> Texture2D::GetPixels(int x, int y, int w, int h) const {
    if (x < 0 || y < 0 || w < 0 || h < 0 || x + w > m_width || y + h > m_height)
        throw ArgumentError("GetPixels: the block lies outside the texture");
    std::vector<Color32> out;
    out.reserve(static_cast<size_t>(w) * h);
    for (int row = y; row < y + h; ++row)
        for (int col = x; col < x + w; ++col)
            out.push_back(m_pixels[static_cast<size_t>(row) * m_width + col]);
    return out;
}

void Texture2D::SetPixels(int x, int y, int w, int h, const std::vector<Color32>& pixels) {
    if (x < 0 || y < 0 || w < 0 || h < 0 || x + w > m_width || y + h > m_height)
        throw ArgumentError("SetPixels: the block lies outside the texture");
    if (pixels.size() != static_cast<size_t>(w) * h)
        throw ArgumentError("SetPixels: the block has the wrong size");
    size_t i = 0;
    // A 2 by 2 block at (1, 1) in a picture 4 wide fills indexes 5, 6, 9 and 10. Both checks come
    // first, so a rejected call changes nothing.
    for (int row = y; row < y + h; ++row)
        for (int col = x; col < x + w; ++col)
            m_pixels[static_cast<size_t>(row) * m_width + col] = pixels[i++];
}

void Texture2D::SetPixels32(const std::vector<Color32>& pixels) {
    SetPixels(0, 0, m_width, m_height, pixels);
}

}  // namespace engine
