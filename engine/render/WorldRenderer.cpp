/*
 * Collects the renderers one camera sees, sorts them from back to front and paints them as flat
 * shapes through one shared painter. Install hands DrawCamera to the camera code as its content
 * callback; from there a Projection turns world points into surface pixels, and DrawSprite,
 * DrawLine or DrawParticles emits the shapes. The layer names, the list being sorted and the
 * painter live in one state object for the whole process, so each call reuses the storage of the
 * one before.
 */
#include "engine/render/WorldRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/assets/Sprite.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/LineRenderer.h"
#include "engine/gfx/PixelSurface.h"
#include "engine/gfx/Renderer.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/render/Painter.h"

namespace engine::render {

namespace {

// Carries the sort keys beside the renderer, so that depth and layer are worked out once per
// renderer and not in each comparison.
struct Drawn {
    Renderer* renderer;
    size_t layer;    // index in the sorting layers; names outside the list come after it
    float distance;  // in front of the camera
    size_t enabled;  // place in the order of first enabling
};

struct State {
    std::vector<std::string> layers{"Default"};
    std::vector<Drawn> scratch;  // reused every frame
    std::vector<Vec2> points;
    Painter* painter = nullptr;
};

// Built at the first call and never destroyed, so it does not depend on the order in which static
// objects start and end.
State& S() {
    static auto* s = new State();
    return *s;
}

// Projects world points onto the surface the camera draws into.
struct Projection {
    const Camera& camera;
    // A camera whose pixel rectangle starts at (100, 50), drawn at (0, 0) of a surface, has the
    // shift (-100, -50): its screen point (130, 60) lands on pixel (30, 10).
    Vec2 shift;  // from the camera's screen points to the surface's pixels

