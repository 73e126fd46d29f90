/*
 * Sets up what the editor scene depends on before it boots, and takes it apart again after the
 * test. SetUp makes the folders and store, resets the device onto them, writes the catalogues and
 * installs the sprite source, store and Lua recorder through static setters; the scene is
 * registered last. Open boots it, so level files and replaced catalogues must be on disk before
 * that call. TearDown drops the player first and the static hooks after it. Levels reach the
 * editor only as files, written by WriteLevel, unless a test puts one into the store directly.
 */
#pragma once
// The editor scene for one test (LevelEditor::EditorSceneBuilder) over a fresh authoring tree
// (EditorFolderTest), with the catalogues an editor needs, worked through the editor driver
// (testkit::EditorDriver). Every sprite name resolves to a small sprite of that name, so tests read which
// sprite a view shows by name. RunLevel's Lua calls are recorded.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Player.h"
#include "engine/Scene.h"
#include "engine/assets/Asset.h"
#include "engine/assets/Sprite.h"
#include "engine/device/Device.h"
#include "engine/input/Input.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "leveleditor/board/BigBlockItem.h"
#include "leveleditor/board/BossChessBoardItem.h"
#include "leveleditor/board/CoverItem.h"
#include "leveleditor/board/EditorSprites.h"
#include "leveleditor/board/RailwayTransportSetting.h"
#include "leveleditor/board/SeparatorItem.h"
#include "leveleditor/board/TerrainItem.h"
#include "leveleditor/data/LevelJsonFile.h"
#include "leveleditor/scene/EditorSceneBuilder.h"
#include "leveleditor/scene/LevelEditorManager.h"
#include "leveleditor/scene/LuaCalls.h"
#include "leveleditor/scene/TipsManager.h"
#include "leveleditor/tests/EditorFolderFixture.h"
#include "testkit/UiDriver.h"
#include "testkit/leveleditor/EditorDriver.h"

namespace leveltest {

// A ground or railway record of a level file being written, at (x, y).
inline std::shared_ptr<GroundTerrainConfig> Ground(LevelConfig& level, int x, int y) {
    auto r = std::make_shared<GroundTerrainConfig>();
    r->type = "ground";
    r->c = {x, y};
    // The level and the caller share the record, so a test can set further fields through the
    // returned pointer until the level is written.
    level.gts.push_back(r);
    return r;
}

// Railway records go into rts, apart from the ground records in gts; dir is stored as given,
// without a range check.
inline std::shared_ptr<RailwayTerrainConfig> Rail(LevelConfig& level, int x, int y, int dir) {
    auto r = std::make_shared<RailwayTerrainConfig>();
    r->type = "railway";
    r->c = {x, y};
    r->dir = dir;
    level.rts.push_back(r);
    return r;
}

// RunLevel's calls, in order: "set <key>=<value>" and "call <name>(<args>)".
class RecordingLuaCalls : public LevelEditor::LuaCalls {
public:
    // The result of CallGlobal. A test sets it to false to play a missing Lua state; calls are
    // recorded either way.
    bool hasState = true;
    std::vector<std::string> calls;
    void SetSetting(const std::string& key, const std::string& value) override {
        calls.push_back("set " + key + "=" + value);
    }
    bool CallGlobal(const std::string& name, const std::vector<std::string>& args) override {
        std::string joined;
        // The comma goes in only once something has been joined: {"a", "b"} gives "a,b" and
        // {"Match"} gives "Match".
        for (const auto& a : args)
            joined += (joined.empty() ? "" : ",") + a;
        calls.push_back("call " + name + "(" + joined + ")");
        return hasState;
    }
};

// Joins the two halves of a scene test: EditorFolderTest owns the files and the store,
// EditorDriver brings the player and the actions on the booted scene.
class EditorScene : public EditorFolderTest, public testkit::EditorDriver {
protected:
    // Taken from the builder so that pointer positions computed in tests follow the size of the
    // board's cells.
    static constexpr float kCell = LevelEditor::EditorSceneBuilder::kCellSize;

