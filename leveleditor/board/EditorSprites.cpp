/*
 * Resolves a sprite name to a sprite. Load checks the name, asks the replacement source when one
 * is set and the folder bundle otherwise, and warns when the result is null. All of it works on
 * one process-wide Cache, which SetSource overwrites.
 */
#include "leveleditor/board/EditorSprites.h"

#include "engine/Log.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/Sprite.h"
#include "leveleditor/data/LevelEditorDataManager.h"
#include "leveleditor/scene/LevelEditorManager.h"

namespace LevelEditor {
namespace {

struct Cache {
    EditorSprites::Source source;
    engine::Ref<engine::AssetBundle> folder;
};

Cache& TheCache() {
    static Cache cache;
    return cache;
}

bool PlainName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (char c : name)
        if (c == '/' || c == '\\' || c == '\0') return false;
    return true;
}

engine::Sprite* FromFolder(const std::string& name) {
    Cache& cache = TheCache();
    try {
        // Opened on the first request and then reused. When opening throws, the folder stays null,
        // so the next request tries again.
        if (!cache.folder)
            cache.folder = engine::AssetBundle::OpenFolder(LevelEditorManager::Data().Paths().appDataPath +
                                                           "/" + EditorSprites::kBundle);
        engine::AssetBundle* bundle = cache.folder.get();
        return bundle ? bundle->Load<engine::Sprite>(name) : nullptr;
    } catch (const std::exception&) {
        return nullptr;  // no folder, or a file that is not a sprite: reported as not found
    }
}

}  // namespace

engine::Sprite* EditorSprites::Load(const std::string& name) {
    Cache& cache = TheCache();
    engine::Sprite* sprite = nullptr;
    // A set source is called outside the try block of FromFolder, so its exceptions reach the
    // caller.
    if (PlainName(name)) sprite = cache.source ? cache.source(name) : FromFolder(name);
    if (!sprite) engine::log::Warning(name + " not found");
    return sprite;
}

void EditorSprites::SetSource(Source source) {
    Cache& cache = TheCache();
    cache.source = std::move(source);
    cache.folder = nullptr;
}

}  // namespace LevelEditor
