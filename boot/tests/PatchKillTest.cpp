// A patch install killed at random moments: this test binary runs itself again as a child that patches a
// device from the update server, and the child is killed (SIGKILL) 100 times: half of the times by the parent
// after a random delay (downloads, commit or after), half by itself at a random step of the commit, so that
// the commit is hit however slow or loaded the machine is. After every kill
// the next start (a new updater, whose creation recovers an interrupted patch before anything reads the asset
// folder) finds the files of one patch whole, old or new, recorded in the local manifest; running it then
// brings the device to the new patch.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "boot/tests/UpdaterFixture.h"
#include "boot/update/PatchTransaction.h"
#include "boot/update/UpdaterHelper.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/device/Device.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using KVPublic::UpdaterHelper;
using updatetest::Tree;

constexpr const char* kRootVariable = "GH_PATCH_KILL_ROOT";  // the device root: set only in the child
constexpr const char* kPipeVariable = "GH_PATCH_KILL_FD";    // where the child says it starts
constexpr const char* kStepVariable =
    "GH_PATCH_KILL_STEP";         // the commit step at which the child kills itself
constexpr int kCommitSteps = 10;  // the journal written, eight moves, the manifest written
constexpr const char* kChildTest = "PatchKillChild.PatchesTheDevice";
constexpr int kKills = 100;

// Eight files at patch 5; patch 6 changes six of them and adds two.
Tree OldTree() {
    Tree t;
    for (int i = 0; i < 8; ++i)
        t["f" + std::to_string(i % 3) + "/file" + std::to_string(i)] = "old " + std::to_string(i);
    return t;
}
Tree NewTree() {
    Tree t = OldTree();
    for (int i = 0; i < 6; ++i)
        t["f" + std::to_string(i % 3) + "/file" + std::to_string(i)] = "new " + std::to_string(i);
    t["added/one"] = "new one";
    t["added/two"] = "new two";
    return t;
}

// Runs the updater on a player until it ends; true when it completed.
bool RunUpdater(engine::Player& player, UpdaterHelper& updater, std::chrono::milliseconds limit) {
    bool completed = false, ended = false;
    updater.OnComplete.Add([&](UpdaterHelper&) { completed = ended = true; });
    updater.OnError.Add([&](UpdaterHelper&, const KVPublic::UpdaterOnError&) { ended = true; });
    updater.OnNewBundle.Add([&](UpdaterHelper&, const KVPublic::UpdaterOnNewBundle&) { ended = true; });
    updater.StartUpdater();
    auto deadline = Clock::now() + limit;
    while (!ended && Clock::now() < deadline) {
        player.Step(0.05);
        std::this_thread::sleep_for(200us);
    }
    return completed;
}

// The child: the device the parent laid out, patched from the parent's server. The commit waits a little
// after each of its steps, so that the parent's kills land in it as often as in the downloads; given a step
// number, the child kills itself when the commit reaches that step.
TEST(PatchKillChild, PatchesTheDevice) {
    const char* root = std::getenv(kRootVariable);
    const char* fd = std::getenv(kPipeVariable);
    if (!root || !fd) GTEST_SKIP() << "run by PatchKill.EveryKillLeavesOnePatchWhole";
    engine::ResetDevice(root);
    static int killAt = -1, steps = 0;
    if (const char* step = std::getenv(kStepVariable)) killAt = std::atoi(step);
    KVPublic::PatchTransaction::StepHookForTest([](std::string_view) {
        if (steps++ == killAt) ::raise(SIGKILL);
        std::this_thread::sleep_for(1ms);
    });
    engine::Player player;
    player.Boot();
    UpdaterHelper* updater = engine::GameObject::Create("Updater")->AddComponent<UpdaterHelper>();
    if (::write(std::atoi(fd), "g", 1) != 1) FAIL() << "no pipe";
    EXPECT_TRUE(RunUpdater(player, *updater, 20s));
    KVPublic::PatchTransaction::StepHookForTest({});
}

class PatchKill : public updatetest::UpdateTest {
protected:
    void SetUp() override {
        UpdateTest::SetUp();
        VAvivozozo::ResourceMgr::DestroyInstance();
        VersionManager::ResetInstanceForTest();
        updatetest::WriteTree(Path("old"), OldTree());
        Write(Path("old/update.ini"), updatetest::kOldManifest);
        updatetest::WriteTree(Path("new"), NewTree());
        updatetest::ToolResult r = updatetest::Mkupdate("--patch-version 6 '" + Path("old") + "' '" +
                                                        Path("new") + "' '" + Path("out") + "'");
        ASSERT_EQ(r.status, 0) << r.out;
        server.Start();
        Write(Streaming("update.ini"),
              std::string(updatetest::kOldManifest) + "UpdateInfoUrl=" + server.ManifestUrl() + "\n");
        player.Boot();
    }
    void TearDown() override {
        VAvivozozo::ResourceMgr::DestroyInstance();
        VersionManager::ResetInstanceForTest();
        UpdateTest::TearDown();
    }

    std::string Assets() const { return KVPublic::PatchTransaction::AssetsFolder(); }

