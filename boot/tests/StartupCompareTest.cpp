// The start-up routine's comparison of the local update manifest with the packaged one: which runs install
// the first-run packages, the version manager's flags, and the broken packaged manifest's dead end.
#include "boot/tests/StartupFixture.h"

#include <optional>

namespace {

using startuptest::StartupTest;

// Sets `done` only once the awaited comparison has finished, so the test can poll it frame by
// frame. The flag is reached through a pointer and must outlive the routine.
engine::Routine Compare(VAvivozozo::AssetsInitializer* init, bool* done) {
    co_await init->CompareLocalIniAndEngineIni();
    *done = true;
}

// A null `appVersion` leaves the "AppVersion" line out altogether instead of writing an empty
// value. The other two settings are fixed, so cases differ only in version and patch.
std::string Manifest(const char* appVersion, int patch) {
    std::string text = "[Setting]\n";
    if (appVersion) text += std::string("AppVersion=") + appVersion + "\n";
    return text + "CommonVersion=3\nPatchVersion=" + std::to_string(patch) + "\nVersionCode=27\n";
}

// The application version decides first, number by number: 1.10.0 is above 1.9.0 because 10 > 9,
// although it sorts lower as text. The patch counts only between equal versions, so 1.1.9 with
// patch 9 still installs over by 1.2.0 with patch 1.
TEST_F(StartupTest, TheManifestComparisonDecidesTheInstall) {
    struct Case {
        const char* name;
        std::optional<const char*> local;  // none: no local manifest; null inside: no "AppVersion" in it
        int localPatch;
        const char* packaged;
        int packagedPatch;
        bool install, firstTimeRun, overInstallRun;
    } cases[] = {
        {"no local manifest", std::nullopt, 0, "1.2.0", 5, true, true, false},
        {"no local version", nullptr, 5, "1.2.0", 5, true, true, false},
        {"numbers, not text", "1.10.0", 5, "1.9.0", 5, false, false, true},
        {"packaged numerically higher", "1.9.0", 5, "1.10.0", 5, true, false, true},
        {"an absent component is lower", "1.2", 5, "1.2.0", 5, true, false, true},
        {"a local extra component is higher", "1.2.0.1", 5, "1.2.0", 9, false, false, true},
        {"equal, local patch lower", "1.2.0", 3, "1.2.0", 5, true, false, true},
        {"equal, local patch higher", "1.2.0", 5, "1.2.0", 3, false, false, true},
        {"equal, same patch", "1.2.0", 5, "1.2.0", 5, false, false, true},
        {"local older with a higher patch", "1.1.9", 9, "1.2.0", 1, true, false, true},
        {"unparsable local version", "1.2.x", 5, "1.2.0", 5, true, false, true},
        {"an empty local component", "1..2", 5, "1.2.0", 5, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewPlayer();
        // An empty scene in place of the built-in ones keeps the start-up routine from running by
        // itself, so the comparison is called alone; the check of `Started()` at the end holds
        // this.
        player->Scenes().Register("Other", [](engine::Scene&) {});
        VersionManager::ResetInstanceForTest();
        // The set-up and the previous case both leave a local manifest behind, which would spoil
        // the case that needs none.
        engine::files::DeleteFile(Persistent("update.ini"));
        // A row's `nullptr` makes an optional that holds a null pointer, so this branch is taken
        // and the manifest is written without a version; only `std::nullopt` skips the file.
        if (c.local) Put(Persistent("update.ini"), Manifest(*c.local, c.localPatch));
        Put(Streaming("update.ini"), Manifest(c.packaged, c.packagedPatch));
        player->Boot("Other");
        auto* init = VAvivozozo::AssetsInitializer::Instance();
        ASSERT_NE(init, nullptr);
        bool done = false;
        init->StartRoutine(Compare(init, &done));
        ASSERT_TRUE(RunUntil([&] { return done; }));
        VersionManager& vm = VersionManager::Instance();
        EXPECT_EQ(init->IsNewPackage(), c.install);
        EXPECT_EQ(vm.firstTimeRun, c.firstTimeRun);
        EXPECT_EQ(vm.overInstallRun, c.overInstallRun);
        // The packaged values are the version manager's afterwards.
        EXPECT_EQ(vm.AppVersion(), c.packaged);
        // This holds even where the local manifest wins: local patch 5 against packaged patch 3
        // installs nothing, yet 3 is expected here.
        EXPECT_EQ(vm.PatchVersion(), c.packagedPatch);
        EXPECT_FALSE(init->Started());
    }
}

TEST_F(StartupTest, ABrokenPackagedManifestShowsTheQuitOnlyDialog) {
    struct Case {
        const char* name;
        std::optional<std::string> packaged;  // none: no packaged manifest
        const char* logged;
    } cases[] = {
        {"no packaged manifest", std::nullopt, "Unable to read the packaged update manifest: "},
        {"no version in it", Manifest(nullptr, 5), "is not a version number"},
        {"letters", Manifest("one.two", 5),
         "The packaged application version \"one.two\" is not a version number"},
        {"five components", Manifest("1.2.0.0.0", 5), "is not a version number"},
        {"beyond 32 bits", Manifest("1.2147483648", 5), "is not a version number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        // Several cases expect the same message, so one left from an earlier case would satisfy
        // the check below.
        log.Clear();
        engine::files::DeleteFile(Streaming("update.ini"));
        if (c.packaged) Put(Streaming("update.ini"), *c.packaged);
        BootScenes();
        ASSERT_TRUE(RunUntil([] { return QuitOnlyDialog() != nullptr; }))
            << ::testing::PrintToString(log.Messages());
        EXPECT_TRUE(log.Contains(c.logged)) << ::testing::PrintToString(log.Messages());
        // Extra frames give a routine that wrongly went on past the dialog time to show itself in
        // the checks that follow.
        player->RunFrames(10, boottest::kDt);
        EXPECT_FALSE(VAvivozozo::AssetsInitializer::Instance()->IsNewPackage());
        EXPECT_EQ(engine::scene::Find("Root/LoginCanvas/Launch", true), nullptr);
        EXPECT_TRUE(server->Requests("/update.ini").empty());
        EXPECT_FALSE(MainRan());
        EXPECT_FALSE(player->QuitRequested());
    }
}

}  // namespace
