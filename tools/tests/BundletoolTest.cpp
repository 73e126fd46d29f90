// bundletool run as a user runs it, and its bundles opened by the engine.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Player.h"
#include "engine/assets/AssetBundle.h"
#include "engine/io/Files.h"
#include "testkit/AssetFixtures.h"
#include "testkit/Command.h"
#include "testkit/TempFolder.h"
#include "tools/tests/ToolRun.h"

using namespace engine;

namespace {

using ToolRun = tooltest::ToolResult;

// Runs build/bin/bundletool with the arguments (each quoted for the shell).
ToolRun Tool(const std::vector<std::string>& args, const std::string& scratch) {
    // The arguments are quoted one at a time, so a path with a space in it still reaches the
    // program as one argument.
    std::string command = tooltest::Program("bundletool");
    for (const std::string& a : args)
        command += " " + testkit::ShellQuoted(a);
    return tooltest::RunIn(scratch, command);
}

// The fixture plants a source folder in SetUp but does not pack it: a test that needs the bundle
// calls Pack first, and the others work from their own files. Do runs the tool in the scratch
// folder, and Pack writes the bundle to out, which lies beside src and not inside it, so it is
// never among its own input.
class Bundletool : public assettest::AssetTest {
protected:
    void SetUp() override {
        assettest::AssetTest::SetUp();
        src = dir / "src";
        files::CreateFolder(src + "/ui");
        files::WriteAllText(src + "/LuaConfig.txt", "return {}");
        files::WriteAllText(src + "/Main.lua.bytes", "print('hi')");
        // The size comes back later: 12 by 5 is the sprite's native size, and (11, 4) is the last
        // pixel in the picture.
        files::WriteAllBytes(src + "/ui/button_Red_L.png", assettest::Png(12, 5));
        files::WriteAllText(src + "/ui/button_Red_L.png.meta", R"({"sprite": {"pivot": [0, 0]}})");
        files::WriteAllBytes(src + "/click.wav", assettest::Wav(4410, 1, 44100));
        files::WriteAllText(src + "/tips_item.prefab", R"({"children": [{"name": "Text"}, {"name": "Bg"}]})");
        // The ending .data does not tell the kind, so the .meta beside it names TextAsset. The
        // unknown/readme.rst case further down has no such .meta and is refused.
        files::WriteAllText(src + "/notes.data", "plain text kept as a text asset");
        files::WriteAllText(src + "/notes.data.meta", R"({"kind": "TextAsset"})");
    }
    ToolRun Do(const std::vector<std::string>& args) { return Tool(args, dir.path()); }
    void Pack() {
        // A failed ASSERT leaves only this function, not the test that called it; the tool's error
        // text is printed with it.
        ToolRun r = Do({"pack", src, out});
        ASSERT_EQ(r.status, 0) << r.err;
    }

