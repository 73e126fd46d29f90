#pragma once
// Automatic layout: elements report minimum, preferred and flexible sizes; controllers (layout groups,
// content-size fitters) set rectangles from them. A rebuild runs per tree that has a controller: first the
// horizontal axis (sizes computed from the leaves up, then set from the top down), then the vertical axis, so
// that heights can depend on widths (wrapped text). The frame rebuilds in its drawing phase (UpdateCanvases).
#include <vector>

#include "engine/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Ui.h"

namespace engine::ui {

// Sizes a component reports for layout; a negative value means "no opinion".
class ILayoutElement {
public:
    virtual ~ILayoutElement() = default;
    virtual void CalculateLayoutInputHorizontal() {}
    virtual void CalculateLayoutInputVertical() {}
    virtual float MinWidth() const { return -1; }
    virtual float PreferredWidth() const { return -1; }
    virtual float FlexibleWidth() const { return -1; }
    virtual float MinHeight() const { return -1; }
    virtual float PreferredHeight() const { return -1; }
    virtual float FlexibleHeight() const { return -1; }
    virtual int LayoutPriority() const { return 0; }
};

class ILayoutController {
public:
    virtual ~ILayoutController() = default;
    virtual void SetLayoutHorizontal() = 0;
    virtual void SetLayoutVertical() = 0;
};

// Overrides the sizes the other components of its object report (priority 1).
class LayoutElement : public Component, public ILayoutElement {
public:
    bool ignoreLayout = false;
    float minWidth = -1, minHeight = -1;
    float preferredWidth = -1, preferredHeight = -1;
    float flexibleWidth = -1, flexibleHeight = -1;
    int layoutPriority = 1;

    float MinWidth() const override { return minWidth; }
    float PreferredWidth() const override { return preferredWidth; }
    float FlexibleWidth() const override { return flexibleWidth; }
    float MinHeight() const override { return minHeight; }
    float PreferredHeight() const override { return preferredHeight; }
    float FlexibleHeight() const override { return flexibleHeight; }
    int LayoutPriority() const override { return layoutPriority; }
    void Reflect(FieldVisitor& v) override;
};

struct RectOffset {
    int left = 0, right = 0, top = 0, bottom = 0;
    int Horizontal() const { return left + right; }
    int Vertical() const { return top + bottom; }
    void Reflect(FieldVisitor& v);
};

// Lays its active children out in a row (horizontal) or a column (vertical).
class HorizontalOrVerticalLayoutGroup : public Component, public ILayoutElement, public ILayoutController {
public:
    RectOffset padding;
    float spacing = 0;
    TextAnchor childAlignment = TextAnchor::UpperLeft;
    bool childControlWidth = true, childControlHeight = true;
    bool childForceExpandWidth = true, childForceExpandHeight = true;
    bool reverseArrangement = false;

    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override;
    float MinWidth() const override { return m_min[0]; }
    float PreferredWidth() const override { return m_preferred[0]; }
    float FlexibleWidth() const override { return m_flexible[0]; }
    float MinHeight() const override { return m_min[1]; }
    float PreferredHeight() const override { return m_preferred[1]; }
    float FlexibleHeight() const override { return m_flexible[1]; }
    void SetLayoutHorizontal() override { SetChildrenAlongAxis(0); }
    void SetLayoutVertical() override { SetChildrenAlongAxis(1); }
    void Reflect(FieldVisitor& v) override;

    // The children the group places, in placing order, into `out` (cleared first).
    void Children(std::vector<RectTransform*>& out) const;

protected:
    explicit HorizontalOrVerticalLayoutGroup(bool vertical) : m_vertical(vertical) {}
    void OnEnabled() override;
    void OnDisabled() override;

private:
    void CalcAlongAxis(int axis);
    void SetChildrenAlongAxis(int axis);
    float StartOffset(int axis, float requiredWithoutPadding) const;
    bool m_vertical;
    float m_min[2] = {0, 0}, m_preferred[2] = {0, 0}, m_flexible[2] = {0, 0};
    // The storage of the children's list between passes (a pass that comes back to the group while one
    // runs finds it taken and makes its own).
    std::vector<RectTransform*> m_children;
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    HorizontalLayoutGroup() : HorizontalOrVerticalLayoutGroup(false) {}
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    VerticalLayoutGroup() : HorizontalOrVerticalLayoutGroup(true) {}
};

// Sizes its own rectangle to the minimum or preferred size its object's layout elements report.
class ContentSizeFitter : public Component, public ILayoutController {
public:
    enum class FitMode { Unconstrained, MinSize, PreferredSize };
    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;

    void SetLayoutHorizontal() override;
    void SetLayoutVertical() override;
    void Reflect(FieldVisitor& v) override;

protected:
    void OnEnabled() override;
    void OnDisabled() override;
};

namespace LayoutUtility {
// The value the object's layout elements report (enabled components only; the highest priority wins, ties
// take the largest; no opinion gives `fallback`).
float GetLayoutProperty(const RectTransform& rect, float (ILayoutElement::*property)() const, float fallback);
float GetMinWidth(const RectTransform& rect);
float GetPreferredWidth(const RectTransform& rect);  // at least the minimum
float GetFlexibleWidth(const RectTransform& rect);
float GetMinHeight(const RectTransform& rect);
float GetPreferredHeight(const RectTransform& rect);
float GetFlexibleHeight(const RectTransform& rect);
float GetMinSize(const RectTransform& rect, int axis);
float GetPreferredSize(const RectTransform& rect, int axis);
float GetFlexibleSize(const RectTransform& rect, int axis);
}  // namespace LayoutUtility

namespace LayoutRebuilder {
// Rebuilds the layout of the tree at `root` now.
void ForceRebuildLayoutImmediate(RectTransform& root);
// Rebuilds every tree that has an enabled controller.
void RebuildAll();
}  // namespace LayoutRebuilder

}  // namespace engine::ui
