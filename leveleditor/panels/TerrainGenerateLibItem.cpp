/*
 * Forwards a row's three button clicks to the terrain settings panel, naming the library by its
 * id. OnCreate adds the listeners, Init supplies the library, and OnDestroyed removes the
 * listeners by position. The row changes no order itself; that is left to the panel.
 */
#include "leveleditor/panels/TerrainGenerateLibItem.h"

#include "engine/Fields.h"
#include "engine/GameObject.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "leveleditor/panels/TerrainSettingManager.h"

void TerrainGenerateLibItem::OnCreate() {
    engine::Ref<TerrainGenerateLibItem> self(this);
    for (auto [button, op] : {std::pair{upButton.get(), &TerrainGenerateLibItem::OnUpClick},
                              std::pair{downButton.get(), &TerrainGenerateLibItem::OnDownClick},
                              std::pair{deleteButton.get(), &TerrainGenerateLibItem::OnDeleteClick}})
        m_listeners.push_back(button ? button->onClick.AddListener([self, op = op] {
            if (self) (self.get()->*op)();
        })
                                     : 0);
}

void TerrainGenerateLibItem::OnDestroyed() {
    // Must list the buttons in the same order as OnCreate, since tokens are matched by index.
    engine::ui::Button* buttons[] = {upButton.get(), downButton.get(), deleteButton.get()};
    for (size_t i = 0; i < m_listeners.size() && i < 3; ++i)
        if (buttons[i] && m_listeners[i]) buttons[i]->onClick.RemoveListener(m_listeners[i]);
    m_listeners.clear();
}

void TerrainGenerateLibItem::Init(std::shared_ptr<GenerateLibConfig> lib) {
    m_Config = std::move(lib);
    // A library without a name shows an empty title.
    if (titleText && m_Config) titleText->SetText(m_Config->name.value_or(""));
}

void TerrainGenerateLibItem::OnUpClick() {
    // The panel is looked up at each click; without a panel or a library the click does nothing.
    if (auto* panel = LevelEditor::TerrainSettingManager::instance(); panel && m_Config)
        panel->UpMoveGenerateLib(m_Config->id);
}

void TerrainGenerateLibItem::OnDownClick() {
    if (auto* panel = LevelEditor::TerrainSettingManager::instance(); panel && m_Config)
        panel->DownMoveGenerateLib(m_Config->id);
}

void TerrainGenerateLibItem::OnDeleteClick() {
    if (auto* panel = LevelEditor::TerrainSettingManager::instance(); panel && m_Config)
        panel->RemoveGenerateLib(m_Config->id);
}

void TerrainGenerateLibItem::Reflect(engine::FieldVisitor& v) {
    v.Field("titleText", titleText);
    v.Field("upButton", upButton);
    v.Field("downButton", downButton);
    v.Field("deleteButton", deleteButton);
}
