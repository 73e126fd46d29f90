/*
 * Ties one toggle to whether one colour id is in the current level's `initGL`. Init reads that
 * list to set the toggle and the text colour; a later switch reaches OnToggleValueChanged through
 * the listener added in OnCreate, which edits the list. Both look the level up afresh, so the row
 * keeps no pointer to it.
 */
#include "leveleditor/panels/InitGenerateLibItem.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "leveleditor/data/LevelEditorDataManager.h"
#include "leveleditor/scene/LevelEditorManager.h"

void InitGenerateLibItem::OnCreate() {
    m_toggle = Owner().GetComponent<engine::ui::Toggle>();
    m_Text = Owner().GetComponentInChildren<engine::ui::Text>(true);
    if (engine::ui::Toggle* t = m_toggle.get())
        m_listener = t->onValueChanged.AddListener([self = engine::Ref<InitGenerateLibItem>(this)](bool on) {
            if (self) self->OnToggleValueChanged(on);
        });
}

void InitGenerateLibItem::OnDestroyed() {
    if (engine::ui::Toggle* t = m_toggle.get(); t && m_listener) t->onValueChanged.RemoveListener(m_listener);
    m_listener = 0;
}

void InitGenerateLibItem::Init(const ChipColorConfig& color) {
    m_Config = color;
    const LevelConfig* level = LevelEditor::LevelEditorManager::Data().currentLevel.get();
    const bool on =
        level && std::find(level->initGL.begin(), level->initGL.end(), color.id) != level->initGL.end();
    // Set silently: a notification would run OnToggleValueChanged and append the id a second time
    // for a colour that is already on.
    if (m_toggle) m_toggle->SetIsOnWithoutNotify(on);
    if (m_Text) {
        m_Text->SetText(color.name.value_or(""));
        m_Text->color = on ? kOnColor : kOffColor;
    }
}

void InitGenerateLibItem::OnToggleValueChanged(bool on) {
    if (m_Text) m_Text->color = on ? kOnColor : kOffColor;
    LevelConfig* level = LevelEditor::LevelEditorManager::Data().currentLevel.get();
    if (!level) return;
    std::vector<int32_t>& ids = level->initGL;
    // With {3, 5}, switching 2 on gives {3, 5, 2}, so the list keeps the order of switching;
    // switching off an id that is absent changes nothing.
    if (on) {
        ids.push_back(m_Config.id);
    } else if (auto at = std::find(ids.begin(), ids.end(), m_Config.id); at != ids.end()) {
        ids.erase(at);
    }
}
