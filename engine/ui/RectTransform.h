#pragma once
// Layout rectangles: a component next to an object's Transform that places the object relative to its
// parent's rectangle. The parent's rectangle (or a zero-size rectangle at the parent's origin when the parent
// has none) drives the child: the anchors are fractions of the parent's rectangle, the pivot is the fraction
// of the object's own rectangle that sits at the anchored position.
//
//   anchor reference = parent.rect.min + parent.size * (anchorMin + (anchorMax - anchorMin) * pivot)
//   local position   = anchor reference + anchoredPosition      (x and y of the Transform; z is left alone)
//   size             = parent.size * (anchorMax - anchorMin) + sizeDelta
//   rect             = (-pivot * size, size) in the object's own space
//
// The anchored position, anchors, pivot and size delta are the stored values: when a parent's rectangle
// changes, its children keep them and move. The Transform's local x and y are written whenever they follow
// from these values; a local position set on the Transform directly (or a change of parent) is taken over
// into the anchored position at the next use.
#include <array>

#include "engine/GameObject.h"
#include "engine/Math.h"

namespace engine {
class Camera;
}

namespace engine::ui {

class RectTransform : public Component {
public:
    enum class Axis { Horizontal = 0, Vertical = 1 };
    enum class Edge { Left, Right, Top, Bottom };

    Vec2 AnchorMin() const;
    void AnchorMin(Vec2 v);
    Vec2 AnchorMax() const;
    void AnchorMax(Vec2 v);
    Vec2 Pivot() const;
    void Pivot(Vec2 v);
    Vec2 AnchoredPosition() const;
    void AnchoredPosition(Vec2 v);
    Vec3 AnchoredPosition3D() const;
    void AnchoredPosition3D(Vec3 v);
    Vec2 SizeDelta() const;
    void SizeDelta(Vec2 v);
    // Lower-left and upper-right corners relative to the anchors.
    Vec2 OffsetMin() const;
    void OffsetMin(Vec2 v);
    Vec2 OffsetMax() const;
    void OffsetMax(Vec2 v);

    // The rectangle in the object's own space (its x, y are -pivot * size).
    Rect GetRect() const;
    Vec2 Size() const;
    // Corners in world space: bottom left, top left, top right, bottom right.
    std::array<Vec3, 4> WorldCorners() const;
    std::array<Vec3, 4> LocalCorners() const;
    // The rectangle in screen pixels as seen through `camera` (null: the overlay, where world is screen).
    Rect ScreenRect(const Camera* camera = nullptr) const;

    // Sets the size along one axis, keeping the anchors (the size delta absorbs the difference).
    void SetSizeWithCurrentAnchors(Axis axis, float size);
    // Anchors the object to one edge of the parent with an inset from it and a size along that axis.
    void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);

    // The rectangle of the parent (its RectTransform), or a zero-size rectangle when it has none.
    RectTransform* ParentRect() const;

    // Writes the Transform's local x and y from the stored values (and then every child's, recursively).
    void Apply();

    void Reflect(FieldVisitor& v) override;

    // The object's RectTransform, or null.
    static RectTransform* Of(const GameObject& object) { return object.GetComponent<RectTransform>(); }

protected:
    void OnCreate() override { Apply(); }

private:
    struct Geometry {
        Vec2 min, size;  // of the parent's rectangle in the parent's space
    };
    Geometry ParentGeometry() const;
    Vec2 SizeFor(const Geometry& parent) const;
    Vec2 ReferenceFor(const Geometry& parent) const;
    // Takes over a local position set from outside, or the placement under a new parent.
    void Sync() const;
    void WriteLocal(const Geometry& parent);
    // Changes a value that moves or resizes the rectangle, keeping the children in place relative to it.
    template <class F>
    void Change(F&& change);
    void ChildrenFollow();

    Vec2 m_anchorMin{0.5f, 0.5f};
    Vec2 m_anchorMax{0.5f, 0.5f};
    Vec2 m_pivot{0.5f, 0.5f};
    mutable Vec2 m_anchoredPosition;
    Vec2 m_sizeDelta{100, 100};

    mutable bool m_applied = false;
    mutable Vec2 m_written;                        // the local x, y last written into the Transform
    mutable const GameObject* m_parent = nullptr;  // the parent they were computed under
};

// ---- conversions between screen points, rectangles and world points (a null camera is the overlay, where
// world x, y are screen pixels)

// The point where the screen point's ray meets the rectangle's plane, in the rectangle's own space. False
// when the ray runs parallel to the plane.
bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vec2 screen, const Camera* camera,
                                        Vec2& local);
// The same point in world space.
bool ScreenPointToWorldPointInRectangle(const RectTransform& rect, Vec2 screen, const Camera* camera,
                                        Vec3& world);
bool RectangleContainsScreenPoint(const RectTransform& rect, Vec2 screen, const Camera* camera);
// World to screen pixels through the camera (null: the overlay, x and y unchanged).
Vec2 WorldToScreenPoint(const Camera* camera, Vec3 world);

}  // namespace engine::ui
