/*
 * Measures characters and renders them to coverage bitmaps through FreeType, keeping both kinds of
 * result in memory. Public calls that need the font pass through Available(), which opens the file
 * on first use and remembers the outcome. Advances are read in unscaled font units, so they don't
 * depend on the pixel size that Get() last set on the shared face. Without a usable font, metrics
 * are 0 and glyphs are empty.
 */
#include "engine/ui/GlyphCache.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>

#include "engine/Log.h"

namespace engine::ui {

struct GlyphCache::Face {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    float unitsPerEm = 1;
    float lineHeight = 0, ascent = 0;
    // NaN marks "not asked yet" because 0 is a valid advance.
    std::array<float, 128> ascii{};  // advances of the first 128 code points, NaN until asked
    std::unordered_map<char32_t, float> advances;
    std::unordered_map<uint64_t, Glyph> glyphs;  // by code point and size in pixels
    long size = 0;                               // the pixel size the face is set to

    // The face goes first: FT_Done_FreeType also destroys the library's remaining faces, so the
    // reverse order would free it twice.
    ~Face() {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
};

namespace {

std::unique_ptr<GlyphCache>& Slot() {
    static std::unique_ptr<GlyphCache> cache;
    return cache;
}

bool Drawless(char32_t code) {
    return code < 0x20 || code == 0x7F;
}

}  // namespace

GlyphCache::GlyphCache(std::string path) : m_path(std::move(path)) {}
// Defined here, where Face is complete, because unique_ptr<Face> must be able to delete it.
GlyphCache::~GlyphCache() = default;

GlyphCache& GlyphCache::Instance() {
    auto& cache = Slot();
    if (!cache) cache.reset(new GlyphCache(std::string(kDefaultPath)));
    return *cache;
}

void GlyphCache::UseFontFile(std::string path) {
    // Destroys the old cache, so references from Instance() or Get() obtained earlier dangle. The
    // new file isn't opened until something asks for it.
    Slot().reset(new GlyphCache(std::move(path)));
}

bool GlyphCache::Available() {
    if (m_tried) return m_face != nullptr;
    // Set before the attempt, so a failure is logged once and not retried.
    m_tried = true;
    auto face = std::make_unique<Face>();
    const char* failure = nullptr;
    if (FT_Init_FreeType(&face->library) != 0) {
        failure = "FreeType could not start";
    } else if (FT_New_Face(face->library, m_path.c_str(), 0, &face->face) != 0) {
        failure = "the font file is missing or unreadable";
    } else if (FT_Select_Charmap(face->face, FT_ENCODING_UNICODE) != 0 || face->face->units_per_EM == 0 ||
               !FT_IS_SCALABLE(face->face)) {
        failure = "the font has no scalable Unicode face";
    }
    if (failure) {
        log::Error("UI texts: " + std::string(failure) + " (" + m_path + ", from the Debian package " +
                   std::string(kPackage) + "); texts use the fixed metric of their font and are not drawn");
        return false;
    }
    const FT_Face f = face->face;
    face->unitsPerEm = static_cast<float>(f->units_per_EM);
    face->lineHeight = static_cast<float>(f->height) / face->unitsPerEm;
    face->ascent = static_cast<float>(f->ascender) / face->unitsPerEm;
    face->ascii.fill(NAN);
    m_face = std::move(face);
    return true;
}

float GlyphCache::Advance(char32_t code) {
    if (!Available() || Drawless(code)) return 0;
    // Stays null for codes from 128 up, which sends the result to the map below.
    float* slot = nullptr;
    if (code < m_face->ascii.size()) {
        slot = &m_face->ascii[code];
        if (!std::isnan(*slot)) return *slot;
    } else if (auto it = m_face->advances.find(code); it != m_face->advances.end()) {
        return it->second;
    }
    FT_Fixed units = 0;
    const FT_UInt index = FT_Get_Char_Index(m_face->face, code);
    // With FT_LOAD_NO_SCALE the advance is in font units: 1024 at 2048 units per em gives 0.5. A
    // failure is stored as 0.
    if (FT_Get_Advance(m_face->face, index, FT_LOAD_NO_SCALE, &units) != 0) units = 0;
    const float advance = static_cast<float>(units) / m_face->unitsPerEm;
    if (slot)
        *slot = advance;
    else
        m_face->advances.emplace(code, advance);
    return advance;
}

size_t GlyphCache::CachedGlyphs() const {
    return m_face ? m_face->glyphs.size() : 0;
}

float GlyphCache::LineHeight() {
    return Available() ? m_face->lineHeight : 0;
}

float GlyphCache::Ascent() {
    return Available() ? m_face->ascent : 0;
}

const GlyphCache::Glyph& GlyphCache::Get(char32_t code, float pixels) {
    static const Glyph empty;
    // Written as !(pixels >= 1) so that NaN is rejected too.
    if (!Available() || Drawless(code) || !(pixels >= 1) || pixels > kMaxPixels) return empty;
    const long size = std::lround(pixels);
    // Size in the high half, code point in the low: 'A' (0x41) at 15.6 pixels rounds to 16 and
    // gives 0x1000000041.
    const uint64_t key = (static_cast<uint64_t>(size) << 32) | code;
    if (auto it = m_face->glyphs.find(key); it != m_face->glyphs.end()) return it->second;
    // Clearing comes before the insertion, so the reference returned below stays valid.
    if (m_face->glyphs.size() >= kMaxGlyphs) m_face->glyphs.clear();
    // Inserts an empty glyph first; the early returns below leave it cached, so a space or a
    // failed load isn't rendered again.
    Glyph& glyph = m_face->glyphs[key];
    FT_Face f = m_face->face;
    if (m_face->size != size) {
        if (FT_Set_Pixel_Sizes(f, 0, static_cast<FT_UInt>(size)) != 0) return glyph;
        m_face->size = size;
    }
    // Light hinting keeps the shapes crisp vertically and leaves the (linear) advances alone; embedded
    // bitmaps are skipped so every size is anti-aliased alike.
    if (FT_Load_Char(f, code, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT | FT_LOAD_NO_BITMAP) != 0) return glyph;
    const FT_Bitmap& bitmap = f->glyph->bitmap;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || bitmap.width == 0 || bitmap.rows == 0) return glyph;
    glyph.left = f->glyph->bitmap_left;
    glyph.top = f->glyph->bitmap_top;
    glyph.width = static_cast<int>(bitmap.width);
    glyph.height = static_cast<int>(bitmap.rows);
    glyph.coverage.resize(static_cast<size_t>(glyph.width) * glyph.height);
    for (int row = 0; row < glyph.height; ++row) {
        // Rows are pitch bytes apart in FreeType's buffer but packed in ours: with width 5 and
        // pitch 8, row 2 is copied from offset 16 to offset 10.
        const unsigned char* source = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
        std::copy(source, source + glyph.width,
                  glyph.coverage.begin() + static_cast<std::ptrdiff_t>(row) * glyph.width);
    }
    return glyph;
}

}  // namespace engine::ui
