// Fuzz target: pictures from outside (textures of downloaded bundles, launch images, gallery pictures). The
// first two bytes set the size limits (1 to 256 pixels each way), the third whether the byte limit is one
// short of the picture; the rest is the encoded picture. Decoding either fails with a FormatError or gives a
// picture within the limits whose header reads the same; a PNG of what was decoded decodes to the same
// pixels.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/Errors.h"
#include "engine/assets/ImageCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    engine::image::Limits limits;
    limits.maxWidth = 1 + data[0];
    limits.maxHeight = 1 + data[1];
    const bool oneShort = data[2] & 1;
    engine::ByteView encoded(data + 3, size - 3);
    limits.maxBytes = oneShort && !encoded.empty() ? encoded.size() - 1 : encoded.size();

    engine::image::Picture picture;
    try {
        picture = engine::image::Decode(encoded, limits);
    } catch (const engine::FormatError&) {
        return 0;
    }
    if (oneShort) std::abort();  // more bytes than the limit were decoded
    if (picture.width <= 0 || picture.height <= 0 || picture.width > limits.maxWidth ||
        picture.height > limits.maxHeight)
        std::abort();
    if (picture.pixels.size() != static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height))
        std::abort();
    std::optional<engine::image::Header> header = engine::image::ReadHeader(encoded);
    if (!header || header->format != picture.format || header->width != picture.width ||
        header->height != picture.height)
        std::abort();

    engine::Bytes png = engine::image::EncodePng(picture.width, picture.height, picture.pixels);
    engine::image::Picture again = engine::image::Decode(png, {});
    if (again.width != picture.width || again.height != picture.height || again.pixels != picture.pixels)
        std::abort();
    return 0;
}
