#pragma once
// KVPublic::UI::TextureScale: resizes a texture in place, by nearest pixel (Point) or by bilinear blending
// (Bilinear), spreading the rows over worker threads (as many as the processors, at most one per row; the
// calling thread takes the last range). Each call keeps its own state, so calls may overlap. Main thread only
// for the texture itself.
namespace engine {
class Texture2D;
}

namespace KVPublic::UI {

class TextureScale {
public:
    // Both throw engine::ArgumentError for a null texture, an empty one, or a new size below 1 x 1.
    static void Point(engine::Texture2D* tex, int newWidth, int newHeight);
    // Neighbours past the last row or column read the last one (a texture 1 pixel wide or high scales too).
    static void Bilinear(engine::Texture2D* tex, int newWidth, int newHeight);
};

}  // namespace KVPublic::UI
