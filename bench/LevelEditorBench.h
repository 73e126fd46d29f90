/*
 * Provides a large level as plain data and a running editor scene to use it in. FullLevel builds
 * the level in memory from config objects, with Typed as its helper, and needs no Editor. Editor
 * writes the catalogues to disk, hands the store and a sprite source to the level editor's static
 * entry points, and only then boots the scene. As those entry points and the device are shared by
 * the whole process, one Editor should be alive at a time. The two halves agree by name: a type
 * that FullLevel uses, such as "ice", has to stand in the catalogue and in the priority list that
 * Editor writes.
 */
#pragma once
// The editor scene for the level editor's benchmarks, booted over a temporary authoring tree with the
// catalogues a full level needs, and that full level: every cell a ground cell with a chip with a buff and a
// container, three blocks, two surfaces and two flags, except the border, a railway loop with platforms.
#include <map>
#include <memory>
#include <string>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Player.h"
#include "engine/Scene.h"
#include "engine/assets/Asset.h"
#include "engine/assets/Sprite.h"
#include "engine/device/Device.h"
#include "engine/io/Files.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "leveleditor/LevelEditorInstall.h"
#include "leveleditor/PathManager.h"
#include "leveleditor/board/EditorSprites.h"
#include "leveleditor/data/LevelEditorDataManager.h"
#include "leveleditor/scene/EditorSceneBuilder.h"
#include "testkit/TempFolder.h"

namespace benchlevel {

using LevelEditor::LevelEditorDataManager;
using LevelEditor::LevelEditorManager;

// Makes a new object at each call, so no two cells share an entry and changing one leaves the
// others alone.
inline std::shared_ptr<CustomDataConfig> Typed(const std::string& type, PropMap ps = {}) {
    auto r = std::make_shared<CustomDataConfig>();
    r->type = type;
    r->ps = std::move(ps);
    return r;
}

// The side is n, so the border has 4(n - 1) cells and the inside (n - 2) squared: n = 5 gives 16
// railway cells and 9 ground cells. With n of 2 or less there is no ground cell.
inline std::shared_ptr<LevelConfig> FullLevel(int n) {
    auto level = std::make_shared<LevelConfig>(1, 1, n, n);
    auto chip = std::make_shared<ChipObjectConfig>();
    // The chip is listed once in the level; the ground cells refer to it by this id, so the two
    // numbers have to change together.
    chip->id = 1;
    chip->config->type = "simple";
    chip->config->ps.Set(std::string("color"), std::string("2"));
    chip->config->attachs = {Typed("chain")};
    chip->config->containers = {Typed("cage", {{"hp", "3"}})};
    level->chips.push_back(chip);
    for (int x = 0; x < n; ++x)
        for (int y = 0; y < n; ++y) {
            const bool border = x == 0 || y == 0 || x == n - 1 || y == n - 1;
            if (border) {
                auto r = std::make_shared<RailwayTerrainConfig>();
                r->type = "railway";
                r->c = {x, y};
                // Each side takes one value for n - 1 cells, and the order of the tests gives each
                // corner to the side that starts there. For n = 5: 3 at (0..3, 0), 1 at (4, 0..3),
                // 4 at (4..1, 4) and 2 at (0, 4..1).
                r->dir = y == 0       ? (x == n - 1 ? 1 : 3)
                         : x == n - 1 ? (y == n - 1 ? 4 : 1)
                         : y == n - 1 ? (x == 0 ? 2 : 4)
                                      : 2;
                r->CreatePlatform();
                level->rts.push_back(r);
                // A border cell goes into rts alone and gets no ground entry.
                continue;
            }
            auto r = std::make_shared<GroundTerrainConfig>();
            r->type = "ground";
            r->c = {x, y};
            r->p->chip = 1;
            // The priorities written for these are 3, 1 and 2, so the list is not in the order of
            // its priorities.
            r->p->uppers = {Typed("ice", {{"layer", "2"}}), Typed("wood"), Typed("stone")};
            r->p->lowers = {Typed("jelly", {{"level", "1"}}), Typed("moss")};
            r->ps.Set(std::string("pudding"), std::string());
            r->ps.Set(std::string("ladybird"), std::string());
            level->gts.push_back(r);
        }
    return level;
}

// Members are built in this order and destroyed in reverse: root comes first because paths is made
// from it, and so the folder outlives the store and the player.
struct Editor {
    testkit::TempFolder root;
    EditorPaths paths{root / "Assets"};
    std::unique_ptr<LevelEditorDataManager> store;
    std::unique_ptr<engine::Player> player;
    // Being a member, it is in place before the constructor's body runs and so covers the install
    // and the boot.
    engine::log::Capture quiet;

