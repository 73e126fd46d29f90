/*
 * Rebuilds a record's property rows from its catalogue entry. Each pass drops the old rows, sizes
 * the container, writes the record's value into each descriptor, then clones the template of the
 * descriptor's kind and binds the matching row to it. The finished rows land in the caller's list,
 * which the next Refresh or Clear needs to take them out.
 */
#include "leveleditor/panels/PropertyList.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/ui/RectTransform.h"
#include "leveleditor/panels/PropertyItem.h"
#include "leveleditor/panels/RowList.h"

namespace LevelEditor {

namespace {

// Binds the clone's row of kind Row to the descriptor when it has one.
template <class Row, class Config>
PropertyItem* Bind(engine::GameObject* clone, const std::shared_ptr<Config>& property) {
    // Gives null for a missing clone or component, and Refresh handles both the same way.
    Row* row = clone ? clone->GetComponent<Row>() : nullptr;
    if (row) row->config(property);
    return row;
}

}  // namespace

void PropertyList::Clear(Rows& rows) {
    RowList::DropAll(rows);
}

void PropertyList::Refresh(Rows& rows, const std::shared_ptr<UIInfoConfig>& entry, const PropMap& ps,
                           engine::ui::RectTransform* container, const Templates& templates,
                           const std::function<void(PropertyItem*)>& onChanged) {
    Clear(rows);
    if (!entry) return;
    // Counts every descriptor, even those skipped below, so three give 3 * 40 + 10 = 130.
    RowList::ResetHeight(container, kRowStep * static_cast<float>(entry->properties.size()) + kListExtra);
    size_t placed = 0;
    for (const auto& [name, property] : entry->properties) {
        if (!property) continue;
        const std::string* value = ps.Find(property->name);
        // The value is written into the entry's own descriptor, so refreshing another record with
        // the same entry overwrites it.
        property->value = value ? *value : property->defaultValue;
        engine::GameObject* original = nullptr;
        if (std::dynamic_pointer_cast<PropertyConfig_Enum>(property))
            original = templates.enumRow;
        else if (std::dynamic_pointer_cast<PropertyConfig_Float>(property))
            original = templates.floatRow;
        else if (std::dynamic_pointer_cast<PropertyConfig_Int>(property))
            original = templates.intRow;
        else
            continue;
        // Y runs downwards as negative: the third row (placed = 2) sits at (5, -85).
        const engine::Vec2 at{kRowInset, -kRowStep * static_cast<float>(placed) - kRowInset};
        engine::GameObject* clone = RowList::Clone(original, container, placed, at);
        if (!clone) continue;
        ++placed;
        PropertyItem* row = nullptr;
        if (auto e = std::dynamic_pointer_cast<PropertyConfig_Enum>(property))
            row = Bind<PropertyItem_Enum>(clone, e);
        else if (auto f = std::dynamic_pointer_cast<PropertyConfig_Float>(property))
            row = Bind<PropertyItem_Float>(clone, f);
        else if (auto i = std::dynamic_pointer_cast<PropertyConfig_Int>(property))
            row = Bind<PropertyItem_Int>(clone, i);
        if (!row) {
            engine::log::Error("item is null");
            RowList::Drop(*clone);  // nothing would take it out with the list's rows
            continue;
        }
        // Set only after binding, so filling in the control cannot reach the handler.
        row->OnValueChanged = onChanged;
        rows.push_back(engine::Ref<PropertyItem>(row));
    }
}

}  // namespace LevelEditor
