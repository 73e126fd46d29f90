/*
 * Ties a row's three buttons to the dialog's handlers and shows the bound chip object's name. A
 * row without a chip object leaves its controls as they are.
 */
#include "leveleditor/panels/ChipObjectItem.h"

#include "engine/ui/Selectable.h"
#include "leveleditor/panels/ChipObjectLibManager.h"

namespace LevelEditor {

void ChipObjectItem::OnCreate() {
    engine::Ref<ChipObjectItem> self(this);
    auto call = [self](void (ChipObjectLibManager::*handler)(ChipObjectItem*)) {
        return [self, handler] {
            if (!self) return;
            // The dialog is looked up at click time, so a click with no dialog present does
            // nothing.
            if (ChipObjectLibManager* dialog = ChipObjectLibManager::instance.get())
                (dialog->*handler)(self.get());
        };
    };
    Connect(call(&ChipObjectLibManager::OnEditChipObject),
            call(&ChipObjectLibManager::OnChipObjectSelectedHandle),
            call(&ChipObjectLibManager::RemoveChipObjectItem));
}

void ChipObjectItem::Init(std::shared_ptr<ChipObjectConfig> chipObject) {
    config = std::move(chipObject);
    Refresh();
}

void ChipObjectItem::Refresh() {
    if (!config) return;
    ShowName(config->name.value_or(""));
    // A missing name still shows, as blank text; the lock depends on the id alone.
    const bool editable = config->id != 0;
    if (editButton) editButton->Interactable(editable);
    if (removeButton) removeButton->Interactable(editable);
}

}  // namespace LevelEditor
