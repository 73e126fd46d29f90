#pragma once
// Textures: CPU pictures of 8-bit channels. Headless there is no GPU copy; Apply() is accepted and does
// nothing, so the pixels here are what any reader sees.
#include <cstdint>
#include <vector>

#include "engine/Bytes.h"
#include "engine/Math.h"
#include "engine/assets/Asset.h"

namespace engine {

enum class TextureFormat { RGBA32, RGB24, Alpha8 };

// Common base of every texture kind (2D textures, render textures, video outputs).
class Texture : public Asset {
public:
    using Asset::Asset;
    int Width() const { return m_width; }
    int Height() const { return m_height; }

protected:
    int m_width = 0;
    int m_height = 0;
};

class Texture2D : public Texture {
public:
    Texture2D() = default;
    Texture2D(int width, int height, TextureFormat format = TextureFormat::RGBA32, bool mipmaps = false);
    const char* KindName() const override { return "Texture2D"; }

    TextureFormat Format() const { return m_format; }
    bool HasMipmaps() const { return m_mipmaps; }

    // Pixels are RGBA, row 0 at the bottom; reads outside the picture clamp to its edge.
    Color32 GetPixel(int x, int y) const;
    void SetPixel(int x, int y, Color32 c);
    std::vector<Color32> GetPixels32() const;
    std::vector<Color32> GetPixels(int x, int y, int w, int h) const;
    // Writes a block; the block must lie inside the picture (ArgumentError otherwise).
    void SetPixels(int x, int y, int w, int h, const std::vector<Color32>& pixels);
    void SetPixels32(const std::vector<Color32>& pixels);
    // New size; the contents are cleared.
    void Resize(int width, int height);
    // Replaces size, format and pixels at once (width * height pixels, row 0 at the bottom; ArgumentError
    // otherwise). Used by decoders, which hand over their pixels without a copy.
    void SetPicture(int width, int height, std::vector<Color32> pixels, TextureFormat format);
    void Apply() {}

    // Replaces the picture with a decoded PNG or JPEG, taking the image's own size. False (and the old
    // picture kept) when the bytes do not decode or exceed the limits.
    struct Limits {
        size_t maxBytes = 64u << 20;
        int maxWidth = 8192;
        int maxHeight = 8192;
    };
    bool LoadImage(ByteView encoded, Limits limits);
    bool LoadImage(ByteView encoded) { return LoadImage(encoded, Limits{}); }
    // The picture as an 8-bit RGBA PNG (an RGB24 texture as 8-bit RGB); see engine/assets/ImageCodec.h.
    Bytes EncodeToPNG() const;

    const std::vector<Color32>& Pixels() const { return m_pixels; }

private:
    TextureFormat m_format = TextureFormat::RGBA32;
    bool m_mipmaps = false;
    std::vector<Color32> m_pixels;
};

}  // namespace engine
