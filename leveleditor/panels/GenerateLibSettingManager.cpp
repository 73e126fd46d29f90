/*
 * Runs the panel that lists the level's generate libraries and, beside them, one item per chip
 * colour. Both lists are rebuilt from the level data rather than patched: the old rows are
 * dropped, the container is resized and new rows are cloned and bound. Adding or removing a
 * library changes the current level first and then rebuilds the library list. Library rows reach
 * the panel through the static instance, which is set while the panel exists.
 */
#include "leveleditor/panels/GenerateLibSettingManager.h"

#include "engine/Fields.h"
#include "engine/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "leveleditor/data/LevelEditorDataManager.h"
#include "leveleditor/panels/GenerateLibItem.h"
#include "leveleditor/panels/InitGenerateLibItem.h"
#include "leveleditor/panels/RowList.h"
#include "leveleditor/scene/LevelEditorManager.h"

namespace LevelEditor {

engine::Ref<GenerateLibSettingManager> GenerateLibSettingManager::instance;

// Keeps the listener's handle so that OnDestroyed can take it off the button; 0 means that none
// was added.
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
    // Clears the static only if it still points here, so a panel created later keeps its
    // registration.
    if (instance.get() == this) instance = nullptr;
}

// Only changes the order among siblings; the lists are not rebuilt, so call Refresh when the data
// has changed.
void GenerateLibSettingManager::Show() {
    Owner().SetAsLastSibling();
}

void GenerateLibSettingManager::Refresh() {
    RefreshInitGenerateLib();
    RefreshGenerateLib();
}

// Centres each item in a slot kColorStep wide: three colours give a width of 3 steps and items at
// 0.5, 1.5 and 2.5 steps.
void GenerateLibSettingManager::RefreshInitGenerateLib() {
    RowList::DropAll(m_InitGenerateLibItems);
    engine::ui::RectTransform* container = initGenerateLibContainer.get();
    if (!container) return;
    const std::vector<ChipColorConfig> colors = LevelEditorManager::Data().ChipColorConfigs();
    RowList::ResetSize(container, {kColorStep * static_cast<float>(colors.size()), 0});
    for (size_t i = 0; i < colors.size(); ++i) {
        auto* row =
            RowList::CloneRow<InitGenerateLibItem>(initGenerateLibItemObject.get(), container, i,
                                                   {kColorStep * static_cast<float>(i) + kColorStep / 2, 0});
        if (!row) continue;
        row->Init(colors[i]);
        m_InitGenerateLibItems.emplace_back(row);
    }
}

// Drops the old rows before checking for a level, so with no current level the list ends up empty
// instead of showing stale libraries.
void GenerateLibSettingManager::RefreshGenerateLib() {
    RowList::DropAll(m_LibItems);
    engine::ui::RectTransform* container = libContainer.get();
    LevelConfig* level = LevelEditorManager::Data().currentLevel.get();
    if (!container || !level) return;
    // A copy of the list, which also keeps the records alive while their rows are bound, even if
    // the level's own list changes.
    const std::vector<std::shared_ptr<GenerateLibConfig>> libs = level->gls;
    RowList::ResetSize(container, {0, kLibStep * static_cast<float>(libs.size()) + kLibExtra});
    // Places rows by library index, so one that can't be cloned leaves its slot empty and later
    // rows keep their places.
    for (size_t i = 0; i < libs.size(); ++i) {
        auto* row = RowList::CloneRow<GenerateLibItem>(libObject.get(), container, i,
                                                       {0, -kLibStep * static_cast<float>(i) - kLibTop});
        if (!row) continue;
        row->Init(libs[i]);
        m_LibItems.emplace_back(row);
    }
}

// Names the new library after its id, so id 3 gives "3". If type 1 is not in the catalogue,
// binding the row during the refresh replaces it with the first catalogue id.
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
    // Holds the record by its own pointer, since its id is still needed after the level's list has
    // let go of it and the row may be dropped.
    const std::shared_ptr<GenerateLibConfig> lib = row->libConfig;
    std::erase(level->gls, lib);
    // Told after the erase, so the manager's handler already sees the level without this library.
    // The refresh comes last because it drops the row whose button started the removal.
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
