// bundletool: makes and lists asset bundles (docs/formats.md, "Asset bundles").
//
//   bundletool pack SRC_DIR OUT_BUNDLE [--name NAME] [-q]
//   bundletool list BUNDLE
//   bundletool manifest DEPS_FILE OUT_BUNDLE
//
// Exit status: 0 done, 1 bad input (the message says what and where), 2 wrong use of the command line.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "engine/Errors.h"
#include "engine/assets/AssetSource.h"
#include "engine/assets/BundleBuilder.h"
#include "engine/io/Files.h"
#include "tools/cli/CommandLine.h"
#include "tools/cli/Progress.h"

namespace {

// Printed as it stands, both for --help and by main for "help"; CLI11 adds nothing to it, so a new
// command must be written in here by hand as well as in main.
constexpr const char* kUsage =
    "usage: bundletool <command> [arguments]\n"
    "\n"
    "commands:\n"
    "  pack SRC_DIR OUT_BUNDLE [--name NAME] [-q]\n"
    "      Packs every file below SRC_DIR into one bundle. The asset name is the file name without its\n"
    "      extension; the kind comes from the extension or from a side file <file>.meta.\n"
    "  list BUNDLE\n"
    "      Prints one line per asset: name, kind and stored size in bytes, separated by tabs.\n"
    "  manifest DEPS_FILE OUT_BUNDLE\n"
    "      Writes the manifest bundle from a dependency list (one \"bundle: dependency ...\" per line).\n"
    "\n"
    "Run \"bundletool <command> --help\" for one command; \"bundletool --version\" prints the version.\n"
    "Exit status: 0 done, 1 bad input, 2 wrong use.\n";

constexpr const char* kPackHelp =
    "usage: bundletool pack SRC_DIR OUT_BUNDLE [--name NAME] [-q]\n"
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
    "Every asset is checked to decode. --name records the bundle's name in its index. On a terminal,\n"
    "standard error shows the files read so far; -q (--quiet) leaves that out.\n";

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

// Passed to CommandLine and to Progress alike, so that error lines and the progress line start
// with the same word.
constexpr const char* kProgram = "bundletool";

// Parses the arguments left after the command word with a CommandLine of its own, then does the
// work inside cl.Run, so that what PackFolder or Write throws becomes an error line and status 1.
// List and Manifest are built the same way.
int Pack(std::vector<std::string> args) {
    cli::CommandLine cl(kProgram, "pack", kPackHelp);
    std::string name;
    cl.App().add_option("--name", name);
    cl.AddQuiet();
    cl.Parse(std::move(args));
    // Fail exits the process, so the two indexings below are reached only with exactly two
    // arguments present.
    if (cl.Arguments().size() != 2) cl.Fail("pack needs SRC_DIR and OUT_BUNDLE");
    const std::string& src = cl.Arguments()[0];
    const std::string& out = cl.Arguments()[1];
    return cl.Run([&] {
        cli::CheckFolder(src);
        // It lives inside the lambda so that, when packing throws, its destructor erases the
        // progress line before Run's handler prints the error on the same terminal.
        cli::Progress progress(kProgram, cl.Quiet());
        // The callback's first value is ignored because Step keeps its own count, one file for
        // each call. The total is learnt only here, so it is set again each time, and before Step,
        // whose test for the last file compares against it.
        engine::bundles::BundleWriter w =
            engine::bundles::PackFolder(src, name, [&](size_t, size_t total, uint64_t bytes) {
                progress.Total(total);
                progress.Step(bytes);
            });
        // Erased before the write and the closing message, so that neither an error line nor the
        // "packed" line lands behind the progress text.
        progress.Done();
        w.Write(out);
        std::printf("packed %zu assets into %s\n", w.Count(), out.c_str());
        return 0;
    });
}

// Reading and decoding are caught apart, because their messages name the file in different ways
// and the error line should name it once.
int List(std::vector<std::string> args) {
    cli::CommandLine cl(kProgram, "list", kListHelp);
    cl.Parse(std::move(args));
    if (cl.Arguments().size() != 1) cl.Fail("list needs BUNDLE");
    const std::string& path = cl.Arguments()[0];
    return cl.Run([&] {
        engine::Bytes bytes;
        try {
            bytes = engine::files::ReadAllBytes(path);
        } catch (const engine::IoError& e) {
            // The message may still hold the path in quotes; ReportFile passes it through
            // ReasonFor, which cuts that part off.
            throw cli::FileError(path, e.what());
        }
        // An optional lets the bundle be built inside the try block and still be used after it.
        std::optional<engine::BundleSource> bundle;
        try {
            bundle.emplace(std::move(bytes), path);
        } catch (const engine::FormatError& e) {
            // "bundle FILE is not a bundle ...", "bundle FILE is damaged: ...": the line names the file
            // first.
            std::string reason = e.what();
            // The longer lead must come first: "bundle a.bin is damaged: x" becomes "damaged: x",
            // whereas the shorter lead would match too and leave "is damaged: x". A message with
            // neither lead is kept whole.
            for (const std::string& lead : {"bundle " + path + " is ", "bundle " + path + " "})
                if (reason.starts_with(lead)) {
                    reason.erase(0, lead.size());
                    break;
                }
            throw cli::FileError(path, reason);
        }
        for (const engine::SourceEntry& e : bundle->Index().assets)
            std::printf("%s\t%s\t%llu\n", e.name.c_str(), engine::KindName(e.kind),
                        static_cast<unsigned long long>(e.size));
        return 0;
    });
}

// ReadFile throws a FileError of its own for an unreadable list, which passes through this
// handler; only a parse error needs the list's name added here. Failures of the write below are
// outside the try block, so they are not blamed on DEPS_FILE.
int Manifest(std::vector<std::string> args) {
    cli::CommandLine cl(kProgram, "manifest", kManifestHelp);
    cl.Parse(std::move(args));
    if (cl.Arguments().size() != 2) cl.Fail("manifest needs DEPS_FILE and OUT_BUNDLE");
    const std::string& deps = cl.Arguments()[0];
    return cl.Run([&] {
        std::vector<engine::bundles::BundleDependencies> list;
        try {
            list = engine::bundles::ParseDependencyList(cli::ReadFile(deps));
        } catch (const engine::FormatError& e) {
            throw cli::FileError(deps, e.what());
        }
        engine::bundles::ManifestBundle(list).Write(cl.Arguments()[1]);
        std::printf("wrote the manifest of %zu bundles into %s\n", list.size(), cl.Arguments()[1].c_str());
        return 0;
    });
}

}  // namespace

int main(int argc, char** argv) {
    cli::CommandLine cl(kProgram, kUsage);
    // A missing or unknown command exits inside ParseCommand, so one of these four words comes
    // back. A word added here without a branch below would print the usage and exit 0, as "help"
    // does.
    cli::CommandLine::Command command = cl.ParseCommand(argc, argv, {"pack", "list", "manifest", "help"});
    if (command.name == "pack") return Pack(std::move(command.args));
    if (command.name == "list") return List(std::move(command.args));
    if (command.name == "manifest") return Manifest(std::move(command.args));
    std::fputs(kUsage, stdout);
    // The flush is checked because buffered text can fail to reach standard output only now, for
    // instance on a full disk.
    return std::fflush(stdout) == 0 ? 0 : 1;
}
