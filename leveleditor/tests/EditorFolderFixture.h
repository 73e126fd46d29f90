#pragma once
// A fresh authoring tree for one test: the working directory, its application data folder "Assets" with the
// four level folders and the catalogue folders, and a store of the editor over them.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/io/Files.h"
#include "leveleditor/PathManager.h"
#include "leveleditor/data/LevelEditorDataManager.h"
#include "testkit/TempFolder.h"

namespace leveltest {

class EditorFolderTest : public testing::Test {
protected:
    void SetUp() override {
        for (const std::string& folder :
             {paths.AP_EDITOR_LEVEL_CONFIG, paths.AP_EDITOR_LEVEL_ACTIVITY_CONFIG, paths.AP_LUA_LEVEL_CONFIG,
              paths.AP_LUA_LEVEL_ACITVITY_CONFIG, CatalogueFolder()})
            engine::files::CreateFolder(folder);
        store = std::make_unique<LevelEditor::LevelEditorDataManager>(paths, root.path());
    }

    // Where the XML info lists, the type lists and the templates are (one folder in this layout).
    std::string CatalogueFolder() const { return appData + "/Editor/LevelEditor/Config/Editor"; }
    // Where the chip colours are.
    std::string ConfigFolder() const { return appData + "/Editor/LevelEditor/Config"; }
    std::string JsonPath(int type, int id) const {
        return (type == 1 ? paths.AP_EDITOR_LEVEL_CONFIG : paths.AP_EDITOR_LEVEL_ACTIVITY_CONFIG) + "level_" +
               std::to_string(id) + ".json";
    }
    std::string LuaPath(int type, int id) const {
        return (type == 1 ? paths.AP_LUA_LEVEL_CONFIG : paths.AP_LUA_LEVEL_ACITVITY_CONFIG) + "level_" +
               std::to_string(id) + ".lua";
    }
    void WriteCatalogue(const std::string& name, const std::string& text) const {
        engine::files::WriteAllText(CatalogueFolder() + "/" + name, text);
    }
    // The catalogues the level base settings read: limitations, difficulties, goal types and objects,
    // backgrounds.
    void WriteBaseSettingsCatalogues() const {
        WriteCatalogue(
            "limitation_type_config.xml",
            "<list><type id=\"1\" display_name=\"Moves\"/><type id=\"2\" display_name=\"Time\"/></list>");
        WriteCatalogue(
            "difficulty_type_config.xml",
            "<list><type id=\"1\" display_name=\"Easy\"/><type id=\"2\" display_name=\"Hard\"/></list>");
        WriteCatalogue(
            "target_type_config.xml",
            "<list><type id=\"1\" display_name=\"Collect\"/><type id=\"2\" display_name=\"Clear\"/></list>");
        WriteCatalogue(
            "target_object_config.json",
            R"([{"id": 1, "tags": {"kind": "chip"}, "resource": "tex_goal", "display_name": "Goal"},
                {"id": 2, "tags": {"kind": "ice"}, "resource": "tex_ice", "display_name": "Ice"}])");
        WriteCatalogue("level_bg_config.xml",
                       "<list><bg name=\"forest\" display_name=\"Forest\"/><bg name=\"sea\" "
                       "display_name=\"Sea\"/></list>");
    }

    testkit::TempFolder root;
    std::string appData = root / "Assets";
    EditorPaths paths{appData};
    std::unique_ptr<LevelEditor::LevelEditorDataManager> store;
};

}  // namespace leveltest
