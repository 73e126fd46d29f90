#pragma once
// Fonts: a name and a fixed text metric (an advance per character and a line height, both as a fraction of
// the font size), which texts use when the UI's font file is absent; texts are otherwise measured and drawn
// with the UI's typeface (engine/ui/GlyphCache.h). See docs/engine.md, "Text metrics".
#include <vector>

#include "engine/Math.h"
#include "engine/assets/Asset.h"

namespace engine {

class Font : public Asset {
public:
    using Asset::Asset;
    const char* KindName() const override { return "Font"; }
    float advance = 0.5f;     // width of one character per unit of font size
    float lineHeight = 1.2f;  // height of one line per unit of font size
};

class Mesh : public Asset {
public:
    const char* KindName() const override { return "Mesh"; }
    std::vector<Vec3> vertices;
    std::vector<Vec2> uv;
    std::vector<int> triangles;
};

}  // namespace engine