    // dir must stay declared before out, because members are initialised in the order of
    // declaration and out is built from dir. src is filled in later, by SetUp.
    testkit::TempFolder dir;
    std::string src;
    std::string out = dir / "com.kovalt.baseui";
};

TEST_F(Bundletool, PacksAFolderThatOpensEveryWay) {
    Pack();
    ToolRun list = Do({"list", out});
    ASSERT_EQ(list.status, 0) << list.err;
    // The last column of the listing is the length of the source file, so the sizes are read from
    // the files themselves: "return {}" gives 9 for LuaConfig.
    auto size = [&](const char* file) { return std::to_string(files::Length(src + "/" + file)); };
    // The order is part of the check: the top folder's files come before those of ui, and capitals
    // sort before small letters, so Main.lua precedes click. A name loses only its last ending,
    // which turns Main.lua.bytes into Main.lua. The one PNG gives two rows, its texture and then
    // its sprite, and the .meta files give none. The text stops after the sprite's kind, so the
    // sprite's size is left open.
    std::string expected = "LuaConfig\tTextAsset\t" + size("LuaConfig.txt") + "\n" + "Main.lua\tTextAsset\t" +
                           size("Main.lua.bytes") + "\n" + "click\tAudioClip\t" + size("click.wav") + "\n" +
                           "notes\tTextAsset\t" + size("notes.data") + "\n" + "tips_item\tTemplate\t" +
                           size("tips_item.prefab") + "\n" + "button_Red_L\tTexture2D\t" +
                           size("ui/button_Red_L.png") + "\n" + "button_Red_L\tSprite\t";
    EXPECT_EQ(list.out.substr(0, expected.size()), expected);

    // The names asked for differ on purpose from those listed: another case ("TIPS_ITEM.prefab"),
    // with the ending or without it ("Click"). Each must find the same asset, whichever way the
    // bundle was opened.
    auto check = [&](AssetBundle* b) {
        ASSERT_NE(b, nullptr);
        auto* tips = b->Load<Template>("TIPS_ITEM.prefab");
        ASSERT_NE(tips, nullptr);
        EXPECT_NE(tips->Root().Find("Bg"), nullptr);
        EXPECT_EQ(b->Load<TextAsset>("main.lua.bytes")->Text(), "print('hi')");
        EXPECT_EQ(b->Load<TextAsset>("luaconfig")->Text(), "return {}");
        EXPECT_EQ(b->Load<AudioClip>("Click")->Samples(), 4410);
        auto* sprite = b->Load<Sprite>("button_red_l");
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->NativeSize(), (Vec2{12, 5}));
        // This compares pointers: the sprite must share the texture object that a load by name
        // returns, not hold a second copy.
        EXPECT_EQ(sprite->GetTexture(), b->Load<Texture2D>("button_Red_L.png"));
        EXPECT_EQ(b->Load<Texture2D>("button_red_l")->GetPixel(11, 4), Color32(11, 4, 7, 255));
        EXPECT_EQ(b->Load<AudioClip>("tips_item"), nullptr) << "a type that does not match";
    };
    check(AssetBundle::OpenFile(out));
    check(AssetBundle::OpenMemory(files::ReadAllBytes(out)));
    // The two bundles opened above are still loaded. They are dropped here so that the
    // asynchronous opening starts with none in place.
    AssetBundle::UnloadAll(true);
    auto op = AssetBundle::OpenFileAsync(out);
    // The operation has to be stepped to its end before its bundle is taken.
    StepUntilDone(*op);
    check(op->Bundle());
}

TEST_F(Bundletool, WritesTheManifestBundle) {
    std::string deps = dir / "deps.txt";
    // The dependencies form a ring on purpose: ui_main needs common, common needs base, and base
    // needs ui_main again. UI_Main is written with capitals and asked for in small letters below.
    files::WriteAllText(deps,
                        "# dependencies\nUI_Main: common, fonts\ncommon: base\nfonts:\nbase: ui_main\n");
    std::string manifest = dir / "assetbundles";
    ToolRun r = Do({"manifest", deps, manifest});
    ASSERT_EQ(r.status, 0) << r.err;
    // The 40 characters are the name and the kind, 19 letters each, with a tab after each; the
    // size that follows is not compared.
    EXPECT_EQ(Do({"list", manifest}).out.substr(0, 40), "AssetBundleManifest\tAssetBundleManifest\t");
    AssetBundle* b = AssetBundle::OpenFile(manifest);
    auto* m = b->Load<AssetBundleManifest>("AssetBundleManifest");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->GetDirectDependencies("ui_main"), (std::vector<std::string>{"common", "fonts"}));
    // Direct dependencies come first and deeper ones after them: common and fonts, then base,
    // which is reached through common. The ring leads back to ui_main, but a bundle is not listed
    // among its own dependencies, and the walk must still end.
    EXPECT_EQ(m->GetAllDependencies("ui_main"), (std::vector<std::string>{"common", "fonts", "base"}));
    EXPECT_EQ(m->GetAllDependencies("base"), (std::vector<std::string>{"ui_main", "common", "fonts"}));
}

