// The first-run install (AssetPackageHandler): the mini package, and the full package from each of its three
// places (the application package, an expansion package on the device, an expansion package downloaded from
// the update server), each filling the asset folder and the local manifest; then the ways it fails.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "boot/AndroidTools.h"
#include "boot/DeviceTools.h"
#include "boot/tests/UpdaterFixture.h"
#include "boot/update/AssetPackageHandler.h"
#include "boot/update/FileMD5.h"
#include "boot/update/KVUpdateIni.h"
#include "boot/update/PatchTransaction.h"
#include "boot/update/VersionManager.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/device/Device.h"
#include "engine/io/Zip.h"
#include "framework/resources/ResourceMgr.h"
#include "testkit/AssetFolder.h"
#include "testkit/FakeJava.h"
#include "testkit/StepUntil.h"
#include "testkit/boot/UpdateServer.h"

namespace {

using namespace std::chrono_literals;
using updatetest::Tree;

// Adds no behaviour of its own. StartRoutine is called on a component, so the tests put this one
// on a game object to have something that can run the installer's routines.
class Host : public engine::Component {};

// Turns the end of a routine into a flag that a stepping loop can poll. The routine is taken by
// value, so it lives in this coroutine's own frame, but the flag is a reference: the caller's
// variable has to stay alive until the routine has ended.
engine::Routine Watch(engine::Routine routine, bool& done) {
    co_await routine;
    done = true;
}

// The package copy of the manifest (at the top of the full package) and the packaged one.
constexpr const char* kPackageManifest =
    "[Setting]\nAppVersion=1.2.0\nPatchVersion=5\n\n[MD5]\nassetbundles=ABC\n";

// One shared tree, built on the first call and handed out as const. ExpectPackageInstalled copies
// it before adding the entries that a given install should leave beside it.
const Tree& PackageFiles() {
    static const Tree t = {{"assetbundles", "manifest"}, {"lua/main", "main"}, {"ui/login", "login"}};
    return t;
}

// Builds an archive in memory. With the manifest, update.ini is written first, so PackageFiles()
// gives four entries; without it the same call gives three, which is the package that carries no
// version.
engine::Bytes Zip(const Tree& files, bool withManifest = true) {
    engine::zip::Writer w;
    if (withManifest) w.AddFile("update.ini", kPackageManifest);
    for (const auto& [name, content] : files)
        w.AddFile(name, content);
    return w.Bytes();
}

// Puts a device that already ran at version 1.1.0, patch 2, beside packages and a server at 1.2.0,
// patch 5. The two states differ both in the asset folder and in the local manifest, so a test can
// tell an install that happened from one that did not, and from one that stopped in between.
class AssetPackageHandlerTest : public updatetest::UpdateTest {
protected:
    void SetUp() override {
        UpdateTest::SetUp();
        // The resource manager, the version manager and the tool bridge are process-wide, so what
        // an earlier test left in them is dropped before the device tools are installed and
        // anything is loaded.
        VAvivozozo::ResourceMgr::DestroyInstance();
        VersionManager::ResetInstanceForTest();
        VAvivozozo::AndroidTools::Destroy();
        VAvivozozo::InstallDeviceTools();
        player.Boot();
        host = engine::GameObject::Create("Boot")->AddComponent<Host>();
        // The folder the manifest's ObbUrl points to. Tests put their packages here, and one that
        // puts none gets a failed download.
        engine::files::CreateFolder(Path("srv/obb"));
        server.Start();
        // No digest to begin with; a test that wants the download verified writes this manifest
        // again.
        WriteRemoteManifest("");
        // The packaged manifest is how the installer learns the address of the remote one. It
        // takes that address from the server, which is started before this line.
        Write(Streaming("update.ini"),
              "[Setting]\nAppVersion=1.2.0\nUpdateInfoUrl=" + server.ManifestUrl() + "\n");
        // A device that already ran once: its own manifest, and a file no package carries.
        Write(LocalPath(), "[Setting]\nAppVersion=1.1.0\nPatchVersion=2\n");
        Write(Assets() + "/kept", "kept");
    }
    // Undoes SetUp with the base class last, so the singletons are gone before the fixture that
    // holds their folders is taken down.
    void TearDown() override {
        VAvivozozo::UninstallDeviceTools();
        VAvivozozo::AndroidTools::Destroy();
        VAvivozozo::ResourceMgr::DestroyInstance();
        VersionManager::ResetInstanceForTest();
        UpdateTest::TearDown();
    }

