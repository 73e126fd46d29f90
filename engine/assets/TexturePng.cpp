// PNG encoding and decoding of 2D textures, through libpng's simplified interface. Pictures keep row 0 at the
// bottom; PNG files keep their top row first, so rows are flipped on the way in and out.
#include <png.h>

#include <cstring>

#include "engine/assets/Texture.h"

namespace engine {

// Packs the pixels into byte rows without padding and runs libpng twice, first for the size and
// then for the bytes. An empty picture or a libpng failure gives empty Bytes.
Bytes Texture2D::EncodeToPNG() const {
    if (m_width <= 0 || m_height <= 0) return {};
    const bool rgb = m_format == TextureFormat::RGB24;
    const size_t channels = rgb ? 3 : 4;
    const size_t stride = channels * static_cast<size_t>(m_width);
    std::vector<uint8_t> rows(stride * static_cast<size_t>(m_height));
    for (int y = 0; y < m_height; ++y) {
        // In a picture 3 rows high, row 0 goes to row 2 of the buffer, and row 2 to row 0.
        uint8_t* row = rows.data() + static_cast<size_t>(m_height - 1 - y) * stride;
        for (int x = 0; x < m_width; ++x) {
            const Color32& c = m_pixels[static_cast<size_t>(y) * m_width + x];
            uint8_t* p = row + channels * static_cast<size_t>(x);
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            if (!rgb) p[3] = c.a;
        }
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(m_width);
    image.height = static_cast<png_uint_32>(m_height);
    image.format = rgb ? PNG_FORMAT_RGB : PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With a null buffer libpng only reports the size it needs. The second call writes the data
    // and sets `size` to the bytes used, hence the resize at the end.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, rows.data(), static_cast<png_int_32>(stride),
                                   nullptr))
        return {};
    Bytes out(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, rows.data(), static_cast<png_int_32>(stride),
                                   nullptr))
        return {};
    out.resize(size);
    return out;
}

bool Texture2D::LoadImage(ByteView encoded, Limits limits) {
    if (encoded.empty() || encoded.size() > limits.maxBytes) return false;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, encoded.data(), encoded.size())) return false;
    // Beginning the read parses only the header, so an oversized picture is turned away before its
    // rows are allocated. At 8192 by 8192 those rows take 268,435,456 bytes.
    if (image.width == 0 || image.height == 0 || image.width > static_cast<png_uint_32>(limits.maxWidth) ||
        image.height > static_cast<png_uint_32>(limits.maxHeight)) {
        // Once the read has begun, libpng holds state that an early return has to release.
        png_image_free(&image);
        return false;
    }
    // Set between begin and finish, this makes libpng convert what the file holds to four 8-bit
    // channels, which the stride relies on.
    image.format = PNG_FORMAT_RGBA;
    const size_t stride = 4 * static_cast<size_t>(image.width);
    std::vector<uint8_t> rows(stride * image.height);
    if (!png_image_finish_read(&image, nullptr, rows.data(), static_cast<png_int_32>(stride), nullptr)) {
        png_image_free(&image);
        return false;
    }
    const int w = static_cast<int>(image.width), h = static_cast<int>(image.height);
    std::vector<Color32> pixels(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = rows.data() + static_cast<size_t>(h - 1 - y) * stride;
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = row + 4 * static_cast<size_t>(x);
            pixels[static_cast<size_t>(y) * w + x] = Color32(p[0], p[1], p[2], p[3]);
        }
    }
    // The members change only here, after the last failing return, so a failed load keeps the old
    // picture.
    m_width = w;
    m_height = h;
    m_pixels = std::move(pixels);
    return true;
}

}  // namespace engine
