#pragma once
// Sprites: a rectangle of a texture with a pivot and a pixels-per-unit scale; atlases group sprites.
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/assets/Texture.h"

namespace engine {

class Sprite : public Asset {
public:
    Sprite() = default;
    // Pivot in 0..1 of the rectangle.
    Sprite(Texture2D* texture, Rect rect, Vec2 pivot = {0.5f, 0.5f}, float pixelsPerUnit = 100)
        : m_texture(texture), m_rect(rect), m_pivot(pivot), m_pixelsPerUnit(pixelsPerUnit) {}
    const char* KindName() const override { return "Sprite"; }

    Texture2D* GetTexture() const { return m_texture.get(); }
    Rect TextureRect() const { return m_rect; }
    Vec2 Pivot() const { return m_pivot; }
    float PixelsPerUnit() const { return m_pixelsPerUnit; }
    // The size in pixels (the rectangle's size).
    Vec2 NativeSize() const { return {m_rect.width, m_rect.height}; }
    // The frame a sliced or tiled image keeps at its size: left, bottom, right and top, in pixels of the
    // rectangle (x, y, z, w); none unless set.
    Vec4 Border() const { return m_border; }
    void Border(Vec4 border) { m_border = border; }

private:
    Ref<Texture2D> m_texture;
    Rect m_rect;
    Vec2 m_pivot{0.5f, 0.5f};
    float m_pixelsPerUnit = 100;
    Vec4 m_border;
};

class SpriteAtlas : public Asset {
public:
    const char* KindName() const override { return "SpriteAtlas"; }
    std::vector<Ref<Sprite>> sprites;
    Sprite* GetSprite(const std::string& name) const {
        for (const auto& s : sprites)
            if (s && s->Name() == name) return s.get();
        return nullptr;
    }
};

}  // namespace engine
