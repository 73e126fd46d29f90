/*
 * Sizes and places UI rectangles below layout groups and content-size fitters. Enabled controllers
 * stand in one shared list, from which RebuildAll finds the topmost object of each affected tree
 * and rebuilds it. For each axis a rebuild first collects sizes, which the groups store as totals,
 * and then applies them. Placing reads those stored totals, so SetLayouts must follow CalcInputs
 * for the same axis. LayoutUtility links the two halves: parents and fitters read through it what
 * an object's components report.
 */
#include "engine/ui/Layout.h"

#include <algorithm>

#include "engine/Fields.h"

namespace engine::ui {

namespace {

// Enabled layout controllers in the scenes, in the order they were enabled.
std::vector<Component*>& Controllers() {
    // Allocated once and not destroyed, so a component disabled during program shutdown still
    // finds a valid list.
    static std::vector<Component*>* list = new std::vector<Component*>();
    return *list;
}

void Register(Component* c) {
    auto& l = Controllers();
    // A component already listed keeps its place and is not added twice.
    if (std::find(l.begin(), l.end(), c) == l.end()) l.push_back(c);
}

// The list holds raw pointers, so an entry has to be gone before its component is destroyed.
void Unregister(Component* c) {
    std::erase(Controllers(), c);
}

template <class T>
bool Usable(const T* t) {
    auto* c = dynamic_cast<const Component*>(t);
    return !c || c->Enabled();
}

// One enabled LayoutElement with the flag is enough; a disabled one has no say.
bool IgnoresLayout(const GameObject& o) {
    bool ignores = false;
    o.ForEachComponent<LayoutElement>(
        [&](LayoutElement* e) { ignores = ignores || (e->Enabled() && e->ignoreLayout); });
    return ignores;
}

// Children come before the object's own components, because a group adds up the totals its child
// groups have just stored. Inactive children are skipped with everything below them; the starting
// object itself is not tested.
void CalcInputs(GameObject& o, int axis) {
    for (size_t i = 0; i < o.ChildCount(); ++i)
        if (GameObject* c = o.Child(i); c->ActiveInHierarchy()) CalcInputs(*c, axis);
    for (size_t i = 0; i < o.ComponentCount(); ++i) {
        auto* e = dynamic_cast<ILayoutElement*>(o.ComponentAt(i));
        if (!e || !o.ComponentAt(i)->Enabled()) continue;
        if (axis == 0)
            e->CalculateLayoutInputHorizontal();
        else
            e->CalculateLayoutInputVertical();
    }
}

// Works from the top down, the reverse of CalcInputs: a group divides the size its parent has just
// given it, so the object's controllers must run before those of its children.
void SetLayouts(GameObject& o, int axis) {
    // The enabled controllers, the fitters (which size the object itself) first, then the others; found
    // before any runs, so a controller that changes the object's components does not change who runs. A
    // few fit in fixed storage.
    constexpr size_t kKept = 8;
    // Left uninitialised; only slots below `count` are read.
    ILayoutController* fixed[kKept];
    size_t count = 0;
    std::vector<ILayoutController*> more;
    auto add = [&](ILayoutController* c) {
        if (count < kKept)
            fixed[count] = c;
        else
            more.push_back(c);
        // Counts the entries of both stores, so index 8 is the first one in `more` and index 9 the
        // second.
        ++count;
    };
    for (int pass = 0; pass < 2; ++pass)
        for (size_t i = 0; i < o.ComponentCount(); ++i) {
            Component* comp = o.ComponentAt(i);
            auto* c = dynamic_cast<ILayoutController*>(comp);
            if (!c || !comp->Enabled()) continue;
            const bool fitter = dynamic_cast<ContentSizeFitter*>(comp) != nullptr;
            // Pass 0 takes only fitters and pass 1 only the rest. A group on the same object thus
            // reads the rectangle after the fitter has resized it.
            if (fitter != (pass == 0)) continue;
            add(c);
        }
    for (size_t i = 0; i < count; ++i) {
        ILayoutController* c = i < kKept ? fixed[i] : more[i - kKept];
        if (axis == 0)
            c->SetLayoutHorizontal();
        else
            c->SetLayoutVertical();
    }
    for (size_t i = 0; i < o.ChildCount(); ++i)
        if (GameObject* c = o.Child(i); c->ActiveInHierarchy()) SetLayouts(*c, axis);
}

// Tells RebuildAll whether to climb further. Only an enabled group on the direct parent counts; a
// fitter there does not, since it sizes its own object and places no children.
bool ParentIsGroup(const GameObject& o) {
    const GameObject* p = o.Parent();
    if (!p) return false;
    bool group = false;
    p->ForEachComponent<HorizontalOrVerticalLayoutGroup>([&](auto* g) { group = group || g->Enabled(); });
    return group;
}

}  // namespace

// ---------------------------------------------------------------- LayoutElement and RectOffset

void LayoutElement::Reflect(FieldVisitor& v) {
    v.Field("ignoreLayout", ignoreLayout);
    v.Field("minWidth", minWidth);
    v.Field("minHeight", minHeight);
    v.Field("preferredWidth", preferredWidth);
    v.Field("preferredHeight", preferredHeight);
    v.Field("flexibleWidth", flexibleWidth);
    v.Field("flexibleHeight", flexibleHeight);
    v.Field("layoutPriority", layoutPriority);
}

void RectOffset::Reflect(FieldVisitor& v) {
    v.Field("left", left);
    v.Field("right", right);
    v.Field("top", top);
    v.Field("bottom", bottom);
}

// ---------------------------------------------------------------- LayoutUtility

float LayoutUtility::GetLayoutProperty(const RectTransform& rect, float (ILayoutElement::*property)() const,
                                       float fallback) {
    const GameObject& o = rect.Owner();
    float best = fallback;
    // Starts at the lowest priority so that a reported value replaces the fallback even when it is
    // smaller.
    int bestPriority = INT32_MIN;
    for (size_t i = 0; i < o.ComponentCount(); ++i) {
        Component* comp = o.ComponentAt(i);
        auto* e = dynamic_cast<ILayoutElement*>(comp);
        if (!e || !comp->Enabled()) continue;
        if (auto* le = dynamic_cast<LayoutElement*>(comp); le && le->ignoreLayout) continue;
        float value = (e->*property)();
        // Skipped before priorities are compared, so an element without an opinion does not hide
        // one below it. If a LayoutElement of priority 1 has preferred width -1 and a group of
        // priority 0 reports 120, the result is 120; if the element says 50, the result is 50
        // although it is smaller.
        if (value < 0) continue;
        int priority = e->LayoutPriority();
        if (priority > bestPriority) {
            best = value;
            bestPriority = priority;
        } else if (priority == bestPriority && value > best) {
            best = value;
        }
    }
    return best;
}

float LayoutUtility::GetMinWidth(const RectTransform& r) {
    return GetLayoutProperty(r, &ILayoutElement::MinWidth, 0);
}
float LayoutUtility::GetPreferredWidth(const RectTransform& r) {
    // Raised to the minimum, so a minimum of 80 with a preferred width of 50 gives 80. Placing
    // relies on this when it interpolates from minimum to preferred.
    return std::max(GetMinWidth(r), GetLayoutProperty(r, &ILayoutElement::PreferredWidth, 0));
}
float LayoutUtility::GetFlexibleWidth(const RectTransform& r) {
    return GetLayoutProperty(r, &ILayoutElement::FlexibleWidth, 0);
}
float LayoutUtility::GetMinHeight(const RectTransform& r) {
    return GetLayoutProperty(r, &ILayoutElement::MinHeight, 0);
}
float LayoutUtility::GetPreferredHeight(const RectTransform& r) {
    return std::max(GetMinHeight(r), GetLayoutProperty(r, &ILayoutElement::PreferredHeight, 0));
}
float LayoutUtility::GetFlexibleHeight(const RectTransform& r) {
    return GetLayoutProperty(r, &ILayoutElement::FlexibleHeight, 0);
}
float LayoutUtility::GetMinSize(const RectTransform& r, int axis) {
    return axis == 0 ? GetMinWidth(r) : GetMinHeight(r);
}
float LayoutUtility::GetPreferredSize(const RectTransform& r, int axis) {
    return axis == 0 ? GetPreferredWidth(r) : GetPreferredHeight(r);
}
float LayoutUtility::GetFlexibleSize(const RectTransform& r, int axis) {
    return axis == 0 ? GetFlexibleWidth(r) : GetFlexibleHeight(r);
}

// ---------------------------------------------------------------- layout groups

void HorizontalOrVerticalLayoutGroup::OnEnabled() {
    Register(this);
}
void HorizontalOrVerticalLayoutGroup::OnDisabled() {
    Unregister(this);
}

void HorizontalOrVerticalLayoutGroup::Children(std::vector<RectTransform*>& out) const {
    out.clear();
    const GameObject& o = Owner();
    for (size_t i = 0; i < o.ChildCount(); ++i) {
        GameObject* c = o.Child(i);
        if (!c->ActiveInHierarchy() || IgnoresLayout(*c)) continue;
        if (RectTransform* rt = RectTransform::Of(*c)) out.push_back(rt);
    }
    // Reversed after filtering, so both the size pass and the placing pass see the same order.
    if (reverseArrangement) std::reverse(out.begin(), out.end());
}

namespace {
// The group's children in storage taken from the group for the pass and given back after it.
struct KeptChildren {
    // Moving the vector out leaves the group's storage empty, so a nested pass over the same group
    // fills its own list and does not overwrite the one being walked.
    KeptChildren(const HorizontalOrVerticalLayoutGroup& group, std::vector<RectTransform*>& storage)
        : list(std::move(storage)), storage(storage) {
        group.Children(list);
    }
    // Hands the list back for its capacity only; Children clears the old pointers before the next
    // use.
    ~KeptChildren() { storage = std::move(list); }
    KeptChildren(const KeptChildren&) = delete;
    KeptChildren& operator=(const KeptChildren&) = delete;
    std::vector<RectTransform*> list;
    std::vector<RectTransform*>& storage;
};

struct ChildSizes {
    float min, preferred, flexible;
};
// A child whose size the group does not control counts with its present size as both minimum and
// preferred, so it neither shrinks nor grows. Forced expansion lifts the flexible size to at least
// 1: a child with 0 gets an equal share, while one with 3 keeps 3.
ChildSizes SizesOf(const RectTransform& child, int axis, bool control, bool expand) {
    ChildSizes s;
    if (!control) {
        float size = axis == 0 ? child.SizeDelta().x : child.SizeDelta().y;
        s = {size, size, 0};
    } else {
        s = {LayoutUtility::GetMinSize(child, axis), LayoutUtility::GetPreferredSize(child, axis),
             LayoutUtility::GetFlexibleSize(child, axis)};
    }
    if (expand) s.flexible = std::max(s.flexible, 1.0f);
    return s;
}

// Positions count from the left or the top edge, so a larger `pos` means further right or further
// down.
void PlaceAlongAxis(RectTransform& child, int axis, float pos, float size) {
    child.SetInsetAndSizeFromParentEdge(axis == 0 ? RectTransform::Edge::Left : RectTransform::Edge::Top, pos,
                                        size);
}
}  // namespace

// Stores the group's totals for one axis, padding included. Across the group's direction the
// largest child decides; along it the children and the gaps between them add up.
void HorizontalOrVerticalLayoutGroup::CalcAlongAxis(int axis) {
    float padding = static_cast<float>(axis == 0 ? this->padding.Horizontal() : this->padding.Vertical());
    bool control = axis == 0 ? childControlWidth : childControlHeight;
    bool expand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
    float totalMin = padding, totalPreferred = padding, totalFlexible = 0;
    // True for the axis the children do not follow: a vertical group gives true for axis 0 and
    // false for axis 1, a horizontal group the opposite.
    bool across = m_vertical ^ (axis == 1);
    KeptChildren kept(*this, m_children);
    const std::vector<RectTransform*>& children = kept.list;
    for (RectTransform* c : children) {
        ChildSizes s = SizesOf(*c, axis, control, expand);
        if (across) {
            totalMin = std::max(s.min + padding, totalMin);
            totalPreferred = std::max(s.preferred + padding, totalPreferred);
            totalFlexible = std::max(s.flexible, totalFlexible);
        } else {
            totalMin += s.min + spacing;
            totalPreferred += s.preferred + spacing;
            totalFlexible += s.flexible;
        }
    }
    if (!across && !children.empty()) {
        // The loop added a gap after each child, but the last has none. With padding 10, spacing 5
        // and minimums 30 and 40, the sum 10 + 35 + 45 = 90 becomes 85.
        totalMin -= spacing;
        totalPreferred -= spacing;
    }
    m_min[axis] = totalMin;
    m_preferred[axis] = std::max(totalMin, totalPreferred);
    m_flexible[axis] = totalFlexible;
}

void HorizontalOrVerticalLayoutGroup::CalculateLayoutInputHorizontal() {
    CalcAlongAxis(0);
}
void HorizontalOrVerticalLayoutGroup::CalculateLayoutInputVertical() {
    CalcAlongAxis(1);
}

// Finds where content starts when the space left over is split by the alignment. With size 200,
// padding 10 on both sides, content 100 and alignment 0.5, the surplus is 80 and the start 10 + 40
// = 50. Content that is too large gives a negative surplus, which moves the start back towards or
// past the edge.
float HorizontalOrVerticalLayoutGroup::StartOffset(int axis, float requiredWithoutPadding) const {
    float padding = static_cast<float>(axis == 0 ? this->padding.Horizontal() : this->padding.Vertical());
    RectTransform* rt = RectTransform::Of(Owner());
    float available = rt ? (axis == 0 ? rt->Size().x : rt->Size().y) : 0;
    float surplus = available - (requiredWithoutPadding + padding);
    float alignment = axis == 0 ? AnchorAlongX(childAlignment) : AnchorFromTop(childAlignment);
    return static_cast<float>(axis == 0 ? this->padding.left : this->padding.top) + surplus * alignment;
}

// Gives the children their positions, and their sizes where the group controls them, from the
// rectangle's present size and the totals CalcAlongAxis stored for this axis.
void HorizontalOrVerticalLayoutGroup::SetChildrenAlongAxis(int axis) {
    RectTransform* rt = RectTransform::Of(Owner());
    if (!rt) return;
    float size = axis == 0 ? rt->Size().x : rt->Size().y;
    float padding = static_cast<float>(axis == 0 ? this->padding.Horizontal() : this->padding.Vertical());
    bool control = axis == 0 ? childControlWidth : childControlHeight;
    bool expand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
    float alignment = axis == 0 ? AnchorAlongX(childAlignment) : AnchorFromTop(childAlignment);
    bool across = m_vertical ^ (axis == 1);
    KeptChildren kept(*this, m_children);
    const std::vector<RectTransform*>& children = kept.list;
    auto own = [axis](const RectTransform& c) { return axis == 0 ? c.SizeDelta().x : c.SizeDelta().y; };
    // Across the group's direction the children do not affect one another; each gets its own
    // start.
    if (across) {
        float inner = size - padding;
        for (RectTransform* c : children) {
            ChildSizes s = SizesOf(*c, axis, control, expand);
            float required = std::clamp(inner, s.min, s.flexible > 0 ? size : s.preferred);
            float start = StartOffset(axis, required);
            if (control)
                PlaceAlongAxis(*c, axis, start, required);
            else
                PlaceAlongAxis(*c, axis, start + (required - own(*c)) * alignment, own(*c));
        }
        return;
    }
    float pos = static_cast<float>(axis == 0 ? this->padding.left : this->padding.top);
    float multiplier = 0;
    // The preferred total already contains padding and spacing, so this is truly free space.
    float surplus = size - m_preferred[axis];
    if (surplus > 0) {
        // Without flexible children the whole row or column shifts by the alignment; the padding
        // is taken off because StartOffset adds it again. Otherwise the surplus is shared by
        // weight: 60 over a flexible total of 3 is 20 per unit, so a child with 2 gains 40.
        if (m_flexible[axis] == 0)
            pos = StartOffset(axis, m_preferred[axis] - padding);
        else
            multiplier = surplus / m_flexible[axis];
    }
    float lerp = 0;
    // The test avoids dividing by zero when both totals agree. Otherwise all children shrink by
    // the same fraction: with totals 100 and 200 and a size of 150 the fraction is 0.5, so a child
    // of 20 to 60 gets 40. Below the minimum total it stays 0, and the children keep their
    // minimums and run past the end.
    if (m_min[axis] != m_preferred[axis])
        lerp = Clamp01((size - m_min[axis]) / (m_preferred[axis] - m_min[axis]));
    for (RectTransform* c : children) {
        ChildSizes s = SizesOf(*c, axis, control, expand);
        float childSize = s.min + (s.preferred - s.min) * lerp + s.flexible * multiplier;
        if (control)
            PlaceAlongAxis(*c, axis, pos, childSize);
        else
            PlaceAlongAxis(*c, axis, pos + (childSize - own(*c)) * alignment, own(*c));
        // Advances by the slot, not by the child's own size, so an uncontrolled child still takes
        // up its share of the surplus.
        pos += childSize + spacing;
    }
}

void HorizontalOrVerticalLayoutGroup::Reflect(FieldVisitor& v) {
    // Only settings are visited. The totals are computed anew by each size pass, and the direction
    // comes from the constructor.
    v.Field("padding", padding);
    v.Field("spacing", spacing);
    v.Field("childAlignment", childAlignment);
    v.Field("childControlWidth", childControlWidth);
    v.Field("childControlHeight", childControlHeight);
    v.Field("childForceExpandWidth", childForceExpandWidth);
    v.Field("childForceExpandHeight", childForceExpandHeight);
    v.Field("reverseArrangement", reverseArrangement);
}

// ---------------------------------------------------------------- ContentSizeFitter

void ContentSizeFitter::OnEnabled() {
    // Being listed is what makes RebuildAll look at this object, even when no group is near it.
    Register(this);
}
void ContentSizeFitter::OnDisabled() {
    Unregister(this);
}

void ContentSizeFitter::SetLayoutHorizontal() {
    RectTransform* rt = RectTransform::Of(Owner());
    if (!rt || horizontalFit == FitMode::Unconstrained) return;
    float w = horizontalFit == FitMode::MinSize ? LayoutUtility::GetMinWidth(*rt)
                                                : LayoutUtility::GetPreferredWidth(*rt);
    // Written only on a difference, so a rectangle that already fits is left alone.
    if (rt->Size().x != w) rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, w);
}

