#pragma once
// LevelEditor::PropertyList: the property rows of one typed record (a chip, a buff or container of a chip
// object, a block, a surface, a boss skill's entity), the one procedure every panel uses to show a catalogue
// entry's properties as editable rows. Rebuilding takes the old rows out; with no catalogue entry (a type the
// catalogue lacks) it shows nothing; otherwise the container goes back to its origin, 40 pixels a descriptor
// plus 10 high, and each descriptor in catalogue order gets the value the record holds under its name (else
// its default) and a clone of the enum, float or int row template, 40 pixels apart from 5 down and 5 in. A
// descriptor of another kind gets no row and takes no place. Each row reports the user's edits to the
// handler, which reads the row's key and value; a clone without its row component logs "item is null" and is
// taken out (its place stays counted). Main thread only.
#include <functional>
#include <memory>
#include <vector>

#include "engine/Object.h"
#include "leveleditor/data/UIInfoConfig.h"

namespace engine {
class GameObject;
}
namespace engine::ui {
class RectTransform;
}
class PropertyItem;

namespace LevelEditor {

class PropertyList {
public:
    static constexpr float kRowStep = 40;
    static constexpr float kRowInset = 5;
    static constexpr float kListExtra = 10;

    using Rows = std::vector<engine::Ref<PropertyItem>>;
    // The row templates of the three kinds.
    struct Templates {
        engine::GameObject* enumRow = nullptr;
        engine::GameObject* floatRow = nullptr;
        engine::GameObject* intRow = nullptr;
    };

    static void Refresh(Rows& rows, const std::shared_ptr<UIInfoConfig>& entry, const PropMap& ps,
                        engine::ui::RectTransform* container, const Templates& templates,
                        const std::function<void(PropertyItem*)>& onChanged);
    // Takes every row out and empties the list.
    static void Clear(Rows& rows);
};

}  // namespace LevelEditor
