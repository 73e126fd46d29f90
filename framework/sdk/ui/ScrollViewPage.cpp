/*
 * Eases a horizontal scroll view towards a target page position. AddChild spreads the page
 * positions evenly over 0 to 1, the end of a drag picks the nearest one as target, and OnFrame
 * moves the view there while isDrag is false.
 */
#include "framework/sdk/ui/ScrollViewPage.h"

#include <algorithm>
#include <cmath>

#include "engine/Fields.h"
#include "engine/Log.h"
#include "engine/Math.h"
#include "engine/Player.h"

namespace KVPublic::UI {

void ScrollViewPage::Reflect(engine::FieldVisitor& v) {
    v.Field("content", content);
    v.Field("smooting", smooting);
}

void ScrollViewPage::OnFirstFrame() {
    rect = Owner().GetComponent<engine::ui::ScrollRect>();
    if (rect) rect->HorizontalNormalizedPosition(0);
}

void ScrollViewPage::OnFrame() {
    engine::ui::ScrollRect* view = rect.get();
    if (isDrag || !view) return;
    // With smooting 4, a frame of 0.05 s covers 0.2 of the remaining distance. The cap keeps a
    // long frame, such as 0.3 s giving 1.2, from overshooting.
    float t = std::min(engine::GetTime().deltaTime * smooting, 1.0f);
    view->HorizontalNormalizedPosition(
        engine::Lerp(view->HorizontalNormalizedPosition(), targetHorizontal, t));
}

void ScrollViewPage::AddChild(engine::GameObject* childObject) {
    engine::GameObject* parent = content.get();
    if (!childObject || !parent) {
        engine::log::Error("ScrollViewPage.AddChild: no page or no content to add it to");
        return;
    }
    childObject->SetParent(parent, false);
    size_t n = parent->ChildCount();
    page.assign(n, 0.0f);
    // Five pages get 0, 0.25, 0.5, 0.75 and 1. A single page skips the loop, which would divide by
    // zero, and stays at 0.
    for (size_t i = 0; n > 1 && i < n; ++i)
        page[i] = static_cast<float>(static_cast<double>(i) / static_cast<double>(n - 1));
}

engine::GameObject* ScrollViewPage::GetCurrent() const {
    engine::GameObject* parent = content.get();
    if (!parent || currentIndex < 0) return nullptr;
    return parent->Child(static_cast<size_t>(currentIndex));
}

void ScrollViewPage::OnBeginDrag(engine::ui::PointerEventData&) {
    isDrag = true;
}

void ScrollViewPage::OnEndDrag(engine::ui::PointerEventData&) {
    isDrag = false;
    if (page.empty()) return;
    float position = rect ? rect->HorizontalNormalizedPosition() : 0;
    size_t nearest = 0;
    // With positions 0, 0.5 and 1 and the view at 0.7, the distances are 0.7, 0.2 and 0.3, so page
    // 1 wins.
    for (size_t i = 1; i < page.size(); ++i)
        if (std::fabs(page[i] - position) < std::fabs(page[nearest] - position)) nearest = i;
    currentIndex = static_cast<int>(nearest);
    targetHorizontal = page[nearest];
}

}  // namespace KVPublic::UI
