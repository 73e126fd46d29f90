// The program's run with the sample game's own Lua bundles as the build made them: from the Lua host's
// start to `Main`, frames, the game's own quit, and the starts that fail and must end the run.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/tests/SampleFixture.h"
#include "boot/BootInstall.h"
#include "boot/BootStatus.h"
#include "boot/HostRun.h"
#include "framework/log/Log.h"
#include "presentation/CommandExecutor.h"
#include "testkit/boot/LuaHostFixture.h"

namespace {

using VAvivozozo::HostRunResult;
using VAvivozozo::RunHost;

// The framework's log into the engine log, as the game manager's helper does it, without the file logger.
struct EngineLogHelper : VAvivozozo::Log::ILogHelper {
    void Log(VAvivozozo::LogLevel, std::string_view message) override { engine::log::Info(message); }
};

class SampleRun : public boottest::LuaHostTest {
protected:
    void SetUp() override {
        LuaHostTest::SetUp();
        InstallBoot(*player);  // what the program binds for the scripts
        engine::settings::Open(engine::Device().persistentDataPath);
        BootStatus::Reset();
        VAvivozozo::Log::SetLogHelperForTest(std::make_shared<EngineLogHelper>());
        for (const char* name :
             {"assetbundles", "ui_common", "multilanguage", "lua", "lua_game", "lua_ui", "luaconfig"})
            engine::files::Copy(sampletest::Installed(name), AssetsPath() + "/" + name, true);
        VAvivozozo::ResourceMgr::Instance().InitManifest();  // as the start-up routine does once installed
    }
    void TearDown() override {
        CommandExecutor::SetMainStateSource({});
        VAvivozozo::Log::SetLogHelperForTest();
        BootStatus::Reset();
        LuaHostTest::TearDown();
    }
    // The start-up routine's last step, at the first frame of the run.
    HostRunResult Run(uint64_t frames) {
        player->Post([this] { host->Init(); });
        return RunHost(*player, {frames, 0, boottest::kDt});
    }
    bool Logged(const std::string& text) const {
        std::vector<std::string> lines = log.Messages();
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.find(text) != std::string::npos; });
    }
};

// The sample starts, plays its frames and quits by itself: the run ends there, well before its frame limit,
// with the time to Main and a zero exit status; the quit reached Lua once and the state is gone.
TEST_F(SampleRun, TheSampleRunsFromMainToItsOwnQuit) {
    HostRunResult r = Run(500);
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.ExitCode(), 0);
    EXPECT_TRUE(r.quit);
    ASSERT_TRUE(r.secondsToMain.has_value());
    EXPECT_GE(r.frames, 30u);
    EXPECT_LE(r.frames, 33u);
    EXPECT_TRUE(Logged("[sample] Main: game version 1")) << ::testing::PrintToString(log.Messages());
    EXPECT_TRUE(Logged("[sample] played 30 frames"));
    EXPECT_TRUE(Logged("[sample] OnApplicationQuit after 30 frames"));
    EXPECT_TRUE(Logged("LuaState destroy"));
    EXPECT_EQ(LuaClient::GetMainState(), nullptr);
    EXPECT_NE(r.Summary(1.0).find("quit by the game"), std::string::npos);
}

// What the game does while it runs: modules of nested folders, every frame's work, the host's language
// setting and resources, and the functions other parts of the host call (the console's command among them).
TEST_F(SampleRun, TheGameCountsItsFramesAndAnswersTheHostsCalls) {
    HostRunResult r = Run(5);
    EXPECT_FALSE(r.quit);
    EXPECT_EQ(r.frames, 5u);
    ASSERT_NE(LuaClient::GetMainState(), nullptr);
    EXPECT_EQ(Eval<int>("Trace.main"), 1);
    EXPECT_EQ(Eval<int>("Trace.version"), 1);
    EXPECT_EQ(Eval<std::string>("Trace.ui"), "main screen");
    EXPECT_GE(*Eval<int>("Trace.update"), 4);
    EXPECT_EQ(Eval<int>("Trace.update"), Eval<int>("Trace.late"));
    EXPECT_GT(Eval<int>("Trace.languageTable").value_or(0), 0)
        << *Eval<std::string>("tostring(Trace.languageError)");
    EXPECT_EQ(Eval<std::string>("GameConstant.GATE"), "127.0.0.1:17000");
    EXPECT_EQ(Eval<int>("ArchiveManager.GetPlayerID()"), 10001);
    CommandExecutor::SetMainStateSource(&LuaClient::GetMainState);
    CommandExecutor::SendToServer("giveme");
    EXPECT_EQ(Eval<std::string>("Trace.lastSent"), "giveme");
    // Application events after the start reach the game's handlers.
    player->Focus(false);
    player->Pause(true);
    Frames(1);
    EXPECT_EQ(Eval<bool>("Trace.focus[1]"), false);
    EXPECT_EQ(Eval<bool>("Trace.pause[1]"), true);
}

// The patch's "lua_game" is what the game runs once installed.
TEST_F(SampleRun, ThePatchedModuleRuns) {
    engine::files::Copy(sampletest::Built("sample/server/patch/6/lua_game"), AssetsPath() + "/lua_game",
                        true);
    Run(2);
    EXPECT_EQ(Eval<int>("Trace.version"), 2);
}

