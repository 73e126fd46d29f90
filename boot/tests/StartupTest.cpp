// The start-up routine from "Login" to the Lua function Main against the update server on loopback: a device
// with the resources of patch 5 installed (the launch bundles of the sample, the language bundle, the Lua
// bundles), an update to patch 6 that changes the language bundle, and the answers to the updater's events.
#include "boot/tests/StartupFixture.h"

namespace {

using startuptest::StartupTest;

// MainRan turning true marks the end of the whole chain, so the checks after it look at what the
// stages left behind: the version, the merged texts, the installed file, the setting and the
// scene.
TEST_F(StartupTest, ASecondBootPatchesTheGameAndStartsLua) {
    BootScenes();
    ASSERT_TRUE(RunUntil([&] { return MainRan(); })) << ::testing::PrintToString(log.Messages());
    VersionManager& vm = VersionManager::Instance();
    EXPECT_FALSE(vm.firstTimeRun);
    EXPECT_TRUE(vm.overInstallRun);
    EXPECT_EQ(vm.AppVersion(), "1.2.0");
    EXPECT_EQ(vm.PatchVersion(), 6);
    EXPECT_EQ(VersionLine(), "版本:1.2.0 补丁:6");
    EXPECT_TRUE(log.Contains("Open Loading ui"));
    EXPECT_TRUE(log.Contains("[UpdaterHelper] Ready to start game"));
    // The patched language bundle is the one merged, not the one the launch screen read first.
    EXPECT_EQ(VAvivozozo::LanguageMgr::GetValue("tip_1"), "新的提示");
    // Comparing the bytes on disk shows that the new bundle was really installed, which the merged
    // text alone would not prove.
    EXPECT_EQ(engine::files::ReadAllBytes(Assets() + "/multilanguage"),
              engine::files::ReadAllBytes(Path("new/multilanguage")));
    EXPECT_EQ(VAvivozozo::LuaUtility::GetSetting("update_incomplete"), "0");
    // The plain lookup misses the object and the lookup with true finds it, so the pair shows that
    // EventSystem exists but is inactive.
    EXPECT_FALSE(engine::scene::Find("Root/EventSystem"));
    EXPECT_TRUE(engine::scene::Find("Root/EventSystem", true));
    EXPECT_TRUE(engine::scene::Find("Root/LoginCanvas/Launch/Loading"));
    EXPECT_EQ(engine::scene::Find("Root/Canvas/Tip", true), nullptr);  // no dialog was needed
    EXPECT_TRUE(boottest::Records().size() >= 1);
}

// Both cases get the same 500 answer and reach the start by different conditions: no network, or
// the attempts used up. Neither opens a dialog, the patch stays at 5, and update_incomplete is 1,
// where a completed update leaves 0.
TEST_F(StartupTest, UpdaterFailuresOfflineOrAtTheLimitStartTheGameWithoutTheUpdate) {
    struct Case {
        const char* name;
        bool offline;
        // Starting at 14 spares the test the wait through the earlier attempts; 0 leaves the
        // updater's own count alone.
        int tryTimes;  // attempts already made
    } cases[] = {{"offline", true, 0}, {"at the limit", false, 14}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boottest::Records().clear();
        Restart();
        engine::Device().internetReachability =
            c.offline ? engine::Reachability::NotReachable : engine::Reachability::ViaLocalAreaNetwork;
        // The fault and the network state are set before the boot, so the first request already
        // meets them.
        server->SetFault("/update.ini", {.status = 500});
        BootScenes();
        if (c.tryTimes) {
            // The updater object appears only in the course of the boot, so its count cannot be
            // written straight after BootScenes.
            ASSERT_TRUE(RunUntil([] { return engine::scene::Find("GameManager/Updater") != nullptr; }));
            engine::scene::Find("GameManager/Updater")->GetComponent<KVPublic::UpdaterHelper>()->tryTimes =
                c.tryTimes;
        }
        ASSERT_TRUE(RunUntil([&] { return MainRan(); }, 30));
        EXPECT_EQ(VAvivozozo::LuaUtility::GetSetting("update_incomplete"), "1");
        EXPECT_EQ(engine::scene::Find("Root/Canvas/Tip", true), nullptr);
        EXPECT_EQ(VersionManager::Instance().PatchVersion(), 5);
        server->ClearFaults();
    }
}

TEST_F(StartupTest, AnUpdaterErrorAsksAndRetryRestartsTheUpdater) {
    // The fault is limited to five answers and runs out by itself, so the updater restarted by the
    // button can reach patch 6 without a call to ClearFaults.
    server->SetFault("/update.ini", {.status = 500, .times = 5});
    BootScenes();
    ASSERT_TRUE(RunUntil([] { return Dialog() != nullptr; }, 30));
    EXPECT_EQ(DialogText(), "网络连接失败，请检查网络后重试（错误码 1）");
    // The pointer is fetched before the press because the checks below still read the dialog after
    // it has been hidden.
    LaunchTip* tip = Dialog();
    Press(tip->CenterButton());
    EXPECT_EQ(tip->CenterButton()->Owner().Find("Text")->GetComponent<engine::ui::Text>()->GetText(), "重试");
    EXPECT_TRUE(log.Contains("RestartUpdater for reason: \"GetRemoteIniError\""));
    EXPECT_FALSE(tip->Owner().ActiveSelf());
    ASSERT_TRUE(RunUntil([&] { return MainRan(); }));
    EXPECT_EQ(VersionManager::Instance().PatchVersion(), 6);
}

TEST_F(StartupTest, CarrierDataAsksBeforeDownloading) {
    engine::Device().internetReachability = engine::Reachability::ViaCarrierData;
    BootScenes();
    ASSERT_TRUE(RunUntil([] { return Dialog() != nullptr; })) << ::testing::PrintToString(log.Messages());
    EXPECT_EQ(DialogText(), "当前使用移动网络，继续更新将消耗流量");
    LaunchTip* tip = Dialog();
    EXPECT_TRUE(tip->LeftButton()->Owner().ActiveSelf());
    // The right button goes on with the update: patch 6 is reached and no quit is requested. The
    // left button is only checked to be shown.
    Press(tip->RightButton());
    ASSERT_TRUE(RunUntil([&] { return MainRan(); }));
    EXPECT_EQ(VersionManager::Instance().PatchVersion(), 6);
    EXPECT_FALSE(player->QuitRequested());
}

// The served version 1.3.0 is above the installed 1.2.0, so the dialog comes up in each case. The
// channel then decides between download and browser, and the digest decides whether a downloaded
// package is installed. Lua starts in none of them.
TEST_F(StartupTest, ANewApplicationIsDownloadedAndInstalledOrOpenedInTheBrowser) {
    struct Case {
        const char* name;
        // An id that cannot be read, such as abc, takes the download path.
        const char* channel;
        const char* md5;  // of the served package; "" checks nothing
        enum { Installed, Browser, Failed } outcome;
    } cases[] = {
        {"download channel", "100000001", "", Case::Installed},
        {"unreadable channel", "abc", "", Case::Installed},
        {"browser channel", "\xEF\xBB\xBF 324009301\n", "", Case::Browser},
        {"wrong digest", "100000001", "00000000000000000000000000000000", Case::Failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        // The lists are emptied for each case because the checks use their size and first element.
        // A package left over from the first case would end the second case's wait at once.
        engine::Device().openedUrls.clear();
        engine::Device().installedPackages.clear();
        engine::files::DeleteFolder(Persistent("downloads"));
        Put(Streaming("copy_res/ini/tg.id"), c.channel);
        server->SetSetting("AppVersion", "1.3.0");
        server->SetSetting("AppPackageMd5", std::string(c.md5));
        BootScenes();
        ASSERT_TRUE(RunUntil([] { return Dialog() != nullptr; }));
        EXPECT_EQ(DialogText(), "发现新版本 1.3.0，请更新后进入游戏");
        LaunchTip* tip = Dialog();
        Press(tip->RightButton());
        std::string apk = Persistent("downloads/1.3.0/vex.apk");
        switch (c.outcome) {
            case Case::Installed:
                ASSERT_TRUE(RunUntil([] { return !engine::Device().installedPackages.empty(); }));
                EXPECT_EQ(engine::Device().installedPackages[0], apk);
                EXPECT_EQ(engine::files::ReadAllText(apk), "a new application");
                break;
            case Case::Browser:
                // There is no wait here: the address has to be opened during the press itself, and
                // exactly once.
                ASSERT_EQ(engine::Device().openedUrls.size(), 1u);
                EXPECT_EQ(engine::Device().openedUrls[0], server->Url("/app/vex.apk"));
                EXPECT_TRUE(tip->Owner().ActiveSelf());
                // A download started by mistake gets ten frames to create its folder before the
                // folder's absence is checked.
                player->RunFrames(10, boottest::kDt);
                EXPECT_FALSE(engine::files::FolderExists(Persistent("downloads/1.3.0")));
                break;
            case Case::Failed:
                ASSERT_TRUE(RunUntil([this] { return log.Contains("Download New App Error: "); }));
                EXPECT_EQ(DialogText(), "新版本下载失败，请稍后重新启动游戏");
                // The version's folder must be gone after the failure, so that a rejected package
                // does not stay on the device.
                EXPECT_FALSE(engine::files::FolderExists(Persistent("downloads/1.3.0")));
                EXPECT_TRUE(engine::Device().installedPackages.empty());
                Press(Dialog()->CenterButton());
                EXPECT_TRUE(player->QuitRequested());
                break;
        }
        EXPECT_FALSE(MainRan());
    }
}

TEST_F(StartupTest, WithoutTheUpdaterOnlyAnErrorIsLogged) {
    RegisterGameManagerTemplate(R"({"name": "GameManager",
      "components": [{"type": "VAvivozozo.GameManager"}, {"type": "VAvivozozo.AssetsInitializer"}]})");
    NewPlayer();
    BootScenes();
    ASSERT_TRUE(RunUntil([&] { return log.Contains("Unable to find Updater"); }));
    // Running on after the error shows that the routine has stopped and is not merely slow: Main
    // stays unrun and the manifest is not requested.
    player->Run(2, boottest::kDt);
    EXPECT_FALSE(MainRan());
    EXPECT_TRUE(server->Requests("/update.ini").empty());
}

TEST_F(StartupTest, OnlyALoginSceneStartsTheRoutine) {
    // Both scenes are empty, so only their names can make the difference. Other is entered once
    // through Boot and once through Load, which shows that neither way in starts the routine.
    player->Scenes().Register("Other", [](engine::Scene&) {});
    player->Scenes().Register("Login", [](engine::Scene&) {});
    player->Boot("Other");
    player->RunFrames(3, boottest::kDt);
    player->Scenes().Load("Other");
    player->RunFrames(3, boottest::kDt);
    EXPECT_FALSE(VAvivozozo::AssetsInitializer::Instance()->Started());
    player->Scenes().Load("Login");
    player->RunFrames(2, boottest::kDt);
    EXPECT_TRUE(VAvivozozo::AssetsInitializer::Instance()->Started());
}

}  // namespace
