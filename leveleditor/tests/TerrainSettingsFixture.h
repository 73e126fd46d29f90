#pragma once
// The editor scene with the terrain settings panel on a level whose cells are all on (but those named), the
// cover templates and chip objects the panel's tests use, and the designer's actions on the panel: select
// cells by clicking them, pick a key in the open picker, type into a field.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "leveleditor/data/LevelJsonFile.h"
#include "leveleditor/panels/TerrainSettingManager.h"
#include "leveleditor/panels/TypeSelectManager.h"
#include "leveleditor/tests/EditorSceneFixture.h"

namespace leveltest {

inline const std::string kPanel = "Editor/Panels/TerrainSetting/";
inline const std::string kContent = kPanel + "ContentSetting/";

class TerrainSettings : public EditorScene {
protected:
    void SetUp() override {
        EditorScene::SetUp();
        WriteCatalogue("chip_info_config.xml",
                       "<list><chip name=\"Empty\" display_name=\"Empty\"/>"
                       "<chip name=\"step_number_can\" display_name=\"Can\"/></list>");
        WriteCatalogue("cover_object_config.json",
                       R"([{"id": 11, "display_name": "one", "size": {"x": 1, "y": 1}},
                           {"id": 12, "display_name": "wide", "size": {"x": 2, "y": 1}},
                           {"id": 13, "display_name": "tall", "size": {"x": 1.9, "y": 2}},
                           {"id": 14, "display_name": "square", "rotation": 90, "type": "moss",
                            "size": {"x": 2, "y": 2}},
                           {"id": 15, "display_name": "long", "size": {"x": 3, "y": 1}}])");
    }

    // A w x h level, every cell on except those listed; chip objects 0 "Empty" and 5 "Can" (a step can of
    // 7 steps). `edit` changes the level before it is written.
    void OpenLevel(int w, int h, std::vector<Coord> off = {},
                   const std::function<void(LevelConfig&)>& edit = {}) {
        LevelConfig level(1, 1, w, h);
        auto can = std::make_shared<ChipObjectConfig>();
        can->id = 5;
        can->name = "Can";
        can->config->type = "step_number_can";
        can->config->ps.Set("const_step_count", "7");
        level.chips.push_back(can);
        for (int x = 0; x < w; ++x)
            for (int y = 0; y < h; ++y) {
                if (std::find(off.begin(), off.end(), Coord{x, y}) != off.end()) continue;
                auto r = std::make_shared<GroundTerrainConfig>();
                r->type = "ground";
                r->c = {x, y};
                level.gts.push_back(r);
            }
        if (edit) edit(level);
        WriteLevel(level);
        Open();
        Click("Editor/Top/ShowTerrainSettingPanel");  // a level shown brings the base settings in front
    }
    void Select(const std::vector<Coord>& cells) {
        for (size_t i = 0; i < cells.size(); ++i)
            ClickCell(cells[i].x, cells[i].y, i > 0);
    }
    std::string Saved() { return LevelEditor::LevelJsonFile::Write(Level()); }
    LevelEditor::TerrainSettingManager& Panel() { return *LevelEditor::TerrainSettingManager::instance(); }
    LevelEditor::TypeSelectManager& Picker() { return *LevelEditor::TypeSelectManager::instance.get(); }
    // Picks the choice with that key in the open picker.
    void Pick(const std::string& key) {
        const auto& keys = Picker().Keys();
        auto at = std::find(keys.begin(), keys.end(), key);
        ASSERT_NE(at, keys.end()) << key;
        Click("Editor/TypeSelect/container/Type_" + std::to_string(at - keys.begin()));
    }
    bool On(const std::string& path) { return ui.Object(path).GetComponent<engine::ui::Toggle>()->IsOn(); }
    std::string Caption(const std::string& path) { return Text(path + "/Text"); }
    void TypeSteps(const std::string& text) {
        ASSERT_TRUE(ui.Type(kContent + "stepCount/stepCountInputField", text)) << ui.Why();
        Frames(1);
    }
};

}  // namespace leveltest
