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
#include "leveleditor/scene/LevelEditorManager.h"

namespace LevelEditor {

void LevelEditorScene::OpenProject(const std::string& folder) {
    static std::unique_ptr<LevelEditorDataManager> store;
    store = std::make_unique<LevelEditorDataManager>(EditorPaths(engine::files::Combine(folder, "Assets")),
                                                     folder);
    LevelEditorManager::UseData(store.get());
}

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

void LevelEditorScene::Part::Reflect(engine::FieldVisitor& v) {
    v.Field("template", template_);
    v.Field("parent", parent);
}

void LevelEditorScene::Reflect(engine::FieldVisitor& v) {
    v.Field("editor", editor);
    v.Field("panels", panels);
}

void LevelEditorScene::OnCreate() {
    auto* editorTemplate = engine::resources::Load<engine::Template>(editor);
    if (!editorTemplate) {
        engine::log::Error("LevelEditorScene: no template " + editor);
        return;
    }
    // Everything is cloned under an inactive holder, so no hook runs before the editor is whole.
    engine::GameObject* holder = engine::GameObject::Create("LevelEditorParts", nullptr, false);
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
        engine::GameObject* parent = part->parent.empty() ? root : root->Find(part->parent);
        if (!parent) {
            engine::log::Error("LevelEditorScene: " + part->template_ + ": the editor has no " +
                               part->parent);
            engine::DestroyImmediate(object);
            continue;
        }
        object->SetParent(parent, false);
    }
    if (auto* manager = root->GetComponent<LevelEditorManager>())
        for (const Operation& operation : TopBarOperations())
            manager->OnMessage(operation.name, [manager = engine::Ref<LevelEditorManager>(manager),
                                                op = operation.op](const std::string&) {
                if (manager) (manager.get()->*op)();
            });
    root->SetParent(nullptr, false);
    engine::DestroyImmediate(holder);
}

}  // namespace LevelEditor
