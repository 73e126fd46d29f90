#pragma once
// TypeItem: the list row of one typed record (a 1x1 block or a surface of the selected cells, a buff or a
// container of a chip object): a type dropdown filled from an editor catalogue, an edit and a delete button
// (their clicks arrive as the engine messages "OnEditClicked" and "OnDeleteClicked", so a row template wires
// them as persistent calls to its own object) and a background that marks the row whose properties are open.
//
// Picking a type in a block or surface row retypes the record at the row's `index` in the `uppers` or
// `lowers` of every selected cell with a platform (a cell whose list is too short for the index is skipped,
// as its lists may have been sorted since the rows were made), its properties reset to the catalogue's
// defaults; in a buff or container row it retypes the row's own record, and nothing else. Binding a record
// (`config`) only shows its type, a type the catalogue lacks as the first option, and writes nothing. Global
// namespace, as the editor names it. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "leveleditor/data/LevelConfig.h"

namespace engine::ui {
class Dropdown;
class Image;
}  // namespace engine::ui

class TypeItem : public engine::Component {
public:
    using Callback = std::function<void(TypeItem*)>;

    // ---- set in the scene
    engine::Ref<engine::ui::Dropdown> typeDropdown;

    // The record's position in the list its panel shows (set by the owner).
    int index = 0;

    // Keeps the catalogue key and the callbacks (any may be none) and fills the dropdown with the
    // catalogue's display names.
    void Init(const std::string& key, Callback onTypeChanged, Callback onEdit, Callback onRemove);

    const std::shared_ptr<CustomDataConfig>& config() const { return m_Config; }
    void config(std::shared_ptr<CustomDataConfig> record);

    void SetDropdownInteractable(bool on);
    void OnEditClicked();
    void OnDeleteClicked();
    void HighLight();
    void CancelHighLight();
    // The user picked the type at that position.
    void OnTypeValueChanged(int position);

    const std::string& UIDataKey() const { return m_UIDataKey; }
    const std::vector<std::string>& Types() const { return m_Types; }

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void OnCreate() override;
    void OnDestroyed() override;

private:
    engine::Ref<engine::ui::Dropdown> m_SelectDropDown;  // the dropdown of the child "TypeDropdown"
    Callback m_OnEditCallback, m_OnRemoveCallback, m_OnTypeChangedCallback;
    std::vector<std::string> m_Types;  // the catalogue's names, parallel to the options
    std::shared_ptr<CustomDataConfig> m_Config;
    engine::Ref<engine::ui::Image> m_BgImage;
    std::string m_UIDataKey;
    uint64_t m_listener = 0;
};
