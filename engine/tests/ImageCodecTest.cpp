/*
 * Checks picture decoding and encoding against the PNG and JPEG formats rather than against the
 * engine's own round trip alone. PNG input is assembled chunk by chunk with zlib, PNG output is
 * read back by a small separate reader, and JPEG input comes from libjpeg. The tests then compare
 * pixels, sizes and formats, feed in damaged data, and check the size limits. Picture files list
 * rows from the top while textures keep the bottom row first, so the expected indices differ
 * between the two sides. The helpers share no state.
 */
#include <gtest/gtest.h>
#include <zlib.h>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>
#include <cstdio>

#include <cstring>
#include <string>
#include <vector>

#include "engine/Errors.h"
#include "engine/assets/ImageCodec.h"
#include "engine/assets/Texture.h"

using engine::Bytes;
using engine::Color32;
using engine::FormatError;
namespace image = engine::image;

namespace {

// Appends the number with its high byte first, the order PNG uses for lengths, sizes and
// checksums: 0x01020304 becomes 1, 2, 3, 4.
void Put32(Bytes& out, uint32_t v) {
    // The shift runs 24, 16, 8, 0 and has to be signed, or the test for zero would never end the
    // loop.
    for (int s = 24; s >= 0; s -= 8)
        out.push_back(static_cast<uint8_t>(v >> s));
}

// Writes length, type, data and checksum. The length counts the data alone, while the checksum
// covers type and data, which is why those two are first joined in one buffer. The type must hold
// four characters, and empty data still gives a chunk of 12 bytes.
void Chunk(Bytes& out, const char* type, const Bytes& data) {
    Put32(out, static_cast<uint32_t>(data.size()));
    Bytes body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    Put32(out, static_cast<uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
}

// A PNG written here byte by byte (8-bit RGBA, filter 0), rows top first as the file format has them, so the
// decoder is checked against the format rather than against our own encoder.
Bytes MakePng(uint32_t w, uint32_t h, const std::vector<Color32>& topFirst, bool withData = true) {
    Bytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    Bytes ihdr;
    Put32(ihdr, w);
    Put32(ihdr, h);
    // Eight bits per channel, colour type 6 (RGBA), then compression, filter and interlace
    // methods, all 0. With the two sizes this makes the 13 bytes of an IHDR.
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
    Chunk(png, "IHDR", ihdr);
    // Without data the pixel list is not read at all, so a caller may declare any size and pass an
    // empty list.
    if (withData) {
        Bytes raw;
        for (uint32_t y = 0; y < h; ++y) {
            // Each row starts with its filter byte, so a 2 x 2 picture gives 2 * (1 + 8) = 18 raw
            // bytes.
            raw.push_back(0);
            for (uint32_t x = 0; x < w; ++x) {
                const Color32& c = topFirst[y * w + x];
                raw.insert(raw.end(), {c.r, c.g, c.b, c.a});
            }
        }
        // The buffer starts at zlib's worst case. compress() then stores the real length in size,
        // and the resize below cuts off the unused tail, which would otherwise end up in the
        // chunk.
        uLongf size = compressBound(static_cast<uLong>(raw.size()));
        Bytes z(size);
        compress(z.data(), &size, raw.data(), static_cast<uLong>(raw.size()));
        z.resize(size);
        Chunk(png, "IDAT", z);
    }
    Chunk(png, "IEND", {});
    return png;
}

// The rows of a PNG's pixels, top first, read here with zlib and the five PNG filters (8-bit RGBA or RGB).
std::vector<Color32> ReadPngPixels(const Bytes& png, uint32_t& w, uint32_t& h) {
    size_t pos = 8;
    Bytes idat;
    int channels = 4;
    auto be32 = [&](size_t at) {
        return (uint32_t{png[at]} << 24) | (uint32_t{png[at + 1]} << 16) | (uint32_t{png[at + 2]} << 8) |
               png[at + 3];
    };
    // Starts behind the 8 signature bytes and steps from chunk to chunk: 4 bytes of length, 4 of
    // type, the data, 4 of checksum. The checksums are passed over, not verified.
    while (pos + 8 <= png.size()) {
        uint32_t len = be32(pos);
        std::string type(png.begin() + static_cast<long>(pos) + 4, png.begin() + static_cast<long>(pos) + 8);
        if (type == "IHDR") {
            w = be32(pos + 8);
            h = be32(pos + 12);
            // The colour type is the tenth data byte of IHDR, behind 8 bytes of chunk head and 9
            // of sizes and depth. Anything but 6 is read as RGB.
            channels = png[pos + 17] == 6 ? 4 : 3;
        } else if (type == "IDAT") {
            // One compressed stream may be split over several IDAT chunks, so they are joined
            // before anything is unpacked.
            idat.insert(idat.end(), png.begin() + static_cast<long>(pos) + 8,
                        png.begin() + static_cast<long>(pos + 8 + len));
        }
        pos += 12 + len;
    }
    size_t stride = w * channels;
    Bytes raw((stride + 1) * h);
    uLongf rawSize = static_cast<uLongf>(raw.size());
    EXPECT_EQ(uncompress(raw.data(), &rawSize, idat.data(), static_cast<uLong>(idat.size())), Z_OK);
    // The row above the first one counts as zeros for the filters.
    Bytes prev(stride, 0), cur(stride);
    std::vector<Color32> out;
    for (uint32_t y = 0; y < h; ++y) {
        uint8_t filter = raw[y * (stride + 1)];
        const uint8_t* line = &raw[y * (stride + 1) + 1];
        for (size_t i = 0; i < stride; ++i) {
            // The neighbours are whole pixels away: a is the same channel to the left, b above, c
            // above left. At the left edge a and c are 0.
            int a = i >= static_cast<size_t>(channels) ? cur[i - channels] : 0;
            int b = prev[i];
            int c = i >= static_cast<size_t>(channels) ? prev[i - channels] : 0;
            // The Paeth filter picks the neighbour closest to a + b - c, ties going to a, then b.
            // With a = 10, b = 20, c = 15 the estimate is 15, the distances are 5, 5 and 0, and c
            // is taken.
            int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
            int pred = filter == 1   ? a
                       : filter == 2 ? b
                       : filter == 3 ? (a + b) / 2
                       : filter == 4 ? (pa <= pb && pa <= pc ? a
                                        : pb <= pc           ? b
                                                             : c)
                                     : 0;
            // The sum wraps at 256, as the filters require: 250 + 10 is stored as 4.
            cur[i] = static_cast<uint8_t>(line[i] + pred);
        }
        for (uint32_t x = 0; x < w; ++x)
            out.emplace_back(cur[x * channels], cur[x * channels + 1], cur[x * channels + 2],
                             channels == 4 ? cur[x * channels + 3] : 255);
        // The next row is predicted from the restored bytes, not from the filtered ones.
        prev = cur;
    }
    return out;
}

// Makes a JPEG of a single flat colour, so that compression loss stays small and any pixel can be
// compared with the input.
Bytes MakeJpeg(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* mem = nullptr;
    unsigned long size = 0;
    // With a null buffer libjpeg allocates the output itself, and the caller has to free it.
    jpeg_mem_dest(&cinfo, &mem, &size);
    cinfo.image_width = static_cast<JDIMENSION>(w);
    cinfo.image_height = static_cast<JDIMENSION>(h);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 95, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<uint8_t> row(static_cast<size_t>(w) * 3);
    for (int x = 0; x < w; ++x) {
        row[3 * x] = r;
        row[3 * x + 1] = g;
        row[3 * x + 2] = b;
    }
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW p = row.data();
        jpeg_write_scanlines(&cinfo, &p, 1);
    }
    jpeg_finish_compress(&cinfo);
    // The pointer and size are final once compression has finished, and the bytes must be copied
    // before the buffer is freed.
    Bytes out(mem, mem + size);
    jpeg_destroy_compress(&cinfo);
    std::free(mem);
    return out;
}

// Turns the outcome into text: the error's message, or a fixed word when decoding succeeds.
// Exceptions other than FormatError pass through and fail the test.
std::string DecodeError(const Bytes& data, const image::Limits& limits = {}) {
    try {
        image::Decode(data, limits);
    } catch (const FormatError& e) {
        return e.what();
    }
    return "(decoded)";
}

}  // namespace

