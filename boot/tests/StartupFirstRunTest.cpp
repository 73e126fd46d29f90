// The start-up routine on a first run: the packages of the application package installed, the launch screen
// through the extraction, the update and Lua's Main; and the dead ends of a failed install or a failed start.
#include "boot/tests/StartupFixture.h"

#include <algorithm>
#include <vector>

namespace {

using startuptest::StartupTest;

TEST_F(StartupTest, AFirstRunInstallsThePackagesThenPatchesAndStartsLua) {
    MakeFirstRun();
    BootScenes();
    // Every progress line and version line the launch screen shows, in order, each once when it changes.
    std::vector<std::string> lines, versions;
    auto note = [](std::vector<std::string>& seen, const std::string& text) {
        if (!text.empty() && (seen.empty() || seen.back() != text)) seen.push_back(text);
    };
    ASSERT_TRUE(RunUntil([&] {
        note(lines, ProgressLine());
        note(versions, VersionLine());
        return MainRan();
    })) << ::testing::PrintToString(log.Messages());

    VersionManager& vm = VersionManager::Instance();
    EXPECT_TRUE(VAvivozozo::AssetsInitializer::Instance()->IsNewPackage());
    EXPECT_TRUE(vm.firstTimeRun);
    EXPECT_FALSE(vm.overInstallRun);
    EXPECT_EQ(vm.PatchVersion(), 6) << ::testing::PrintToString(log.Messages());
    // The full package's extraction shows its line, before the updater's check.
    auto decompress = std::find(lines.begin(), lines.end(), Shown("launch_decompress"));
    auto check = std::find(lines.begin(), lines.end(), Shown("launch_check_update"));
    ASSERT_NE(decompress, lines.end()) << ::testing::PrintToString(lines);
    ASSERT_NE(check, lines.end()) << ::testing::PrintToString(lines);
    EXPECT_LT(decompress, check);
    // The packaged version while installing, the local one once patched.
    EXPECT_EQ(versions, (std::vector<std::string>{"版本:1.2.0 补丁:5", "版本:1.2.0 补丁:6"}));
    // The package's manifest copy became the local manifest, and the patch went over the installed files.
    EXPECT_EQ(engine::files::ReadAllBytes(Assets() + "/multilanguage"),
              engine::files::ReadAllBytes(Path("new/multilanguage")));
    EXPECT_EQ(VAvivozozo::LanguageMgr::GetValue("tip_1"), "新的提示");
    EXPECT_EQ(KVPublic::KVUpdateIni::LocalUpdateIni().GetResVersion(), 6);
    EXPECT_EQ(QuitOnlyDialog(), nullptr);
    EXPECT_EQ(VAvivozozo::LuaUtility::GetSetting("update_incomplete"), "0");
}

TEST_F(StartupTest, AFailedInstallEndsInItsDeadEnd) {
    struct Case {
        const char* name;
        bool mini;
        const char* full;  // the full package's bytes; null: the real package
        bool dialog;       // the quit-only dialog, else the failure line on the launch screen
    } cases[] = {
        {"no mini package", false, nullptr, true},
        {"damaged full package", true, "PK\x03\x04 not an archive", false},
        {"no full package and no network", true, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        log.Clear();
        InstallOld();
        engine::files::DeleteFile(Streaming(kMiniPackage));
        engine::files::DeleteFile(Streaming(kFullPackage));
        engine::Device().internetReachability = std::string_view(c.full ? c.full : "x").empty()
                                                    ? engine::Reachability::NotReachable
                                                    : engine::Reachability::ViaLocalAreaNetwork;
        MakeFirstRun(c.mini, c.full ? std::optional<std::string>(c.full) : std::nullopt);
        BootScenes();
        if (c.dialog) {
            ASSERT_TRUE(RunUntil([] { return QuitOnlyDialog() != nullptr; }))
                << ::testing::PrintToString(log.Messages());
            EXPECT_TRUE(log.Contains("Decompress mini package failed. "));
            EXPECT_EQ(engine::scene::Find("Root/LoginCanvas/Launch", true), nullptr);
        } else {
            ASSERT_TRUE(RunUntil([this] { return ProgressLine() == Shown("launch_decompress_fail"); }))
                << ::testing::PrintToString(log.Messages());
            EXPECT_EQ(QuitOnlyDialog(), nullptr);
        }
        // Nothing goes on: no update, no dialog of the updater, no Lua.
        player->RunFrames(20, boottest::kDt);
        EXPECT_TRUE(server->Requests("/update.ini").empty());
        EXPECT_EQ(engine::scene::Find("Root/Canvas/Tip", true), nullptr);
        EXPECT_FALSE(VAvivozozo::AssetsInitializer::Instance()->EnteredLua());
        EXPECT_FALSE(MainRan());
        EXPECT_FALSE(player->QuitRequested());
    }
}

TEST_F(StartupTest, WithoutTheLuaHostOnlyAnErrorIsLogged) {
    RegisterGameManagerTemplate(R"({"name": "GameManager",
      "components": [{"type": "VAvivozozo.GameManager"}, {"type": "VAvivozozo.AssetsInitializer"}],
      "children": [{"name": "Updater", "components": [{"type": "KVPublic.UpdaterHelper"}]}]})");
    NewPlayer();
    BootScenes();
    ASSERT_TRUE(RunUntil([] {
        return VAvivozozo::AssetsInitializer::Instance() &&
               VAvivozozo::AssetsInitializer::Instance()->EnteredLua();
    })) << ::testing::PrintToString(log.Messages());
    player->RunFrames(20, boottest::kDt);
    std::vector<std::string> errors = log.Messages(engine::log::Type::Error);
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.back(), "Unable to find LuaManager by path \"GameManager/LuaManager\"");
    EXPECT_EQ(std::count(errors.begin(), errors.end(), errors.back()), 1);
    EXPECT_EQ(QuitOnlyDialog(), nullptr);
    EXPECT_EQ(engine::scene::Find("Root/Canvas/Tip", true), nullptr);
    EXPECT_FALSE(MainRan());
}

TEST_F(StartupTest, ALuaStartFailureShowsTheQuitOnlyDialog) {
    engine::files::DeleteFile(Assets() + "/luaconfig");
    BootScenes();
    ASSERT_TRUE(RunUntil([] { return QuitOnlyDialog() != nullptr; }))
        << ::testing::PrintToString(log.Messages());
    EXPECT_TRUE(VAvivozozo::AssetsInitializer::Instance()->EnteredLua());
    EXPECT_FALSE(MainRan());
    // The update went through before the start failed.
    EXPECT_EQ(VersionManager::Instance().PatchVersion(), 6);
    EXPECT_FALSE(player->QuitRequested());
}

}  // namespace
