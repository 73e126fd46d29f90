#pragma once
// The editor scene with a boss catalogue and a 6 x 6 level with the boss switch on, for the boss panels'
// tests: boss types 7 "Dragon" (2 x 2), 3 "Imp" (1 x 1) and 4 "Slime" (1 x 1), the trigger event types 11
// "Hit" and 12 "Turn". Tests add library entries, placements and skills to `level` before Open.
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "leveleditor/panels/BossLibManager.h"
#include "leveleditor/panels/BossLibObjectItem.h"
#include "leveleditor/panels/BossSetting.h"
#include "leveleditor/panels/BossSkillEventObjectItem.h"
#include "leveleditor/panels/TypeSelectManager.h"
#include "leveleditor/tests/EditorSceneFixture.h"

namespace leveltest {

class BossPanels : public EditorScene {
protected:
    void SetUp() override {
        EditorScene::SetUp();
        WriteCatalogue("boss_type_info_config.json",
                       R"([{"id": 7, "type": "dragon", "size": {"x": 2, "y": 2}, "display_name": "Dragon"},
                           {"id": 3, "type": "imp", "size": {"x": 1, "y": 1}, "display_name": "Imp"},
                           {"id": 4, "type": "slime", "size": {"x": 1, "y": 1}, "display_name": "Slime"}])");
        WriteCatalogue(
            "boss_skill_event_type.xml",
            "<list><type id=\"11\" display_name=\"Hit\"/><type id=\"12\" display_name=\"Turn\"/></list>");
        level.bossInfoConfig->hasBoss = true;
    }
    void OpenLevel() {
        WriteLevel(level);
        Open();
        Click("Editor/Top/ShowTerrainSettingPanel");  // the placement control follows the terrain settings
    }

    // A library entry of a boss type, as the dialog makes them.
    static std::shared_ptr<BossLibObjectConfig> Entry(int id, const std::string& name, int bossTypeId) {
        auto entry = std::make_shared<BossLibObjectConfig>();
        entry->id = id;
        entry->name = name;
        entry->bossTypeId = bossTypeId;
        entry->type = bossTypeId == 7 ? "dragon" : "imp";
        return entry;
    }
    static std::shared_ptr<BossObjectConfig> Placement(int libId, std::vector<Coord> coords) {
        auto placement = std::make_shared<BossObjectConfig>();
        placement->libId = libId;
        placement->coords = std::move(coords);
        return placement;
    }

    LevelEditor::BossLibManager& Library() { return *LevelEditor::BossLibManager::instance.get(); }
    LevelEditor::TypeSelectManager& Picker() { return *LevelEditor::TypeSelectManager::instance.get(); }
    BossInfoConfig& Bosses() { return *Level().bossInfoConfig; }
    // Chooses the picker's button with that key.
    void Pick(const std::string& key) {
        const auto& keys = Picker().Keys();
        auto at = std::find(keys.begin(), keys.end(), key);
        ASSERT_NE(at, keys.end()) << key << " is not offered";
        Click("Editor/TypeSelect/container/Type_" + std::to_string(at - keys.begin()));
    }
    static engine::Vec2 Position(engine::GameObject& o) {
        return engine::ui::RectTransform::Of(o)->AnchoredPosition();
    }
    static float Height(const engine::Ref<engine::ui::RectTransform>& container) {
        return container->SizeDelta().y;
    }

    LevelConfig level{1, 1, 6, 6};
};

}  // namespace leveltest
