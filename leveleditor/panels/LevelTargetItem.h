#pragma once
// LevelTargetItem: the row of one goal of the level in the base settings panel. Its type and object lists
// offer the target types and target objects of the catalogues (in catalogue order); binding a goal only
// shows it (a type or object the catalogue lacks shows the first entry and stays in the record), and each
// control writes the goal at once: a type with its display name, an object with its tags, resource and
// display name, the count at every change of its text (a text that is no integer keeps it; no range), the
// flag. The delete button asks the panel to remove the goal. Global namespace, as the editor names it.
// Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "leveleditor/data/LevelConfig.h"
#include "leveleditor/data/UIInfoConfig.h"

namespace engine::ui {
class Button;
class Dropdown;
class InputField;
class Toggle;
}  // namespace engine::ui

class LevelTargetItem : public engine::Component {
public:
    // ---- set in the scene
    engine::Ref<engine::ui::Dropdown> typeDropdown, objectDropdown;
    engine::Ref<engine::ui::InputField> countInput;
    engine::Ref<engine::ui::Toggle> generateToggle;
    engine::Ref<engine::ui::Button> deleteButton;

    // The bound goal; setting it shows it.
    const std::shared_ptr<LevelTargetConfig>& config() const { return m_Config; }
    void config(std::shared_ptr<LevelTargetConfig> goal);

    void OnTypeDropdownValueChanged(int option);
    void OnObjectDropdownValueChanged(int option);
    void OnCountInputValueChanged(const std::string& text);
    void OnGenerateToogleValueChange(bool on);
    void OnDeleteClick();

    const std::vector<int32_t>& TypeIds() const { return m_TypeIds; }
    const std::vector<int32_t>& ObjectIds() const { return m_ObjectIds; }

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void OnCreate() override;
    void OnDestroyed() override;

private:
    std::shared_ptr<LevelTargetConfig> m_Config;
    std::vector<int32_t> m_TypeIds;
    std::vector<std::optional<std::string>> m_TypeDisplayNames;
    std::vector<int32_t> m_ObjectIds;
    std::vector<std::optional<std::string>> m_ObjectDisplayNames;
    std::vector<std::shared_ptr<LevelTargetObjectConfig>> m_Objects;  // parallel to m_ObjectIds
    std::vector<std::function<void()>> m_unwire;
};
