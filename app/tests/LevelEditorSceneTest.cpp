// The level editor as the program ships it: the package's scene list names it, its scene file puts the editor
// together from the package's templates (which are what the tool editorscene writes from the editor's scene
// builder) and opens it on a designer's project folder with the board drawn, its panels wired, and gamehost
// runs it with --editor.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/tests/SampleFixture.h"
#include "engine/Log.h"
#include "engine/Player.h"
#include "engine/Scene.h"
#include "engine/assets/ImageCodec.h"
#include "engine/assets/Resources.h"
#include "engine/device/Device.h"
#include "engine/io/Files.h"
#include "engine/ui/Graphic.h"
#include "leveleditor/board/TerrainItem.h"
#include "leveleditor/data/LevelConfig.h"
#include "leveleditor/data/LevelJsonFile.h"
#include "leveleditor/panels/BossLibManager.h"
#include "leveleditor/panels/BossLibObjectItem.h"
#include "leveleditor/panels/BossSkillEditManager.h"
#include "leveleditor/panels/ChipObjectItem.h"
#include "leveleditor/panels/ChipObjectLibManager.h"
#include "leveleditor/panels/GenerateLibItem.h"
#include "leveleditor/panels/GenerateLibSettingManager.h"
#include "leveleditor/panels/LevelEditorContentManager.h"
#include "leveleditor/panels/TypeSelectManager.h"
#include "leveleditor/scene/LevelEditorManager.h"
#include "leveleditor/scene/LevelEditorScene.h"
#include "testkit/BackgroundProgram.h"
#include "testkit/Command.h"
#include "testkit/TempFolder.h"
#include "testkit/UiDriver.h"
#include "testkit/VirtualDisplay.h"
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
    engine::files::WriteAllText(
        config + "boss_type_info_config.json",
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

// The panels the scene file adds reach their components and the rows they clone: the terrain settings (its
// own handlers, a command sent as an engine message) with the chip object library it opens, the base settings
// with the boss library and the boss skill panel they open, and the generate library panel.
TEST_F(ShippedEditor, TheShippedPanelsAreWired) {
    engine::resources::RegisterBuiltInScenes(player->Scenes());
    LevelEditor::LevelEditorScene::OpenProject(project);
    Boot("LevelEditor");
    const std::string terrain = "Editor/Panels/TerrainSetting/";
    const std::string base = "Editor/Panels/LevelBaseSetting/";
    Click("Editor/Top/ShowTerrainSettingPanel");  // a level shown brings the base settings in front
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

    // The chip edit button opens the chip object library, whose new objects are rows of its own template.
    ASSERT_TRUE(LevelEditor::ChipObjectLibManager::instance);
    LevelEditor::ChipObjectLibManager& chips = *LevelEditor::ChipObjectLibManager::instance.get();
    Click(terrain + "ContentSetting/EditChip");
    ASSERT_TRUE(chips.IsShown());
    const size_t chipCount = Level().chips.size();
    Click("Editor/ChipObjectLib/addChipObjectButton");
    Click("Editor/TypeSelect/container/Type_0");
    EXPECT_EQ(Level().chips.size(), chipCount + 1);
    ASSERT_EQ(chips.ChipObjectItems().size(), Level().chips.size());
    EXPECT_EQ(chips.ChipObjectItems().back()->Owner().Parent()->Name(), "chipObjectContainer");
    Click("Editor/ChipObjectLib/closeButton");
    EXPECT_FALSE(chips.IsShown());

    // The base settings come from the top bar; their boss button opens the boss library.
    ASSERT_TRUE(LevelEditor::BossLibManager::instance);
    LevelEditor::BossLibManager& library = *LevelEditor::BossLibManager::instance.get();
    EXPECT_FALSE(library.IsShown());
    Click("Editor/Top/ShowBaseSettingPanel");
    Click(base + "bttnEditBoss");
    ASSERT_TRUE(library.IsShown());
    Click("Editor/BossLib/bttnAddBoss");
    Click("Editor/TypeSelect/container/Type_0");
    ASSERT_EQ(Level().bossInfoConfig->bossLib.size(), 1u);
    EXPECT_EQ(Level().bossInfoConfig->bossLib[0]->bossTypeId, 7);
    EXPECT_EQ(Text("Editor/BossLib/settingPanel/inputFieldDisplayName"), "Dragon");
    ASSERT_EQ(library.BossObjectList().size(), 1u);
    EXPECT_EQ(library.BossObjectList()[0]->Owner().Parent()->Name(), "bossListContainer");
    Click("Editor/BossLib/bttnClose");
    EXPECT_FALSE(library.IsShown());

    // The base settings' skill button brings the boss skill panel to the front, whose skills are rows.
    Click(base + "bttnEditSkill");
    ASSERT_TRUE(LevelEditor::BossSkillEditManager::instance);
    LevelEditor::BossSkillEditManager& skills = *LevelEditor::BossSkillEditManager::instance.get();
    engine::GameObject& area = *skills.Owner().Parent();
    EXPECT_EQ(area.Child(area.ChildCount() - 1), &skills.Owner());
    Click("Editor/Panels/BossSkillEdit/bttnAddSkill");
    ASSERT_EQ(Level().bossInfoConfig->skillLib.size(), 1u);
    EXPECT_TRUE(
        ui.Exists("Editor/Panels/BossSkillEdit/skillsView/skillsContainer/BossSkillObjectItem_0/"
                  "inputFieldName"));

    // The generate library panel adds a library row of its template.
    Click("Editor/Top/ShowGenerateLibPanel");
    Click("Editor/Panels/GenerateLibSetting/addLibButton");
    ASSERT_EQ(Level().gls.size(), 1u);
    ASSERT_TRUE(LevelEditor::GenerateLibSettingManager::instance);
    ASSERT_EQ(LevelEditor::GenerateLibSettingManager::instance->LibItems().size(), 1u);
    EXPECT_TRUE(
        ui.Exists("Editor/Panels/GenerateLibSetting/libList/libContainer/GenerateLibItem_0/"
                  "itemList/itemContainer"));
    EXPECT_FALSE(log.Contains("Error")) << "no link or template left out";
}

// The package's editor templates and scene file are generated: a builder changed without running the tool
// fails here.
TEST(ShippedEditorFiles, AreWhatTheToolWritesFromTheBuilder) {
    testkit::CommandResult r =
        testkit::RunCommand(testkit::ShellQuoted(Program("editorscene")) + " --check " +
                            testkit::ShellQuoted(Source("app")) + " 2>&1");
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

// The editor used by hand: gamehost --window on a virtual display shows the very frame a headless run writes
// with --screenshot, a mouse click on the top bar's Save saves the shown level into the project, and the end
// of the window (SIGTERM reaches it as a close) ends the run as a quit.
TEST_F(ShippedEditor, InAWindowTheEditorShowsTheHeadlessFrameAndTakesAClick) {
    using namespace std::chrono_literals;
    // Where Save is on the program's screen: the same scene in this process, on the same default device.
    engine::resources::RegisterBuiltInScenes(player->Scenes());
    LevelEditor::LevelEditorScene::OpenProject(project);
    Boot("LevelEditor");
    const engine::Vec2 save = ui.PressPoint("Editor/Top/SaveLevel");
    const int width = engine::Device().screenWidth, height = engine::Device().screenHeight;

    auto run = [&](const std::string& data, std::vector<std::string> more) {
        std::vector<std::string> args = {Program("gamehost"),
                                         "--app",
                                         Package(),
                                         "--data",
                                         root / data,
                                         "--editor",
                                         project,
                                         "--scene",
                                         "LevelEditor",
                                         "--screenshot",
                                         root / (data + ".png"),
                                         "--at-frame",
                                         "30"};
        args.insert(args.end(), more.begin(), more.end());
        return args;
    };
    testkit::CommandResult headless;
    {
        std::string command;
        for (const std::string& a : run("headless", {"--frames", "30", "--fixed-step", "0.02"}))
            command += testkit::ShellQuoted(a) + " ";
        headless = testkit::RunCommand(command + "2>&1");
    }
    ASSERT_EQ(headless.status, 3) << headless.out;
    const engine::image::Picture expected =
        engine::image::Decode(engine::files::ReadAllBytes(root / "headless.png"));
    ASSERT_EQ(expected.width, width);

    testkit::VirtualDisplay display(width, height, root / "xvfb.log");
    std::vector<std::string> env = {"DISPLAY=" + display.Name(), "SDL_VIDEODRIVER=x11"};
#if defined(__SANITIZE_ADDRESS__)
    // The window library loads the desktop's D-Bus client, which keeps a few allocations for good and is
    // unloaded before the leak check, so they cannot be told apart from ours by a suppression. The headless
    // run above checks the same program for leaks; this one only for what the window shows.
    const char* asan = std::getenv("ASAN_OPTIONS");
    env.push_back(std::string("ASAN_OPTIONS=") + (asan ? std::string(asan) + ":" : "") + "detect_leaks=0");
#endif
    testkit::BackgroundProgram host(run("window", {"--seconds", "120", "--window"}), root / "window.log",
                                    env);
    const std::string lua = project + "/Assets/Lua/Config/Match/Level/level_1.lua";
    auto waitFor = [&](const std::string& file) {
        for (int i = 0; i < 3000 && !engine::files::FileExists(file) && host.Running(); ++i)
            std::this_thread::sleep_for(10ms);
        return engine::files::FileExists(file);
    };
    ASSERT_TRUE(waitFor(root / "window.png")) << host.Output();
    std::this_thread::sleep_for(200ms);  // a few frames more: the editor stands still by now

    // The window covers the screen of its own size; the display's row 0 is the picture's top.
    const testkit::ScreenPicture shown = display.Capture(root / "screen.xwd");
    ASSERT_EQ(shown.width, width);
    ASSERT_EQ(shown.height, height);
    int differing = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const engine::Color32 a = shown.At(x, y);
            const engine::Color32 b = expected.pixels[static_cast<size_t>(height - 1 - y) * width + x];
            differing += a.r != b.r || a.g != b.g || a.b != b.b;
        }
    EXPECT_EQ(differing, 0) << "pixels of the window differ from the headless frame";

    EXPECT_FALSE(engine::files::FileExists(lua));
    ASSERT_EQ(display.Xdotool({"mousemove", std::to_string(static_cast<int>(save.x)),
                               std::to_string(height - 1 - static_cast<int>(save.y)), "click", "1"}),
              0);
    EXPECT_TRUE(waitFor(lua)) << host.Output();
    EXPECT_EQ(host.Stop(), 0) << host.Output();
    EXPECT_NE(host.Output().find("quit by the game"), std::string::npos) << host.Output();
}

}  // namespace
