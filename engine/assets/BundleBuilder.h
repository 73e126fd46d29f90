#pragma once
// Making bundles (docs/formats.md, "Asset bundles"): from assets given one by one, from a folder of asset
// files, and the manifest bundle from a dependency list. Used by tools/bundletool and by test fixtures; no
// engine objects are made, so it runs without a player.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Bytes.h"
#include "engine/assets/AssetKind.h"

namespace engine::bundles {

class BundleWriter {
public:
    explicit BundleWriter(std::string bundleName = {}) : m_name(std::move(bundleName)) {}

    // Adds an asset in its stored form. `file` is the file name it came from (default: the name); `type` the
    // dotted type of a resource asset. Throws engine::ArgumentError for an empty name or a second asset of
    // the same name (ASCII case ignored) and kind.
    void Add(std::string name, AssetKind kind, Bytes stored, std::string file = {}, std::string type = {});
    size_t Count() const { return m_items.size(); }

    // The bundle's bytes: the index, then one archive entry per asset ("assets/<file>"). Pictures are stored,
    // everything else deflated. The same assets in the same order give the same bytes.
    Bytes ToBytes() const;
    // Writes the bundle atomically (temporary file in the same folder, flushed, renamed over).
    void Write(const std::filesystem::path& out) const;

private:
    struct Item {
        std::string name, file, type, entry;
        AssetKind kind;
        Bytes stored;
    };
    std::string m_name;
    std::vector<Item> m_items;
};

// Every file below a folder, sub-folders included, in path order: the asset name is the file name without
// its last extension, the kind comes from the side file "<file>.meta" or the extension (KindFromFileName),
// and a side file may add a sprite of the texture (docs/formats.md, "Asset folders"). Every asset is checked
// to decode, and sprites, atlases and controllers to name assets of the folder. Throws engine::FormatError
// naming the file at fault (an unknown kind, a picture that does not decode, two assets of one name and
// kind, ...), engine::IoError for a folder that cannot be read. `progress`, when given, is called after each
// file is read and checked, with the files done, the files to pack and the file's size.
using PackProgress = std::function<void(size_t done, size_t total, uint64_t bytes)>;
BundleWriter PackFolder(const std::string& folder, std::string bundleName = {},
                        const PackProgress& progress = {});

// One line of a dependency list: a bundle and its direct dependencies.
struct BundleDependencies {
    std::string bundle;
    std::vector<std::string> dependencies;
};

// The dependency list of `bundletool manifest`: one bundle per line, "name: dependency dependency ...",
// blank lines and lines starting with "#" ignored; names lower-cased. Throws engine::FormatError naming the
// line for a line without ":", a bundle listed twice, or a dependency that is not listed as a bundle.
std::vector<BundleDependencies> ParseDependencyList(std::string_view text);

// The manifest bundle: the one asset "AssetBundleManifest" listing every bundle with its dependencies.
BundleWriter ManifestBundle(const std::vector<BundleDependencies>& bundles);

}  // namespace engine::bundles