    // The order matters: the device is pointed at the temporary root, the catalogues are on disk
    // before the store is made, and the store and sprite source are set before the scene that uses
    // them is built.
    Editor() {
        LevelEditor::InstallLevelEditor();
        engine::ResetDevice(root.path());
        // Ends with a slash because write appends the file name directly.
        const std::string catalogues = paths.appDataPath + "/Editor/LevelEditor/Config/Editor/";
        for (const std::string& folder :
             {paths.AP_EDITOR_LEVEL_CONFIG, paths.AP_EDITOR_LEVEL_ACTIVITY_CONFIG, paths.AP_LUA_LEVEL_CONFIG,
              paths.AP_LUA_LEVEL_ACITVITY_CONFIG, catalogues})
            engine::files::CreateFolder(folder);
        auto write = [&](const std::string& name, const std::string& text) {
            engine::files::WriteAllText(catalogues + name, text);
        };
        for (const char* key : {"terrain_info_config", "color_info_config", "level_bg_config"})
            write(std::string(key) + ".xml", "<list/>");
        // A main_property names the property that FullLevel sets: color for simple, layer for ice,
        // level for jelly, hp for cage. Types without one get no properties there.
        write("chip_info_config.xml",
              "<list><c name=\"Empty\"/><c name=\"simple\" main_property=\"color\"/></list>");
        write("block_info_config.xml",
              "<list><b name=\"ice\" main_property=\"layer\"/><b name=\"wood\"/><b name=\"stone\"/></list>");
        write("surface_info_config.xml",
              "<list><s name=\"jelly\" main_property=\"level\"/><s name=\"moss\"/></list>");
        write("chip_child_info_config.xml", "<list><c name=\"chain\"/></list>");
        write("chip_container_info_config.xml", "<list><c name=\"cage\" main_property=\"hp\"/></list>");
        write("block_display_priority_config.json", R"({"ice": 3, "wood": 1, "stone": 2})");
        write("surface_display_priority_config.json", R"({"jelly": 2, "moss": 1})");
        write("chip_child_display_priority_config.json", R"({"chain": 1})");
        write("chip_container_display_priority_config.json", R"({"cage": 1})");
        write("level_type_config.xml", "<list><type id=\"1\" display_name=\"Normal\"/></list>");
        store = std::make_unique<LevelEditorDataManager>(paths, root.path());
        // Passes a plain pointer; the store stays owned here and must live until the destructor
        // takes the pointer back.
        LevelEditorManager::UseData(store.get());
        // Like the sprite bundle, the source gives one shared sprite a name (rail sprites are loaded at every
        // draw, the others once through the content manager's cache).
        LevelEditor::EditorSprites::SetSource(
            [sprites = std::make_shared<std::map<std::string, engine::Ref<engine::Sprite>>>()](
                const std::string& name) {
                // For a new name, operator[] adds an empty entry, which is filled through this
                // reference; later calls find the same sprite. The map sits behind a shared_ptr,
                // so copies of the lambda share it.
                engine::Ref<engine::Sprite>& sprite = (*sprites)[name];
                if (!sprite) {
                    sprite = engine::NewAsset<engine::Sprite>(nullptr, engine::Rect{0, 0, 40, 8});
                    sprite->Name(name);
                }
                return sprite.get();
            });
        player = std::make_unique<engine::Player>();
        // The scene has to be registered before Boot asks for it by name.
        player->Scenes().Register("LevelEditor",
                                  [](engine::Scene&) { LevelEditor::EditorSceneBuilder::Build(); });
        player->Boot("LevelEditor");
        // Runs one frame here, so that its work does not fall into what a benchmark measures
        // afterwards.
        player->Step(1.0 / 64);
    }
    // The player goes first, while the store and the sprite source are still set. The store itself
    // is freed after this body, together with the other members, so its pointer is cleared before
    // it could dangle. The device is reset before root is destroyed.
    ~Editor() {
        player.reset();
        LevelEditorManager::UseData(nullptr);
        LevelEditor::EditorSprites::SetSource({});
        engine::ResetDevice();
    }
};

}  // namespace benchlevel