TEST(ImageCodec, PngDecodesWithTheBottomRowFirst) {
    // 2 x 2, file order (top first): red, green / blue, white.
    std::vector<Color32> top = {{255, 0, 0, 255}, {0, 255, 0, 128}, {0, 0, 255, 255}, {255, 255, 255, 0}};
    image::Picture p = image::Decode(MakePng(2, 2, top));
    ASSERT_EQ(p.width, 2);
    ASSERT_EQ(p.height, 2);
    EXPECT_EQ(p.format, image::Format::Png);
    // Texture row 0 is the picture's bottom row.
    EXPECT_EQ(p.pixels[0], top[2]);
    EXPECT_EQ(p.pixels[1], top[3]);
    EXPECT_EQ(p.pixels[2], top[0]);
    EXPECT_EQ(p.pixels[3], top[1]);
}

// In the 3 x 2 file the texture's (2, 1) is index 0 * 3 + 2 = 2, and (0, 0) is index 1 * 3 + 0 =
// 3.
TEST(ImageCodec, EncodedPngReadsBackIndependently) {
    engine::Texture2D t(3, 2);
    t.SetPixel(0, 0, {10, 20, 30, 40});     // bottom left
    t.SetPixel(2, 1, {200, 100, 50, 255});  // top right
    Bytes png = t.EncodeToPNG();
    uint32_t w = 0, h = 0;
    std::vector<Color32> top = ReadPngPixels(png, w, h);
    ASSERT_EQ(w, 3u);
    ASSERT_EQ(h, 2u);
    EXPECT_EQ(top[2], Color32(200, 100, 50, 255));  // first row of the file is the texture's top
    EXPECT_EQ(top[3], Color32(10, 20, 30, 40));
    // And through our decoder, the texture comes back whole.
    engine::Texture2D back;
    ASSERT_TRUE(back.LoadImage(png));
    EXPECT_EQ(back.Pixels(), t.Pixels());
    EXPECT_EQ(back.Format(), engine::TextureFormat::RGBA32);
}

