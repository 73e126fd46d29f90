#pragma once
// Asset folders for tests: a short description of bundles (their assets and direct dependencies) written out
// as the persistent asset folder the resource manager reads: one bundle file per bundle, named by its name in
// lower case, and the manifest bundle "assetbundles" listing every bundle with its dependencies.
//
//   testkit::AssetFolder abs;                                   // <persistent data>/abs of the current
//   device abs.Bundle("UI_Main").Template("Panel", R"({"children": [{"name": "Title"}]})").Sprite("icon")
//      .DependsOn({"common"});
//   abs.Bundle("common").Text("tips", "hello");
//   abs.Bundle("gone").Missing();                               // listed in the manifest, no file
//   abs.Bundle("broken").Corrupt();                             // a file that is not a bundle
//   abs.Write();
//
// Also: files of the application package's assets (the streaming assets folder) and of the built-in
// resources. Files are replaced by a rename (without a flush to disk: test folders are thrown away), so a
// reader never sees half a file and a test may rewrite a bundle while it is being read.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Bytes.h"
#include "engine/assets/AssetKind.h"

namespace testkit {

class AssetFolder {
public:
    class BundleSpec {
    public:
        explicit BundleSpec(std::string name) : m_name(std::move(name)) {}

        BundleSpec& Text(std::string name, std::string_view text, std::string file = {});
        // A template from its JSON form (docs/formats.md, "Templates"); the root takes the asset name.
        BundleSpec& Template(std::string name, std::string_view json = "{}");
        // A w x h picture.
        BundleSpec& Texture(std::string name, int width = 4, int height = 4);
        // A picture and the sprite of the whole of it, sharing the name.
        BundleSpec& Sprite(std::string name, int width = 4, int height = 4);
        BundleSpec& SpriteAtlas(std::string name, const std::vector<std::string>& sprites);
        // A mono 16-bit clip of `frames` sample frames at 8000 Hz.
        BundleSpec& Audio(std::string name, int frames = 64);
        BundleSpec& Video(std::string name, int width = 16, int height = 9, double length = 1.0);
        BundleSpec& Animation(std::string name, double length = 1.0);
        // A material of a shader asset of the same bundle (named "<name>_shader").
        BundleSpec& Material(std::string name);
        // A timeline asset of that fixed length and no tracks (a resource asset of type
        // engine.timeline.TimelineAsset).
        BundleSpec& Timeline(std::string name, double duration = 2.0);
        // A font: a type the resource manager refuses.
        BundleSpec& Font(std::string name);
        // Any asset in its stored form.
        BundleSpec& Raw(std::string name, engine::AssetKind kind, engine::Bytes stored, std::string file = {},
                        std::string type = {});
        // Direct dependencies, in order (names as given; the manifest lower-cases them).
        BundleSpec& DependsOn(std::vector<std::string> bundles);
        // Listed in the manifest, but no file is written.
        BundleSpec& Missing();
        // The file holds bytes that are not a bundle.
        BundleSpec& Corrupt();

        const std::string& Name() const { return m_name; }

    private:
        friend class AssetFolder;
        struct Item {
            std::string name;
            engine::AssetKind kind;
            engine::Bytes stored;
            std::string file;
            std::string type;
        };
        std::string m_name;
        std::vector<Item> m_items;
        std::vector<std::string> m_dependencies;
        bool m_missing = false;
        bool m_corrupt = false;
    };

    // The folder to write: by default the persistent data folder of the current device facts + "/abs".
    explicit AssetFolder(std::string folder = {});

    // The bundle of that name (made on first mention; bundles are listed in the manifest in that order).
    BundleSpec& Bundle(const std::string& name);
    // Leaves the manifest bundle out.
    AssetFolder& NoManifest();

    // Writes every bundle and the manifest bundle; the folder is made when missing. Returns the folder.
    const std::string& Write() const;
    // The file of a bundle (lower-cased name).
    std::string PathOf(std::string_view bundle) const;
    const std::string& Folder() const { return m_folder; }

    // The bytes of one bundle as Write would write them.
    static engine::Bytes BundleBytes(const BundleSpec& spec);
    // A PNG picture and a WAV clip in their stored forms.
    static engine::Bytes Png(int width, int height, uint8_t seed = 7);
    static engine::Bytes Wav(int frames, int channels = 1, int rate = 8000);

    // A file of the application package's assets (the streaming assets folder of the device facts).
    static std::string WritePackagedAsset(std::string_view name, const engine::Bytes& bytes);
    // A built-in resource file below <data path>/Resources ("MultiLanguage/zh-CN.json").
    static std::string WriteResource(std::string_view relativePath, const engine::Bytes& bytes);

private:
    std::string m_folder;
    std::vector<BundleSpec> m_bundles;
    bool m_manifest = true;
};

}  // namespace testkit
