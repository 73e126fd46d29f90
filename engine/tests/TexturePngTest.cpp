// PNG encoding and decoding of 2D textures, checked against a PNG built here byte by byte with zlib.
#include <gtest/gtest.h>
#include <zlib.h>

#include "engine/Errors.h"
#include "engine/assets/Texture.h"

using namespace engine;

namespace {

// Appends one PNG chunk: the data's length as four big-endian bytes, the four-letter type, the
// data, then a CRC-32.
void Chunk(Bytes& out, const char* type, const Bytes& data) {
    auto u32 = [&](uint32_t v) {
        for (int i = 3; i >= 0; --i)
            out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    u32(static_cast<uint32_t>(data.size()));
    // Marked after the length is written, because a chunk's CRC covers its type and data but not
    // its length.
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    u32(static_cast<uint32_t>(crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
}

// A 2 x 2 RGBA PNG: top row red, green; bottom row blue, half-transparent white.
Bytes HandMadePng() {
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Chunk(png, "IHDR", {0, 0, 0, 2, 0, 0, 0, 2, 8, 6, 0, 0, 0});
    // Each row starts with a filter byte, 0 for none, followed by two RGBA pixels, so the 2 rows
    // take 2 x (1 + 8) = 18 bytes.
    Bytes raw = {0, 255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 0, 255, 255, 255, 255, 255, 128};
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    Bytes z(size);
    // compress replaces size, until here the worst-case bound, with the bytes really written; the
    // resize then keeps the unused tail out of the IDAT chunk.
    compress(z.data(), &size, raw.data(), static_cast<uLong>(raw.size()));
    z.resize(size);
    Chunk(png, "IDAT", z);
    Chunk(png, "IEND", {});
    return png;
}

}  // namespace

TEST(TexturePng, DecodesWithRowZeroAtTheBottom) {
    Texture2D t;
    ASSERT_TRUE(t.LoadImage(HandMadePng()));
    EXPECT_EQ(t.Width(), 2);
    EXPECT_EQ(t.Height(), 2);
    // PNG stores the top row first, so red, the first pixel in the file, is found at y = 1.
    EXPECT_EQ(t.GetPixel(0, 1), Color32(255, 0, 0, 255));
    EXPECT_EQ(t.GetPixel(1, 1), Color32(0, 255, 0, 255));
    EXPECT_EQ(t.GetPixel(0, 0), Color32(0, 0, 255, 255));
    EXPECT_EQ(t.GetPixel(1, 0), Color32(255, 255, 255, 128));
}

TEST(TexturePng, EncodesWhatItDecodes) {
    // Unequal sides would show a swapped width and height, and the largest products, 160 and 180,
    // still fit a byte.
    Texture2D t(5, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            t.SetPixel(x, y,
                       Color32(static_cast<uint8_t>(x * 40), static_cast<uint8_t>(y * 90), 7,
                               static_cast<uint8_t>(200 + x)));
    Texture2D back;
    ASSERT_TRUE(back.LoadImage(t.EncodeToPNG()));
    EXPECT_EQ(back.GetPixels32(), t.GetPixels32());
    Texture2D rgb(2, 1, TextureFormat::RGB24);
    rgb.SetPixel(1, 0, Color32(1, 2, 3, 4));
    ASSERT_TRUE(back.LoadImage(rgb.EncodeToPNG()));
    EXPECT_EQ(back.GetPixel(1, 0), Color32(1, 2, 3, 255));  // no alpha channel in the file
}

TEST(TexturePng, RefusesWhatItCannotOrMayNotDecode) {
    Texture2D t(1, 1);
    t.SetPixel(0, 0, Color32(9, 9, 9, 9));
    EXPECT_FALSE(t.LoadImage(Bytes{1, 2, 3}));
    Bytes png = HandMadePng();
    // Dropping 20 bytes removes the 12-byte IEND chunk and the last 8 bytes of IDAT: its CRC and
    // the zlib checksum.
    EXPECT_FALSE(t.LoadImage(ByteView(png).first(png.size() - 20)));
    EXPECT_FALSE(t.LoadImage(png, Texture2D::Limits{png.size() - 1, 8192, 8192}));
    EXPECT_FALSE(t.LoadImage(png, Texture2D::Limits{1u << 20, 1, 8192}));
    EXPECT_EQ(t.Width(), 1);  // the old picture stays
    EXPECT_EQ(t.GetPixel(0, 0), Color32(9, 9, 9, 9));
    EXPECT_THROW(Texture2D().EncodeToPNG(), Error);  // an empty texture is no picture
}
