/*
 * Runs one row of a type list: a dropdown of the types known for a data key, with edit and delete
 * clicks passed on to callbacks. Init has to come before config, because config looks up the
 * record's type among the names Init loads. When another type is picked, the row rewrites the
 * record at its index in each selected terrain cell, or its own record for the chip keys, and then
 * tells its owner through the type callback.
 */
#include "leveleditor/panels/TypeItem.h"

#include "engine/Fields.h"
#include "engine/GameObject.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Graphic.h"
#include "leveleditor/MatchUtils.h"
#include "leveleditor/board/TerrainItem.h"
#include "leveleditor/data/LevelEditorDataManager.h"
#include "leveleditor/scene/LevelEditorManager.h"

using LevelEditor::LevelEditorDataManager;
using LevelEditor::LevelEditorManager;

void TypeItem::OnCreate() {
    if (engine::GameObject* child = Owner().Find("TypeDropdown"))
        m_SelectDropDown = child->GetComponent<engine::ui::Dropdown>();
    m_BgImage = Owner().GetComponent<engine::ui::Image>();
    OnMessage("OnEditClicked", [this](const std::string&) { OnEditClicked(); });
    OnMessage("OnDeleteClicked", [this](const std::string&) { OnDeleteClicked(); });
}

void TypeItem::OnDestroyed() {
    if (typeDropdown && m_listener) typeDropdown->onValueChanged.RemoveListener(m_listener);
    m_listener = 0;
}

void TypeItem::Init(const std::string& key, Callback onTypeChanged, Callback onEdit, Callback onRemove) {
    m_UIDataKey = key;
    m_OnTypeChangedCallback = std::move(onTypeChanged);
    m_OnEditCallback = std::move(onEdit);
    m_OnRemoveCallback = std::move(onRemove);
    LevelEditorDataManager& data = LevelEditorManager::Data();
    // A dropdown position is used as an index into m_Types, so both lists have to come from the
    // same key and in the same order.
    if (typeDropdown) typeDropdown->AddOptions(data.GetUIInfoConfigDisplayNameList(key));
    m_Types = data.GetUIInfoConfigNameList(key);
}

void TypeItem::config(std::shared_ptr<CustomDataConfig> record) {
    m_Config = std::move(record);
    engine::ui::Dropdown* list = typeDropdown.get();
    if (!list) return;
    // Set without notifying, as binding a record must not count as a type change and reset its
    // properties.
    if (m_Config) list->SetValueWithoutNotify(MatchUtils::GetListIndex(m_Config->type.value_or(""), m_Types));
    // Zero stands for no listener, so binding another record later does not add a second one.
    if (m_listener == 0)
        m_listener = list->onValueChanged.AddListener([self = engine::Ref<TypeItem>(this)](int position) {
            if (self) self->OnTypeValueChanged(position);
        });
}

void TypeItem::SetDropdownInteractable(bool on) {
    if (m_SelectDropDown) m_SelectDropDown->Interactable(on);
}

void TypeItem::OnEditClicked() {
    if (m_OnEditCallback) m_OnEditCallback(this);
}

void TypeItem::OnDeleteClicked() {
    if (m_OnRemoveCallback) m_OnRemoveCallback(this);
}

void TypeItem::HighLight() {
    if (m_BgImage) m_BgImage->color = engine::Color{0.5f, 0.5f, 0.5f, 1};
}

void TypeItem::CancelHighLight() {
    if (m_BgImage) m_BgImage->color = engine::Color{1, 1, 1, 1};
}

void TypeItem::OnTypeValueChanged(int position) {
    if (position < 0 || static_cast<size_t>(position) >= m_Types.size()) return;
    LevelEditorDataManager& data = LevelEditorManager::Data();
    std::shared_ptr<UIInfoConfig> entry =
        data.GetUIInfoConfigByName(m_UIDataKey, m_Types[static_cast<size_t>(position)]);
    if (!entry) return;
    // Rewrites the record in place, so pointers to it stay valid and the panel can find it again
    // by identity. The old properties are cleared because they belong to the former type.
    auto retype = [&entry](CustomDataConfig& record) {
        record.type = entry->name;
        record.ps.Clear();
        for (const auto& [name, property] : entry->properties)
            if (property) record.ps.Set(property->name, property->defaultValue);
    };
    const bool blocks = m_UIDataKey == LevelEditorDataManager::BLOCK_INFO_CONFIG;
    const bool surfaces = m_UIDataKey == LevelEditorDataManager::SURFACE_INFO_CONFIG;
    if (blocks || surfaces) {
        if (LevelEditorManager* manager = LevelEditorManager::instance.get())
            for (const auto& view : manager->GetSelectedTerrainItems()) {
                TerrainConfig* record = view ? view->config().get() : nullptr;
                if (!record || !record->p) continue;
                auto& list = blocks ? record->p->uppers : record->p->lowers;
                // Checked for each cell, since the selected cells' lists may differ in length.
                if (index < 0 || static_cast<size_t>(index) >= list.size() ||
                    !list[static_cast<size_t>(index)])
                    continue;
                retype(*list[static_cast<size_t>(index)]);
            }
    } else if (m_UIDataKey == LevelEditorDataManager::CHIP_CHILD_INFO_CONFIG ||
               m_UIDataKey == LevelEditorDataManager::CHIP_CONTAINER_INFO_CONFIG) {
        if (m_Config) retype(*m_Config);
    }
    // Comes last, because the terrain panel answers by dropping its rows, this one included.
    if (m_OnTypeChangedCallback) m_OnTypeChangedCallback(this);
}

void TypeItem::Reflect(engine::FieldVisitor& v) {
    v.Field("typeDropdown", typeDropdown);
    v.Field("index", index);
}
