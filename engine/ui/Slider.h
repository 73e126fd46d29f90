#pragma once
// Sliders and scroll views.
#include "engine/ui/Selectable.h"

namespace engine::ui {

class Slider : public Selectable, public IDragHandler, public IInitializePotentialDragHandler {
public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    // The fill stretches from the start to the value; the handle sits at the value.
    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;
    Direction direction = Direction::LeftToRight;
    UiEvent<float> onValueChanged;

    float MinValue() const { return m_min; }
    void MinValue(float v);
    float MaxValue() const { return m_max; }
    void MaxValue(float v);
    bool WholeNumbers() const { return m_whole; }
    void WholeNumbers(bool v);

    float Value() const { return m_value; }
    // Clamped to min..max (rounded with whole numbers); notifies when it changes.
    void Value(float v) { Set(v, true); }
    void SetValueWithoutNotify(float v) { Set(v, false); }
    float NormalizedValue() const;
    void NormalizedValue(float t) { Value(m_min + (m_max - m_min) * Clamp01(t)); }

    // A press on the track moves the value there; a drag follows the pointer.
    void OnPointerDown(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnInitializePotentialDrag(PointerEventData& e) override { e.useDragThreshold = false; }
    void Reflect(FieldVisitor& v) override;

protected:
    void OnEnabled() override;

private:
    void Set(float v, bool notify);
    float Clamped(float v) const;
    void UpdateVisuals();
    void UpdateDrag(PointerEventData& e);
    RectTransform* ClickRect() const;
    int Axis() const {
        return direction == Direction::LeftToRight || direction == Direction::RightToLeft ? 0 : 1;
    }
    bool Reversed() const {
        return direction == Direction::RightToLeft || direction == Direction::TopToBottom;
    }

    float m_min = 0, m_max = 1;
    bool m_whole = false;
    float m_value = 0;
    Vec2 m_offset;
};

class ScrollRect : public Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
public:
    enum class MovementType { Unrestricted, Elastic, Clamped };

    Ref<RectTransform> content;
    // The visible area (the scroll view's own rectangle when none is set).
    Ref<RectTransform> viewport;
    bool horizontal = true, vertical = true;
    // Headless there is no inertia; Elastic content is held inside the view like Clamped.
    MovementType movementType = MovementType::Elastic;
    float scrollSensitivity = 1;
    UiEvent<Vec2> onValueChanged;

    // 0 shows the content's left (bottom) edge, 1 its right (top) edge.
    Vec2 NormalizedPosition() const { return {HorizontalNormalizedPosition(), VerticalNormalizedPosition()}; }
    void NormalizedPosition(Vec2 v);
    float HorizontalNormalizedPosition() const { return Normalized(0); }
    void HorizontalNormalizedPosition(float v) { SetNormalized(v, 0); }
    float VerticalNormalizedPosition() const { return Normalized(1); }
    void VerticalNormalizedPosition(float v) { SetNormalized(v, 1); }
    bool Dragging() const { return m_dragging; }

    void OnInitializePotentialDrag(PointerEventData&) override {}
    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;
    void OnScroll(PointerEventData& e) override;
    void Reflect(FieldVisitor& v) override;

private:
    struct Bounds {
        Vec2 min, max;
        Vec2 Size() const { return max - min; }
    };
    RectTransform* View() const;
    Bounds ViewBounds() const;
    Bounds ContentBounds() const;
    float Normalized(int axis) const;
    void SetNormalized(float v, int axis);
    Vec2 ClampOffset(Vec2 delta) const;
    void MoveContent(Vec2 anchored);

    bool m_dragging = false;
    Vec2 m_cursorStart;
    Vec2 m_contentStart;
};

}  // namespace engine::ui
