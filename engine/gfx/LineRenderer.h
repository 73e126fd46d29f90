#pragma once
// A line through a list of points, drawn as a strip of flat quads (engine/render): each segment is as wide as
// the width at its ends (from `startWidth` at the first point to `endWidth` at the last, in world units, the
// way the camera sees them) and in the colour between `startColor` and `endColor` at its middle. The points
// are in world space, or in the object's own space when `useWorldSpace` is false.
#include <vector>

#include "engine/Math.h"
#include "engine/gfx/Renderer.h"

namespace engine {

class LineRenderer : public Renderer {
public:
    std::vector<Vec3> positions;
    float startWidth = 1;
    float endWidth = 1;
    Color startColor = Color::White();
    Color endColor = Color::White();
    bool useWorldSpace = true;

    // The point `i` in world space.
    Vec3 WorldPoint(size_t i) const;

    void Reflect(FieldVisitor& v) override;
};

}  // namespace engine
