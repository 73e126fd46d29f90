// The level editor as the program ships it: the package's scene list names it, its scene file puts the editor
// together from the package's templates (which are what the tool editorscene writes from the editor's scene
// builder) and opens it on a designer's project folder with the board drawn, its panels wired, and gamehost
// runs it with --editor.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/tests/SampleFixture.h"
#include "engine/Log.h"
#include "engine/Player.h"
#include "engine/Scene.h"
#include "engine/assets/Resources.h"
#include "engine/device/Device.h"
#include "engine/io/Files.h"
#include "engine/ui/Graphic.h"
#include "leveleditor/board/TerrainItem.h"
#include "leveleditor/data/LevelConfig.h"
#include "leveleditor/data/LevelJsonFile.h"
#include "leveleditor/panels/BossLibManager.h"
#include "leveleditor/panels/BossLibObjectItem.h"
#include "leveleditor/panels/LevelEditorContentManager.h"
#include "leveleditor/panels/TypeSelectManager.h"
#include "leveleditor/scene/LevelEditorManager.h"
#include "leveleditor/scene/LevelEditorScene.h"
#include "testkit/Command.h"
#include "testkit/TempFolder.h"
#include "testkit/UiDriver.h"
#include "testkit/leveleditor/EditorDriver.h"

namespace {

using namespace sampletest;

// A project folder: the catalogues an editor needs, one sprite and one level with a railway cell.
void WriteProject(const std::string& project) {
    const std::string assets = project + "/Assets/Editor/LevelEditor";
    const std::string config = assets + "/Config/Editor/";
    for (const std::string& folder :
         {config, assets + "/Sprite", assets + "/Config/Level", assets + "/Config/LevelActivity",
          project + "/Assets/Lua/Config/Match/Level", project + "/Assets/Lua/Config/Match/LevelActivity"})
        engine::files::CreateFolder(folder);
    for (const char* key : {"chip_container_info_config", "chip_child_info_config", "block_info_config",
                            "surface_info_config", "level_bg_config", "color_info_config"})
        engine::files::WriteAllText(config + key + ".xml", "<list/>");
    engine::files::WriteAllText(config + "terrain_info_config.xml",
                                "<list><t name=\"ground\" display_name=\"Ground\"/>"
                                "<t name=\"railway\" display_name=\"Railway\"/></list>");
    engine::files::WriteAllText(config + "chip_info_config.xml",
                                "<list><chip name=\"Empty\" display_name=\"Empty\"/></list>");
    engine::files::WriteAllText(config + "level_type_config.xml",
                                "<list><type id=\"1\" display_name=\"Normal\"/></list>");
    engine::files::WriteAllText(config + "boss_type_info_config.json",
                                R"([{"id": 7, "type": "dragon", "size": {"x": 2, "y": 2}, "display_name": "Dragon"}])");
    engine::files::WriteAllText(assets + "/Sprite/tex_terrain_railway_Right.png",
                                engine::files::ReadAllText(Source("app/tests/data/pixel.png")));
    engine::files::WriteAllText(assets + "/Sprite/tex_terrain_railway_Right.png.meta", R"({"sprite": {}})");
    LevelConfig level(1, 1, 3, 2);
    auto rail = std::make_shared<RailwayTerrainConfig>();
    rail->type = "railway";
    rail->c = {1, 0};
    rail->dir = 3;
    level.rts.push_back(rail);
    level.bossInfoConfig->hasBoss = true;
    engine::files::WriteAllText(assets + "/Config/Level/level_1.json",
                                LevelEditor::LevelJsonFile::Write(level));
}

class ShippedEditor : public ::testing::Test, public testkit::EditorDriver {
protected:
    void SetUp() override {
        engine::ResetDevice(root.path());
        engine::Device().dataPath = Package();
        WriteProject(project);
        player = std::make_unique<engine::Player>();
    }
    void TearDown() override {
        player.reset();
        LevelEditor::LevelEditorManager::UseData(nullptr);
        engine::resources::Reset();
        engine::ResetDevice();
    }

