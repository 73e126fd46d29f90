// The sample's build outputs that the start depends on: the first-run packages and their manifest copy, the
// encrypted bundle list and Lua bundles, the manifest bundle, and the patch the update server serves.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/tests/SampleFixture.h"
#include "boot/update/KVUpdateIni.h"
#include "engine/Player.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetBundleManifest.h"
#include "engine/assets/TextAsset.h"
#include "engine/crypto/Crypto.h"
#include "engine/io/Zip.h"

namespace {

using namespace sampletest;

std::vector<std::string> EntryNames(const engine::zip::Reader& zip) {
    std::vector<std::string> names;
    for (size_t i = 0; i < zip.Count(); ++i)
        names.push_back(zip.Name(i));
    return names;
}

class SampleBuild : public ::testing::Test {
protected:
    void TearDown() override { engine::AssetBundle::UnloadAll(true); }
    engine::AssetBundle* OpenLua(const std::string& name) {
        return engine::AssetBundle::OpenMemory(Decrypted(Installed(name)), name);
    }
    engine::Player player;
};

// The package folder holds the package and nothing of the build's own.
TEST_F(SampleBuild, ThePackageFolderHoldsOnlyThePackage) {
    std::vector<std::string> top;
    for (const auto& e : std::filesystem::directory_iterator(Package()))
        top.push_back(e.path().filename().string());
    std::sort(top.begin(), top.end());
    EXPECT_EQ(top, (std::vector<std::string>{"Resources", "Scenes", "assets", "config"}));
}

// The full package: its manifest copy first, every bundle, a folder entry and the file in it; the manifest
// copy's settings are the packaged copy's, and its digests and sizes are those of the files beside it, with
// upper-case digests.
TEST_F(SampleBuild, TheFullPackageHoldsEveryFileWithItsDigestAndSize) {
    engine::zip::Reader zip = engine::zip::Reader::Open(Package("assets/k27.zip"));
    std::vector<std::string> names = EntryNames(zip);
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.front(), "update.ini");
    std::vector<std::string> expected = {"assetbundles", "ui_common", "multilanguage", "luaconfig",     "lua",
                                         "lua_game",     "lua_ui",    "extra/",        "extra/data.bin"};
    for (const char* launch : {"ui_launch_prefab", "ui_launch_tips"})
        if (HasBundleSource(launch)) expected.push_back(launch);
    for (const std::string& e : expected)
        EXPECT_NE(std::find(names.begin(), names.end(), e), names.end()) << e;
    ASSERT_TRUE(zip.Find("extra/"));
    EXPECT_TRUE(zip.IsFolder(*zip.Find("extra/")));

    std::vector<uint8_t> iniBytes = zip.ReadAll(*zip.Find("update.ini"));
    KVPublic::KVUpdateIni ini;
    ini.LoadText(std::string(iniBytes.begin(), iniBytes.end()));
    KVPublic::KVUpdateIni packaged;
    packaged.Load(Package("assets/update.ini"));
    EXPECT_EQ(ini.GetBundleVersion(), "1.2.0");
    EXPECT_EQ(ini.GetBundleVersion(), packaged.GetBundleVersion());
    EXPECT_EQ(ini.GetResVersion(), 5);
    EXPECT_EQ(ini.GetResVersion(), packaged.GetResVersion());
    EXPECT_EQ(ini.GetCommonVersion(), packaged.GetCommonVersion());
    EXPECT_EQ(ini.GetRemoteIniUrl(), packaged.GetRemoteIniUrl());

    std::set<std::string> files;
    for (size_t i = 0; i < zip.Count(); ++i) {
        const std::string& name = zip.Name(i);
        if (zip.IsFolder(i) || name == "update.ini") continue;
        files.insert(name);
        std::vector<uint8_t> data = zip.ReadAll(i);
        EXPECT_EQ(ini.GetFileMD5(name), engine::text::HexUpper(engine::crypto::Md5(data))) << name;
        EXPECT_EQ(ini.GetFileSize(name), static_cast<int32_t>(data.size())) << name;
        // The zip holds exactly the installed bundles.
        EXPECT_EQ(data, engine::files::ReadAllBytes(Installed(name))) << name;
    }
    std::vector<std::string> keys = ini.GetFiles().Keys();
    EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()), files);
}

// The package the launch screen needs before the full one is out: the manifest, the language tables and the
// launch screen's bundles with their dependency, and nothing of the game.
TEST_F(SampleBuild, TheSmallPackageHoldsWhatTheLaunchScreenNeeds) {
    engine::zip::Reader zip = engine::zip::Reader::Open(Package("assets/k27mini.zip"));
    std::vector<std::string> names = EntryNames(zip);
    std::vector<std::string> expected = {"assetbundles", "multilanguage", "ui_common"};
    for (const char* launch : {"ui_launch_prefab", "ui_launch_tips"})
        if (HasBundleSource(launch)) expected.push_back(launch);
    std::sort(names.begin(), names.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
}

// The packaged manifest copy has the settings but no digests: the local digests must survive its merge.
TEST_F(SampleBuild, ThePackagedManifestHasSettingsAndNoDigests) {
    KVPublic::KVUpdateIni packaged;
    packaged.Load(Package("assets/update.ini"));
    EXPECT_EQ(packaged.GetBundleVersion(), "1.2.0");
    EXPECT_EQ(packaged.GetCommonVersion(), 3);
    EXPECT_EQ(packaged.GetResVersion(), 5);
    EXPECT_EQ(packaged.GetVersionCode(), 27);
    EXPECT_EQ(packaged.GetRemoteIniUrl(), "http://127.0.0.1:PORT/update.ini");
    EXPECT_FALSE(packaged.ContainsSection("MD5"));
    EXPECT_EQ(engine::files::ReadAllText(Package("assets/copy_res/ini/tg.id")), "100000001");
}

// The list decrypts under the shipped key to a bundle whose text has a CR LF line, LF lines and a final LF,
// and names exactly the Lua bundles, which are all installed.
TEST_F(SampleBuild, TheBundleListDecryptsToTheLuaBundles) {
    engine::AssetBundle* list = OpenLua("luaconfig");
    auto* text = list->Load<engine::TextAsset>("LuaConfig");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->Text(), "lua\r\nlua_game\nlua_ui\n");
    for (const char* name : {"lua", "lua_game", "lua_ui"})
        EXPECT_TRUE(engine::files::FileExists(Installed(name))) << name;
    EXPECT_THROW(AesFast::Decrypt(engine::files::ReadAllBytes(Installed("luaconfig")), "another key"),
                 std::exception);
}