    Vec3 Point(Vec3 world) const {
        const Vec3 s = camera.WorldToScreenPoint(world);
        return {s.x + shift.x, s.y + shift.y, s.z};
    }
    bool InFront(const Vec3& p) const { return p.z >= camera.nearClipPlane && p.z <= camera.farClipPlane; }
    // Pixels per world unit at the world point, across the view.
    float Scale(Vec3 world) const {
        // Measures the pixels between the point and a second one a unit along the camera's up
        // direction. Under perspective this shrinks with depth, so it is asked for at each point
        // drawn.
        const Vec3 a = Point(world), b = Point(world + camera.GetTransform().Up());
        return std::hypot(b.x - a.x, b.y - a.y);
    }
};

void DrawSprite(Painter& painter, const Projection& view, const SpriteRenderer& renderer) {
    const Sprite* sprite = renderer.sprite.get();
    // The negated comparison turns away NaN as well as zero and below; the divisions that follow
    // need a positive value.
    if (!sprite || !(sprite->PixelsPerUnit() > 0)) return;
    const Rect r = sprite->TextureRect();
    const float w = r.width / sprite->PixelsPerUnit(), h = r.height / sprite->PixelsPerUnit();
    const Vec2 pivot = sprite->Pivot();
    const Transform& transform = renderer.Owner().GetTransform();
    const float left = -pivot.x * w, bottom = -pivot.y * h;
    float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    // Bit 0 of the counter picks left or right, bit 1 bottom or top.
    for (int corner = 0; corner < 4; ++corner) {
        const Vec3 p = view.Point(
            transform.TransformPoint({left + (corner & 1 ? w : 0), bottom + (corner & 2 ? h : 0), 0}));
        // One corner outside the clip planes drops the whole sprite; it is not cut at the plane.
        if (!view.InFront(p)) return;
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    const Texture2D* texture = sprite->GetTexture();
    Rect uv{0, 0, 1, 1};
    if (texture && texture->Width() > 0 && texture->Height() > 0) {
        const float tw = static_cast<float>(texture->Width()), th = static_cast<float>(texture->Height());
        uv = {r.x / tw, r.y / th, r.width / tw, r.height / th};
    }
    // A scale below zero mirrors the sprite like a flip.
    const Vec3 scale = transform.LossyScale();
    // A flip and a negative scale cancel each other. Mirroring starts at the far edge and runs
    // backwards: x 0.25 with width 0.5 becomes 0.75 with -0.5, which covers the same texels.
    if (renderer.flipX != (scale.x < 0)) {
        uv.x += uv.width;
        uv.width = -uv.width;
    }
    if (renderer.flipY != (scale.y < 0)) {
        uv.y += uv.height;
        uv.height = -uv.height;
    }
    painter.Draw({x0, y0, x1 - x0, y1 - y0}, Texels::Of(texture), uv, renderer.color);
}

void DrawParticles(Painter& painter, const Projection& view, const ParticleSystemRenderer& renderer) {
    const ParticleSystem* system = renderer.Owner().GetComponent<ParticleSystem>();
    if (!system) return;
    for (const Particle& particle : system->Particles()) {
        const Vec3 c = view.Point(particle.position);
        if (!view.InFront(c)) continue;
        // A particle of size 0.5 where a unit is 100 pixels has a half of 25 and fills a square of
        // 50 pixels.
        const float half = particle.size * view.Scale(particle.position) / 2;
        painter.Fill({c.x - half, c.y - half, 2 * half, 2 * half}, particle.color);
    }
}

void DrawLine(Painter& painter, const Projection& view, const LineRenderer& line) {
    const size_t n = line.positions.size();
    if (n < 2) return;
    for (size_t i = 0; i + 1 < n; ++i) {
        const Vec3 pa = line.WorldPoint(i), pb = line.WorldPoint(i + 1);
        const Vec3 a = view.Point(pa), b = view.Point(pb);
        if (!view.InFront(a) || !view.InFront(b)) continue;
        const float along = static_cast<float>(n - 1);
        // Width and colour advance by point count, not by length. With three points the segments
        // run from 0 to 0.5 and from 0.5 to 1, and take the flat colours at 0.25 and 0.75.
        const float ta = i / along, tb = (i + 1) / along;
        const float wa = (line.startWidth + (line.endWidth - line.startWidth) * ta) * view.Scale(pa) / 2;
        const float wb = (line.startWidth + (line.endWidth - line.startWidth) * tb) * view.Scale(pb) / 2;
        const float dx = b.x - a.x, dy = b.y - a.y, length = std::hypot(dx, dy);
        // A segment seen end on projects to a single point and has no normal to divide out.
        if (!(length > 0)) continue;
        const Vec2 normal{-dy / length, dx / length};
        const Vec2 quad[4] = {Vec2{a.x, a.y} + normal * wa, Vec2{b.x, b.y} + normal * wb,
                              Vec2{b.x, b.y} - normal * wb, Vec2{a.x, a.y} - normal * wa};
        painter.FillConvex(quad, 4, Color::Lerp(line.startColor, line.endColor, (ta + tb) / 2));
    }
}

size_t LayerIndex(const std::vector<std::string>& layers, const std::string& name) {
    auto it = std::find(layers.begin(), layers.end(), name);
    return it == layers.end() ? layers.size() : static_cast<size_t>(it - layers.begin());
}

}  // namespace

void WorldRenderer::Install() {
    Camera::DrawContentWith(&WorldRenderer::DrawCamera);
}

const std::vector<std::string>& WorldRenderer::SortingLayers() {
    return S().layers;
}

void WorldRenderer::SortingLayers(std::vector<std::string> names) {
    S().layers = std::move(names);
}

void WorldRenderer::DrawCamera(const Camera& camera, PixelSurface& surface, Rect viewport) {
    State& s = S();
    const Rect pixels = camera.PixelRect();
    const Projection view{camera, {viewport.x - pixels.x, viewport.y - pixels.y}};
    std::vector<Drawn>& list = s.scratch;
    list.clear();
    const std::vector<Renderer*>& renderers = Renderer::All();
    for (size_t i = 0; i < renderers.size(); ++i) {
        Renderer* r = renderers[i];
        if (!r->IsActiveAndEnabled()) continue;
        const int layer = r->Owner().Layer();
        if (layer < 0 || layer > 31 || (camera.cullingMask & (1 << layer)) == 0) continue;
        if (!dynamic_cast<SpriteRenderer*>(r) && !dynamic_cast<LineRenderer*>(r) &&
            !dynamic_cast<ParticleSystemRenderer*>(r))
            continue;
        // The depth is that of the object's own position, so a line or a particle system is sorted
        // by its object, not by its points or particles.
        list.push_back({r, LayerIndex(s.layers, r->sortingLayerName),
                        view.Point(r->Owner().GetTransform().Position()).z, i});
    }
    if (list.empty()) return;
    std::sort(list.begin(), list.end(), [&](const Drawn& a, const Drawn& b) {
        if (a.layer != b.layer) return a.layer < b.layer;
        // Unlisted layers share one index, the size of the list, so their names have to separate
        // them here.
        if (a.layer == s.layers.size() && a.renderer->sortingLayerName != b.renderer->sortingLayerName)
            return a.renderer->sortingLayerName < b.renderer->sortingLayerName;
        if (a.renderer->sortingOrder != b.renderer->sortingOrder)
            return a.renderer->sortingOrder < b.renderer->sortingOrder;
        if (a.distance != b.distance) return a.distance > b.distance;
        // std::sort does not keep equal elements in place; this last key gives ties the same order
        // in every frame.
        return a.enabled < b.enabled;
    });
    if (!s.painter) s.painter = new Painter(surface);
    Painter& painter = *s.painter;
    // The painter is kept between calls and may still point at an earlier camera's surface, so the
    // target and the clip are set each time.
    painter.Target(surface);
    // The whole pixels the camera's clear fills (Camera::Render), so nothing is drawn beside its background.
    painter.Clip({std::trunc(viewport.x), std::trunc(viewport.y), std::max(1.0f, std::trunc(viewport.width)),
                  std::max(1.0f, std::trunc(viewport.height))});
    // One reference captured, so the guard's function needs no allocation.
    struct Call {
        Painter& painter;
        const Projection& view;
        Renderer* renderer;
    } call{painter, view, nullptr};
    for (const Drawn& d : list) {
        call.renderer = d.renderer;
        log::Guard("WorldRenderer", [&call] {
            Renderer* r = call.renderer;
            if (auto* sprite = dynamic_cast<SpriteRenderer*>(r))
                DrawSprite(call.painter, call.view, *sprite);
            else if (auto* line = dynamic_cast<LineRenderer*>(r))
                DrawLine(call.painter, call.view, *line);
            else if (auto* particles = dynamic_cast<ParticleSystemRenderer*>(r))
                DrawParticles(call.painter, call.view, *particles);
        });
    }
}

}  // namespace engine::render
