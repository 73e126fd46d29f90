#pragma once
// The UI's typeface: the system font that covers the game's Chinese texts (WenQuanYi Micro Hei, Debian's
// fonts-wqy-microhei), opened with FreeType once per process. It gives the text metric the layout uses
// (each character's advance and the line's height and ascent, unhinted, as fractions of the font size, so
// a text measures the same at every scale) and the glyphs' coverage bitmaps at a pixel size, rasterised
// once and kept for the rest of the run.
//
// Every font asset is drawn with this one typeface. When the font file is missing or unreadable there is
// one error line saying which package provides it; `Available()` is then false and texts fall back to the
// fixed metric of their font asset and are not drawn.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine::ui {

class GlyphCache {
public:
    // Where Debian's package puts the font.
    static constexpr std::string_view kDefaultPath = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
    static constexpr std::string_view kPackage = "fonts-wqy-microhei";

    // A glyph's coverage (0 none .. 255 full), rows from the top; `left` is the distance from the pen to
    // its left column, `top` from the baseline up to its top row, both in pixels.
    struct Glyph {
        int left = 0;
        int top = 0;
        int width = 0;
        int height = 0;
        std::vector<uint8_t> coverage;
    };

    // The process's cache, opened at the first use.
    static GlyphCache& Instance();
    // Opens another font file from now on (tests: another face, or a missing file), dropping the cache.
    static void UseFontFile(std::string path);

    // Whether the font was opened (the first call tries, writing the error line on failure).
    bool Available();
    const std::string& Path() const { return m_path; }

    // In units of the font size: the advance of a character (0 for one the font lacks and for control
    // characters), the distance between two lines' baselines, and the baseline's distance from a line's
    // top.
    float Advance(char32_t code);
    float LineHeight();
    float Ascent();

    // The glyph of a character at a size in pixels, rasterised at the nearest whole pixel size (so a text
    // that is scaled smoothly makes a glyph per whole size, not per frame); an empty glyph for whitespace,
    // for sizes below one pixel or above kMaxPixels, and without a font. The reference holds until the next
    // call: at kMaxGlyphs kept glyphs the cache starts again empty.
    static constexpr float kMaxPixels = 512;
    static constexpr size_t kMaxGlyphs = 8192;
    const Glyph& Get(char32_t code, float pixels);
    size_t CachedGlyphs() const;

    ~GlyphCache();

private:
    explicit GlyphCache(std::string path);
    struct Face;
    std::string m_path;
    bool m_tried = false;
    std::unique_ptr<Face> m_face;
};

}  // namespace engine::ui
