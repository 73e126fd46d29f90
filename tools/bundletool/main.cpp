// bundletool: makes and lists asset bundles (docs/formats.md, "Asset bundles").
//
//   bundletool pack SRC_DIR OUT_BUNDLE [--name NAME]
//   bundletool list BUNDLE
//   bundletool manifest DEPS_FILE OUT_BUNDLE
//
// Exit status: 0 done, 1 bad input (the message says what and where), 2 wrong use of the command line.
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Errors.h"
#include "engine/assets/AssetSource.h"
#include "engine/assets/BundleBuilder.h"
#include "engine/io/Files.h"

namespace {

constexpr const char* kUsage =
    "usage: bundletool <command> [arguments]\n"
    "\n"
    "commands:\n"
    "  pack SRC_DIR OUT_BUNDLE [--name NAME]\n"
    "      Packs every file below SRC_DIR into one bundle. The asset name is the file name without its\n"
    "      extension; the kind comes from the extension or from a side file <file>.meta.\n"
    "  list BUNDLE\n"
    "      Prints one line per asset: name, kind and stored size in bytes, separated by tabs.\n"
    "  manifest DEPS_FILE OUT_BUNDLE\n"
    "      Writes the manifest bundle from a dependency list (one \"bundle: dependency ...\" per line).\n"
    "\n"
    "Run \"bundletool <command> --help\" for one command. Exit status: 0 done, 1 bad input, 2 wrong use.\n";

constexpr const char* kPackHelp =
    "usage: bundletool pack SRC_DIR OUT_BUNDLE [--name NAME]\n"
    "\n"
    "Packs every file below SRC_DIR (sub-folders included) into the bundle OUT_BUNDLE, written atomically.\n"
    "Asset name: the file name without its last extension (\"Launch.prefab\" is \"Launch\"). Kind by "
    "extension:\n"
    "  .txt .bytes .json .xml .csv .lua .md .html .yaml .yml  TextAsset    .prefab  Template\n"
    "  .png .jpg .jpeg  Texture2D    .sprite  Sprite    .spriteatlas  SpriteAtlas    .wav  AudioClip\n"
    "  .video  VideoClip    .anim  AnimationClip    .controller  AnimatorController    .mat  Material\n"
    "  .shader  Shader    .font  Font    .asset  ResourceAsset\n"
    "A side file <file>.meta (JSON) may set {\"kind\": \"...\"} and, for a picture, add a sprite of it:\n"
    "  {\"sprite\": {\"rect\": [x, y, w, h], \"pivot\": [0.5, 0.5], \"pixelsPerUnit\": 100}}.\n"
    "Every asset is checked to decode. --name records the bundle's name in its index.\n";

constexpr const char* kListHelp =
    "usage: bundletool list BUNDLE\n"
    "\n"
    "Prints each asset of the bundle on a line of its own: name, kind and stored size in bytes, separated "
    "by\n"
    "tabs, in the bundle's order. A file that is not a bundle of this format is an error.\n";

constexpr const char* kManifestHelp =
    "usage: bundletool manifest DEPS_FILE OUT_BUNDLE\n"
    "\n"
    "Writes the manifest bundle (the asset \"AssetBundleManifest\") from DEPS_FILE, which lists one bundle "
    "per\n"
    "line with its direct dependencies:\n"
    "  # comment\n"
    "  ui_main: common fonts\n"
    "  common:\n"
    "  fonts: common\n"
    "Names are lower-cased. Every dependency must be listed as a bundle; cycles are allowed.\n";

int Usage(const std::string& message) {
    std::fprintf(stderr, "bundletool: %s\n\n%s", message.c_str(), kUsage);
    return 2;
}

bool WantsHelp(const std::vector<std::string>& args) {
    for (const std::string& a : args)
        if (a == "--help" || a == "-h") return true;
    return false;
}

int Pack(const std::vector<std::string>& args) {
    std::vector<std::string> positional;
    std::string name;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--name") {
            if (i + 1 >= args.size()) return Usage("pack: --name needs a value");
            name = args[++i];
        } else if (args[i].size() > 1 && args[i][0] == '-') {
            return Usage("pack: unknown option " + args[i]);
        } else {
            positional.push_back(args[i]);
        }
    }
    if (positional.size() != 2) return Usage("pack needs SRC_DIR and OUT_BUNDLE");
    engine::bundles::BundleWriter w = engine::bundles::PackFolder(positional[0], name);
    w.Write(positional[1]);
    std::printf("packed %zu assets into %s\n", w.Count(), positional[1].c_str());
    return 0;
}

int List(const std::vector<std::string>& args) {
    if (args.size() != 1) return Usage("list needs BUNDLE");
    engine::Bytes bytes = engine::files::ReadAllBytes(args[0]);
    engine::BundleSource bundle(std::move(bytes), args[0]);
    for (const engine::SourceEntry& e : bundle.Index().assets)
        std::printf("%s\t%s\t%llu\n", e.name.c_str(), engine::KindName(e.kind),
                    static_cast<unsigned long long>(e.size));
    return 0;
}

int Manifest(const std::vector<std::string>& args) {
    if (args.size() != 2) return Usage("manifest needs DEPS_FILE and OUT_BUNDLE");
    auto list = engine::bundles::ParseDependencyList(engine::files::ReadAllText(args[0]));
    engine::bundles::ManifestBundle(list).Write(args[1]);
    std::printf("wrote the manifest of %zu bundles into %s\n", list.size(), args[1].c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return Usage("no command given");
    std::string command = args[0];
    args.erase(args.begin());
    if (command == "--help" || command == "-h" || command == "help") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    struct Command {
        const char* name;
        const char* help;
        int (*run)(const std::vector<std::string>&);
    };
    const Command commands[] = {
        {"pack", kPackHelp, Pack}, {"list", kListHelp, List}, {"manifest", kManifestHelp, Manifest}};
    for (const Command& c : commands) {
        if (command != c.name) continue;
        if (WantsHelp(args)) {
            std::fputs(c.help, stdout);
            return 0;
        }
        try {
            return c.run(args);
        } catch (const engine::Error& e) {
            std::fprintf(stderr, "bundletool %s: %s\n", c.name, e.what());
            return 1;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "bundletool %s: %s\n", c.name, e.what());
            return 1;
        }
    }
    return Usage("unknown command \"" + command + "\"");
}
