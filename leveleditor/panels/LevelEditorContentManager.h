#pragma once
// LevelEditor::LevelEditorContentManager: the editor scene's sprite cache. Every view of the editor takes its
// sprites by name through GetSprite: a name is loaded once from the editor's sprite bundle (EditorSprites)
// and kept for the life of the content manager; a name that does not load gives null and the warning
// "<name> not found" on every call, so a sprite a designer adds later is still found. When it is created the
// content manager also reads the chip colours of the editor catalogues. Main thread only.
#include <string>
#include <unordered_map>

#include "engine/Component.h"
#include "engine/Object.h"

namespace engine {
class Sprite;
}

namespace LevelEditor {

class LevelEditorContentManager : public engine::Component {
public:
    static constexpr const char* kNoInstance =
        "LevelEditorContentManager: the scene needs one active LevelEditorContentManager";

    // The content manager registered at its creation, else the first active one of the scene (registered
    // then); null, with the engine error kNoInstance, when the scene has none.
    static LevelEditorContentManager* instance();

    // The sprite of that name from the cache of instance(), loaded and cached when missing; null when it
    // does not load (the warning "<name> not found") or when there is no content manager (the error line).
    static engine::Sprite* GetSprite(const std::string& name);

protected:
    void OnCreate() override;
    void OnDestroyed() override;

private:
    engine::Sprite* Sprite(const std::string& name);

    std::unordered_map<std::string, engine::Ref<engine::Sprite>> m_Sprites;
};

}  // namespace LevelEditor
