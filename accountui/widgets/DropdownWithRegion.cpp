/*
 * Corrects the height of a dropdown's list right after the base class has opened it, by pointer or
 * by submit. Both handlers compare the expanded state around the base call, so FitList runs only
 * on the change from closed to open.
 */
#include "accountui/widgets/DropdownWithRegion.h"

#include "engine/Errors.h"
#include "engine/ui/RectTransform.h"

void DropdownWithRegion::OnPointerClick(engine::ui::PointerEventData& e) {
    const bool wasOpen = IsExpanded();
    Dropdown::OnPointerClick(e);
    if (!wasOpen && IsExpanded()) FitList();
}

void DropdownWithRegion::OnSubmit(engine::ui::BaseEventData& e) {
    const bool wasOpen = IsExpanded();
    Dropdown::OnSubmit(e);
    if (!wasOpen && IsExpanded()) FitList();
}

void DropdownWithRegion::FitList() {
    engine::GameObject* list = Owner().Find("Dropdown List");
    if (!list) throw engine::NotFound("dropdownRectTransform was null");
    engine::GameObject* tmpl = Owner().Find("Template");
    if (!tmpl) throw engine::NotFound("templateRectTransform was null");
    auto* listRect = engine::ui::RectTransform::Of(*list);
    // Only the height is replaced; the width the list was opened with is written back unchanged.
    listRect->SizeDelta({listRect->SizeDelta().x, engine::ui::RectTransform::Of(*tmpl)->Size().y});
}