TEST(ImageCodec, Rgb24TexturesEncodeWithoutAlpha) {
    engine::Texture2D t(2, 1, engine::TextureFormat::RGB24);
    t.SetPixel(1, 0, {1, 2, 3, 255});
    Bytes png = t.EncodeToPNG();
    // Byte 25 is 8 of signature, 4 of length, 4 of type and 9 into the IHDR data.
    EXPECT_EQ(png[25], 2) << "colour type RGB";
    uint32_t w = 0, h = 0;
    EXPECT_EQ(ReadPngPixels(png, w, h)[1], Color32(1, 2, 3, 255));
}

// Neither 17 nor 9 is a multiple of the 8-pixel JPEG block, so the padding has to be cut off, and
// the 4 x 4 texture has to take the new size.
TEST(ImageCodec, JpegDecodesToItsOwnSize) {
    Bytes jpg = MakeJpeg(17, 9, 200, 40, 90);
    auto header = image::ReadHeader(jpg);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->format, image::Format::Jpeg);
    EXPECT_EQ(header->width, 17);
    EXPECT_EQ(header->height, 9);
    engine::Texture2D t(4, 4);
    ASSERT_TRUE(t.LoadImage(jpg));
    EXPECT_EQ(t.Width(), 17);
    EXPECT_EQ(t.Height(), 9);
    EXPECT_EQ(t.Format(), engine::TextureFormat::RGB24);
    Color32 c = t.GetPixel(8, 4);
    EXPECT_NEAR(c.r, 200, 6);
    EXPECT_NEAR(c.g, 40, 6);
    EXPECT_NEAR(c.b, 90, 6);
    EXPECT_EQ(c.a, 255);
}

