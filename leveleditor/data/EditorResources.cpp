#include "leveleditor/data/EditorResources.h"

#include "engine/Errors.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/TextAsset.h"
#include "engine/io/Files.h"
#include "engine/text/Text.h"

namespace LevelEditor {

EditorResources::EditorResources(std::string appDataPath) : m_appDataPath(std::move(appDataPath)) {}

std::optional<std::string> EditorResources::LoadTextAsset(std::string_view bundle,
                                                          std::string_view asset) const {
    if (asset.empty() || asset.find('/') != std::string_view::npos ||
        asset.find('\\') != std::string_view::npos || asset.find('\0') != std::string_view::npos ||
        asset == "." || asset == "..")
        throw engine::ArgumentError("not an asset name: \"" + std::string(asset) + "\"");
    std::string folder = engine::files::JoinInside(m_appDataPath, bundle);  // refuses what leaves the folder
    if (!engine::files::FolderExists(folder)) return std::nullopt;
    // A name with its extension names that file only: the bundle would also take "level_1.txt" for a missing
    // "level_1.json".
    if (asset.find('.') != std::string_view::npos) {
        bool found = false;
        for (const std::string& file : engine::files::ListFiles(folder))
            found = found || engine::text::EqualsIgnoreCase(engine::files::FileName(file), asset);
        if (!found) return std::nullopt;
    }
    engine::AssetBundle* b = engine::AssetBundle::OpenFolder(folder);
    std::optional<std::string> text;
    try {
        // A folder bundle keeps what it loaded while open elsewhere: drop it, so the file is read as it is
        // now.
        b->UnloadUnusedAssets();
        if (auto* t = b->Load<engine::TextAsset>(asset)) text = t->Text();
        b->UnloadUnusedAssets();
    } catch (...) {
        b->Unload(true);
        throw;
    }
    b->Unload(true);
    return text;
}

}  // namespace LevelEditor
