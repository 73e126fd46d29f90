#pragma once
// Render textures: pictures cameras and blits draw into. Headless their pixels are a PixelSurface (a flat
// fill until something with real pixels is copied in). Temporary targets come from a pool of the run and go
// back with ReleaseTemporary; the live counts let tests catch targets that are never released.
#include <cstddef>

#include "engine/assets/Texture.h"
#include "engine/gfx/PixelSurface.h"

namespace engine {

enum class RenderTextureFormat { Default, ARGB32, R8 };
enum class FilterMode { Point, Bilinear, Trilinear };

class RenderTexture : public Texture {
public:
    // Width and height of at least 1 and at most 16384 pixels; depth 0, 16, 24 or 32 bits. Anything else is
    // an ArgumentError.
    RenderTexture(int width, int height, int depth = 0,
                  RenderTextureFormat format = RenderTextureFormat::Default);
    ~RenderTexture() override;
    const char* KindName() const override { return "RenderTexture"; }

    int Depth() const { return m_depth; }
    RenderTextureFormat Format() const { return m_format; }
    FilterMode filterMode = FilterMode::Bilinear;
    bool IsTemporary() const { return m_temporary; }

    PixelSurface& Surface() { return m_surface; }
    const PixelSurface& Surface() const { return m_surface; }

    // A temporary target from the pool of this run (owned by the pool until released).
    static RenderTexture* GetTemporary(int width, int height, int depth = 0,
                                       RenderTextureFormat format = RenderTextureFormat::Default);
    // Gives a temporary target back; it is destroyed. Null is ignored; anything else that is not a live
    // temporary target is an error line.
    static void ReleaseTemporary(RenderTexture* texture);

    // The target reads of pixels come from (null: the screen).
    static RenderTexture* Active();
    static void Active(RenderTexture* texture);

    // Render textures alive (temporary ones included) and temporary ones not yet released.
    static size_t LiveCount();
    static size_t TemporaryCount();

private:
    int m_depth;
    RenderTextureFormat m_format;
    bool m_temporary = false;
    PixelSurface m_surface;
};

}  // namespace engine