TEST(ImageCodec, DamagedPicturesAreClearErrors) {
    std::vector<Color32> px(16 * 16, Color32(9, 9, 9, 255));
    Bytes png = MakePng(16, 16, px);
    Bytes jpg = MakeJpeg(32, 32, 10, 20, 30);
    Bytes badCrc = png;
    // The checksum starts at 8 + 4 + 4 + 13 = 29.
    badCrc[29] ^= 0xFF;  // inside the IHDR chunk's checksum
    struct Case {
        const char* what;
        Bytes data;
        const char* fragment;
    };
    std::vector<Case> cases = {
        {"empty", {}, "empty"},
        {"text", engine::ToBytes("<html>not found</html>"), "not a PNG or JPEG"},
        {"PNG signature only", Bytes(png.begin(), png.begin() + 8), "not a PNG or JPEG"},
        {"PNG cut in its data", Bytes(png.begin(), png.begin() + static_cast<long>(png.size() / 2)),
         "PNG picture does not decode"},
        {"PNG with a bad checksum", badCrc, "PNG picture does not decode"},
        {"PNG header without data", MakePng(16, 16, px, false), "PNG picture does not decode"},
        {"JPEG cut short", Bytes(jpg.begin(), jpg.begin() + static_cast<long>(jpg.size() / 2)),
         "JPEG picture does not decode"},
        {"JPEG start only", Bytes(jpg.begin(), jpg.begin() + 3), "not a PNG or JPEG"},
    };
    for (const Case& c : cases) {
        std::string error = DecodeError(c.data);
        EXPECT_NE(error.find(c.fragment), std::string::npos) << c.what << ": " << error;
        // A failed load must leave size and pixels untouched, so a fresh texture with one marked
        // pixel is used for each case.
        engine::Texture2D t(5, 7);
        t.SetPixel(1, 1, {1, 2, 3, 4});
        EXPECT_FALSE(t.LoadImage(c.data)) << c.what;
        EXPECT_EQ(t.Width(), 5) << c.what << ": the old picture stays";
        EXPECT_EQ(t.GetPixel(1, 1), Color32(1, 2, 3, 4)) << c.what;
    }
}

TEST(ImageCodec, LimitsAreCheckedFromTheHeaderFirst) {
    // Declared sizes far beyond memory, with no pixel data at all: refused for the size, not for the data.
    Bytes hugePng = MakePng(200000, 200000, {}, false);
    EXPECT_NE(DecodeError(hugePng).find("200000 x 200000 pixels exceeds the limit of 8192 x 8192"),
              std::string::npos)
        << DecodeError(hugePng);
    Bytes jpg = MakeJpeg(8, 8, 1, 2, 3);
    // Patch the frame header to 60000 x 60000 (height at +5, width at +7 of the SOF marker).
    for (size_t i = 2; i + 9 < jpg.size(); ++i)
        if (jpg[i] == 0xFF && jpg[i + 1] == 0xC0) {
            // 0xEA60 is 234 * 256 + 96 = 60000, with the high byte first.
            jpg[i + 5] = jpg[i + 7] = 0xEA;
            jpg[i + 6] = jpg[i + 8] = 0x60;
            break;
        }
    EXPECT_NE(DecodeError(jpg).find("60000 x 60000 pixels exceeds"), std::string::npos) << DecodeError(jpg);

    // A caller's own limits (a captcha of 120 x 38 at most, 256 KiB at most).
    image::Limits captcha{256 << 10, 120, 38};
    // One pixel too wide at exactly the allowed height, so the width alone causes the refusal. The
    // 120 x 38 picture below shows that the limits are inclusive.
    std::vector<Color32> px(121 * 38);
    EXPECT_NE(
        DecodeError(MakePng(121, 38, px), captcha).find("121 x 38 pixels exceeds the limit of 120 x 38"),
        std::string::npos);
    std::vector<Color32> ok(120 * 38);
    EXPECT_EQ(DecodeError(MakePng(120, 38, ok), captcha), "(decoded)");
    // Zeros are no picture either, yet the expected message is about the 307200 bytes: the byte
    // limit is checked before the content.
    Bytes big(300 << 10, 0);
    EXPECT_NE(DecodeError(big, captcha).find("exceeds the limit of 262144 bytes"), std::string::npos);
    engine::Texture2D t;
    EXPECT_FALSE(t.LoadImage(MakePng(121, 38, px), {256 << 10, 120, 38}));
}
