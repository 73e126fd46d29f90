/*
 * Serves sprites by name from a map filled on demand. Static callers reach the map through
 * GetSprite, which asks instance() for the registered component and then its Sprite method.
 * OnCreate registers the component and OnDestroyed withdraws it if it is still the registered one.
 */
#include "leveleditor/panels/LevelEditorContentManager.h"

#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/assets/Sprite.h"
#include "leveleditor/board/EditorSprites.h"
#include "leveleditor/data/LevelEditorDataManager.h"
#include "leveleditor/scene/LevelEditorManager.h"

namespace LevelEditor {
namespace {

engine::Ref<LevelEditorContentManager> s_instance;

}  // namespace

LevelEditorContentManager* LevelEditorContentManager::instance() {
    // Covers a call made before OnCreate has registered the component; while none is found, the
    // search is repeated at each call.
    if (!s_instance) s_instance = engine::scene::FindFirst<LevelEditorContentManager>();
    if (!s_instance) engine::log::Error(kNoInstance);
    return s_instance.get();
}

engine::Sprite* LevelEditorContentManager::GetSprite(const std::string& name) {
    LevelEditorContentManager* manager = instance();
    return manager ? manager->Sprite(name) : nullptr;
}

void LevelEditorContentManager::OnCreate() {
    s_instance = this;
    m_Sprites.clear();
    LevelEditorManager::Data().LoadChipColorConfigs();
}

void LevelEditorContentManager::OnDestroyed() {
    if (s_instance.get() == this) s_instance = nullptr;
}

engine::Sprite* LevelEditorContentManager::Sprite(const std::string& name) {
    // An entry whose Ref has become empty counts as missing, so the sprite is loaded again and the
    // entry replaced.
    if (auto it = m_Sprites.find(name); it != m_Sprites.end() && it->second) return it->second.get();
    engine::Sprite* sprite = EditorSprites::Load(name);  // null with the warning "<name> not found"
    if (sprite) m_Sprites[name] = sprite;
    return sprite;
}

}  // namespace LevelEditor