// A start that fails ends the run after the frame it failed in, with the failure as the error and a non-zero
// exit status; the engine log has the host's own error line.
TEST_F(SampleRun, AFailedStartEndsTheRunWithTheError) {
    struct Case {
        const char* name;
        std::function<void()> breakIt;
        const char* error;  // part of the run's error
    };
    const std::vector<Case> cases = {
        {"missing list", [this] { engine::files::DeleteFile(AssetsPath() + "/luaconfig"); }, "luaconfig"},
        {"damaged list", [this] { engine::files::WriteAllText(AssetsPath() + "/luaconfig", "not a bundle"); },
         "Lua host start failed"},
        {"listed bundle missing", [this] { engine::files::DeleteFile(AssetsPath() + "/lua_game"); },
         "lua_game"},
        {"error in Main.lua",
         [this] {
             PackScripts({{"Main.lua", "local broken = nil + 1\n"}});
         },
         "attempt to perform arithmetic"},
        {"error in Main",
         [this] {
             PackScripts({{"Main.lua", "function Main() error('no game today') end\n"}});
         },
         "no game today"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        c.breakIt();
        HostRunResult r = Run(500);
        EXPECT_NE(r.error.find("Lua host start failed"), std::string::npos) << r.error;
        EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
        EXPECT_EQ(r.ExitCode(), 1);
        EXPECT_TRUE(r.quit);
        EXPECT_LE(r.frames, 2u);
        EXPECT_FALSE(r.secondsToMain.has_value());
        EXPECT_TRUE(Logged("Lua host start failed"));
        EXPECT_NE(r.Summary(0.5).find("start failed: Lua host start failed"), std::string::npos);
    }
}

// A boot step that fails before the Lua host (a built-in template missing) ends the run the same way.
TEST_F(SampleRun, AFailedBootStepEndsTheRun) {
    player->Post([] { BootStatus::Fail("The built-in template \"GameManager\" is missing"); });
    HostRunResult r = RunHost(*player, {500, 0, boottest::kDt});
    EXPECT_EQ(r.error, "The built-in template \"GameManager\" is missing");
    EXPECT_EQ(r.ExitCode(), 1);
    EXPECT_LE(r.frames, 2u);
}

// The limits: frames, game seconds with a fixed step (the smaller wins), and a run without a start to watch.
TEST(HostRunLimits, TheSmallerLimitStopsTheRun) {
    struct Case {
        VAvivozozo::HostRunLimits limits;
        uint64_t frames;
    };
    for (const Case& c : std::vector<Case>{{{10, 0, 0.25}, 10},
                                           {{0, 1.0, 0.25}, 4},
                                           {{10, 1.0, 0.25}, 4},
                                           {{3, 1.0, 0.25}, 3},
                                           {{0, 0.1, 0.25}, 1}}) {
        engine::Player player;
        player.Boot();
        HostRunResult r = RunHost(player, c.limits);
        EXPECT_EQ(r.frames, c.frames) << c.limits.frames << " frames, " << c.limits.seconds << " s";
        EXPECT_FALSE(r.quit);
        // A limit before Main is a status of its own.
        EXPECT_EQ(r.ExitCode(), HostRunResult::kStoppedBeforeMain);
        EXPECT_FALSE(r.secondsToMain);
    }
}

TEST(HostRunSummary, OneLineSaysHowTheRunEnded) {
    struct Case {
        HostRunResult result;
        const char* line;
    };
    const BootStatus::Dialog retry{"Tip", "网络异常(1)\n请重试", {"X", "重试"}};
    const BootStatus::Dialog initTip{"InitTip", "失败", {"X", "确定"}};
    for (const Case& c : std::vector<Case>{
             {{312, true, 2.434, ""}, "gamehost: 312 frames, 5.21 s, Main after 2.43 s, quit by the game"},
             {{400, false, 2.434, ""}, "gamehost: 400 frames, 5.21 s, Main after 2.43 s, limit reached"},
             {{300, false, {}, ""},
              "gamehost: 300 frames, 5.21 s, Main not reached, limit reached, no dialog shown"},
             {{300, false, {}, "", retry},
              "gamehost: 300 frames, 5.21 s, Main not reached, limit reached, last dialog: "
              "Tip: \"网络异常(1)\\n请重试\" [X | 重试]"},
             {{2, true, {}, "Lua host start failed: no list", initTip},
              "gamehost: 2 frames, 5.21 s, Main not reached, start failed: Lua host start failed: no list, "
              "last dialog: InitTip: \"失败\" [X | 确定]"}})
        EXPECT_EQ(c.result.Summary(5.212), c.line);
    // The statuses: a start that failed, a limit before Main, and everything else.
    EXPECT_EQ((HostRunResult{2, true, {}, "no list"}).ExitCode(), 1);
    EXPECT_EQ((HostRunResult{300, false, {}, ""}).ExitCode(), 3);
    EXPECT_EQ((HostRunResult{300, true, {}, ""}).ExitCode(), 0);  // quit before Main: the player asked
    EXPECT_EQ((HostRunResult{300, false, 1.0, ""}).ExitCode(), 0);
}

}  // namespace
