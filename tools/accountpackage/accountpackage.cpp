// accountpackage: the account UI's package as the program ships it, the bundle "com.kovalt.olsdk" that the
// account UI reads through PubABManager, written into the application package's assets (the streaming
// assets, where the bundle is found when the persistent folder has none) as PubUI/com.kovalt.olsdk. It holds
// the root template "OrlanAccount2" in the form AccountTemplate (accountui/templates/AccountTemplate.h), its
// one source, writes; the area-code table "Taiwan" the overseas phone inputs read; the two button pictures
// the template's buttons name, "button_Red_L" and "button_grey", drawn here; and the loading spinner's clip
// and controller, also the template builder's (docs/formats.md, "The account UI's root template").
#include <cstdio>
#include <string>
#include <vector>

#include "accountui/templates/AccountTemplate.h"
#include "app/ProgramInstall.h"
#include "engine/Player.h"
#include "engine/assets/BundleBuilder.h"
#include "engine/assets/ImageCodec.h"
#include "engine/assets/TemplateWriter.h"
#include "engine/io/Files.h"
#include "tools/cli/CommandLine.h"

namespace {

constexpr const char* kUsage = R"(usage: accountpackage [--check] ASSETS

Writes the account UI's package into ASSETS, the application package's assets folder (app/sample/assets),
as PubUI/com.kovalt.olsdk: the root template OrlanAccount2 from the account UI's template builder, the
area-code table Taiwan, the button pictures button_Red_L and button_grey, and the loading spinner's
animation (the clip loading and the controller OLUILoading).

  --check      change nothing; exit 1 when the file differs from what would be written
  --version    the version
  --help       this text

Exit status: 0 done (with --check: the file is current), 1 the file differs or cannot be written, 2 wrong use.
)";

constexpr const char* kBundle = "PubUI/com.kovalt.olsdk";

// The region names of the phone inputs' list and their calling codes, in option order.
constexpr const char* kAreaCodes = R"({"台湾":"+886","香港":"+852","澳门":"+853","中国大陆":"+86"})";

// A button picture: a face of `face` with a one-pixel rim of `rim`, 32 x 16.
engine::Bytes ButtonPicture(engine::Color32 face, engine::Color32 rim) {
    constexpr int w = 32, h = 16;
    std::vector<engine::Color32> pixels(w * h, face);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (x == 0 || y == 0 || x == w - 1 || y == h - 1) pixels[y * w + x] = rim;
    return engine::image::EncodePng(w, h, pixels);
}

engine::Bytes Text(const std::string& s) {
    return engine::Bytes(s.begin(), s.end());
}

engine::Bytes Render() {
    using KVPublic::OlSdk::Plinth::UI::AccountTemplate;
    engine::Player player;
    player.Boot();
    engine::bundles::BundleWriter w("com.kovalt.olsdk");
    w.Add("OrlanAccount2", engine::AssetKind::Template,
          Text(engine::TemplateWriter::Text(AccountTemplate::Json())), "OrlanAccount2.prefab");
    w.Add("Taiwan", engine::AssetKind::TextAsset, Text(kAreaCodes), "Taiwan.txt");
    w.Add(AccountTemplate::kSpinnerClip, engine::AssetKind::AnimationClip,
          Text(AccountTemplate::SpinnerClipJson()), std::string(AccountTemplate::kSpinnerClip) + ".anim");
    w.Add(AccountTemplate::kSpinnerController, engine::AssetKind::AnimatorController,
          Text(AccountTemplate::SpinnerControllerJson()),
          std::string(AccountTemplate::kSpinnerController) + ".controller");
    w.Add("button_Red_L", engine::AssetKind::Texture2D, ButtonPicture({214, 58, 48}, {150, 30, 24}),
          "button_Red_L.png");
    w.Add("button_grey", engine::AssetKind::Texture2D, ButtonPicture({168, 168, 168}, {110, 110, 110}),
          "button_grey.png");
    return w.ToBytes();
}

int Run(const std::string& assets, bool check) {
    cli::CheckFolder(assets);
    const engine::Bytes bytes = Render();
    const std::string path = engine::files::Combine(assets, kBundle);
    if (engine::files::FileExists(path) && engine::files::ReadAllBytes(path) == bytes) return 0;
    if (check) {
        std::fprintf(stderr, "accountpackage: %s differs from the account UI's template builder\n",
                     path.c_str());
        std::fprintf(
            stderr, "accountpackage: run build/bin/accountpackage app/sample/assets and commit the result\n");
        return 1;
    }
    try {
        engine::files::CreateFolder(engine::files::FolderName(path));
        engine::files::WriteAllBytes(path, bytes);
    } catch (const std::exception& e) {
        throw cli::FileError(path, cli::ReasonFor(path, e.what()));
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    cli::CommandLine cl("accountpackage", kUsage);
    bool check = false;
    cl.App().add_flag("--check", check);
    cl.Parse(argc, argv);
    if (cl.Arguments().size() != 1) cl.Fail("give one ASSETS");
    InstallProgram();
    return cl.Run([&] { return Run(cl.Arguments()[0], check); });
}