    std::string Assets() const { return Persistent("abs"); }
    std::string LocalPath() const { return Persistent("update.ini"); }
    // The 1 is the version that AndroidTools::GetObbName falls back to when the device's version
    // code is 0 or cannot be read.
    std::string ObbName() const { return "main.1." + engine::Device().applicationIdentifier + ".obb"; }
    std::string ObbOnServer() const { return Path("srv/obb/" + ObbName()); }

    // Writes the whole file anew, so the last call decides which digest the installer sees. An
    // empty argument leaves the ObbMd5 key in place without a value, which counts as no digest at
    // all.
    void WriteRemoteManifest(const std::string& obbMd5) {
        Write(Path("srv/update.ini"),
              "[Setting]\nAppVersion=1.2.0\nPatchVersion=5\nObbUrl=obb\nObbMd5=" + obbMd5 + "\n");
    }
    // The expansion package on the server, with its digest in the remote manifest.
    void ServeObb(const engine::Bytes& bytes) {
        // The package has to be on disk before the next line, because the digest is computed from
        // the file and not from the bytes in memory.
        engine::files::WriteAllBytes(ObbOnServer(), bytes);
        WriteRemoteManifest(KVPublic::FileMD5::GetFileMD5(ObbOnServer()));
    }

    // Runs a routine of the installer to its end (with real time for the workers and the server).
    void Run(engine::Routine routine) {
        // Watch writes to this local through a reference, so the function has to keep stepping the
        // player until it turns true.
        bool done = false;
        host->StartRoutine(Watch(std::move(routine), done));
        // A timeout ends only this helper. A fatal gtest assertion returns from the function it
        // stands in, so the calling test still goes on to its own checks and may report further
        // failures.
        ASSERT_TRUE(testkit::StepUntil(
            player, [&done] { return done; }, 20s, 1.0 / 64, 200us))
            << "the install did not end";
    }
    // Runs the full install and records both callbacks: the download callback in downloads, the
    // progress callback in progress. Neither list is cleared here, but gtest makes a new fixture
    // for each test, so both start empty.
    void RunHandle() {
        Run(handler.Handle(
            [this](int64_t cur, int64_t total) {
                downloads.push_back({cur, total});
            },
            [this](float p) { progress.push_back(p); }));
    }

    // The asset folder holds the package's files (and its manifest copy) beside what was there.
    void ExpectPackageInstalled(bool withManifest = true) {
        // The comparison covers the whole folder, so a missing file, a leftover or a changed byte
        // fails it. For the usual package that means five entries: the three package files, "kept"
        // and update.ini.
        Tree expected = PackageFiles();
        expected["kept"] = "kept";
        if (withManifest) expected["update.ini"] = kPackageManifest;
        EXPECT_EQ(updatetest::ReadTree(Assets()), expected);
        // With a manifest in the package, the local one must equal it byte for byte. Without one,
        // the device stays at 1.1.0, patch 2, even though the new files are in place.
        EXPECT_EQ(Read(LocalPath()),
                  withManifest ? kPackageManifest : "[Setting]\nAppVersion=1.1.0\nPatchVersion=2\n");
    }
    // Checks the folder and the manifest together, so an install that stopped after some files, or
    // moved the version without the files, is caught.
    void ExpectNothingInstalled() {
        EXPECT_EQ(updatetest::ReadTree(Assets()), (Tree{{"kept", "kept"}}));
        EXPECT_EQ(Read(LocalPath()), "[Setting]\nAppVersion=1.1.0\nPatchVersion=2\n");
    }
    // Looks for a fragment in the messages of one type only: an expected error that was logged as
    // a warning does not count.
    bool Logged(engine::log::Type type, std::string_view part) const {
        for (const auto& m : log.Messages(type))
            if (m.find(part) != std::string::npos) return true;
        return false;
    }