// Each Lua bundle holds the scripts of its folder; the bundles span the cipher's two forms: one longer than
// its clear head (1040 bytes), one past the mask's period (9216 bytes of content, 9233 of file).
TEST_F(SampleBuild, TheLuaBundlesHoldTheirScriptsAndSpanTheCiphersForms) {
    struct Case {
        const char* bundle;
        std::vector<std::string> assets;
    };
    for (const Case& c : std::vector<Case>{{"lua", {"Bootstrap.lua.bytes", "Main.lua.bytes"}},
                                           {"lua_game", {"state.lua.bytes"}},
                                           {"lua_ui", {"Filler.lua.bytes", "Main.lua.bytes"}}}) {
        std::vector<std::string> names = OpenLua(c.bundle)->AssetNames();
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, c.assets) << c.bundle;
    }
    uint64_t largest = 0;
    bool pastHead = false;
    for (const char* name : {"lua", "lua_game", "lua_ui"}) {
        uint64_t size = engine::files::ReadAllBytes(Installed(name)).size();
        largest = std::max(largest, size);
        pastHead = pastHead || size > 1040;
    }
    EXPECT_TRUE(pastHead);
    EXPECT_GE(largest, 9233u);
}

// The manifest bundle lists the bundles with their dependencies: the launch screen's prefab needs the common
// UI bundle.
TEST_F(SampleBuild, TheManifestListsTheLaunchScreensDependency) {
    engine::AssetBundle* bundle = engine::AssetBundle::OpenFile(Installed("assetbundles"));
    auto* manifest = bundle->Load<engine::AssetBundleManifest>("AssetBundleManifest");
    ASSERT_NE(manifest, nullptr);
    EXPECT_EQ(manifest->GetAllDependencies("ui_launch_prefab"), std::vector<std::string>{"ui_common"});
    std::vector<std::string> all = manifest->GetAllAssetBundles();
    for (const char* name : {"ui_common", "multilanguage", "lua", "lua_game", "lua_ui"})
        EXPECT_NE(std::find(all.begin(), all.end(), name), all.end()) << name;
}

// Patch 6 on the server: two files changed and shipped (one digest in lower case), "lua" listed with the
// installed digest (so a device skips it), the remote manifest one common version and one patch ahead, and
// the patched module says so.
TEST_F(SampleBuild, ThePatchChangesTwoFilesAndListsTheThirdUnchanged) {
    KVPublic::KVUpdateIni remote;
    remote.Load(Built("sample/server/update.ini"));
    EXPECT_EQ(remote.GetBundleVersion(), "1.2.0");
    EXPECT_EQ(remote.GetCommonVersion(), 4);
    EXPECT_EQ(remote.GetResVersion(), 6);
    KVPublic::KVUpdateIni patch;
    patch.Load(Built("sample/server/patch/6/patch.txt"));
    std::vector<std::string> keys = patch.GetFiles().Keys();
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<std::string>{"lua", "lua_game", "multilanguage"}));
    auto digest = [](const std::string& path) {
        return engine::text::HexUpper(engine::crypto::Md5(engine::files::ReadAllBytes(path)));
    };
    EXPECT_EQ(patch.GetFileMD5("lua"), digest(Installed("lua")));
    for (const char* changed : {"lua_game", "multilanguage"}) {
        const std::string shipped = Built(std::string("sample/server/patch/6/") + changed);
        ASSERT_TRUE(engine::files::FileExists(shipped)) << changed;
        EXPECT_NE(digest(shipped), digest(Installed(changed))) << changed;
        EXPECT_EQ(patch.GetFileMD5(changed), digest(shipped)) << changed;
    }
    // One digest in lower case, which a device must take as the same digest.
    EXPECT_NE(
        engine::files::ReadAllText(Built("sample/server/patch/6/patch.txt"))
            .find("lua_game=" + engine::text::AsciiLower(digest(Built("sample/server/patch/6/lua_game")))),
        std::string::npos);
    EXPECT_FALSE(engine::files::FileExists(Built("sample/server/patch/6/lua")));
    engine::AssetBundle* game = engine::AssetBundle::OpenMemory(
        AesFast::Decrypt(engine::files::ReadAllBytes(Built("sample/server/patch/6/lua_game")), LuaKey()));
    auto* state = game->Load<engine::TextAsset>("state.lua.bytes");
    ASSERT_NE(state, nullptr);
    EXPECT_NE(state->Text().find("version = 2"), std::string::npos);
}

}  // namespace