void ContentSizeFitter::SetLayoutVertical() {
    RectTransform* rt = RectTransform::Of(Owner());
    if (!rt || verticalFit == FitMode::Unconstrained) return;
    // By now the horizontal passes are done and the vertical sizes collected, so this height can
    // reflect the new width.
    float h = verticalFit == FitMode::MinSize ? LayoutUtility::GetMinHeight(*rt)
                                              : LayoutUtility::GetPreferredHeight(*rt);
    if (rt->Size().y != h) rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, h);
}

void ContentSizeFitter::Reflect(FieldVisitor& v) {
    v.Field("horizontalFit", horizontalFit);
    v.Field("verticalFit", verticalFit);
}

// ---------------------------------------------------------------- rebuilds

void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform& root) {
    // Works downwards only: groups above `root` keep their stored totals and are not placed again,
    // so a change that affects them needs a call on the topmost group.
    GameObject& o = root.Owner();
    CalcInputs(o, 0);
    SetLayouts(o, 0);
    CalcInputs(o, 1);
    SetLayouts(o, 1);
}

void LayoutRebuilder::RebuildAll() {
    if (Controllers().empty()) return;
    // The roots' list keeps its storage between frames (a rebuild that comes back here while one runs finds
    // it taken and makes its own).
    static auto* kept = new std::vector<Ref<RectTransform>>();
    std::vector<Ref<RectTransform>> roots = std::move(*kept);
    roots.clear();
    // This loop only gathers roots. Rebuilding here could enable or disable controllers and so
    // change the list while it is being walked.
    for (Component* c : Controllers()) {
        if (!c->IsActiveAndEnabled()) continue;
        GameObject* o = &c->Owner();
        // Climbs while the direct parent is a group, because a changed size can move siblings and
        // alter that group's totals. For a group inside a group inside a plain object, the outer
        // group becomes the root.
        while (ParentIsGroup(*o))
            o = o->Parent();
        RectTransform* rt = RectTransform::Of(*o);
        if (!rt) continue;
        bool covered = false;
        // Controllers are listed in the order they were enabled, not by depth, so both cases
        // occur: a listed root may lie above this one, which is then skipped, or below it, and is
        // then removed further down. Either way a nested tree is not laid out twice.
        for (const auto& r : roots)
            if (r && o->IsChildOf(&r->Owner())) covered = true;
        if (covered) continue;
        std::erase_if(roots, [&](const Ref<RectTransform>& r) { return r && r->Owner().IsChildOf(o); });
        roots.push_back(rt);
    }
    // Rebuilding one tree can destroy the root of another, so each reference is tested just before
    // use.
    for (const auto& r : roots)
        if (r) ForceRebuildLayoutImmediate(*r);
    // Drops the references but keeps the capacity for the next frame.
    roots.clear();
    *kept = std::move(roots);
}

}  // namespace engine::ui
