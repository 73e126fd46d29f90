/*
 * Turns PNG and JPEG bytes into bottom-up RGBA pixels through libpng and libjpeg, and pixels back
 * into PNG. Decode lets ReadHeader find the format and size from the bytes alone, then calls
 * DecodePng or DecodeJpeg, which check the size reported by the library again before sizing the
 * pixel vector. libpng failures become exceptions at once; libjpeg failures first travel as a
 * longjmp and a status, which DecodeJpeg turns into a FormatError. The Texture2D methods at the
 * end wrap these functions.
 */
#include "engine/assets/ImageCodec.h"

#include <png.h>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>
#include <cstdio>

#include <csetjmp>
#include <cstring>
#include <new>
#include <string>

#include "engine/Errors.h"
#include "engine/assets/Texture.h"

namespace engine::image {
namespace {

// The pixel vector is passed to both libraries as a raw buffer, so padding would shift every pixel
// after the first.
static_assert(sizeof(Color32) == 4, "Color32 must be four packed bytes (RGBA)");

uint32_t BigEndian32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

std::string SizeText(int64_t w, int64_t h) {
    return std::to_string(w) + " x " + std::to_string(h);
}

// 64-bit parameters keep libpng's unsigned sizes from turning negative. The limits are inclusive:
// with a maxWidth of 8192, 8192 passes and 8193 throws.
void CheckSize(int64_t width, int64_t height, const Limits& limits) {
    if (width <= 0 || height <= 0)
        throw FormatError("picture declares no pixels (" + SizeText(width, height) + ")");
    if (width > limits.maxWidth || height > limits.maxHeight)
        throw FormatError("picture of " + SizeText(width, height) + " pixels exceeds the limit of " +
                          SizeText(limits.maxWidth, limits.maxHeight));
}

// ---- PNG (libpng's simplified interface, which keeps its error jumps to itself)

Picture DecodePng(ByteView encoded, const Limits& limits) {
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&img, encoded.data(), encoded.size())) {
        std::string why = img.message;
        png_image_free(&img);
        throw FormatError("PNG picture does not decode: " + why);
    }
    // libpng holds read state since the begin call, so it is freed before the exception goes on.
    try {
        CheckSize(img.width, img.height, limits);
    } catch (...) {
        png_image_free(&img);
        throw;
    }
    // Set after the begin call, which fills in the file's own format. Asking for RGBA makes libpng
    // convert palette, grey and 16-bit pictures.
    img.format = PNG_FORMAT_RGBA;
    Picture out;
    out.format = Format::Png;
    out.width = static_cast<int>(img.width);
    out.height = static_cast<int>(img.height);
    try {
        out.pixels.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height));
    } catch (const std::bad_alloc&) {
        png_image_free(&img);
        throw FormatError("PNG picture of " + SizeText(out.width, out.height) +
                          " pixels does not fit in memory");
    }
    // A negative stride stores the bottom row first, the texture convention.
    auto stride = -static_cast<png_int_32>(PNG_IMAGE_ROW_STRIDE(img));
    // The stride for a picture 3 pixels wide is -12. The buffer's start is passed even so, as
    // libpng finds the last row itself. Finishing releases the read state, so the return below
    // needs no free.
    if (!png_image_finish_read(&img, nullptr, out.pixels.data(), stride, nullptr)) {
        std::string why = img.message;
        png_image_free(&img);
        throw FormatError("PNG picture does not decode: " + why);
    }
    return out;
}

// ---- JPEG (libjpeg reports errors by a jump; the decoding function below keeps only trivially destructible
// locals so that the jump skips no destructor)

struct JpegError {
    // Must stay the first member: JpegFail casts libjpeg's error manager pointer back to the whole
    // struct.
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    char* message;  // JMSG_LENGTH_MAX bytes
};

// libjpeg requires that error_exit does not return. The text goes into the job's buffer, which
// outlives the jump to the setjmp in DecodeJpegInto.
void JpegFail(j_common_ptr cinfo) {
    auto* e = reinterpret_cast<JpegError*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, e->message);
    std::longjmp(e->jump, 1);
}

// Warnings (corrupt data, data ending early) fail the decoding too: libjpeg would otherwise fill the rest of
// the picture with grey and report success.
void JpegWarning(j_common_ptr cinfo, int level) {
    // Level -1 is a warning; 0 and above are trace messages, which are dropped.
    if (level < 0) JpegFail(cinfo);
}

enum class JpegStatus { Ok, Damaged, TooLarge, NoMemory };

