/*
 * Builds the editor out of templates when the scene object is created, and wires it up before any
 * of its hooks can run. OnCreate clones the panels and the editor under an inactive holder,
 * attaches each panel at its path, sets the reference fields listed as links, connects the button
 * messages, and only then releases the editor into the scene. Links are set through the
 * components' own Reflect, with a visitor that changes a single field. The message tables map
 * names to member functions of the controller and the terrain panel. OpenProject separately
 * chooses the data store that the controller works on.
 */
#include "leveleditor/scene/LevelEditorScene.h"

#include <memory>
#include <utility>

#include "engine/Fields.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/assets/Resources.h"
#include "engine/assets/Template.h"
#include "engine/io/Files.h"
#include "leveleditor/PathManager.h"
#include "leveleditor/data/LevelEditorDataManager.h"
#include "leveleditor/panels/LevelBaseSettingManager.h"
#include "leveleditor/panels/TerrainSettingManager.h"
#include "leveleditor/scene/LevelEditorManager.h"

namespace LevelEditor {

// Opens the project whose asset paths lie in the Assets folder below the given one. The static
// pointer owns the store for the rest of the program or until the next call.
void LevelEditorScene::OpenProject(const std::string& folder) {
    static std::unique_ptr<LevelEditorDataManager> store;
    store = std::make_unique<LevelEditorDataManager>(EditorPaths(engine::files::Combine(folder, "Assets")),
                                                     folder);
    // Must directly follow the assignment, which has just destroyed the previous store; the
    // manager holds only a plain pointer. References taken from the earlier store's data are no
    // longer valid either.
    LevelEditorManager::UseData(store.get());
}

// The names are the messages ConnectMessages registers on the controller, so they must match what
// the buttons send. Only functions without arguments fit this table.
const std::vector<LevelEditorScene::Operation>& LevelEditorScene::TopBarOperations() {
    using M = LevelEditorManager;
    static const std::vector<Operation> operations = {
        {"NewLevel", &M::NewLevel},
        {"SaveLevel", &M::SaveLevel},
        {"DeleteLevel", &M::DeleteLevel},
        {"RunLevel", &M::RunLevel},
        {"FirstLevel", &M::FirstLevel},
        {"LastLevel", &M::LastLevel},
        {"PrevLevel", &M::PrevLevel},
        {"NextLevel", &M::NextLevel},
        {"ShowTerrainSettingPanel", &M::ShowTerrainSettingPanel},
        {"ShowBaseSettingPanel", &M::ShowBaseSettingPanel},
        {"ShowGenerateLibPanel", &M::ShowGenerateLibPanel},
        {"ShowBossSkillEditPanel", &M::ShowBossSkillEditPanel}};
    return operations;
}

// Works like the top bar table, but each command runs on the terrain panel that received the
// message.
const std::vector<LevelEditorScene::Command>& LevelEditorScene::TerrainCommands() {
    using T = TerrainSettingManager;
    static const std::vector<Command> commands = {{"OnEditChipClick", &T::OnEditChipClick},
                                                  {"ClearTransport", &T::ClearTransport},
                                                  {"ClearCover", &T::ClearCover},
                                                  {"AddGenerateLib", &T::AddGenerateLib},
                                                  {"ClearGenerateLib", &T::ClearGenerateLib},
                                                  {"AddBlock", &T::AddBlock},
                                                  {"ClearBlock", &T::ClearBlock},
                                                  {"AddSurface", &T::AddSurface},
                                                  {"ClearSurface", &T::ClearSurface}};
    return commands;
}

// Expects the panels to be attached already, since it searches the editor's children for them. The
// handlers capture a Ref and test it, so a message that arrives after its target is gone does
// nothing.
void LevelEditorScene::ConnectMessages(engine::GameObject& editor) {
    if (auto* manager = editor.GetComponent<LevelEditorManager>())
        for (const Operation& operation : TopBarOperations())
            manager->OnMessage(operation.name, [manager = engine::Ref<LevelEditorManager>(manager),
                                                op = operation.op](const std::string&) {
                if (manager) (manager.get()->*op)();
            });
    // The base settings' edit-skill button has no handler in its panel: the controller shows the skill panel.
    if (auto* manager = editor.GetComponent<LevelEditorManager>())
        for (LevelBaseSettingManager* panel : editor.GetComponentsInChildren<LevelBaseSettingManager>(true))
            panel->OnMessage("ShowBossSkillEditPanel",
                             [manager = engine::Ref<LevelEditorManager>(manager)](const std::string&) {
                                 if (manager) manager.get()->ShowBossSkillEditPanel();
                             });
    for (TerrainSettingManager* panel : editor.GetComponentsInChildren<TerrainSettingManager>(true))
        for (const Command& command : TerrainCommands())
            panel->OnMessage(command.name, [panel = engine::Ref<TerrainSettingManager>(panel),
                                            op = command.op](const std::string&) {
                if (panel) (panel.get()->*op)();
            });
}

namespace {

// Sets the reference field `name` (a top-level field) and leaves every other field as it is.
class LinkSetter final : public engine::FieldVisitor {
public:
    // The name is kept as a view, so the string passed in must outlive the setter. SetLink keeps
    // it as a local beside the link it reads from.
    LinkSetter(std::string_view name, engine::GameObject& target) : m_name(name), m_target(target) {}
    // Together the two flags separate the failures: found without fits means the field exists but
    // the target has the wrong type, and neither means there is no such field.
    bool found = false;
    bool fits = false;
    // Presents the visitor as one that supplies values, which is what lets Reflect take the new
    // reference; the empty Visit overloads leave plain fields as they were.
    bool Reading() const override { return true; }
    void Visit(std::string_view, bool&) override {}
    void Visit(std::string_view, int64_t&) override {}
    void Visit(std::string_view, double&) override {}
    void Visit(std::string_view, std::string&) override {}
    void Visit(std::string_view, engine::Vec4&) override {}
    // The field may want the object itself or one of its components. The object is tried first,
    // then its components in order, and the first that passes isA is stored. The field is
    // untouched when nothing fits.
    void VisitRef(std::string_view name, engine::Object*& o, const std::type_info&, IsA isA) override {
        if (name != m_name) return;
        found = true;
        if (isA(&m_target)) {
            o = &m_target;
            fits = true;
            return;
        }
        for (size_t i = 0; i < m_target.ComponentCount() && !fits; ++i)
            if (isA(m_target.ComponentAt(i))) {
                o = m_target.ComponentAt(i);
                fits = true;
            }
    }
    // Refusing lists and records keeps the search at the top level, so a nested field with the
    // same name is not matched.
    bool BeginList(std::string_view, size_t&) override { return false; }
    void EndList() override {}
    bool BeginRecord(std::string_view) override { return false; }
    void EndRecord() override {}

private:
    std::string_view m_name;
    engine::GameObject& m_target;
};

}  // namespace

// Resolves both paths inside the editor, finds the component by its type name and points the field
// at the target. Each failure is logged and returns false; OnCreate ignores the result and goes on
// with the next link.
bool LevelEditorScene::SetLink(engine::GameObject& editor, const Link& link) {
    auto at = [&](const std::string& path) {
        // An empty path or a dot means the editor object itself.
        return path.empty() || path == "." ? &editor : editor.Find(path);
    };
    const std::string what = "LevelEditorScene: the link " + link.object + " " + link.component + "." +
                             link.field + " -> " + link.ref;
    engine::GameObject* object = at(link.object);
    engine::GameObject* target = at(link.ref);
    if (!object || !target) {
        engine::log::Error(what + ": the editor has no " + (object ? link.ref : link.object));
        return false;
    }
    engine::Component* component = nullptr;
    // Stops at the first match, so with two components of one type on an object only the first can
    // be linked.
    for (size_t i = 0; i < object->ComponentCount() && !component; ++i)
        if (object->ComponentAt(i)->TypeName() == link.component) component = object->ComponentAt(i);
    if (!component) {
        engine::log::Error(what + ": no such component");
        return false;
    }
    LinkSetter setter(link.field, *target);
    component->Reflect(setter);
    if (!setter.fits)
        engine::log::Error(what + (setter.found ? ": the object does not fit the field" : ": no such field"));
    return setter.fits;
}

void LevelEditorScene::Part::Reflect(engine::FieldVisitor& v) {
    // The quoted names are the keys of the stored scene data and must stay as they are. The member
    // has a trailing underscore because template is a C++ keyword.
    v.Field("template", template_);
    v.Field("parent", parent);
}

void LevelEditorScene::Link::Reflect(engine::FieldVisitor& v) {
    v.Field("object", object);
    v.Field("component", component);
    v.Field("field", field);
    v.Field("ref", ref);
}

void LevelEditorScene::Reflect(engine::FieldVisitor& v) {
    v.Field("editor", editor);
    v.Field("panels", panels);
    v.Field("links", links);
}

void LevelEditorScene::OnCreate() {
    auto* editorTemplate = engine::resources::Load<engine::Template>(editor);
    if (!editorTemplate) {
        engine::log::Error("LevelEditorScene: no template " + editor);
        return;
    }
    // Everything is cloned under an inactive holder, so no hook runs before the editor is whole.
    engine::GameObject* holder = engine::GameObject::Create("LevelEditorParts", nullptr, false);
    // Remembers which part each clone came from. The pointers refer to elements of panels, so that
    // list must not change until the loop below is done.
    std::vector<std::pair<engine::GameObject*, const Part*>> placed;
    for (const Part& part : panels) {
        auto* t = engine::resources::Load<engine::Template>(part.template_);
        if (!t) {
            engine::log::Error("LevelEditorScene: no template " + part.template_);
            continue;
        }
        placed.emplace_back(t->Instantiate(holder), &part);
    }
    engine::GameObject* root = editorTemplate->Instantiate(holder);
    for (auto [object, part] : placed) {
        // Paths are looked up after the earlier panels were attached, so a part can be placed
        // inside one listed before it but not inside one listed after it.
        engine::GameObject* parent = part->parent.empty() ? root : root->Find(part->parent);
        if (!parent) {
            engine::log::Error("LevelEditorScene: " + part->template_ + ": the editor has no " +
                               part->parent);
            engine::DestroyImmediate(object);
            continue;
        }
        object->SetParent(parent, false);
    }
    // Links come after all panels are in place, because either end of a link may lie inside a
    // panel.
    for (const Link& link : links)
        SetLink(*root, link);
    ConnectMessages(*root);
    // Leaving the inactive holder is what brings the editor to life, so links and messages must be
    // complete by now. The holder is destroyed afterwards, as it would otherwise take the editor
    // with it.
    root->SetParent(nullptr, false);
    engine::DestroyImmediate(holder);
}

}  // namespace LevelEditor
