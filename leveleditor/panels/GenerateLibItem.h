#pragma once
// GenerateLibItem: the row of one generate library of the level in the generate library panel. Its title
// input names the library (taken at the end of editing, as typed, an empty text included), its type list
// offers "generate_lib_type_config", and it shows one GenerateLibOjbectItem per entry of the library. The
// add button opens the chip object library as a picker: a chosen chip object of chip type "simple" becomes
// a new entry (type 0, conditions "100", count -1), any other adds nothing; the same chip object may be
// added again. The delete button hands the row to the panel, which removes the library from the level and
// its id from every cell.
//
// Binding selects the library's type through the list's notifying setter, as the row's type handler is
// wired at creation: a type among the catalogue ids is written back unchanged, a type that is not gets the
// first catalogue id written (nothing with an empty catalogue). Global namespace, as the editor names it.
// Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "leveleditor/data/LevelConfig.h"

namespace engine {
class GameObject;
}
namespace engine::ui {
class Button;
class Dropdown;
class InputField;
class RectTransform;
}  // namespace engine::ui

class GenerateLibOjbectItem;

class GenerateLibItem : public engine::Component {
public:
    // Entry rows: every 40 pixels from 25 below the container's top, the container 10 taller than its rows.
    static constexpr float kEntryStep = 40;
    static constexpr float kEntryTop = 25;
    static constexpr float kEntryExtra = 10;

    // ---- set in the scene
    engine::Ref<engine::ui::Button> addItemButton, deleteLibButton;
    engine::Ref<engine::ui::InputField> titleInput;
    engine::Ref<engine::ui::Dropdown> typeDropdown;
    engine::Ref<engine::ui::RectTransform> itemContainer;
    engine::Ref<engine::GameObject> itemObject;

    std::shared_ptr<GenerateLibConfig> libConfig;

    void Init(std::shared_ptr<GenerateLibConfig> lib);
    void RefreshGenerateObject();
    void OnDeleteGenerateObjectHandle(const std::shared_ptr<GenerateObjectConfig>& entry);

    void OnAddItemClick();
    void OnDeleteLibClick();
    void OnTitleEndEdit(const std::string& text);
    void OnTypeValueChanged(int option);
    // The chip object library's choice: the chosen chip object's id.
    void OnChipObjectSelected(int id);

    const std::vector<engine::Ref<GenerateLibOjbectItem>>& GenerateLibObjects() const {
        return m_GenerateLibObjects;
    }
    const std::vector<int32_t>& TypeIds() const { return m_TypeIds; }

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void OnCreate() override;
    void OnDestroyed() override;

private:
    std::vector<engine::Ref<GenerateLibOjbectItem>> m_GenerateLibObjects;
    std::vector<int32_t> m_TypeIds;
    std::vector<std::string> m_TypeDisplayNames;
    std::vector<std::function<void()>> m_unwire;
};
