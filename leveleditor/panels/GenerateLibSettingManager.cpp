#include "leveleditor/panels/GenerateLibSettingManager.h"

#include "engine/Fields.h"
#include "engine/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "leveleditor/data/LevelEditorDataManager.h"
#include "leveleditor/panels/GenerateLibItem.h"
#include "leveleditor/panels/InitGenerateLibItem.h"
#include "leveleditor/panels/PanelRows.h"
#include "leveleditor/panels/TerrainSettingManager.h"
#include "leveleditor/scene/LevelEditorManager.h"

namespace LevelEditor {

engine::Ref<GenerateLibSettingManager> GenerateLibSettingManager::instance;

namespace {

template <class T>
void DropRows(std::vector<engine::Ref<T>>& rows) {
    for (const auto& row : rows)
        if (row) TerrainSettingManager::DropRow(row->Owner());
    rows.clear();
}

}  // namespace

void GenerateLibSettingManager::OnCreate() {
    instance = this;
    m_InitGenerateLibItems.clear();
    m_LibItems.clear();
    if (engine::ui::Button* b = addLibButton.get())
        m_addListener = b->onClick.AddListener([self = engine::Ref<GenerateLibSettingManager>(this)] {
            if (self) self->OnAddLibClick();
        });
}

void GenerateLibSettingManager::OnDestroyed() {
    if (engine::ui::Button* b = addLibButton.get(); b && m_addListener)
        b->onClick.RemoveListener(m_addListener);
    m_addListener = 0;
    m_InitGenerateLibItems.clear();
    m_LibItems.clear();
    if (instance.get() == this) instance = nullptr;
}

void GenerateLibSettingManager::Show() {
    Owner().SetAsLastSibling();
}

void GenerateLibSettingManager::Refresh() {
    RefreshInitGenerateLib();
    RefreshGenerateLib();
}

void GenerateLibSettingManager::RefreshInitGenerateLib() {
    DropRows(m_InitGenerateLibItems);
    engine::ui::RectTransform* container = initGenerateLibContainer.get();
    if (!container) return;
    const std::vector<ChipColorConfig> colors = LevelEditorManager::Data().ChipColorConfigs();
    container->AnchoredPosition({0, 0});
    container->SizeDelta({kColorStep * static_cast<float>(colors.size()), 0});
    engine::GameObject* original = initGenerateLibItemObject.get();
    if (!original) return;
    for (size_t i = 0; i < colors.size(); ++i) {
        auto* row = PanelRows::Clone<InitGenerateLibItem>(*original, *container, i);
        if (!row) continue;
        PanelRows::Place(row->Owner(), {kColorStep * static_cast<float>(i) + kColorStep / 2, 0});
        row->Init(colors[i]);
        m_InitGenerateLibItems.emplace_back(row);
    }
}

void GenerateLibSettingManager::RefreshGenerateLib() {
    DropRows(m_LibItems);
    engine::ui::RectTransform* container = libContainer.get();
    LevelConfig* level = LevelEditorManager::Data().currentLevel.get();
    if (!container || !level) return;
    const std::vector<std::shared_ptr<GenerateLibConfig>> libs = level->gls;
    container->AnchoredPosition({0, 0});
    container->SizeDelta({0, kLibStep * static_cast<float>(libs.size()) + kLibExtra});
    engine::GameObject* original = libObject.get();
    if (!original) return;
    for (size_t i = 0; i < libs.size(); ++i) {
        auto* row = PanelRows::Clone<GenerateLibItem>(*original, *container, i);
        if (!row) continue;
        PanelRows::Place(row->Owner(), {0, -kLibStep * static_cast<float>(i) - kLibTop});
        row->Init(libs[i]);
        m_LibItems.emplace_back(row);
    }
}

void GenerateLibSettingManager::OnAddLibClick() {
    LevelConfig* level = LevelEditorManager::Data().currentLevel.get();
    if (!level) return;
    auto lib = std::make_shared<GenerateLibConfig>();
    lib->id = level->NewId(LevelIdKind::GenerateLib);
    lib->name = std::to_string(lib->id);
    lib->type = 1;
    level->gls.push_back(lib);
    RefreshGenerateLib();
}

void GenerateLibSettingManager::RemoveLibItem(GenerateLibItem* row) {
    LevelConfig* level = LevelEditorManager::Data().currentLevel.get();
    if (!level || !row || !row->libConfig) return;
    const std::shared_ptr<GenerateLibConfig> lib = row->libConfig;
    std::erase(level->gls, lib);
    if (LevelEditorManager* manager = LevelEditorManager::instance.get())
        manager->OnGenerateLibDeleted(lib->id);
    RefreshGenerateLib();
}

void GenerateLibSettingManager::Reflect(engine::FieldVisitor& v) {
    v.Field("addLibButton", addLibButton);
    v.Field("initGenerateLibContainer", initGenerateLibContainer);
    v.Field("libContainer", libContainer);
    v.Field("initGenerateLibItemObject", initGenerateLibItemObject);
    v.Field("libObject", libObject);
}

}  // namespace LevelEditor
