/*
 * Answers which active 2D colliders contain a world point. Both queries walk the colliders of the
 * scene search and check activity, then the layer's bit in the mask, then the shape; OverlapPoint
 * stops at the first match.
 */
#include "engine/physics2d/Physics2D.h"

#include <cmath>

#include "engine/Fields.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"

namespace engine {

void Collider2D::Reflect(FieldVisitor& v) {
    v.Field("offset", offset);
    v.Field("isTrigger", isTrigger);
}

void BoxCollider2D::Reflect(FieldVisitor& v) {
    Collider2D::Reflect(v);
    v.Field("size", size);
}

bool BoxCollider2D::OverlapPoint(Vec2 point) const {
    if (!std::isfinite(point.x) || !std::isfinite(point.y)) return false;
    const Transform& t = GetTransform();
    // Into the collider's own space at its depth, so only x and y count.
    Vec3 local = t.InverseTransformPoint({point.x, point.y, t.Position().z});
    // The size is in local units, with the object's scale already taken out: for size 1 and no
    // offset, local x from -0.5 to 0.5 is inside, widened by eps so that rounding does not lose
    // the edges.
    const float eps = 1e-5f;
    return std::abs(local.x - offset.x) <= size.x / 2 + eps &&
           std::abs(local.y - offset.y) <= size.y / 2 + eps;
}

std::vector<Collider2D*> Physics2D::OverlapPointAll(Vec2 point, int layerMask) {
    std::vector<Collider2D*> out;
    for (Collider2D* c : scene::FindAll<Collider2D>())
        if (c->IsActiveAndEnabled() && (layerMask & (1 << c->Owner().Layer())) && c->OverlapPoint(point))
            out.push_back(c);
    return out;
}

Collider2D* Physics2D::OverlapPoint(Vec2 point, int layerMask) {
    for (Collider2D* c : scene::FindAll<Collider2D>())
        if (c->IsActiveAndEnabled() && (layerMask & (1 << c->Owner().Layer())) && c->OverlapPoint(point))
            return c;
    return nullptr;
}

}  // namespace engine
