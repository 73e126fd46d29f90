// The version manager: its initial values, the local and packaged manifests over a boot, the copy of the
// packaged manifest over the local one, and the same members driven from a Lua script.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "boot/lua/UpdateLua.h"
#include "boot/tests/UpdateFixture.h"
#include "boot/update/VersionManager.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "lua/Lua.h"
#include "lua/WaitFunctions.h"

namespace {

// A power of two, so 64 steps add up to exactly one second without rounding.
constexpr double kDt = 1.0 / 64;

// An empty component: the tests only need something to start routines on.
struct Host : engine::Component {};

// Differs from kPackaged in every [Setting] value, so a test can tell which copy a value came
// from. Its patch version is the higher one (6 against 2), which separates "the packaged value
// wins" from "the larger value wins".
const char* kLocal =
    "[Setting]\n"
    "AppVersion=1.2.0\n"
    "CommonVersion=2\n"
    "PatchVersion=6\n"
    "UpdateInfoUrl=http://127.0.0.1:1/moved.ini\n"
    "\n"
    "[MD5]\n"
    "lua=AAAA\n"
    "\n";
const char* kPackaged =
    "[Setting]\n"
    "AppVersion=1.3.0\n"
    "CommonVersion=4\n"
    "PatchVersion=2\n"
    "UpdateInfoUrl=http://127.0.0.1:1/update.ini\n"
    "\n";

class Versions : public updatetest::UpdateTest {
protected:
    void SetUp() override {
        UpdateTest::SetUp();
        player.Boot();
        host = engine::GameObject::Create("Boot")->AddComponent<Host>();
    }
    // Runs a routine on the host component until it has ended (at most a second of frames).
    void RunToEnd(engine::Routine routine) {
        bool ended = false;
        // The lambda captures nothing: the closure is a temporary that is gone after this
        // statement, while its coroutine goes on over later frames. Parameters are kept in the
        // coroutine's own frame, so the routine and the flag are passed that way.
        host->StartRoutine([](engine::Routine r, bool& ended) -> engine::Routine {
            // The destructor sets the flag, so it is also set when the awaited routine ends by an
            // exception and the line after co_await would not be reached.
            struct Mark {
                bool& ended;
                ~Mark() { ended = true; }
            } mark{ended};
            co_await std::move(r);
        }(std::move(routine), ended));
        for (int i = 0; i < 64 && !ended; ++i)
            player.Step(kDt);
        EXPECT_TRUE(ended) << "the routine did not end";
    }
    std::string LocalPath() const { return Persistent("update.ini"); }

