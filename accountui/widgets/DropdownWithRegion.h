#pragma once
// DropdownWithRegion: the area-code dropdown, whose opened list keeps the height of its template (the
// engine's list is sized to its items). After a pointer click or a submit has opened the list the ordinary
// way, the child "Dropdown List" takes (its own width, the height of the child "Template"). A missing list or
// template is an engine::NotFound error ("dropdownRectTransform was null", "templateRectTransform was null")
// for the event's guard. A click that opened nothing (not interactable, already open) changes nothing.
#include "engine/ui/Dropdown.h"

class DropdownWithRegion : public engine::ui::Dropdown {
public:
    void OnPointerClick(engine::ui::PointerEventData& e) override;
    void OnSubmit(engine::ui::BaseEventData& e) override;

private:
    void FitList();
};
