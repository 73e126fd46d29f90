#pragma once
// LevelEditor::LevelEditorScene: puts the editor scene together from built-in templates when the scene loads
// (the scene file Scenes/LevelEditor.json names them, docs/formats.md "Built-in templates and scenes of the
// application package"): the editor template ("LevelEditor/Editor": the canvas with the board, the top bar,
// the cell and overlay templates, the message overlay, and the controller on its root) and one template per
// panel, each placed under a path of the editor. The panels are cloned before the editor, so their
// components are older than the controller's: the controller, on the editor's root, is created first (its
// creation loads the catalogues and levels) and has its first frame last, after the panels have filled their
// lists. Then the links are set: reference fields that point from one template into another (a panel at the
// rows it clones under "Templates"), which no template file can hold. Buttons name their component's
// operations as engine messages: the top bar's the controller's ("NewLevel", "SaveLevel", ...), the terrain
// settings' commands the panel's ("AddBlock", ...), the base settings' edit-skill button the controller's
// "ShowBossSkillEditPanel" through its panel; ConnectMessages registers them.
//
// OpenProject makes the editor work on a project folder of the designer's: levels, twins, sprites and
// catalogue bundles below <folder>/Assets (its application data folder), the XML catalogues below
// <folder>/Assets/Editor/LevelEditor/Config/Editor (read from <folder> as its working directory). Without it
// the editor works on the application data folder. Main thread only.
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/GameObject.h"

namespace LevelEditor {

class LevelEditorManager;
class TerrainSettingManager;

class LevelEditorScene : public engine::Component {
public:
    struct Part {
        std::string template_;  // a built-in template path ("LevelEditor/Panels/RailwaySetting")
        std::string parent;     // the path below the editor's root it is placed under ("" for the root)
        void Reflect(engine::FieldVisitor& v);
    };

    // A reference field set once every part is placed: the field `field` of the first component of type
    // `component` on the object `object` gets the object at `ref` (or its first component that fits the
    // field); both paths are below the editor's root ("" the root itself).
    struct Link {
        std::string object;
        std::string component;
        std::string field;
        std::string ref;
        void Reflect(engine::FieldVisitor& v);
    };

    // The top bar's buttons, by name, and the controller's operation each one runs.
    struct Operation {
        const char* name;
        void (LevelEditorManager::*op)();
    };
    static const std::vector<Operation>& TopBarOperations();
    // The terrain settings panel's command buttons' messages and the operation each one runs.
    struct Command {
        const char* name;
        void (TerrainSettingManager::*op)();
    };
    static const std::vector<Command>& TerrainCommands();
    // Registers the messages the buttons below `editor` send: the top bar's on the controller on the root,
    // the base settings' "ShowBossSkillEditPanel" (run by the controller) on every base settings panel, the
    // commands on every terrain settings panel.
    static void ConnectMessages(engine::GameObject& editor);
    // Sets one link in the tree of `editor`; false, with an engine error naming it, when it cannot.
    static bool SetLink(engine::GameObject& editor, const Link& link);

    std::string editor = "LevelEditor/Editor";
    std::vector<Part> panels;
    std::vector<Link> links;

    // The project folder the editor scene works on from now on (before the scene loads).
    static void OpenProject(const std::string& folder);

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void OnCreate() override;
};

}  // namespace LevelEditor