    engine::Player player;
    Host* host = nullptr;
};

TEST_F(Versions, StartsWithItsInitialValues) {
    VersionManager vm;
    EXPECT_EQ(vm.AppVersion(), "0.0.1");
    EXPECT_EQ(vm.CommonVersion(), 0);
    EXPECT_EQ(vm.PatchVersion(), 0);
    EXPECT_EQ(vm.Ini(), nullptr);
    EXPECT_FALSE(vm.firstTimeRun);
    EXPECT_FALSE(vm.overInstallRun);
    // With no remote version set, common version 0 counts as the latest; a remote 3 then makes it
    // outdated.
    EXPECT_TRUE(vm.IsTheLastestCommonVersion());
    vm.SetRemoteCommonVersion(3);
    EXPECT_FALSE(vm.IsTheLastestCommonVersion());

    EXPECT_EQ(&VersionManager::Instance(), &VersionManager::Instance());
    EXPECT_NE(&VersionManager::Instance(), &vm);
    // Leaves two marks on the shared instance. Without the reset, common version 0 against remote
    // 9 would not be the latest, and the flag would still be true.
    VersionManager::Instance().SetRemoteCommonVersion(9);
    VersionManager::Instance().firstTimeRun = true;
    VersionManager::ResetInstanceForTest();
    EXPECT_TRUE(VersionManager::Instance().IsTheLastestCommonVersion());
    EXPECT_FALSE(VersionManager::Instance().firstTimeRun);
}

TEST_F(Versions, LocalVersionsComeFromTheLocalCopyAndKeepTheCommonVersion) {
    VersionManager vm;
    vm.LoadLocalVersion();  // no file: an empty document
    ASSERT_NE(vm.Ini(), nullptr);
    EXPECT_EQ(vm.AppVersion(), "");  // not "0.0.1"
    EXPECT_EQ(vm.PatchVersion(), 0);

    // This file has no AppVersion and an unreadable PatchVersion. They read as empty and 0, and
    // the 3 in "3.0" is not picked out.
    Write(LocalPath(), "[Setting]\nPatchVersion=3.0\nCommonVersion=7\n");
    vm.LoadLocalVersion();
    EXPECT_EQ(vm.AppVersion(), "");
    EXPECT_EQ(vm.PatchVersion(), 0);   // "3.0" is not an integer
    EXPECT_EQ(vm.CommonVersion(), 0);  // only the packaged copy sets it

    // The same manager loads for the third time, which shows that each load reads the file again
    // and replaces the earlier values.
    Write(LocalPath(), kLocal);
    vm.LoadLocalVersion();
    EXPECT_EQ(vm.AppVersion(), "1.2.0");
    EXPECT_EQ(vm.PatchVersion(), 6);
}

// The packaged patch version 2 replaces the local 6, so sections are laid over each other key by
// key with no comparison of which version is newer.
TEST_F(Versions, TheBootComparisonLaysThePackagedSectionsOverTheLocalOnes) {
    Write(LocalPath(), kLocal);
    Write(Streaming("update.ini"), kPackaged);
    VersionManager vm;
    vm.LoadLocalVersion();
    // Holding the document keeps its address from being reused, so the pointer comparison below
    // can only succeed if the manager kept this very object.
    std::shared_ptr<KVPublic::KVUpdateIni> local = vm.Ini();
    RunToEnd(vm.LoadEngineVersion());
    EXPECT_EQ(vm.Ini(), local);  // the same document, merged
    EXPECT_EQ(vm.AppVersion(), "1.3.0");
    EXPECT_EQ(vm.CommonVersion(), 4);
    EXPECT_EQ(vm.PatchVersion(), 2);
    EXPECT_EQ(vm.Ini()->GetFileMD5("lua"), "AAAA");  // the packaged copy has no "MD5" section
    EXPECT_EQ(vm.Ini()->GetRemoteIniUrl(), "http://127.0.0.1:1/update.ini");  // the packaged address wins

    // After the update the local versions show again; the common version stays the packaged one.
    vm.LoadLocalVersion();
    EXPECT_EQ(vm.AppVersion(), "1.2.0");
    EXPECT_EQ(vm.PatchVersion(), 6);
    EXPECT_EQ(vm.CommonVersion(), 4);
    EXPECT_EQ(Read(LocalPath()), kLocal);  // nothing written
}

// LoadLocalVersion is not called first, so the routine begins while Ini() is still null and has to
// supply the document that it merges into.
TEST_F(Versions, LoadingThePackagedCopyWithoutALocalDocumentStartsFromAnEmptyOne) {
    Write(Streaming("update.ini"), kPackaged);
    VersionManager vm;
    RunToEnd(vm.LoadEngineVersion());
    ASSERT_NE(vm.Ini(), nullptr);
    EXPECT_EQ(vm.AppVersion(), "1.3.0");
}

// No packaged manifest is written, so the fetch fails. The routine ends by an exception, which the
// log counts once, and the values loaded from the local copy stay in place.
TEST_F(Versions, AFailedFetchOfThePackagedCopyEndsTheRoutineWithAnError) {
    Write(LocalPath(), kLocal);
    VersionManager vm;
    vm.LoadLocalVersion();
    RunToEnd(vm.LoadEngineVersion());
    EXPECT_EQ(log.Count(engine::log::Type::Exception), 1u);
    EXPECT_TRUE(log.Contains("LoadEngineVersion: cannot read the packaged update manifest"))
        << log.Messages()[0];
    EXPECT_EQ(vm.AppVersion(), "1.2.0");
    EXPECT_EQ(vm.PatchVersion(), 6);
}

TEST_F(Versions, MovingThePackagedCopyOverTheLocalOneShowsItsVersionsAsLocal) {
    Write(LocalPath(), kLocal);
    VersionManager vm;
    // No packaged copy, then an empty one: nothing is written.
    RunToEnd(vm.MoveEngineIniToLocal());
    // An empty file is a different case from a missing one: it can be read, but copying it would
    // wipe the local versions.
    Write(Streaming("update.ini"), "");
    RunToEnd(vm.MoveEngineIniToLocal());
    EXPECT_EQ(Read(LocalPath()), kLocal);
    // One warning for the missing file and one for the empty one; neither case ends the routine
    // with an exception.
    EXPECT_EQ(log.Count(engine::log::Type::Warning), 2u);
    EXPECT_EQ(log.Count(engine::log::Type::Exception), 0u);

    Write(Streaming("update.ini"), kPackaged);
    // The move works on the files only. The manager was never loaded, so it shows its initial
    // version until LoadLocalVersion reads the new file.
    RunToEnd(vm.MoveEngineIniToLocal());
    EXPECT_EQ(Read(LocalPath()), kPackaged);
    EXPECT_EQ(vm.AppVersion(), "0.0.1");  // nothing reloaded
    vm.LoadLocalVersion();
    EXPECT_EQ(vm.AppVersion(), "1.3.0");
    EXPECT_EQ(vm.PatchVersion(), 2);
}

// The operation is held here by a shared pointer and so outlives the manager. Whoever waits on it
// must see it end, with an error, and not wait for ever.
TEST_F(Versions, DestroyingAManagerEndsItsFetchesInFlight) {
    Write(Streaming("update.ini"), kPackaged);
    std::shared_ptr<engine::AsyncOperation> op;
    {
        VersionManager vm;
        op = vm.LoadEngineVersionOperation();
        // No frame has been stepped since the fetch began, so the manager is destroyed while it is
        // still pending.
        EXPECT_FALSE(op->IsDone());
    }
    EXPECT_TRUE(op->IsDone());
    EXPECT_TRUE(log.Contains("LoadEngineVersion: stopped"));
    player.Step(kDt);  // the request was aborted: nothing arrives later
}

// The 15 Lua-facing members, driven by a script (boot/tests/lua/VersionManagerTest.lua).
class VersionsInLua : public Versions {
protected:
    // The shared instance is reset first, so the script meets the initial values and not those of
    // an earlier test. The bindings and wait functions are registered before the state starts.
    void SetUp() override {
        Versions::SetUp();
        VersionManager::ResetInstanceForTest();
        reader.AddSearchPath(std::string(GH_SOURCE_DIR) + "/boot/tests/lua");
        BindUpdater(state);
        lua::RegisterWaitFunctions(state, *host);
        state.Start();
    }
    // The shared instance outlives the test; without this reset its versions and flags would reach
    // the next one.
    void TearDown() override {
        VersionManager::ResetInstanceForTest();
        Versions::TearDown();
    }