    // The device at patch 5: its files, the local manifest recording them, no staged patch.
    void InstallOld() {
        engine::files::DeleteFolder(KVPublic::PatchTransaction::Folder());
        engine::files::DeleteFolder(Assets());
        updatetest::WriteTree(Assets(), OldTree());
        KVPublic::KVUpdateIni local;
        local.LoadText(updatetest::kOldManifest);
        local.SetRemoteIniUrl(server.ManifestUrl());
        for (const auto& [key, content] : OldTree())
            local.GetFiles().Set(key,
                                 KVPublic::IniValue(KVPublic::FileMD5::GetFileMD5(Assets() + "/" + key)));
        local.Save(KVPublic::KVUpdateIni::updateIniPath());
    }

    // Patch 5 or patch 6 whole: exactly its files, each recorded with its digest, under its number.
    // Returns the patch found, 0 for a mix.
    int InstalledPatch() {
        Tree installed = updatetest::ReadTree(Assets());
        KVPublic::KVUpdateIni local = KVPublic::KVUpdateIni::LocalUpdateIni();
        int patch = installed == OldTree() ? 5 : installed == NewTree() ? 6 : 0;
        if (local.GetResVersion() != patch) return 0;
        if (local.GetFiles().Count() != installed.size()) return 0;
        for (const auto& [key, content] : installed)
            if (local.GetFileMD5(key) != KVPublic::FileMD5::GetFileMD5(Assets() + "/" + key)) return 0;
        return patch;
    }

    // Starts the child (killing itself at commit step `killAt` when that is 0 or more); returns its pid once
    // it says it begins, or -1.
    pid_t StartChild(int killAt = -1) {
        int fds[2];
        if (::pipe(fds) != 0) return -1;
        ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            env.emplace_back(*e);
        env.push_back(std::string(kRootVariable) + "=" + root.path());
        env.push_back(std::string(kPipeVariable) + "=" + std::to_string(fds[1]));
        if (killAt >= 0) env.push_back(std::string(kStepVariable) + "=" + std::to_string(killAt));
        std::vector<char*> envp;
        for (auto& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string exe = "/proc/self/exe", filter = std::string("--gtest_filter=") + kChildTest;
        char* argv[] = {exe.data(), filter.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = -1;
        int rc = ::posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv, envp.data());
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        if (rc != 0) {
            ::close(fds[0]);
            return -1;
        }
        pollfd p{fds[0], POLLIN, 0};
        char c = 0;
        bool began = ::poll(&p, 1, 30000) == 1 && ::read(fds[0], &c, 1) == 1;
        ::close(fds[0]);
        if (!began) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            return -1;
        }
        return pid;
    }

    engine::Player player;
    testkit::UpdateServer server{Path("out")};
};

TEST_F(PatchKill, EveryKillLeavesOnePatchWhole) {
    // How long a whole patch run of the child takes, from its start to its exit: the shortest of three, so a
    // run slowed by a loaded machine does not push the random delays past the end of the later runs.
    auto run = std::chrono::microseconds::max();
    int status = 0;
    for (int i = 0; i < 3; ++i) {
        InstallOld();
        pid_t pid = StartChild();
        ASSERT_GT(pid, 0);
        auto t0 = Clock::now();
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        run = std::min(run, std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - t0));
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child failed";
        ASSERT_EQ(InstalledPatch(), 6);
    }

    std::mt19937 rng(20261227);
    std::uniform_int_distribution<int64_t> delay(0, run.count());
    std::uniform_int_distribution<int> step(0, kCommitSteps - 1);
    int stoppedInCommit = 0, sawOld = 0, sawNew = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill));
        InstallOld();
        const bool byItself = kill % 2 == 1;
        pid_t pid = StartChild(byItself ? step(rng) : -1);
        ASSERT_GT(pid, 0);
        if (!byItself) {
            std::this_thread::sleep_for(std::chrono::microseconds(delay(rng)));
            ::kill(pid, SIGKILL);
        }
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        if (byItself) {
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the commit has fewer steps";
        }
        stoppedInCommit += KVPublic::PatchTransaction::Pending();

        // The next start: the updater's creation settles the patch before anything reads the asset folder.
        VAvivozozo::ResourceMgr::DestroyInstance();
        engine::GameObject* object = engine::GameObject::Create("Updater");
        UpdaterHelper* updater = object->AddComponent<UpdaterHelper>();
        EXPECT_FALSE(KVPublic::PatchTransaction::Pending());
        int patch = InstalledPatch();
        ASSERT_NE(patch, 0) << "a mix of patches after the kill";
        (patch == 5 ? sawOld : sawNew) += 1;
        ASSERT_TRUE(RunUpdater(player, *updater, 10s));
        ASSERT_EQ(InstalledPatch(), 6);
        engine::Destroy(object);
        player.Step(0.05);
    }
    // The kills hit the downloads, the commit and the time after it.
    EXPECT_GT(stoppedInCommit, 0);
    EXPECT_GT(sawOld, 0);
    EXPECT_GT(sawNew, 0);
    std::printf("run %lld us; kills in the commit %d; old patch found %d, new %d\n",
                static_cast<long long>(run.count()), stoppedInCommit, sawOld, sawNew);
}

}  // namespace