    testkit::TempFolder root;
    std::string project = root / "project";
    engine::log::Capture log;
};

TEST_F(ShippedEditor, TheSceneListNamesTheEditor) {
    const std::vector<std::string> names = engine::resources::RegisterBuiltInScenes(player->Scenes());
    EXPECT_EQ(names, (std::vector<std::string>{"Splash", "Login", "LevelEditor"}));
}

TEST_F(ShippedEditor, TheSceneOpensOnTheProjectFolderWithTheBoardDrawn) {
    engine::resources::RegisterBuiltInScenes(player->Scenes());
    LevelEditor::LevelEditorScene::OpenProject(project);
    Boot("LevelEditor");
    EXPECT_EQ(Text("Editor/Top/TotalLevelCount"), "Total: 1");
    EXPECT_EQ(Text("Editor/Top/LevelIndexInput"), "1");
    engine::GameObject* terrain = engine::scene::Find("Editor/Board/Terrain");
    ASSERT_NE(terrain, nullptr);
    std::vector<std::string> cells;
    for (size_t i = 0; i < terrain->ChildCount(); ++i)
        cells.push_back(terrain->Child(i)->Name());
    EXPECT_EQ(cells, (std::vector<std::string>{"Terrain_0x0", "Terrain_0x1", "Terrain_1x0", "Terrain_1x1",
                                               "Terrain_2x0", "Terrain_2x1"}));
    EXPECT_EQ(ui.Sprite("Editor/Board/Terrain/Terrain_1x0/content/terrainIcon"), "tex_terrain_railway_Right");
    EXPECT_TRUE(ui.Exists("Editor/Panels/TerrainSetting/RailwaySetting/setJump"));
    EXPECT_TRUE(ui.Exists("Editor/Panels/TerrainSetting/SeparatorSetting/add_up"));
    EXPECT_TRUE(ui.Exists("Editor/Templates/TypeItem/EditButton"));
    EXPECT_NE(LevelEditor::LevelEditorContentManager::instance(), nullptr);

    // The separator settings open the scene's type picker, which blocks the board until it is closed.
    ClickCell(0, 0);
    Click("Editor/Panels/TerrainSetting/SeparatorSetting/add_up");
    ASSERT_TRUE(LevelEditor::TypeSelectManager::instance);
    EXPECT_TRUE(LevelEditor::TypeSelectManager::instance->IsShown());
    Click("Editor/TypeSelect/closeButton");
    EXPECT_FALSE(LevelEditor::TypeSelectManager::instance->IsShown());

    // The railway settings' template is wired: a direction button turns the selected railway cell.
    ClickCell(1, 0);
    Click("Editor/Panels/TerrainSetting/RailwaySetting/setUp");
    EXPECT_EQ(View(1, 0)->railway()->dir, 1);
    EXPECT_EQ(ui.Sprite("Editor/Board/Terrain/Terrain_1x0/content/terrainIcon"), "") << "no such sprite";

    // The scene's top bar reaches the controller: a new level, saved into the project folder.
    Click("Editor/Top/NewLevel");
    EXPECT_EQ(Text("Editor/Top/TotalLevelCount"), "Total: 2");
    ClickCell(2, 2);
    Key(engine::input::Key::F2);
    EXPECT_TRUE(View(2, 2)->isActive());
    Save();
    EXPECT_FALSE(TipsShown());
    EXPECT_TRUE(engine::files::FileExists(project + "/Assets/Editor/LevelEditor/Config/Level/level_2.json"));
    EXPECT_TRUE(engine::files::FileExists(project + "/Assets/Lua/Config/Match/Level/level_2.lua"));

    // Deleting it removes its file and lists one level again; running a level without a Lua state only warns.
    Delete();
    EXPECT_FALSE(engine::files::FileExists(project + "/Assets/Editor/LevelEditor/Config/Level/level_2.json"));
    EXPECT_EQ(Text("Editor/Top/TotalLevelCount"), "Total: 1");
    EXPECT_EQ(Text("Editor/Top/LevelIndexInput"), "1");
    RunLevel();
    EXPECT_TRUE(log.Contains("RunLevel: no Lua state"));
}

// The panels the scene file adds reach their components: the terrain settings (its own handlers, a command
// sent as an engine message) and the boss library with its rows and the picker.
TEST_F(ShippedEditor, TheShippedPanelsAreWired) {
    engine::resources::RegisterBuiltInScenes(player->Scenes());
    LevelEditor::LevelEditorScene::OpenProject(project);
    Boot("LevelEditor");
    const std::string terrain = "Editor/Panels/TerrainSetting/";
    ClickCell(0, 0);
    EXPECT_EQ(Text(terrain + "terrainCoord"), "(0,0)");
    EXPECT_FALSE(View(0, 0)->isActive());
    SetToggle(terrain + "ActiveToggle", true);
    EXPECT_TRUE(View(0, 0)->isActive());
    ClickCell(1, 0, true);
    EXPECT_EQ(Text(terrain + "terrainCoord"), "--");
    Click(terrain + "ContentSetting/transportSelect");
    EXPECT_EQ(Text(terrain + "ContentSetting/transportText"), "(0,0)==>(1,0)");
    Click(terrain + "ContentSetting/ClearTransport");
    EXPECT_EQ(Text(terrain + "ContentSetting/transportText"), "Set Teleport");
    EXPECT_EQ(View(1, 0)->teleportStart(), (Coord{-1, -1}));

    ASSERT_TRUE(LevelEditor::BossLibManager::instance);
    LevelEditor::BossLibManager& library = *LevelEditor::BossLibManager::instance.get();
    EXPECT_FALSE(library.IsShown());
    library.Show();
    Frames(1);
    Click("Editor/BossLib/bttnAddBoss");
    Click("Editor/TypeSelect/container/Type_0");
    ASSERT_EQ(Level().bossInfoConfig->bossLib.size(), 1u);
    EXPECT_EQ(Level().bossInfoConfig->bossLib[0]->bossTypeId, 7);
    EXPECT_EQ(Text("Editor/BossLib/settingPanel/inputFieldDisplayName"), "Dragon");
    ASSERT_EQ(library.BossObjectList().size(), 1u);
    EXPECT_EQ(library.BossObjectList()[0]->Owner().Parent()->Name(), "bossListContainer");
    EXPECT_FALSE(log.Contains("Error")) << "no link or template left out";
}

// The package's editor templates and scene file are generated: a builder changed without running the tool
// fails here.
TEST(ShippedEditorFiles, AreWhatTheToolWritesFromTheBuilder) {
    testkit::CommandResult r = testkit::RunCommand(testkit::ShellQuoted(Program("editorscene")) +
                                                   " --check " + testkit::ShellQuoted(Source("app")) + " 2>&1");
    EXPECT_EQ(r.status, 0) << r.out << "\nrun build/bin/editorscene app and commit the result";
}

TEST_F(ShippedEditor, GamehostRunsTheEditorOnAProjectFolder) {
    testkit::CommandResult r = testkit::RunCommand(
        testkit::ShellQuoted(Program("gamehost")) + " --app " + testkit::ShellQuoted(Package()) + " --data " +
        testkit::ShellQuoted(root / "data") + " --editor " + testkit::ShellQuoted(project) +
        " --scene LevelEditor --frames 5 --fixed-step 0.02 2>&1");
    EXPECT_EQ(r.status, 3) << r.out;  // the frame limit, before any game Main
    EXPECT_NE(r.out.find("gamehost: 5 frames"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Error"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Exception"), std::string::npos) << r.out;

    testkit::CommandResult missing = testkit::RunCommand(
        testkit::ShellQuoted(Program("gamehost")) + " --app " + testkit::ShellQuoted(Package()) +
        " --editor " + testkit::ShellQuoted(root / "nowhere") + " --scene LevelEditor 2>&1");
    EXPECT_EQ(missing.status, 2) << missing.out;
}

}  // namespace
