// PNG encoding of 2D textures, through libpng's simplified writer.
#include <png.h>

#include "engine/Errors.h"
#include "engine/assets/Texture.h"

namespace engine {

Bytes Texture2D::EncodeToPNG() const {
    if (m_width <= 0 || m_height <= 0)
        throw ArgumentError("EncodeToPNG: the texture '" + Name() + "' is empty");
    const bool rgb = m_format == TextureFormat::RGB24;
    const int channels = rgb ? 3 : 4;
    std::vector<uint8_t> buffer(static_cast<size_t>(m_width) * m_height * channels);
    size_t i = 0;
    for (const Color32& c : m_pixels) {
        buffer[i++] = c.r;
        buffer[i++] = c.g;
        buffer[i++] = c.b;
        if (!rgb) buffer[i++] = c.a;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(m_width);
    image.height = static_cast<png_uint_32>(m_height);
    image.format = rgb ? PNG_FORMAT_RGB : PNG_FORMAT_RGBA;
    // Row 0 of the texture is the bottom row: the buffer is bottom-up, which a negative stride says.
    const png_int_32 stride = -static_cast<png_int_32>(m_width * channels);
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, buffer.data(), stride, nullptr))
        throw FormatError(std::string("EncodeToPNG: ") + image.message);
    Bytes out(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, buffer.data(), stride, nullptr))
        throw FormatError(std::string("EncodeToPNG: ") + image.message);
    out.resize(size);
    return out;
}

}  // namespace engine
