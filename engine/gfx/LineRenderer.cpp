/*
 * Turns a line's points into world space and lists its fields for a visitor, after those of the
 * base renderer.
 */
#include "engine/gfx/LineRenderer.h"

#include "engine/Fields.h"
#include "engine/GameObject.h"

namespace engine {

Vec3 LineRenderer::WorldPoint(size_t i) const {
    // An index past the end throws std::out_of_range from at().
    const Vec3 p = positions.at(i);
    return useWorldSpace ? p : Owner().GetTransform().TransformPoint(p);
}

void LineRenderer::Reflect(FieldVisitor& v) {
    Renderer::Reflect(v);
    v.Field("positions", positions);
    v.Field("startWidth", startWidth);
    v.Field("endWidth", endWidth);
    v.Field("startColor", startColor);
    v.Field("endColor", endColor);
    v.Field("useWorldSpace", useWorldSpace);
}

}  // namespace engine