    testkit::JavaBridgeScope bridge;
    engine::Player player;
    // Null until SetUp has added it to the "Boot" object.
    Host* host = nullptr;
    // Path is called here while the fixture is still being constructed, before SetUp runs, so the
    // base class has to offer it from its constructor on.
    testkit::UpdateServer server{Path("srv")};
    AssetPackageHandler handler;
    std::vector<std::pair<int64_t, int64_t>> downloads;
    std::vector<float> progress;
};

TEST_F(AssetPackageHandlerTest, MiniPackageFromTheApplicationPackage) {
    // Only the asset manifest goes in, and no update.ini, so the tree expected below has just this
    // file and "kept".
    testkit::AssetFolder::WritePackagedAsset("k27mini.zip", Zip({{"assetbundles", "manifest"}}, false));
    Run(handler.HandleMiniPackage());
    EXPECT_TRUE(handler.IsSucceed());
    EXPECT_EQ(updatetest::ReadTree(Assets()), (Tree{{"assetbundles", "manifest"}, {"kept", "kept"}}));
    // The installer copies the archive out of the application package and extracts that copy,
    // which stays in the temporary folder afterwards.
    EXPECT_TRUE(engine::files::FileExists(VAvivozozo::ResourceMgr::PackageTempPath() + "/k27mini.zip"));
}

TEST_F(AssetPackageHandlerTest, MiniPackageFailures) {
    struct Case {
        const char* name;
        std::optional<engine::Bytes> package;  // none: not in the application package
        const char* error;
    };
    engine::zip::Writer escaping;
    // The asset folder is "abs" in the persistent folder, so "../escape" would land beside it as
    // Persistent("escape"), the path checked at the end of each case.
    escaping.AddFile("../escape", "x");
    const std::vector<Case> cases = {
        {"missing", std::nullopt, "Decompress mini package failed. "},
        {"not a zip", engine::Bytes{'n', 'o', 't', ' ', 'z', 'i', 'p'}, "Decompress mini package failed. "},
        {"entry leaving its folder", escaping.Bytes(), "leaves the target folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one fixture and one handler. The packaged file is deleted first, so
        // "missing" really has none and a later case does not find its predecessor's.
        engine::files::DeleteFile(Streaming("k27mini.zip"));
        if (c.package) testkit::AssetFolder::WritePackagedAsset("k27mini.zip", *c.package);
        // The first two cases expect the same text, so a line left from one would let the next
        // pass without logging anything.
        log.Clear();
        Run(handler.HandleMiniPackage());
        EXPECT_FALSE(handler.IsSucceed());
        EXPECT_TRUE(Logged(engine::log::Type::Error, c.error));
        ExpectNothingInstalled();
        EXPECT_FALSE(engine::files::FileExists(Persistent("escape")));
    }
}

TEST_F(AssetPackageHandlerTest, FullPackageFromTheApplicationPackage) {
    testkit::AssetFolder::WritePackagedAsset("k27.zip", Zip(PackageFiles()));
    RunHandle();
    EXPECT_TRUE(handler.IsSucceed());
    ExpectPackageInstalled();
    EXPECT_EQ(handler.PackagePath(), VAvivozozo::ResourceMgr::PackageTempPath() + "/k27.zip");
    EXPECT_TRUE(engine::files::FileExists(handler.PackagePath()));  // the copy is kept
    EXPECT_TRUE(downloads.empty());
    // Not even the remote manifest is fetched when the application package carries the files.
    EXPECT_TRUE(server.Http().Requests().empty());
    ASSERT_FALSE(progress.empty());
    // Each reported value lies in [0, 1) and none is lower than the one before. The end of an
    // install is therefore told by IsSucceed and not by a progress of 1.
    for (size_t i = 0; i < progress.size(); ++i) {
        EXPECT_GE(progress[i], 0.0f);
        EXPECT_LT(progress[i], 1.0f);
        if (i) {
            EXPECT_GE(progress[i], progress[i - 1]);
        }
    }
}

// A patch cut short is settled before the package goes in; one whose journal cannot be read is dropped once
// the package's manifest is the local one, so that later patches are not blocked.
TEST_F(AssetPackageHandlerTest, APendingPatchIsSettledOrDropped) {
    testkit::AssetFolder::WritePackagedAsset("k27.zip", Zip(PackageFiles()));
    // A journal that cannot be parsed leaves nothing to roll forward or back. The install has to
    // succeed all the same, and Pending() must be false afterwards.
    Write(KVPublic::PatchTransaction::JournalPath(), "not a journal");
    RunHandle();
    EXPECT_TRUE(handler.IsSucceed());
    ExpectPackageInstalled();
    EXPECT_FALSE(KVPublic::PatchTransaction::Pending());
}

TEST_F(AssetPackageHandlerTest, ExpansionPackageOnTheDeviceWithoutNetwork) {
    // With no network a download is impossible, so success shows that the package came from the
    // expansion folder.
    engine::Device().internetReachability = engine::Reachability::NotReachable;
    engine::files::WriteAllBytes(engine::files::Combine(AssetPackageHandler::ObbFolder(), ObbName()),
                                 Zip(PackageFiles()));
    RunHandle();
    EXPECT_TRUE(handler.IsSucceed());
    ExpectPackageInstalled();
    EXPECT_TRUE(server.Http().Requests().empty());
}

TEST_F(AssetPackageHandlerTest, ExpansionPackageDownloadedFromTheServer) {
    ServeObb(Zip(PackageFiles()));
    // What an interrupted download left: removed before the new one starts.
    Write(AssetPackageHandler::DownloadFolder() + "/" + ObbName(), "partial");
    // Two leftovers test two things: the partial file has the package's own name and must be
    // replaced, while "stale" has a name nothing will write again, so only clearing the folder
    // removes it.
    Write(AssetPackageHandler::DownloadFolder() + "/stale", "stale");
    RunHandle();
    EXPECT_TRUE(handler.IsSucceed());
    ExpectPackageInstalled();
    const std::string downloaded = AssetPackageHandler::DownloadFolder() + "/" + ObbName();
    EXPECT_EQ(handler.PackagePath(), downloaded);
    // Compares the bytes with the server's file, which also shows that the text "partial" is not
    // at the front of the result.
    EXPECT_EQ(engine::files::ReadAllBytes(downloaded), engine::files::ReadAllBytes(ObbOnServer()));
    EXPECT_TRUE(engine::files::FileExists(AssetPackageHandler::DownloadFolder() + "/PackageInfo.txt"));
    EXPECT_FALSE(engine::files::FileExists(AssetPackageHandler::DownloadFolder() + "/stale"));
    // One request each: the manifest is not read again after the download, and the package is not
    // fetched in a second attempt.
    EXPECT_EQ(server.Requests("/update.ini").size(), 1u);
    EXPECT_EQ(server.Requests("/obb/" + ObbName()).size(), 1u);
    ASSERT_FALSE(downloads.empty());
    for (const auto& [cur, total] : downloads)
        EXPECT_LE(cur, engine::files::Length(ObbOnServer()));
}

TEST_F(AssetPackageHandlerTest, ACopyOutOfTheApplicationPackageThatFailsIsDownloadedInstead) {
    // The scripted tool says that the package is there and then fails to copy it. copyAssetTo
    // reports failure by returning a non-empty text, so "disk full" is the reason and not a
    // result.
    auto tools = testkit::FakeJavaClass::Install(VAvivozozo::AndroidTools::kToolsClass);
    tools->On("hasAsset", engine::java::Value(true))
        .On("copyAssetTo", engine::java::Value("disk full"))
        .On("getVersionCode", engine::java::Value(int64_t{27}));
    // The package keeps the name k27.zip on the server in this case, so ServeObb, which writes
    // under the expansion package's name, is not used.
    engine::files::WriteAllBytes(Path("srv/obb/k27.zip"), Zip(PackageFiles()));
    WriteRemoteManifest(KVPublic::FileMD5::GetFileMD5(Path("srv/obb/k27.zip")));
    RunHandle();
    EXPECT_TRUE(handler.IsSucceed());
    ExpectPackageInstalled();
    EXPECT_EQ(server.Requests("/obb/k27.zip").size(), 1u);
    // The scripted version code 27 names the folder below downloads.
    EXPECT_EQ(handler.PackagePath(), Persistent("downloads/27/k27.zip"));
}

TEST_F(AssetPackageHandlerTest, DownloadWithoutADigestIsExtractedUnchecked) {
    // ServeObb also writes the digest; the next line replaces the manifest with one that has none
    // and leaves the package on the server.
    ServeObb(Zip(PackageFiles()));
    WriteRemoteManifest("");
    RunHandle();
    EXPECT_TRUE(handler.IsSucceed());
    ExpectPackageInstalled();
    EXPECT_TRUE(log.Contains("download not verified"));
}

TEST_F(AssetPackageHandlerTest, PackageWithoutItsManifestKeepsTheLocalOne) {
    testkit::AssetFolder::WritePackagedAsset("k27.zip", Zip(PackageFiles(), false));
    RunHandle();
    EXPECT_TRUE(handler.IsSucceed());
    ExpectPackageInstalled(false);
    // A package without a manifest still counts as a success, so this warning is the only sign in
    // the log that the local version did not move.
    EXPECT_TRUE(Logged(engine::log::Type::Warning, "package has no update.ini"));
}

// Each failure ends Handle with IsSucceed false, a line saying why, and nothing installed.
struct Failure {
    const char* name;
    // Naming the class inside the parameter type also declares it in the surrounding namespace,
    // which lets this struct stand above the fixture that is parameterised with it.
    std::function<void(class AssetPackageHandlerFailure&)> setup;
    // Used only together with a line. Where line is null, the test counts messages of type Error
    // whatever is given here.
    engine::log::Type type;
    const char* line;  // a part of the line that says why; none for a failed download, which the installer
                       // ends without a line of its own (the host shows its tip)
};

// The setup functions are lambdas outside the class and cannot reach protected members, so the
// using declarations make public the ones they need.
class AssetPackageHandlerFailure : public AssetPackageHandlerTest,
                                   public ::testing::WithParamInterface<Failure> {
public:
    using AssetPackageHandlerTest::Persistent;
    using AssetPackageHandlerTest::ServeObb;
    using AssetPackageHandlerTest::server;
    using AssetPackageHandlerTest::Write;
    using AssetPackageHandlerTest::WriteRemoteManifest;
};

// gtest finds this by argument-dependent lookup and prints the case's name; without it a failure
// would show the struct as raw bytes.
void PrintTo(const Failure& f, std::ostream* os) {
    *os << f.name;
}

const Failure kFailures[] = {
    {"NoPackageAndNoNetwork",
     [](AssetPackageHandlerFailure&) {
         // No package was placed anywhere, so with the network gone none of the three places is
         // left.
         engine::Device().internetReachability = engine::Reachability::NotReachable;
     },
     engine::log::Type::Warning, "and no network"},
    {"DamagedPackage",
     [](AssetPackageHandlerFailure&) {
         // Begins like an archive and stops after six bytes, so the copy out of the application
         // package works and the extraction is what fails.
         testkit::AssetFolder::WritePackagedAsset("k27.zip", engine::Bytes{'P', 'K', 3, 4, 0, 0});
     },
     engine::log::Type::Error, "Decompress failed. "},
    {"EntryLeavingItsFolder",
     [](AssetPackageHandlerFailure&) {
         engine::zip::Writer w;
         // Goes into lua, back out to the asset folder and then one level above it. A check for
         // names that merely start with ".." would let this one pass.
         w.AddFile("lua/../../escape", "x");
         testkit::AssetFolder::WritePackagedAsset("k27.zip", w.Bytes());
     },
     engine::log::Type::Error, "leaves the target folder"},
    {"RemoteManifestFails",
     [](AssetPackageHandlerFailure& t) {
         t.server.SetFault("/update.ini", testkit::UpdateFault{.status = 500});
     },
     engine::log::Type::Error, "Download remote ini error: HTTP 500"},
    {"PackageMissingOnTheServer",
     [](AssetPackageHandlerFailure& t) { t.WriteRemoteManifest("0123456789ABCDEF0123456789ABCDEF"); },
     engine::log::Type::Error, nullptr},
    {"DigestDoesNotMatch",
     [](AssetPackageHandlerFailure& t) {
         // The order matters: ServeObb writes the matching digest, and the next line overwrites it
         // with another. The other way round the download would verify.
         t.ServeObb(Zip(PackageFiles()));
         t.WriteRemoteManifest("0123456789ABCDEF0123456789ABCDEF");
     },
     engine::log::Type::Error, nullptr},
    {"DownloadsFolderCannotBeMade",
     [](AssetPackageHandlerFailure& t) {
         t.ServeObb(Zip(PackageFiles()));
         // A plain file takes the name of the folder, so creating the folder fails before any
         // download can be stored; the error has to end as a log line and not escape from the
         // routine.
         t.Write(t.Persistent("downloads"), "a file where the folder goes");
     },
     engine::log::Type::Error, "First-run install failed: "},
};

TEST_P(AssetPackageHandlerFailure, EndsFalseWithNothingInstalled) {
    GetParam().setup(*this);
    RunHandle();
    EXPECT_FALSE(handler.IsSucceed());
    // With a text, one matching line is enough. Without one, the log must hold no error at all,
    // and the messages are printed to show which line broke that.
    if (GetParam().line)
        EXPECT_TRUE(Logged(GetParam().type, GetParam().line)) << ::testing::PrintToString(log.Messages());
    else
        EXPECT_EQ(log.Count(engine::log::Type::Error), 0u) << ::testing::PrintToString(log.Messages());
    ExpectNothingInstalled();
    EXPECT_FALSE(engine::files::FileExists(Persistent("escape")));
}

// Each case's name becomes part of the test's name, so names must be unique and made of letters,
// digits or underscores, as gtest requires.
INSTANTIATE_TEST_SUITE_P(Install, AssetPackageHandlerFailure, ::testing::ValuesIn(kFailures),
                         [](const ::testing::TestParamInfo<Failure>& info) { return info.param.name; });

TEST(AssetPackageHandlerPaths, ExpansionFolderOfAnAndroidDataPath) {
    engine::ResetDevice("/tmp/unused");
    // From .../Android/data/<package>/files the result is .../Android/obb/<package>: "data" is
    // exchanged for "obb" and the trailing "files" is dropped. Nothing is read from disk.
    engine::Device().persistentDataPath = "/storage/emulated/0/Android/data/com.kovalthk.tqx/files";
    EXPECT_EQ(AssetPackageHandler::ObbFolder(), "/storage/emulated/0/Android/obb/com.kovalthk.tqx");
    engine::ResetDevice();
}

}  // namespace
