#pragma once
// The editor's road to its bundles: folder-backed bundles below the application data folder, so that a
// level just saved is read back at once and a deleted one is gone (the packed bundles of the resource
// manager are built once and would keep serving the old files). Bundle "X/Y" is the folder
// <app data>/X/Y, its name used with its case as given; asset "a" is a file there named "a" plus an
// extension (docs/formats.md, "Asset folders"), and asset "a.json" the file "a.json" alone; ASCII case
// ignored.
//
// Each load reads the file again: nothing is cached between loads. Main thread only, as bundles are.
#include <optional>
#include <string>
#include <string_view>

namespace LevelEditor {

class EditorResources {
public:
    explicit EditorResources(std::string appDataPath);

    // The text of a text asset; none when the bundle's folder or the asset is missing. Bundle and asset names
    // are names, not paths: an empty one, an absolute one, a ".." segment, a backslash or NUL (and a "/" in
    // an asset name) is an engine::ArgumentError, and no file is touched.
    std::optional<std::string> LoadTextAsset(std::string_view bundle, std::string_view asset) const;

    const std::string& AppDataPath() const { return m_appDataPath; }

private:
    std::string m_appDataPath;
};

}  // namespace LevelEditor
