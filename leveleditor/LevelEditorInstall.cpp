#include "leveleditor/LevelEditorInstall.h"

#include "engine/GameObject.h"
#include "engine/physics2d/Physics2D.h"
#include "leveleditor/board/BigBlockItem.h"
#include "leveleditor/board/BossChessBoardItem.h"
#include "leveleditor/board/CoverItem.h"
#include "leveleditor/board/RailwaySetting.h"
#include "leveleditor/board/RailwayTransportSetting.h"
#include "leveleditor/board/SeparatorItem.h"
#include "leveleditor/board/SeparatorSetting.h"
#include "leveleditor/board/TerrainItem.h"
#include "leveleditor/panels/BossLibManager.h"
#include "leveleditor/panels/BossLibObjectItem.h"
#include "leveleditor/panels/BossSetting.h"
#include "leveleditor/panels/BossSkillEditManager.h"
#include "leveleditor/panels/BossSkillEventObjectItem.h"
#include "leveleditor/panels/BossSkillObjectItem.h"
#include "leveleditor/panels/ChipObjectItem.h"
#include "leveleditor/panels/ChipObjectLibManager.h"
#include "leveleditor/panels/GenerateLibItem.h"
#include "leveleditor/panels/GenerateLibOjbectItem.h"
#include "leveleditor/panels/GenerateLibSettingManager.h"
#include "leveleditor/panels/InitGenerateLibItem.h"
#include "leveleditor/panels/LevelBaseSettingManager.h"
#include "leveleditor/panels/LevelEditorContentManager.h"
#include "leveleditor/panels/LevelTargetItem.h"
#include "leveleditor/panels/PropertyItem.h"
#include "leveleditor/panels/TerrainGenerateLibItem.h"
#include "leveleditor/panels/TerrainSettingManager.h"
#include "leveleditor/panels/TypeItem.h"
#include "leveleditor/panels/TypeSelectManager.h"
#include "leveleditor/scene/LevelEditorManager.h"
#include "leveleditor/scene/LevelEditorScene.h"
#include "leveleditor/scene/TipsManager.h"

namespace LevelEditor {

void InstallLevelEditor() {
    engine::RegisterComponent<LevelEditorManager>();
    engine::RegisterComponent<TipsManager>();
    engine::RegisterComponent<TerrainItem>();
    engine::RegisterComponent<RailwayTransportSetting>();
    engine::RegisterComponent<BigBlockItem>();
    engine::RegisterComponent<CoverItem>();
    engine::RegisterComponent<BossChessBoardItem>();
    engine::RegisterComponent<SeparatorItem>();

    // The type picker, the sprite cache and the rows the panels build their lists from.
    engine::RegisterComponent<TypeSelectManager>();
    engine::RegisterComponent<LevelEditorContentManager>();
    engine::RegisterComponent<PropertyItem_Enum>();
    engine::RegisterComponent<PropertyItem_Int>();
    engine::RegisterComponent<PropertyItem_Float>();
    engine::RegisterComponent<TypeItem>();
    // The terrain settings' railway and separator sub-panels.
    engine::RegisterComponent<RailwaySetting>();
    engine::RegisterComponent<SeparatorSetting>();
    // The scene file's composer, and the cell template's hit area.
    engine::RegisterComponent<LevelEditorScene>();
    engine::RegisterComponent<engine::BoxCollider2D>();

    // The boss panels: the boss library dialog with its entry and trigger event rows, the placement control.
    engine::RegisterComponent<BossLibManager>();
    engine::RegisterComponent<BossLibObjectItem>();
    engine::RegisterComponent<BossSkillEventObjectItem>();
    engine::RegisterComponent<BossSetting>();

    // The chip object library dialog and its rows.
    engine::RegisterComponent<ChipObjectLibManager>();
    engine::RegisterComponent<ChipObjectItem>();

    // The boss skill panel and its rows.
    engine::RegisterComponent<BossSkillEditManager>();
    engine::RegisterComponent<BossSkillObjectItem>();

    // The terrain settings panel and its generate library rows.
    engine::RegisterComponent<TerrainSettingManager>();
    engine::RegisterComponent<TerrainGenerateLibItem>();

    // The base settings panel and its goal rows; the generate library panel with its colour toggles,
    // library rows and entry rows.
    engine::RegisterComponent<LevelBaseSettingManager>();
    engine::RegisterComponent<LevelTargetItem>();
    engine::RegisterComponent<GenerateLibSettingManager>();
    engine::RegisterComponent<InitGenerateLibItem>();
    engine::RegisterComponent<GenerateLibItem>();
    engine::RegisterComponent<GenerateLibOjbectItem>();
}

}  // namespace LevelEditor
