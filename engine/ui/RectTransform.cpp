/*
 * Turns stored anchors, pivot, offset and size delta into a Transform's local x and y, and
 * converts between the resulting rectangle and screen or world points. Reads that depend on
 * placement run Sync first, which either writes a pending placement or absorbs a local position
 * set elsewhere. Sync does not notice that a parent was resized, so setters that alter the
 * rectangle go through Change, which pushes new positions down the subtree. Geometry is pulled the
 * other way: a rectangle asks its parent for its own, recursively up the chain.
 */
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

#include "engine/Fields.h"
#include "engine/gfx/Camera.h"

namespace engine::ui {

namespace {
Vec2 Mul(Vec2 a, Vec2 b) {
    return {a.x * b.x, a.y * b.y};
}
}  // namespace

RectTransform::Geometry RectTransform::ParentGeometry() const {
    const GameObject* parent = Owner().Parent();
    if (!parent) return {};
    const RectTransform* p = parent->GetComponent<RectTransform>();
    if (!p) return {};
    Rect r = p->GetRect();
    return {{r.x, r.y}, {r.width, r.height}};
}

// Anchors that coincide contribute nothing, leaving the size delta as the size. With anchors 0 to
// 1, a parent width of 200 and a delta of -20, the width is 180.
Vec2 RectTransform::SizeFor(const Geometry& parent) const {
    return Mul(parent.size, m_anchorMax - m_anchorMin) + m_sizeDelta;
}

// The pivot picks a point between the two anchors. Anchors 0.25 and 0.75 with pivot 0.5 give 0.5,
// so a parent starting at -100 with width 200 puts the reference at 0.
Vec2 RectTransform::ReferenceFor(const Geometry& parent) const {
    Vec2 anchor = m_anchorMin + Mul(m_anchorMax - m_anchorMin, m_pivot);
    return parent.min + Mul(parent.size, anchor);
}

// Overwrites x and y without looking at what they hold, so a caller that wants to keep an outside
// move must Sync first. The recorded position and parent are what Sync later compares against.
void RectTransform::WriteLocal(const Geometry& parent) {
    Transform& t = GetTransform();
    Vec3 local = t.LocalPosition();
    Vec2 xy = ReferenceFor(parent) + m_anchoredPosition;
    t.LocalPosition({xy.x, xy.y, local.z});
    m_written = xy;
    m_parent = Owner().Parent();
    m_applied = true;
}

// Const so that getters can call it; the cast is needed because the first placement writes the
// Transform.
void RectTransform::Sync() const {
    auto* self = const_cast<RectTransform*>(this);
    if (!m_applied) {
        self->WriteLocal(ParentGeometry());
        return;
    }
    Vec3 local = GetTransform().LocalPosition();
    Vec2 xy{local.x, local.y};
    // The object stays where it is and the offset is recomputed: with a reference of 20, a local x
    // set to 50 becomes an anchored x of 30. After a change of parent, the same local position is
    // measured against the new parent's rectangle.
    if (m_parent != Owner().Parent() || !(xy == m_written)) {
        m_anchoredPosition = xy - ReferenceFor(ParentGeometry());
        m_written = xy;
        m_parent = Owner().Parent();
    }
}

namespace {
// Visits a rectangle before its children. A child without a RectTransform ends that branch, since
// anything below it sees a zero-size parent and is unaffected by a resize higher up.
template <class F>
void ForSubtree(RectTransform& rt, F&& fn) {
    fn(rt);
    GameObject& o = rt.Owner();
    for (size_t i = 0; i < o.ChildCount(); ++i)
        if (RectTransform* c = RectTransform::Of(*o.Child(i))) ForSubtree(*c, fn);
}
}  // namespace

// Example: a child with anchors at 0 is moved to x 30 under a centred parent of width 200, so its
// offset is 130. When the parent widens to 400, the child goes to -200 + 130 = -70. Syncing it
// after the change would give an offset of 230 and leave it at 30.
template <class F>
void RectTransform::Change(F&& change) {
    // Children first take over any outside change under the old rectangle, then follow the new one.
    ForSubtree(*this, [](RectTransform& r) { r.Sync(); });
    change();
    WriteLocal(ParentGeometry());
    ChildrenFollow();
}

void RectTransform::ChildrenFollow() {
    GameObject& o = Owner();
    for (size_t i = 0; i < o.ChildCount(); ++i)
        if (RectTransform* c = RectTransform::Of(*o.Child(i)))
            ForSubtree(*c, [](RectTransform& r) { r.WriteLocal(r.ParentGeometry()); });
}

// There is no Sync here, so the stored values win over a local position set from outside, for this
// object and its descendants alike.
void RectTransform::Apply() {
    WriteLocal(ParentGeometry());
    ChildrenFollow();
}

// Anchors, pivot and size delta are returned without Sync because an outside move alters just the
// anchored position.
Vec2 RectTransform::AnchorMin() const {
    return m_anchorMin;
}
// The offset and size delta stay as they are, so the rectangle can move and resize. With a parent
// width of 200 and a delta of 100, lowering x from 0.5 to 0 while the maximum stays at 0.5 grows
// the width from 100 to 200.
void RectTransform::AnchorMin(Vec2 v) {
    Change([&] { m_anchorMin = v; });
}
Vec2 RectTransform::AnchorMax() const {
    return m_anchorMax;
}
void RectTransform::AnchorMax(Vec2 v) {
    Change([&] { m_anchorMax = v; });
}
Vec2 RectTransform::Pivot() const {
    return m_pivot;
}
void RectTransform::Pivot(Vec2 v) {
    Change([&] { m_pivot = v; });
}

Vec2 RectTransform::AnchoredPosition() const {
    Sync();
    return m_anchoredPosition;
}

// Moving the rectangle changes neither its size nor its pivot, so the children's local positions
// stay valid and need no rewrite.
void RectTransform::AnchoredPosition(Vec2 v) {
    Sync();
    m_anchoredPosition = v;
    WriteLocal(ParentGeometry());
}

Vec3 RectTransform::AnchoredPosition3D() const {
    Vec2 a = AnchoredPosition();
    return {a.x, a.y, GetTransform().LocalPosition().z};
}

// Only z is replaced here; x and y are kept until the call below sets them, and WriteLocal carries
// the new z through.
void RectTransform::AnchoredPosition3D(Vec3 v) {
    Transform& t = GetTransform();
    Vec3 p = t.LocalPosition();
    t.LocalPosition({p.x, p.y, v.z});
    AnchoredPosition({v.x, v.y});
}

Vec2 RectTransform::SizeDelta() const {
    return m_sizeDelta;
}
void RectTransform::SizeDelta(Vec2 v) {
    Change([&] { m_sizeDelta = v; });
}

Vec2 RectTransform::OffsetMin() const {
    return AnchoredPosition() - Mul(m_sizeDelta, m_pivot);
}

// Moves the lower-left corner and leaves the upper-right one in place. With pivot 0.5, delta 100
// and position 0, changing -50 to -30 gives an offset of 20, a delta of 80 and a position of 10,
// so the other corner is still at 10 + 40 = 50.
void RectTransform::OffsetMin(Vec2 v) {
    Change([&] {
        Vec2 offset = v - (m_anchoredPosition - Mul(m_sizeDelta, m_pivot));
        m_sizeDelta -= offset;
        m_anchoredPosition += Mul(offset, Vec2{1, 1} - m_pivot);
    });
}

Vec2 RectTransform::OffsetMax() const {
    return AnchoredPosition() + Mul(m_sizeDelta, Vec2{1, 1} - m_pivot);
}

// Mirror case: the lower-left corner stays. From the same start, changing 50 to 70 gives a delta
// of 120 and a position of 10, and 10 - 60 is still -50.
void RectTransform::OffsetMax(Vec2 v) {
    Change([&] {
        Vec2 offset = v - (m_anchoredPosition + Mul(m_sizeDelta, Vec2{1, 1} - m_pivot));
        m_sizeDelta += offset;
        m_anchoredPosition += Mul(offset, m_pivot);
    });
}

Vec2 RectTransform::Size() const {
    Sync();
    return SizeFor(ParentGeometry());
}

Rect RectTransform::GetRect() const {
    Vec2 size = Size();
    return {-m_pivot.x * size.x, -m_pivot.y * size.y, size.x, size.y};
}

std::array<Vec3, 4> RectTransform::LocalCorners() const {
    Rect r = GetRect();
    return {Vec3{r.xMin(), r.yMin(), 0}, Vec3{r.xMin(), r.yMax(), 0}, Vec3{r.xMax(), r.yMax(), 0},
            Vec3{r.xMax(), r.yMin(), 0}};
}

std::array<Vec3, 4> RectTransform::WorldCorners() const {
    std::array<Vec3, 4> c = LocalCorners();
    // Read after LocalCorners, whose Sync may just have written the local position this matrix is
    // built from.
    Mat4 m = GetTransform().LocalToWorldMatrix();
    for (Vec3& p : c)
        p = m.MultiplyPoint3x4(p);
    return c;
}

// Gives the axis-aligned box around the four projected corners, so a rotated rectangle yields a
// box larger than itself.
Rect RectTransform::ScreenRect(const Camera* camera) const {
    std::array<Vec3, 4> c = WorldCorners();
    Vec2 lo{INFINITY, INFINITY}, hi{-INFINITY, -INFINITY};
    for (const Vec3& w : c) {
        Vec2 s = WorldToScreenPoint(camera, w);
        lo = {std::min(lo.x, s.x), std::min(lo.y, s.y)};
        hi = {std::max(hi.x, s.x), std::max(hi.y, s.y)};
    }
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    int i = static_cast<int>(axis);
    Vec2 parentSize = ParentGeometry().size;
    Vec2 delta = m_sizeDelta;
    // The part of the size that the anchors already supply. For a parent width of 200, anchors 0
    // to 1 and a wanted size of 150, the delta becomes -50; the other axis keeps its delta.
    float span = i == 0 ? parentSize.x * (m_anchorMax.x - m_anchorMin.x)
                        : parentSize.y * (m_anchorMax.y - m_anchorMin.y);
    (i == 0 ? delta.x : delta.y) = size - span;
    SizeDelta(delta);
}

void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size) {
    bool vertical = edge == Edge::Top || edge == Edge::Bottom;
    bool far = edge == Edge::Top || edge == Edge::Right;
    float anchor = far ? 1.0f : 0.0f;
    Change([&] {
        Vec2 amin = m_anchorMin, amax = m_anchorMax, ap = m_anchoredPosition, sd = m_sizeDelta;
        float& mn = vertical ? amin.y : amin.x;
        float& mx = vertical ? amax.y : amax.x;
        // With both anchors on the edge the span is zero, so the size delta is the size itself.
        // For the right edge with inset 10, size 40 and pivot 0.5, the position is -10 - 20 = -30,
        // which puts the right side at -10.
        mn = mx = anchor;
        (vertical ? sd.y : sd.x) = size;
        float pivot = vertical ? m_pivot.y : m_pivot.x;
        (vertical ? ap.y : ap.x) = far ? -inset - size * (1 - pivot) : inset + size * pivot;
        m_anchorMin = amin;
        m_anchorMax = amax;
        m_anchoredPosition = ap;
        m_sizeDelta = sd;
    });
}

