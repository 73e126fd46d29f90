/*
 * Binds one trigger event of a boss to its controls and writes the user's edits straight into the
 * shared event record. OnCreate loads the event types and adds the listeners, and binding an event
 * then fills the controls without raising their change events. Each accepted edit follows the same
 * path: check the input, store it in the event, then tell the owner through a callback. The skill
 * is chosen in two steps, since the picker answers later with the id as text.
 */
#include "leveleditor/panels/BossSkillEventObjectItem.h"

#include <algorithm>
#include <optional>

#include "engine/Fields.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/text/Format.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "leveleditor/MatchUtils.h"
#include "leveleditor/data/LevelEditorDataManager.h"
#include "leveleditor/panels/TypeSelectManager.h"
#include "leveleditor/scene/LevelEditorManager.h"

namespace LevelEditor {

// The id list and the dropdown options are filled in the same order, so a dropdown position serves
// directly as an index into m_TypeIDs. This has to happen before an event is bound, because
// binding looks its type up in that list.
void BossSkillEventObjectItem::OnCreate() {
    for (const UITypeConfig& type : LevelEditorManager::Data().bossSkillTriggerEventType) {
        m_TypeIDs.push_back(type.id);
        m_TypeDisPlayNames.push_back(type.displayName.value_or(""));
    }
    engine::Ref<BossSkillEventObjectItem> self(this);
    if (dropdownType) {
        dropdownType->AddOptions(m_TypeDisPlayNames);
        m_typeListener = dropdownType->onValueChanged.AddListener([self](int position) {
            if (self) self->OnTypeValueChanged(position);
        });
    }
    if (inputFieldCondition)
        m_conditionListener =
            inputFieldCondition->onValueChanged.AddListener([self](const std::string& text) {
                if (self) self->OnConditionValueChanged(text);
            });
    if (bttnSelectSkill)
        m_skillListener = bttnSelectSkill->onClick.AddListener([self] {
            if (self) self->OnSelectSkillClick();
        });
    if (bttnRemove)
        m_removeListener = bttnRemove->onClick.AddListener([self] {
            if (self) self->OnRemoveClick();
        });
    // Kept for the highlight methods, which do nothing on a row without an image.
    m_BgImage = Owner().GetComponent<engine::ui::Image>();
}

// Each listener is removed only if its control still exists and its token is not 0. Resetting the
// tokens makes a second call harmless.
void BossSkillEventObjectItem::OnDestroyed() {
    if (dropdownType && m_typeListener) dropdownType->onValueChanged.RemoveListener(m_typeListener);
    if (inputFieldCondition && m_conditionListener)
        inputFieldCondition->onValueChanged.RemoveListener(m_conditionListener);
    if (bttnSelectSkill && m_skillListener) bttnSelectSkill->onClick.RemoveListener(m_skillListener);
    if (bttnRemove && m_removeListener) bttnRemove->onClick.RemoveListener(m_removeListener);
    m_typeListener = m_conditionListener = m_skillListener = m_removeListener = 0;
}

void BossSkillEventObjectItem::Init(std::shared_ptr<BossSkillEventConfig> event, Callback onTypeChanged,
                                    Callback onConditionValueChange, Callback onSkillValueChange,
                                    Callback onRemoveCallBack) {
    // Bound before the new callbacks are stored, so any correction of the type made while binding
    // is not reported through them.
    config(std::move(event));
    m_OnTypeChangeCallBack = std::move(onTypeChanged);
    m_OnConditionValueChange = std::move(onConditionValueChange);
    m_OnSkillValueChange = std::move(onSkillValueChange);
    m_OnRemoveCallBack = std::move(onRemoveCallBack);
}

// Both values are set without notification, otherwise showing an event would come back through the
// edit handlers as a user change. A null event unbinds the row but leaves the controls showing
// what they did, and the edit handlers then ignore input.
void BossSkillEventObjectItem::config(std::shared_ptr<BossSkillEventConfig> event) {
    m_Config = std::move(event);
    if (!m_Config) return;
    if (dropdownType)
        dropdownType->SetValueWithoutNotify(MatchUtils::GetListIndex(m_Config->eventTypeId, m_TypeIDs));
    // A type the catalogue lacks (a new event's 0) becomes the first catalogue type.
    if (!m_TypeIDs.empty() &&
        std::find(m_TypeIDs.begin(), m_TypeIDs.end(), m_Config->eventTypeId) == m_TypeIDs.end())
        m_Config->eventTypeId = m_TypeIDs.front();
    // Shown after the type has been settled; neither step depends on the other, but both need the
    // event that was tested above.
    if (inputFieldCondition)
        inputFieldCondition->SetTextWithoutNotify(std::to_string(m_Config->eventCondition));
    RefreshSkillLabel();
}

// Needs a bound event, as it reads m_Config without a test; both callers check first. The skill is
// looked up by id in the current level each time, so a renamed skill shows its new name once the
// row is bound again.
void BossSkillEventObjectItem::RefreshSkillLabel() {
    std::shared_ptr<BossSkillConfig> found;
    if (LevelConfig* level = LevelEditorManager::Data().currentLevel.get(); level && level->bossInfoConfig)
        for (const auto& skill : level->bossInfoConfig->skillLib)
            if (skill && skill->id == m_Config->skillId) found = skill;  // the last one wins
    if (!found) {
        engine::log::Warning("No Set Skill");
        return;
    }
    if (bttnSelectSkill)
        if (auto* label = bttnSelectSkill->Owner().GetComponentInChildren<engine::ui::Text>(true))
            label->SetText(found->displayName.value_or(""));
}

void BossSkillEventObjectItem::OnTypeValueChanged(int position) {
    // With three types only positions 0 to 2 are accepted. The sign is tested first, because a
    // negative position cast to size_t would become a huge number.
    if (!m_Config || position < 0 || static_cast<size_t>(position) >= m_TypeIDs.size()) return;
    m_Config->eventTypeId = m_TypeIDs[static_cast<size_t>(position)];
    if (m_OnTypeChangeCallBack) m_OnTypeChangeCallBack(this);
}

void BossSkillEventObjectItem::OnConditionValueChanged(const std::string& text) {
    if (!m_Config) return;
    std::optional<int32_t> value = engine::text::TryParseInt32(text);
    if (!value) return;  // not an integer: the condition stays
    // Stored before the callback runs, so the owner already reads the new condition from the row's
    // event.
    m_Config->eventCondition = *value;
    if (m_OnConditionValueChange) m_OnConditionValueChange(this);
}

void BossSkillEventObjectItem::OnSelectSkillClick() {
    TypeSelectManager* picker = TypeSelectManager::instance.get();
    if (!picker || !m_Config) return;
    // Choices map the id as text to the display name: skill 7 is offered under the key "7", which
    // OnSelectedSkillHandle parses back to 7. Using ids keeps skills that share a name apart.
    PropMap choices;
    if (LevelConfig* level = LevelEditorManager::Data().currentLevel.get(); level && level->bossInfoConfig)
        for (const auto& skill : level->bossInfoConfig->skillLib)
            if (skill) choices.TryAdd(std::to_string(skill->id), skill->displayName.value_or(""));
    picker->Show(choices, [self = engine::Ref<BossSkillEventObjectItem>(this)](const std::string& key) {
        if (self) self->OnSelectedSkillHandle(key);
    });
}

void BossSkillEventObjectItem::OnSelectedSkillHandle(const std::string& key) {
    std::optional<int32_t> id = engine::text::TryParseInt32(key);
    if (!m_Config || !id) return;
    // The id is stored before the label is refreshed, because the label is looked up from it.
    m_Config->skillId = *id;
    RefreshSkillLabel();
    if (m_OnSkillValueChange) m_OnSkillValueChange(this);
}

void BossSkillEventObjectItem::OnRemoveClick() {
    // Kept as the last step, since the owner may drop this row in response.
    if (m_OnRemoveCallBack) m_OnRemoveCallBack(this);
}

// Replaces the image's colour outright with an opaque mid grey. CancelHighLight sets plain white
// and does not restore an earlier colour, so another tint on the image would be lost.
void BossSkillEventObjectItem::HighLight() {
    if (m_BgImage) m_BgImage->color = engine::Color{0.5f, 0.5f, 0.5f, 1};
}

void BossSkillEventObjectItem::CancelHighLight() {
    if (m_BgImage) m_BgImage->color = engine::Color{1, 1, 1, 1};
}

void BossSkillEventObjectItem::Reflect(engine::FieldVisitor& v) {
    v.Field("dropdownType", dropdownType);
    v.Field("inputFieldCondition", inputFieldCondition);
    v.Field("bttnSelectSkill", bttnSelectSkill);
    v.Field("bttnRemove", bttnRemove);
}

}  // namespace LevelEditor