    // Declared before the state, which is built from it: members are destroyed in reverse order,
    // so the reader outlives the state.
    lua::ScriptReader reader;
    lua::State state{reader};
};

TEST_F(VersionsInLua, TheScriptsReachEveryMember) {
    Write(LocalPath(), kLocal);
    Write(Streaming("update.ini"), kPackaged);
    state.DoFile("VersionManagerTest");
    // The script finishes over several frames, so the player is stepped until it sets "done", for
    // at most 64 frames. A value not set yet counts as false.
    for (int i = 0; i < 64 && !state.GetTable("Result").Get<bool>("done").value_or(false); ++i)
        player.Step(kDt);
    lua::Table result = state.GetTable("Result");
    EXPECT_TRUE(result.Get<bool>("done").value_or(false)) << "the script did not finish";
    // The "?" makes a missing "failures" entry fail the test; an empty default would let it pass
    // as "no failures".
    EXPECT_EQ(result.Get<std::string>("failures").value_or("?"), "");
    for (const auto& line : log.Messages(engine::log::Type::Error))
        ADD_FAILURE() << line;
    // The script's writes reach the shared instance.
    EXPECT_TRUE(VersionManager::Instance().firstTimeRun);
    EXPECT_EQ(VersionManager::Instance().AppVersion(), "1.3.0");
    EXPECT_EQ(Read(LocalPath()), kPackaged);
}

}  // namespace