RectTransform* RectTransform::ParentRect() const {
    const GameObject* p = Owner().Parent();
    return p ? p->GetComponent<RectTransform>() : nullptr;
}

void RectTransform::Reflect(FieldVisitor& v) {
    // Picks up an outside move first, so the anchored position handed to the visitor matches where
    // the object is.
    if (!v.Reading()) Sync();
    v.Field("anchorMin", m_anchorMin);
    v.Field("anchorMax", m_anchorMax);
    v.Field("pivot", m_pivot);
    v.Field("anchoredPosition", m_anchoredPosition);
    v.Field("sizeDelta", m_sizeDelta);
    // Fields written from outside (a template, a clone) decide the placement at the next use.
    if (v.Reading()) m_applied = false;
}

// ---------------------------------------------------------------- conversions

Vec2 WorldToScreenPoint(const Camera* camera, Vec3 world) {
    if (!camera) return {world.x, world.y};
    Vec3 s = camera->WorldToScreenPoint(world);
    return {s.x, s.y};
}

bool ScreenPointToWorldPointInRectangle(const RectTransform& rect, Vec2 screen, const Camera* camera,
                                        Vec3& world) {
    Ray ray = camera ? camera->ScreenPointToRay(screen) : Ray{Vec3{screen.x, screen.y, 0}, Vec3{0, 0, 1}};
    const Transform& t = rect.GetTransform();
    // Must come before the position and rotation are read below, because it may write the
    // Transform.
    rect.GetRect();  // brings the placement up to date
    Vec3 origin = t.Position();
    Vec3 normal = t.Rotation() * Vec3{0, 0, 1};
    float denom = Vec3::Dot(ray.direction, normal);
    if (std::fabs(denom) < 1e-8f) return false;
    // May be negative and is still accepted: an overlay ray starts at z 0, so a plane at z -5 is
    // met at d = -5.
    float d = Vec3::Dot(origin - ray.origin, normal) / denom;
    world = ray.GetPoint(d);
    return std::isfinite(world.x) && std::isfinite(world.y) && std::isfinite(world.z);
}

bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vec2 screen, const Camera* camera,
                                        Vec2& local) {
    Vec3 world;
    if (!ScreenPointToWorldPointInRectangle(rect, screen, camera, world)) return false;
    // The point lies in the rectangle's plane, so dropping the local z loses nothing. On failure
    // above, the output is left untouched.
    Vec3 l = rect.GetTransform().InverseTransformPoint(world);
    local = {l.x, l.y};
    return true;
}

bool RectangleContainsScreenPoint(const RectTransform& rect, Vec2 screen, const Camera* camera) {
    Vec2 local;
    if (!ScreenPointToLocalPointInRectangle(rect, screen, camera, local)) return false;
    return rect.GetRect().Contains(local);
}

}  // namespace engine::ui
