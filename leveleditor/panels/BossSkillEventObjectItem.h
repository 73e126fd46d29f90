#pragma once
// LevelEditor::BossSkillEventObjectItem: the row of one trigger event of a boss library entry: the event
// type (a dropdown of "boss_skill_event_type"), the condition value and the skill it releases (a button
// that opens the type picker over the level's skills and shows the chosen skill's name). The row writes into
// its event itself; the dialog's callbacks only hear of each change (and remove the event on the remove
// button).
//
// Binding (`config`) shows the event and writes nothing, except that an event whose type is not among the
// catalogue's ids takes the first catalogue type at once (so a new event carries a real type as soon as its
// row is shown). A condition text that is no integer keeps the value. A skill id that names no skill of the
// level leaves the label as it was and logs "No Set Skill". Main thread only.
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
class Image;
class InputField;
}  // namespace engine::ui

namespace LevelEditor {

class BossSkillEventObjectItem : public engine::Component {
public:
    using Callback = std::function<void(BossSkillEventObjectItem*)>;

    // ---- set in the scene
    engine::Ref<engine::ui::Dropdown> dropdownType;
    engine::Ref<engine::ui::InputField> inputFieldCondition;
    engine::Ref<engine::ui::Button> bttnSelectSkill, bttnRemove;

    // Binds the row to the event (as `config` does), then keeps the callbacks (any may be none).
    void Init(std::shared_ptr<BossSkillEventConfig> event, Callback onTypeChanged,
              Callback onConditionValueChange, Callback onSkillValueChange, Callback onRemoveCallBack);
    const std::shared_ptr<BossSkillEventConfig>& config() const { return m_Config; }
    void config(std::shared_ptr<BossSkillEventConfig> event);

    void HighLight();
    void CancelHighLight();

    // The user's edits.
    void OnTypeValueChanged(int position);
    void OnConditionValueChanged(const std::string& text);
    void OnSelectSkillClick();
    void OnSelectedSkillHandle(const std::string& key);
    void OnRemoveClick();

    const std::vector<int32_t>& TypeIDs() const { return m_TypeIDs; }

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void OnCreate() override;
    void OnDestroyed() override;

private:
    void RefreshSkillLabel();

    Callback m_OnTypeChangeCallBack, m_OnConditionValueChange, m_OnSkillValueChange, m_OnRemoveCallBack;
    std::vector<int32_t> m_TypeIDs;               // "boss_skill_event_type" ids, catalogue order
    std::vector<std::string> m_TypeDisPlayNames;  // parallel to m_TypeIDs
    std::shared_ptr<BossSkillEventConfig> m_Config;
    engine::Ref<engine::ui::Image> m_BgImage;
    uint64_t m_typeListener = 0, m_conditionListener = 0, m_skillListener = 0, m_removeListener = 0;
};

}  // namespace LevelEditor
