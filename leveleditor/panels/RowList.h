#pragma once
// LevelEditor::RowList: the steps every rebuilt list of the editor's panels and dialogs shares. A list is
// rebuilt whole: its rows are taken out (hidden and renamed at once, destroyed at the end of the frame, since
// the click of a row's own button may be what rebuilds the list and that click is still running), its
// scrolled container goes back to its origin with a size fitted to its records, and a clone of the row
// template is made per record, named "<template>_<n>" and placed by the list. Main thread only.
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace engine::ui {
class RectTransform;
}

namespace LevelEditor {

class RowList {
public:
    // Takes one row out of its list for good.
    static void Drop(engine::GameObject& row);
    // Takes every row of the list out and empties it.
    template <class Row>
    static void DropAll(std::vector<engine::Ref<Row>>& rows) {
        std::vector<engine::Ref<Row>> old;
        old.swap(rows);
        for (const auto& row : old)
            if (row) Drop(row->Owner());
    }
    // Scrolls the container back to its origin and gives it that height (its width kept).
    static void ResetHeight(engine::ui::RectTransform* container, float height);
    // Scrolls the container back to its origin and gives it that size delta.
    static void ResetSize(engine::ui::RectTransform* container, engine::Vec2 sizeDelta);
    // An active clone of the template under the container, named "<template>_<n>", at `position`; none
    // without a template or a container.
    static engine::GameObject* Clone(engine::GameObject* original, engine::ui::RectTransform* container,
                                     size_t n, engine::Vec2 position);
    // A clone as above with its row component; a clone without one is dropped (an error names the template).
    template <class Row>
    static Row* CloneRow(engine::GameObject* original, engine::ui::RectTransform* container, size_t n,
                         engine::Vec2 position) {
        engine::GameObject* clone = Clone(original, container, n, position);
        if (!clone) return nullptr;
        Row* row = clone->GetComponent<Row>();
        if (!row) MissingRow(*clone);
        return row;
    }

private:
    static void MissingRow(engine::GameObject& clone);
};

}  // namespace LevelEditor
