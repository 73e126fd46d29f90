/*
 * Provides the steps for tearing down and refilling a list of cloned rows. Drop retires a row, the
 * reset functions prepare the container, and Clone fills it; a null container or template makes
 * these do nothing.
 */
#include "leveleditor/panels/RowList.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/ui/RectTransform.h"

namespace LevelEditor {

void RowList::Drop(engine::GameObject& row) {
    // The old row exists until the end of the frame, and its replacement may get the same
    // "<template>_<n>" name meanwhile.
    row.Name(row.Name() + " (removed)");
    row.SetActive(false);
    engine::Destroy(&row);
}

void RowList::ResetHeight(engine::ui::RectTransform* container, float height) {
    if (!container) return;
    ResetSize(container, {container->SizeDelta().x, height});
}

void RowList::ResetSize(engine::ui::RectTransform* container, engine::Vec2 sizeDelta) {
    if (!container) return;
    container->AnchoredPosition({0, 0});
    container->SizeDelta(sizeDelta);
}

engine::GameObject* RowList::Clone(engine::GameObject* original, engine::ui::RectTransform* container,
                                   size_t n, engine::Vec2 position) {
    if (!original || !container) return nullptr;
    engine::GameObject* clone = engine::Instantiate(*original, &container->Owner());
    if (!clone) return nullptr;
    clone->Name(original->Name() + "_" + std::to_string(n));
    clone->SetActive(true);
    if (auto* rect = engine::ui::RectTransform::Of(*clone)) rect->AnchoredPosition(position);
    return clone;
}

void RowList::MissingRow(engine::GameObject& clone) {
    // Logged before Drop, which would add " (removed)" to the name shown.
    engine::log::Error("the row template of " + clone.Name() + " has no row component");
    Drop(clone);
}

}  // namespace LevelEditor