TEST_F(Bundletool, HelpForEveryCommand) {
    for (std::vector<std::string> args : std::vector<std::vector<std::string>>{
             {"--help"}, {"pack", "--help"}, {"list", "--help"}, {"manifest", "--help"}}) {
        ToolRun r = Do(args);
        EXPECT_EQ(r.status, 0) << args[0];
        EXPECT_NE(r.out.find("usage: bundletool"), std::string::npos) << args[0];
    }
}

TEST_F(Bundletool, BadInputExitsWithAClearMessage) {
    Pack();
    // A zip archive keeps its directory at the end, so the first 100 bytes alone cannot be opened
    // as one.
    files::WriteAllText(dir / "truncated", files::ReadAllText(out).substr(0, 100));
    files::WriteAllText(dir / "deps-bad.txt", "ui_main common\n");
    files::WriteAllText(dir / "deps-unknown.txt", "ui_main: nowhere\n");
    files::WriteAllText(dir / "deps-twice.txt", "a:\nA: \n");
    files::CreateFolder(dir / "unknown");
    files::WriteAllText(dir / "unknown/readme.rst", "?");
    files::CreateFolder(dir / "badpng");
    // The ending makes this a Texture2D, but the content is neither PNG nor JPEG, so it is refused
    // at decoding and not for an unknown kind.
    files::WriteAllText(dir / "badpng/icon.png", "GIF89a");
    files::CreateFolder(dir / "orphan");
    files::WriteAllText(dir / "orphan/hero.sprite", R"({"texture": "hero"})");
    // Folder and ending are not part of an asset's name, nor does case count: x.txt and a/X.json
    // both come out as the TextAsset "x".
    files::CreateFolder(dir / "twice/a");
    files::WriteAllText(dir / "twice/x.txt", "1");
    files::WriteAllText(dir / "twice/a/X.json", "2");
    struct Case {
        std::vector<std::string> args;
        // 2 stands for a wrong use of the command line, 1 for input that was understood but could
        // not be processed.
        int status;
        std::string fragment;
    };
    std::vector<Case> cases = {
        {{}, 2, "no command given"},
        {{"unpack"}, 2, "unknown command 'unpack'"},
        {{"pack", src}, 2, "pack needs SRC_DIR and OUT_BUNDLE"},
        {{"pack", src, out, "--level"}, 2, "unknown option '--level'"},
        {{"pack", dir / "none", dir / "x"}, 1, "none: No such file or directory"},
        {{"pack", dir / "unknown", dir / "x"}, 1, "cannot tell the kind of"},
        {{"pack", dir / "badpng", dir / "x"},
         1,
         "icon.png (Texture2D) does not decode: picture is not a PNG or JPEG"},
        {{"pack", dir / "orphan", dir / "x"},
         1,
         "refers to the Texture2D \"hero\", which the folder does not hold"},
        {{"pack", dir / "twice", dir / "x"},
         1,
         "twice/a/X.json and " + dir / "twice/x.txt both give the TextAsset \"x\""},
        {{"list", dir / "truncated"}, 1, "not a readable zip archive"},
        {{"list", src + "/LuaConfig.txt"}, 1, "not a readable zip archive"},
        {{"list", dir / "none"}, 1, "none"},
        {{"manifest", dir / "deps-bad.txt", dir / "m"}, 1, "line 1: expected \"bundle: dependency ...\""},
        {{"manifest", dir / "deps-unknown.txt", dir / "m"}, 1, "\"ui_main\" depends on \"nowhere\""},
        {{"manifest", dir / "deps-twice.txt", dir / "m"}, 1, "line 2: the bundle \"a\" is listed twice"},
    };
    for (const Case& c : cases) {
        ToolRun r = Do(c.args);
        std::string what =
            c.args.empty() ? "(nothing)" : c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : "");
        EXPECT_EQ(r.status, c.status) << what << ": " << r.err;
        EXPECT_NE(r.err.find(c.fragment), std::string::npos) << what << ": " << r.err;
    }
    // The refused packs share the output dir / "x", and the refused manifests dir / "m", so one
    // look after the loop covers them together.
    EXPECT_FALSE(files::FileExists(dir / "x")) << "a refused pack writes nothing";
    EXPECT_FALSE(files::FileExists(dir / "m"));
}

}  // namespace
