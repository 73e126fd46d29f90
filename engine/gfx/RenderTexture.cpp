/*
 * Builds drawing targets, owns the temporary ones and remembers which target is active. The pool
 * maps each temporary's address to its unique_ptr, so a release can recognise the pool's own
 * targets, and dropping the entry destroys the target. The active target is only a weak handle and
 * keeps nothing alive. A frame system clears both at the end of the run; handing out a temporary
 * or activating a target joins it.
 */
#include "engine/gfx/RenderTexture.h"

#include <memory>
#include <unordered_map>

#include "engine/Errors.h"
#include "engine/FrameSystem.h"
#include "engine/Log.h"

namespace engine {
namespace {

size_t g_live = 0;

struct Pool {
    std::unordered_map<RenderTexture*, std::unique_ptr<RenderTexture>> temporaries;
    Ref<RenderTexture> active;
};

Pool& P() {
    static auto* p = new Pool();
    return *p;
}

// Temporary targets belong to the run: whatever is left when the player ends goes with it.
FrameSystem& RunScope() {
    static auto* s = new FrameSystem("render targets", SystemPhase::BeforeUpdate, 0, nullptr, [] {
        P().active = nullptr;
        // Moved out first, so the map is already empty when the targets are destroyed at the end
        // of this callback.
        auto left = std::move(P().temporaries);
        P().temporaries.clear();
    });
    return *s;
}

}  // namespace

RenderTexture::RenderTexture(int width, int height, int depth, RenderTextureFormat format)
    : m_depth(depth), m_format(format) {
    if (width < 1 || height < 1 || width > 16384 || height > 16384)
        throw ArgumentError("RenderTexture: size " + std::to_string(width) + " x " + std::to_string(height) +
                            " is out of range");
    if (depth != 0 && depth != 16 && depth != 24 && depth != 32)
        throw ArgumentError("RenderTexture: depth must be 0, 16, 24 or 32 bits, not " +
                            std::to_string(depth));
    m_width = width;
    m_height = height;
    m_surface.Reset(width, height);
    // Counted last: a constructor that throws gets no destructor call, so a rejected size or depth
    // must not have been counted.
    ++g_live;
}

RenderTexture::~RenderTexture() {
    --g_live;
}

RenderTexture* RenderTexture::GetTemporary(int width, int height, int depth, RenderTextureFormat format) {
    auto t = std::make_unique<RenderTexture>(width, height, depth, format);
    t->m_temporary = true;
    t->Name("TempBuffer " + std::to_string(t->Id()));
    // Taken before the move below, which leaves `t` empty.
    RenderTexture* raw = t.get();
    P().temporaries.emplace(raw, std::move(t));
    RunScope().Join();
    return raw;
}

void RenderTexture::ReleaseTemporary(RenderTexture* texture) {
    if (!texture) return;
    auto it = P().temporaries.find(texture);
    if (it == P().temporaries.end()) {
        log::Error("RenderTexture.ReleaseTemporary: '" + texture->Name() +
                   "' is not a temporary render texture");
        return;
    }
    // The target outlives its map entry and dies on return, so its destructor runs with the pool
    // already updated.
    std::unique_ptr<RenderTexture> gone = std::move(it->second);
    P().temporaries.erase(it);
}

// A target destroyed while active reads as null here, and ReadPixels then falls back to the
// screen.
RenderTexture* RenderTexture::Active() {
    return P().active.get();
}

void RenderTexture::Active(RenderTexture* texture) {
    P().active = texture;
    if (texture) RunScope().Join();
}

size_t RenderTexture::LiveCount() {
    return g_live;
}
size_t RenderTexture::TemporaryCount() {
    return P().temporaries.size();
}

}  // namespace engine
