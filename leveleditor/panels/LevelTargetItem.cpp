/*
 * Edits one goal of the level through a row of controls. OnCreate fills the dropdowns from the
 * catalogue and wires the controls; `config` then binds a goal and shows it silently, and from
 * there each handler writes straight into that goal, which the row shares with the level's list.
 * OnCreate has to run before `config`, because the dropdowns are set by position in the lists it
 * fills. Deleting is left to the panel, which owns the list of rows.
 */
#include "leveleditor/panels/LevelTargetItem.h"

#include "engine/Fields.h"
#include "engine/GameObject.h"
#include "engine/text/Format.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Selectable.h"
#include "leveleditor/MatchUtils.h"
#include "leveleditor/data/LevelEditorDataManager.h"
#include "leveleditor/panels/LevelBaseSettingManager.h"
#include "leveleditor/panels/PanelListeners.h"
#include "leveleditor/scene/LevelEditorManager.h"

using LevelEditor::LevelEditorManager;

void LevelTargetItem::OnCreate() {
    const LevelEditor::LevelEditorDataManager& data = LevelEditorManager::Data();
    m_TypeIds.clear();
    m_TypeDisplayNames.clear();
    for (const UITypeConfig& type : data.targetTypeConfigs) {
        m_TypeIds.push_back(type.id);
        m_TypeDisplayNames.push_back(type.displayName);
    }
    m_ObjectIds.clear();
    m_ObjectDisplayNames.clear();
    m_Objects.clear();
    for (const auto& object : data.targetObjectConfigs) {
        // Skipped before any of the three pushes, so m_Objects, m_ObjectIds and
        // m_ObjectDisplayNames keep equal lengths and one index serves them all.
        if (!object) continue;
        m_Objects.push_back(object);
        m_ObjectIds.push_back(object->id);
        m_ObjectDisplayNames.push_back(object->display_name);
    }
    // The lists keep the names optional, because the handlers copy them into the goal and an unset
    // name has to stay unset there; only the dropdowns need plain text.
    auto texts = [](const std::vector<std::optional<std::string>>& names) {
        std::vector<std::string> out;
        for (const auto& name : names)
            out.push_back(name.value_or(""));
        return out;
    };
    if (typeDropdown) {
        typeDropdown->ClearOptions();
        typeDropdown->AddOptions(texts(m_TypeDisplayNames));
    }
    if (objectDropdown) {
        objectDropdown->ClearOptions();
        objectDropdown->AddOptions(texts(m_ObjectDisplayNames));
    }

    engine::Ref<LevelTargetItem> self(this);
    // The handler is passed as a member pointer and called through a Ref that is tested first, so
    // an event after the row is gone has no effect.
    auto wire = [&](auto* control, auto& event, auto handler) {
        if (!control) return;
        LevelEditor::PanelListeners::Listen(m_unwire, control, event, [self, handler](auto value) {
            if (self) (self.get()->*handler)(value);
        });
    };
    using R = LevelTargetItem;
    if (auto* d = typeDropdown.get()) wire(d, d->onValueChanged, &R::OnTypeDropdownValueChanged);
    if (auto* d = objectDropdown.get()) wire(d, d->onValueChanged, &R::OnObjectDropdownValueChanged);
    if (auto* f = countInput.get()) wire(f, f->onValueChanged, &R::OnCountInputValueChanged);
    if (auto* t = generateToggle.get()) wire(t, t->onValueChanged, &R::OnGenerateToogleValueChange);
    if (auto* b = deleteButton.get())
        LevelEditor::PanelListeners::Listen(m_unwire, b, b->onClick, [self] {
            if (self) self->OnDeleteClick();
        });
}

void LevelTargetItem::OnDestroyed() {
    LevelEditor::PanelListeners::Unwire(m_unwire);
}

void LevelTargetItem::config(std::shared_ptr<LevelTargetConfig> goal) {
    // Shares the goal instead of copying it: the edits below reach the level without a separate
    // save step, and the panel can later find the goal by its address.
    m_Config = std::move(goal);
    // With a null goal the controls keep what they showed, and the handlers do nothing, as each of
    // them tests m_Config.
    if (!m_Config) return;
    if (typeDropdown)
        typeDropdown->SetValueWithoutNotify(MatchUtils::GetListIndex(m_Config->type, m_TypeIds));
    if (objectDropdown)
        objectDropdown->SetValueWithoutNotify(MatchUtils::GetListIndex(m_Config->id, m_ObjectIds));
    if (countInput) countInput->SetTextWithoutNotify(std::to_string(m_Config->count));
    if (generateToggle) generateToggle->SetIsOnWithoutNotify(m_Config->arriveNoGenerate);
}

void LevelTargetItem::OnTypeDropdownValueChanged(int option) {
    if (!m_Config || option < 0 || static_cast<size_t>(option) >= m_TypeIds.size()) return;
    m_Config->type = m_TypeIds[static_cast<size_t>(option)];
    // The goal stores the type's name beside its id, so both change together. With type ids {1,
    // 4}, option 1 sets type 4 and the second name.
    m_Config->type_name = m_TypeDisplayNames[static_cast<size_t>(option)];
}

void LevelTargetItem::OnObjectDropdownValueChanged(int option) {
    // Testing against m_ObjectIds is enough for the other two lists as well, since their lengths
    // are equal.
    if (!m_Config || option < 0 || static_cast<size_t>(option) >= m_ObjectIds.size()) return;
    const auto i = static_cast<size_t>(option);
    m_Config->id = m_ObjectIds[i];
    // All fields taken from the object are replaced along with the id; leaving one out would mix
    // the data of two objects in one goal.
    m_Config->tags = m_Objects[i]->tags;
    m_Config->resource = m_Objects[i]->resource;
    m_Config->display_name = m_ObjectDisplayNames[i];
}

void LevelTargetItem::OnCountInputValueChanged(const std::string& text) {
    if (!m_Config) return;
    std::optional<int32_t> count = engine::text::TryParseInt32(text);
    // Text that does not parse keeps the last count, so clearing the field to type a new number
    // does not set it to zero.
    if (count && *count != m_Config->count) m_Config->count = *count;
}

void LevelTargetItem::OnGenerateToogleValueChange(bool on) {
    if (m_Config) m_Config->arriveNoGenerate = on;
}

void LevelTargetItem::OnDeleteClick() {
    // The panel removes the goal from the level and rebuilds all rows, this one included, so
    // nothing may follow the call here.
    if (LevelEditor::LevelBaseSettingManager* panel = LevelEditor::LevelBaseSettingManager::instance.get())
        panel->RemoveLevelTarget(this);
}

// Only the controls set in the scene are handed over; the goal and the lists come from `config`
// and OnCreate.
void LevelTargetItem::Reflect(engine::FieldVisitor& v) {
    v.Field("typeDropdown", typeDropdown);
    v.Field("objectDropdown", objectDropdown);
    v.Field("countInput", countInput);
    v.Field("generateToggle", generateToggle);
    v.Field("deleteButton", deleteButton);
}
