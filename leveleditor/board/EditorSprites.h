#pragma once
// LevelEditor::EditorSprites: the editor's road to its sprite bundle "Editor/LevelEditor/Sprite", read as the
// folder <application data>/Editor/LevelEditor/Sprite (the editor's folder-backed mode, so sprites added by
// a designer are seen without a bundle build). It stands where the editor loads a sprite through the
// resource manager: the rail sprites load here each time a cell is drawn, every other sprite through the
// content manager's cache (LevelEditorContentManager::GetSprite). A name that does not load, or that is not
// a plain name (empty, "..", a slash or backslash, NUL), gives null and the warning "<name> not found"; such
// a name never reaches the file system. Tests put a source of their own in place (SetSource). Main thread
// only.
#include <functional>
#include <string>

namespace engine {
class Sprite;
}

namespace LevelEditor {

class EditorSprites {
public:
    static constexpr const char* kBundle = "Editor/LevelEditor/Sprite";

    // Makes the sprite of a (checked) name, or null when there is none.
    using Source = std::function<engine::Sprite*(const std::string& name)>;

    // The sprite of that name from the source (the folder bundle unless SetSource gave another); null with
    // the warning when there is none.
    static engine::Sprite* Load(const std::string& name);

    // Replaces the source (an empty one restores the folder bundle, opened again at its next use).
    static void SetSource(Source source);
};

}  // namespace LevelEditor