    void SetUp() override {
        // Must come first: the catalogues below need their folder, and UseData needs the store.
        EditorFolderTest::SetUp();
        engine::ResetDevice(root.path());
        engine::Device().screenWidth = 1920;
        engine::Device().screenHeight = 1080;
        WriteCatalogues();
        // Each request makes a new sprite, so a name without a real resource still resolves;
        // compare names, not pointers.
        LevelEditor::EditorSprites::SetSource([](const std::string& name) {
            auto* sprite = engine::NewAsset<engine::Sprite>(nullptr, engine::Rect{0, 0, 40, 8});
            sprite->Name(name);
            return sprite;
        });
        // A plain pointer: the fixture keeps ownership, and TearDown has to clear it before the
        // store is destroyed.
        LevelEditor::LevelEditorManager::UseData(store.get());
        lua = std::make_shared<RecordingLuaCalls>();
        LevelEditor::LevelEditorManager::UseLuaCalls(lua);
        player = std::make_unique<engine::Player>();
        player->Scenes().Register("LevelEditor",
                                  [](engine::Scene&) { LevelEditor::EditorSceneBuilder::Build(); });
    }
    void TearDown() override {
        // The scene goes while the store and the Lua recorder are still installed, so nothing torn
        // down with it finds them missing.
        player.reset();
        LevelEditor::LevelEditorManager::UseData(nullptr);
        LevelEditor::LevelEditorManager::UseLuaCalls(nullptr);
        LevelEditor::EditorSprites::SetSource({});
        engine::ResetDevice();
    }

    // The catalogues every editor test needs; tests overwrite single files before Open.
    void WriteCatalogues() {
        // Empty but well-formed lists. The files must exist, since a missing catalogue can raise
        // the error tip when the editor opens.
        for (const char* key : {"chip_container_info_config", "chip_child_info_config", "block_info_config",
                                "surface_info_config", "level_bg_config"})
            WriteCatalogue(std::string(key) + ".xml", "<list/>");
        // The names match the type strings that Ground and Rail write into their records.
        WriteCatalogue("terrain_info_config.xml",
                       "<list><t name=\"ground\" display_name=\"Ground\"/>"
                       "<t name=\"railway\" display_name=\"Railway\"/></list>");
        WriteCatalogue("chip_info_config.xml", "<list><chip name=\"Empty\" display_name=\"Empty\"/></list>");
        WriteCatalogue("color_info_config.xml",
                       "<list><color name=\"red\" display_name=\"Red\" main_property=\"1,0,0\"/>"
                       "<color name=\"blue\" display_name=\"Blue\" main_property=\"0,0,1\"/></list>");
        for (const char* key : {"generate_type_config", "generate_lib_type_config", "target_type_config",
                                "limitation_type_config", "difficulty_type_config", "boss_skill_event_type",
                                "boss_skill_entity_type", "boss_skill_location_type"})
            WriteCatalogue(std::string(key) + ".xml", "<list><type id=\"1\" display_name=\"One\"/></list>");
        // The order matters: dropdown index 0 is type 1 and index 1 is type 2.
        WriteCatalogue("level_type_config.xml",
                       "<list><type id=\"1\" display_name=\"Normal\"/>"
                       "<type id=\"2\" display_name=\"Activity\"/></list>");
        WriteCatalogue("separator_object_config.json",
                       R"([{"id": 1, "type": "wall", "rotation": 0, "resource": "sep_wall"}])");
    }

    // A level file of type 1 (or 2) as the editor writes it.
    void WriteLevel(const LevelConfig& level) {
        // JsonPath chooses the folder from the level's own type, so t and id must be set before
        // writing.
        engine::files::WriteAllText(JsonPath(level.t, level.id), LevelEditor::LevelJsonFile::Write(level));
    }
    void WriteLevel(int type, int id, int w, int h) { WriteLevel(LevelConfig(type, id, w, h)); }

    // Boots the editor scene and runs its first frame.
    void Open() { Boot("LevelEditor"); }

    // Captures from the fixture's construction on, so messages logged during SetUp and Open can be
    // checked too.
    engine::log::Capture log;
    // Shared with the manager, so a test can read the calls and flip hasState while the scene
    // runs.
    std::shared_ptr<RecordingLuaCalls> lua;
};

}  // namespace leveltest
