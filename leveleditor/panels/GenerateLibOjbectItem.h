#pragma once
// GenerateLibOjbectItem: the row of one entry of a generate library, inside its library's row. It shows
// the name of the entry's chip object (chip object 0's when the id is gone), a type list of
// "generate_type_config", the two condition texts and the count. The conditions are stored as typed at
// every change; the count at every change of its text that is a whole number (a lone "-" or an empty text
// keeps it). Choosing a type whose display name is "代码" narrows the first condition input (its upper-right
// anchor at 0.65 of the row instead of 0.77) to leave room for the second. Binding selects the entry's type
// as the library row does (see GenerateLibItem.h). The delete button asks the library row to remove the
// entry. Global namespace, as the editor names it. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "leveleditor/data/LevelConfig.h"

namespace engine::ui {
class Button;
class Dropdown;
class InputField;
class Text;
}  // namespace engine::ui

class GenerateLibItem;

class GenerateLibOjbectItem : public engine::Component {
public:
    // The upper-right anchor of the first condition input: beside a second one for "代码", else wider.
    static constexpr float kCodeConditionRight = 0.65f;
    static constexpr float kConditionRight = 0.77f;
    static constexpr const char* kCodeType = "代码";

    // ---- set in the scene
    engine::Ref<engine::ui::Text> titleText;
    engine::Ref<engine::ui::Dropdown> typeDropdown;
    engine::Ref<engine::ui::InputField> conditionInput, conditionInput2, maxCountInput;
    engine::Ref<engine::ui::Button> deleteButton;

    void Init(std::shared_ptr<GenerateObjectConfig> entry, GenerateLibItem* parent);
    const std::shared_ptr<GenerateObjectConfig>& config() const { return m_ObjectConfig; }

    void OnTypeValueChanged(int option);
    void OnConditionValueChanged(const std::string& text);
    void OnCondition2ValueChanged(const std::string& text);
    void OnMaxCountValueChanged(const std::string& text);
    void OnDeleteClick();

    const std::vector<int32_t>& TypeIds() const { return m_TypeIds; }

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void OnCreate() override;
    void OnDestroyed() override;

private:
    // Lays the first condition input out for the type at that position.
    void LayOutCondition(size_t position);

    std::shared_ptr<GenerateObjectConfig> m_ObjectConfig;
    engine::Ref<GenerateLibItem> m_Parent;
    std::vector<int32_t> m_TypeIds;
    std::vector<std::string> m_TypeDisplayNames;
    std::vector<std::function<void()>> m_unwire;
};