// Lives in DecodeJpeg's frame, so the size and message written before a jump can still be read
// after it.
struct JpegJob {
    const uint8_t* data;
    size_t size;
    const Limits* limits;
    std::vector<Color32>* pixels;
    int width;
    int height;
    char message[JMSG_LENGTH_MAX];
};

JpegStatus DecodeJpegInto(JpegJob* job) {
    jpeg_decompress_struct cinfo;
    JpegError err;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = JpegFail;
    err.mgr.emit_message = JpegWarning;
    err.message = job->message;
    job->message[0] = '\0';
    // Returns 0 when first called and 1 when JpegFail jumps back. It must come before
    // jpeg_create_decompress, which can already report an error.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return JpegStatus::Damaged;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, job->data, static_cast<unsigned long>(job->size));
    jpeg_read_header(&cinfo, TRUE);
    job->width = static_cast<int>(cinfo.image_width);
    job->height = static_cast<int>(cinfo.image_height);
    if (job->width <= 0 || job->height <= 0 || job->width > job->limits->maxWidth ||
        job->height > job->limits->maxHeight) {
        jpeg_destroy_decompress(&cinfo);
        return JpegStatus::TooLarge;
    }
    // A libjpeg-turbo extension giving four bytes per pixel, as Color32 needs. It has to be set
    // after the header is read, which picks the defaults, and before decompression starts.
    cinfo.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&cinfo);
    // The failure is only noted in the handler, so that libjpeg's memory is released before the
    // function returns NoMemory.
    bool allocated = true;
    try {
        job->pixels->resize(static_cast<size_t>(job->width) * static_cast<size_t>(job->height));
    } catch (const std::bad_alloc&) {
        allocated = false;
    }
    if (!allocated) {
        jpeg_destroy_decompress(&cinfo);
        return JpegStatus::NoMemory;
    }
    // jpeg_read_scanlines advances output_scanline, which ends the loop. With a height of 4,
    // scanline 0 goes to row 3 and scanline 3 to row 0.
    while (cinfo.output_scanline < cinfo.output_height) {
        // Rows arrive top first; the texture keeps the bottom row first.
        size_t row = static_cast<size_t>(job->height) - 1 - cinfo.output_scanline;
        JSAMPROW line =
            reinterpret_cast<JSAMPROW>(job->pixels->data() + row * static_cast<size_t>(job->width));
        jpeg_read_scanlines(&cinfo, &line, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return JpegStatus::Ok;
}

Picture DecodeJpeg(ByteView encoded, const Limits& limits) {
    Picture out;
    out.format = Format::Jpeg;
    JpegJob job{encoded.data(), encoded.size(), &limits, &out.pixels, 0, 0, {}};
    switch (DecodeJpegInto(&job)) {
        case JpegStatus::Ok:
            break;
        case JpegStatus::Damaged:
            throw FormatError(std::string("JPEG picture does not decode: ") + job.message);
        case JpegStatus::TooLarge:
            // Throws, as it tests the same conditions that led to TooLarge, and words the message
            // for either case.
            CheckSize(job.width, job.height, limits);
            break;
        case JpegStatus::NoMemory:
            throw FormatError("JPEG picture of " + SizeText(job.width, job.height) +
                              " pixels does not fit in memory");
    }
    out.width = job.width;
    out.height = job.height;
    return out;
}

// The size from a JPEG's start-of-frame marker, found by walking the marker segments.
std::optional<Header> JpegHeader(ByteView b) {
    // Skips the start-of-image marker, which ReadHeader has matched.
    size_t i = 2;
    while (i + 4 <= b.size()) {
        if (b[i] != 0xFF) return std::nullopt;
        uint8_t marker = b[i + 1];
        if (marker == 0xFF) {  // fill byte
            ++i;
            continue;
        }
        // Start of image, the restart markers and TEM stand alone, with no length field.
        if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
            i += 2;
            continue;
        }
        // The length counts its own two bytes but not the marker, so below 2 is malformed. A
        // segment at 2 with length 16 puts the next marker at 2 + 2 + 16 = 20.
        size_t length = (size_t{b[i + 2]} << 8) | b[i + 3];
        if (length < 2) return std::nullopt;
        // In this range C4 defines Huffman tables, C8 is reserved and CC sets arithmetic coding
        // conditions; the rest start a frame.
        bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            // One byte of sample precision follows the length, then height before width, both
            // big-endian: 0x04 0x38 is 1080.
            if (i + 9 > b.size() || length < 7) return std::nullopt;
            Header h;
            h.format = Format::Jpeg;
            h.height = (int{b[i + 5]} << 8) | b[i + 6];
            h.width = (int{b[i + 7]} << 8) | b[i + 8];
            return h;
        }
        if (marker == 0xD9 || marker == 0xDA) return std::nullopt;  // end of image or scan before any frame
        i += 2 + length;
    }
    return std::nullopt;
}

const uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

}  // namespace

std::optional<Header> ReadHeader(ByteView b) {
    // IHDR is the first chunk of a PNG: its type is at byte 12, the width at 16 and the height at
    // 20, so 24 bytes are enough.
    if (b.size() >= 24 && std::memcmp(b.data(), kPngSignature, 8) == 0 &&
        std::memcmp(b.data() + 12, "IHDR", 4) == 0) {
        uint32_t w = BigEndian32(b.data() + 16);
        uint32_t h = BigEndian32(b.data() + 20);
        // Larger values are outside the PNG standard and would not fit the int fields.
        if (w > 0x7FFFFFFF || h > 0x7FFFFFFF) return std::nullopt;
        return Header{Format::Png, static_cast<int>(w), static_cast<int>(h)};
    }
    if (b.size() >= 4 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) return JpegHeader(b);
    return std::nullopt;
}

Picture Decode(ByteView encoded, const Limits& limits) {
    if (encoded.empty()) throw FormatError("picture is empty (0 bytes)");
    if (encoded.size() > limits.maxBytes)
        throw FormatError("picture of " + std::to_string(encoded.size()) + " bytes exceeds the limit of " +
                          std::to_string(limits.maxBytes) + " bytes");
    std::optional<Header> header = ReadHeader(encoded);
    if (!header) throw FormatError("picture is not a PNG or JPEG picture, or its header is truncated");
    CheckSize(header->width, header->height, limits);
    return header->format == Format::Png ? DecodePng(encoded, limits) : DecodeJpeg(encoded, limits);
}

Bytes EncodePng(int width, int height, const std::vector<Color32>& pixels, bool withAlpha) {
    if (width <= 0 || height <= 0 ||
        pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height))
        throw ArgumentError("EncodePng: " + std::to_string(pixels.size()) +
                            " pixels do not make a picture of " + SizeText(width, height));
    // Declared outside the branch because buffer may point into it until the last write.
    std::vector<uint8_t> rgb;
    const void* buffer = pixels.data();
    if (!withAlpha) {
        rgb.resize(pixels.size() * 3);
        for (size_t i = 0; i < pixels.size(); ++i) {
            rgb[3 * i] = pixels[i].r;
            rgb[3 * i + 1] = pixels[i].g;
            rgb[3 * i + 2] = pixels[i].b;
        }
        buffer = rgb.data();
    }
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    img.width = static_cast<png_uint_32>(width);
    img.height = static_cast<png_uint_32>(height);
    img.format = withAlpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    // Negative so that row 0, the bottom one, is written last. A width of 3 gives -12 with alpha
    // and -9 without.
    auto stride = -static_cast<png_int_32>(PNG_IMAGE_ROW_STRIDE(img));
    png_alloc_size_t size = 0;
    // This first pass stores nothing and only sets size; the second fills the buffer and updates
    // size to the bytes written.
    if (!png_image_write_get_memory_size(img, size, 0, buffer, stride, nullptr))
        throw ArgumentError(std::string("EncodePng failed: ") + img.message);
    Bytes out(size);
    if (!png_image_write_to_memory(&img, out.data(), &size, 0, buffer, stride, nullptr))
        throw ArgumentError(std::string("EncodePng failed: ") + img.message);
    out.resize(size);
    return out;
}

}  // namespace engine::image

namespace engine {

// Decoding finishes before SetPicture is called, so a picture that fails to decode never reaches
// the texture. Exceptions other than FormatError pass through.
bool Texture2D::LoadImage(ByteView encoded, Limits limits) {
    try {
        image::Picture p =
            image::Decode(encoded, image::Limits{limits.maxBytes, limits.maxWidth, limits.maxHeight});
        TextureFormat format = p.format == image::Format::Jpeg ? TextureFormat::RGB24 : TextureFormat::RGBA32;
        SetPicture(p.width, p.height, std::move(p.pixels), format);
        return true;
    } catch (const FormatError&) {
        return false;
    }
}

Bytes Texture2D::EncodeToPNG() const {
    return image::EncodePng(m_width, m_height, m_pixels, m_format != TextureFormat::RGB24);
}

}  // namespace engine
