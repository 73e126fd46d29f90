/*
 * Stands in for the graphics device with copies on the CPU: a blit records what was asked, copies
 * the pixels and leaves its destination as the active target, which is where a later ReadPixels
 * looks. The blit list and the screen picture share one process-wide state, made on first use. A
 * frame system empties the list each frame and drops the screen as well when the run ends; Blit
 * joins it before recording.
 */
#include "engine/gfx/Graphics.h"

#include <algorithm>
#include <cmath>

#include "engine/FrameSystem.h"
#include "engine/Log.h"
#include "engine/assets/Material.h"
#include "engine/assets/Texture.h"
#include "engine/device/Device.h"
#include "engine/gfx/RenderTexture.h"

namespace engine {
namespace {

struct State {
    std::vector<BlitRecord> blits;
    PixelSurface screen;
};

State& S() {
    static auto* s = new State();
    return *s;
}

FrameSystem& Frame() {
    static auto* f = new FrameSystem(
        "drawing records", SystemPhase::BeforeUpdate, SystemOrder::kDrawRecords, [] { S().blits.clear(); },
        [] {
            S().blits.clear();
            // At 0 x 0 the screen matches no size Screen() can ask for, so the next run starts on
            // fresh opaque black.
            S().screen.Reset(0, 0);
        });
    return *f;
}

}  // namespace

void detail::JoinGraphicsFrame() {
    Frame().Join();
}

PixelSurface& Graphics::Screen() {
    PixelSurface& s = S().screen;
    int w = std::max(1, Device().screenWidth), h = std::max(1, Device().screenHeight);
    // Checked on every call, so a change of the device's screen size takes effect at the next use
    // and discards what was drawn. A device size of 0 x 600 gives a 1 x 600 picture, never an
    // empty one.
    if (s.Width() != w || s.Height() != h) s.Reset(w, h, Color32(0, 0, 0, 255));
    return s;
}

void Graphics::Blit(Texture* source, RenderTexture* destination) {
    Blit(source, destination, nullptr, -1);
}

void Graphics::Blit(Texture* source, RenderTexture* destination, Material* material, int pass) {
    detail::JoinGraphicsFrame();
    // The values are copied now, so later edits of the material leave the record alone. The
    // separate flag still tells a screen blit from one whose destination was destroyed since, when
    // both handles read null.
    S().blits.push_back(
        {source, destination, destination == nullptr, material, MaterialValues::Of(material), pass});
    PixelSurface& out = destination ? destination->Surface() : Screen();
    // A null source fails both casts and ends in the transparent fill; on the screen MakeOpaque
    // then turns that into opaque black.
    if (auto* rt = dynamic_cast<RenderTexture*>(source))
        out.CopyFrom(rt->Surface());
    else if (auto* t2 = dynamic_cast<Texture2D*>(source))
        out.CopyFrom(*t2);
    else
        out.Fill(Color32(0, 0, 0, 0));
    if (!destination) out.MakeOpaque();
    RenderTexture::Active(destination);
}

const std::vector<BlitRecord>& Graphics::Blits() {
    return S().blits;
}

void Graphics::ReadPixels(Texture2D& into, Rect source, int destX, int destY) {
    RenderTexture* active = RenderTexture::Active();
    const PixelSurface& from = active ? active->Surface() : Screen();
    // Floor rounds down where a plain cast rounds towards zero: a left edge of -0.5 becomes -1,
    // not 0.
    int sx = static_cast<int>(std::floor(source.x)), sy = static_cast<int>(std::floor(source.y));
    int sw = static_cast<int>(std::floor(source.width)), sh = static_cast<int>(std::floor(source.height));
    bool cut = false;
    // The block read: inside the source surface, and landing inside the picture.
    int x0 = std::max(sx, 0), y0 = std::max(sy, 0);
    int x1 = std::min(sx + sw, from.Width()), y1 = std::min(sy + sh, from.Height());
    if (x0 != sx || y0 != sy || x1 != sx + sw || y1 != sy + sh) cut = true;
    const bool opaque = into.Format() != TextureFormat::RGBA32;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            // Offsets count from the uncut corner, so cutting does not shift the picture: with sx
            // = -2 and destX = 0, source column 0 lands in column 2.
            int dx = destX + (x - sx), dy = destY + (y - sy);
            if (dx < 0 || dy < 0 || dx >= into.Width() || dy >= into.Height()) {
                cut = true;
                continue;
            }
            Color32 c = from.At(x, y);
            if (opaque) c.a = 255;
            into.SetPixel(dx, dy, c);
        }
    // The flag gathers every kind of cut, so a call logs one line however many pixels were lost.
    if (cut)
        log::Error("ReadPixels: the rectangle (" + std::to_string(sx) + ", " + std::to_string(sy) + ", " +
                   std::to_string(sw) + ", " + std::to_string(sh) +
                   ") does not fit the source or the picture");
}

}  // namespace engine
