/*
 * Turns pointer input into a slider value or a scroll position and writes the result into
 * RectTransform anchors or positions. In Slider, presses, drags and setters end in Set, which
 * clamps, stores, redraws and then notifies; UpdateVisuals maps the value to anchors and
 * UpdateDrag does the inverse. In ScrollRect, drags and wheel input go through MoveContent, while
 * the normalized setters move the content directly through SetNormalized. Its geometry is measured
 * in the view's local space, so content and view bounds can be subtracted. A ScrollRect drag needs
 * OnBeginDrag first, because OnDrag works from the start points stored there.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/Fields.h"

namespace engine::ui {

namespace {
float& At(Vec2& v, int axis) {
    return axis == 0 ? v.x : v.y;
}
float At(const Vec2& v, int axis) {
    return axis == 0 ? v.x : v.y;
}
}  // namespace

// ---------------------------------------------------------------- Slider

float Slider::Clamped(float v) const {
    // NaN or infinity falls back to the current value, so such input leaves the slider where it
    // is.
    if (!std::isfinite(v)) v = m_value;
    // Min may be larger than max; std::clamp needs ordered bounds, so they are sorted first.
    float lo = std::min(m_min, m_max), hi = std::max(m_min, m_max);
    v = std::clamp(v, lo, hi);
    if (m_whole) v = std::round(v);
    return v;
}

void Slider::Set(float v, bool notify) {
    float c = Clamped(v);
    if (c == m_value) return;
    m_value = c;
    UpdateVisuals();
    if (notify) onValueChanged.Invoke(m_value);
}

// Set returns early when the value survives the new range, yet its place on the track still moves,
// hence the second UpdateVisuals. With value 5 in 0..10 the position is 0.5; raising max to 20
// keeps 5 but makes it 0.25.
void Slider::MinValue(float v) {
    if (v == m_min) return;
    m_min = v;
    Set(m_value, true);
    UpdateVisuals();
}

void Slider::MaxValue(float v) {
    if (v == m_max) return;
    m_max = v;
    Set(m_value, true);
    UpdateVisuals();
}

void Slider::WholeNumbers(bool v) {
    if (v == m_whole) return;
    m_whole = v;
    Set(m_value, true);
    UpdateVisuals();
}

float Slider::NormalizedValue() const {
    // An empty range would divide by zero. A reversed range still works: min 10, max 0, value 8
    // gives -2 / -10 = 0.2.
    if (m_max == m_min) return 0;
    return Clamp01((m_value - m_min) / (m_max - m_min));
}

// Only the anchors along the slider's axis change; the other axis spans the parent from 0 to 1. At
// t = 0.25 a forward fill covers 0..0.25, a reversed one 0.75..1 with the handle at 0.75.
void Slider::UpdateVisuals() {
    int axis = Axis();
    float t = NormalizedValue();
    if (fillRect) {
        Vec2 lo{0, 0}, hi{1, 1};
        if (Reversed())
            At(lo, axis) = 1 - t;
        else
            At(hi, axis) = t;
        fillRect->AnchorMin(lo);
        fillRect->AnchorMax(hi);
    }
    if (handleRect) {
        Vec2 lo{0, 0}, hi{1, 1};
        At(lo, axis) = At(hi, axis) = Reversed() ? 1 - t : t;
        handleRect->AnchorMin(lo);
        handleRect->AnchorMax(hi);
    }
}

// The track is the parent of the handle or fill, since their anchors are fractions of that parent;
// measuring the pointer there keeps it in step with UpdateVisuals.
RectTransform* Slider::ClickRect() const {
    if (handleRect && handleRect->ParentRect()) return handleRect->ParentRect();
    if (fillRect && fillRect->ParentRect()) return fillRect->ParentRect();
    return RectTransform::Of(Owner());
}

void Slider::UpdateDrag(PointerEventData& e) {
    RectTransform* click = ClickRect();
    if (!click) return;
    Vec2 local;
    if (!ScreenPointToLocalPointInRectangle(*click, e.position, e.PressEventCamera(), local)) return;
    Rect r = click->GetRect();
    local -= Vec2{r.x, r.y};
    int axis = Axis();
    float size = axis == 0 ? r.width : r.height;
    if (size <= 0) return;
    // The position is measured from the track's lower-left corner, less the grab offset. On a
    // track 200 wide, a pointer at 60 with offset 10 gives 0.25, or 0.75 when reversed.
    float t = Clamp01((At(local, axis) - At(m_offset, axis)) / size);
    NormalizedValue(Reversed() ? 1 - t : t);
}

void Slider::OnPointerDown(PointerEventData& e) {
    Selectable::OnPointerDown(e);
    if (e.button != PointerEventData::InputButton::Left || !IsActive() || !IsInteractable()) return;
    // Cleared on each accepted press, so a track press does not inherit the offset of an earlier
    // handle grab.
    m_offset = {};
    // Grabbing the handle only records where it was held, so the value does not jump until the
    // pointer is dragged.
    if (handleRect && RectangleContainsScreenPoint(*handleRect, e.position, e.PressEventCamera())) {
        Vec2 local;
        if (ScreenPointToLocalPointInRectangle(*handleRect, e.position, e.PressEventCamera(), local))
            m_offset = local;
        return;
    }
    UpdateDrag(e);
}

void Slider::OnDrag(PointerEventData& e) {
    if (e.button != PointerEventData::InputButton::Left || !IsActive() || !IsInteractable()) return;
    UpdateDrag(e);
}

void Slider::OnEnabled() {
    Selectable::OnEnabled();
    // Reflect can fill the fields without passing through Set, so the value is brought into range
    // here, without an event.
    m_value = Clamped(m_value);
    UpdateVisuals();
}

void Slider::Reflect(FieldVisitor& v) {
    Selectable::Reflect(v);
    v.Field("fillRect", fillRect);
    v.Field("handleRect", handleRect);
    v.Field("direction", direction);
    v.Field("minValue", m_min);
    v.Field("maxValue", m_max);
    v.Field("wholeNumbers", m_whole);
    v.Field("value", m_value);
    v.Field("onValueChanged", onValueChanged.persistent);
}

// ---------------------------------------------------------------- ScrollRect

RectTransform* ScrollRect::View() const {
    return viewport ? viewport.get() : RectTransform::Of(Owner());
}

ScrollRect::Bounds ScrollRect::ViewBounds() const {
    RectTransform* v = View();
    if (!v) return {};
    Rect r = v->GetRect();
    return {{r.xMin(), r.yMin()}, {r.xMax(), r.yMax()}};
}

ScrollRect::Bounds ScrollRect::ContentBounds() const {
    RectTransform* v = View();
    if (!content || !v) return {};
    // Starts inside out so the first corner sets both ends; taking all the corners gives an
    // axis-aligned box even for rotated content.
    Bounds b{{INFINITY, INFINITY}, {-INFINITY, -INFINITY}};
    for (const Vec3& w : content->WorldCorners()) {
        Vec3 l = v->GetTransform().InverseTransformPoint(w);
        b.min = {std::min(b.min.x, l.x), std::min(b.min.y, l.y)};
        b.max = {std::max(b.max.x, l.x), std::max(b.max.y, l.y)};
    }
    return b;
}

float ScrollRect::Normalized(int axis) const {
    Bounds c = ContentBounds(), v = ViewBounds();
    float cs = At(c.Size(), axis), vs = At(v.Size(), axis);
    // With nothing hidden there is no range to divide by, so the answer is just one end or the
    // other.
    if (cs <= vs) return At(v.min, axis) > At(c.min, axis) ? 1.0f : 0.0f;
    return (At(v.min, axis) - At(c.min, axis)) / (cs - vs);
}

void ScrollRect::SetNormalized(float value, int axis) {
    if (!content || !std::isfinite(value)) return;
    Bounds c = ContentBounds(), v = ViewBounds();
    float hidden = At(c.Size(), axis) - At(v.Size(), axis);
    // Inverse of Normalized. For content 300 wide in a view 100 wide starting at 0, value 0.25
    // hides 0.25 * 200 = 50 on the left, so the content's min edge must land at -50.
    float targetMin = At(v.min, axis) - value * hidden;
    Vec2 pos = content->AnchoredPosition();
    float next = At(pos, axis) + targetMin - At(c.min, axis);
    if (std::fabs(next - At(pos, axis)) > 0.0001f) {
        At(pos, axis) = next;
        content->AnchoredPosition(pos);
        onValueChanged.Invoke(NormalizedPosition());
    }
}

void ScrollRect::NormalizedPosition(Vec2 v) {
    // Each axis moves and notifies on its own, so one call can raise onValueChanged twice.
    SetNormalized(v.x, 0);
    SetNormalized(v.y, 1);
}

// Returns the correction to add to delta so no gap opens at a view edge. View 0..100, content
// -20..180 and delta 30 would put the left edge at 10; the correction is -10, leaving a move of
// 20.
Vec2 ScrollRect::ClampOffset(Vec2 delta) const {
    Vec2 offset;
    if (movementType == MovementType::Unrestricted) return offset;
    Bounds c = ContentBounds(), v = ViewBounds();
    for (int axis = 0; axis < 2; ++axis) {
        if (axis == 0 ? !horizontal : !vertical) continue;
        float mn = At(c.min, axis) + At(delta, axis), mx = At(c.max, axis) + At(delta, axis);
        float minOffset = At(v.min, axis) - mn, maxOffset = At(v.max, axis) - mx;
        if (minOffset < -0.001f)
            At(offset, axis) = minOffset;
        else if (maxOffset > 0.001f)
            At(offset, axis) = maxOffset;
    }
    return offset;
}

// Callers must have checked content. Listeners are not called when the clamped move comes to
// nothing.
void ScrollRect::MoveContent(Vec2 anchored) {
    Vec2 old = content->AnchoredPosition();
    if (!horizontal) anchored.x = old.x;
    if (!vertical) anchored.y = old.y;
    anchored += ClampOffset(anchored - old);
    if (anchored == old) return;
    content->AnchoredPosition(anchored);
    onValueChanged.Invoke(NormalizedPosition());
}

void ScrollRect::OnBeginDrag(PointerEventData& e) {
    if (e.button != PointerEventData::InputButton::Left || !IsActiveAndEnabled() || !content || !View())
        return;
    if (!ScreenPointToLocalPointInRectangle(*View(), e.position, e.PressEventCamera(), m_cursorStart)) return;
    m_contentStart = content->AnchoredPosition();
    m_dragging = true;
}

void ScrollRect::OnDrag(PointerEventData& e) {
    if (!m_dragging || e.button != PointerEventData::InputButton::Left || !IsActiveAndEnabled() || !content)
        return;
    Vec2 cursor;
    if (!ScreenPointToLocalPointInRectangle(*View(), e.position, e.PressEventCamera(), cursor)) return;
    // Computed from the start of the drag rather than the last event, so movement lost to clamping
    // does not build up as drift.
    MoveContent(m_contentStart + (cursor - m_cursorStart));
}

void ScrollRect::OnEndDrag(PointerEventData& e) {
    if (e.button == PointerEventData::InputButton::Left) m_dragging = false;
}

void ScrollRect::OnScroll(PointerEventData& e) {
    if (!IsActiveAndEnabled() || !content) return;
    Vec2 delta = e.scrollDelta;
    delta.y = -delta.y;
    if (vertical && !horizontal) {
        // With one scrolling axis, the stronger wheel direction drives it. Vertical only, a delta
        // of (3, -1) becomes y = 1 after the flip, then y = 3 because x is larger.
        if (std::fabs(delta.x) > std::fabs(delta.y)) delta.y = delta.x;
        delta.x = 0;
    }
    if (horizontal && !vertical) {
        if (std::fabs(delta.y) > std::fabs(delta.x)) delta.x = delta.y;
        delta.y = 0;
    }
    MoveContent(content->AnchoredPosition() + delta * scrollSensitivity);
}

void ScrollRect::Reflect(FieldVisitor& v) {
    v.Field("content", content);
    v.Field("viewport", viewport);
    v.Field("horizontal", horizontal);
    v.Field("vertical", vertical);
    v.Field("movementType", movementType);
    v.Field("scrollSensitivity", scrollSensitivity);
    v.Field("onValueChanged", onValueChanged.persistent);
}

}  // namespace engine::ui
