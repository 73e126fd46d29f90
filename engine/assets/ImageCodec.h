#pragma once
// PNG and JPEG pictures: header reading, decoding with limits, PNG encoding. Plain data only (no engine
// objects), so that loader threads decode pictures; Texture2D::LoadImage and Texture2D::EncodeToPNG are
// built on these.
//
// Decoding checks the encoded size first, then reads the header and refuses dimensions beyond the limits
// before any pixel memory is allocated. Every fault (not a picture, truncated, damaged data, too large) is an
// engine::FormatError whose text says what is wrong; it never quotes the data.
#include <cstddef>
#include <optional>
#include <vector>

#include "engine/Bytes.h"
#include "engine/Math.h"

namespace engine::image {

enum class Format { Png, Jpeg };

struct Header {
    Format format = Format::Png;
    int width = 0;
    int height = 0;
};

struct Limits {
    size_t maxBytes = 64u << 20;  // encoded size
    int maxWidth = 8192;
    int maxHeight = 8192;
};

// Pixels as RGBA, row 0 at the bottom (the texture convention), width * height of them.
struct Picture {
    Format format = Format::Png;
    int width = 0;
    int height = 0;
    std::vector<Color32> pixels;
};

// The format and size from the first bytes, without decoding; empty when the bytes are not a PNG or JPEG
// header.
std::optional<Header> ReadHeader(ByteView encoded);

// Decodes a PNG (any bit depth and colour type, converted to 8-bit RGBA) or a baseline or progressive JPEG
// (alpha 255). Throws engine::FormatError.
Picture Decode(ByteView encoded, const Limits& limits = {});

// An 8-bit PNG of the pixels (row 0 at the bottom), RGBA or, with `withAlpha` false, RGB. Throws
// engine::ArgumentError when the pixel count does not match the size.
Bytes EncodePng(int width, int height, const std::vector<Color32>& pixels, bool withAlpha = true);

}  // namespace engine::image
