#pragma once
// 2D physics queries over 2D colliders (boxes on the object's x/y plane, following its position, rotation
// about z and scale). Only point tests: nothing moves or collides.
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

class Collider2D : public Component {
public:
    Vec2 offset;
    bool isTrigger = false;
    // True when the world point (x, y) lies inside (edges included).
    virtual bool OverlapPoint(Vec2 point) const = 0;
    void Reflect(FieldVisitor& v) override;
};

class BoxCollider2D : public Collider2D {
public:
    Vec2 size{1, 1};
    bool OverlapPoint(Vec2 point) const override;
    void Reflect(FieldVisitor& v) override;
};

class Physics2D {
public:
    // The first active and enabled collider (in scene search order: loaded scenes, then the keep-alive scene,
    // each in pre-order) on a layer of the mask that contains the point; null when none.
    static Collider2D* OverlapPoint(Vec2 point, int layerMask = -1);
    static std::vector<Collider2D*> OverlapPointAll(Vec2 point, int layerMask = -1);
};

}  // namespace engine
