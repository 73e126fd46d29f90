// The per-frame looper's events and the wait helpers for Lua coroutines, driven frame by frame.
#include <gtest/gtest.h>

#include "engine/AsyncOperation.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "lua/Looper.h"
#include "lua/WaitFunctions.h"
#include "lua/tests/LuaTestHelpers.h"

namespace {

// A power of two, so frame times, their halves and their sums are exact in binary. The tests can
// therefore compare doubles for equality and count on 32 frames making exactly 0.5 s.
constexpr double kDt = 1.0 / 64;

// Holds no behaviour: it is the component the wait functions run their coroutines on, kept apart
// from the looper so a test can destroy one without the other.
struct Runner : engine::Component {};

// An operation a test completes by hand.
class ManualOperation : public engine::AsyncOperation {
public:
    void Finish() { Complete(); }
};

// Puts the runner and the looper on one host object, so deactivating the host reaches both. The
// player is a member here while the Lua state belongs to the base fixture, so the player is
// destroyed first, with the state still alive.
class Looping : public lua_test::LuaFixture {
protected:
    // The order matters: the fixed step is set before the player boots, the wait functions are
    // registered before the state starts, and the looper is attached to a started state.
    void SetUp() override {
        // Two frames long, so a fixed step falls in every second frame.
        player.GetTime().fixedDeltaTime = 1.0f / 32;
        player.Boot();
        host = engine::GameObject::Create("LuaManager");
        runner = host->AddComponent<Runner>();
        lua::RegisterWaitFunctions(state, *runner);
        state.Start();
        looper = host->AddComponent<lua::Looper>();
        looper->Attach(state);
        // Added before a test's own handlers. As handlers run in the order they were added, those
        // of UpdateBeat read the number of the current frame, 1 in the first, instead of the one
        // before.
        Run("frame = 0; UpdateBeat:Add(function() frame = frame + 1 end)");
    }
    void Frames(int n) { player.RunFrames(static_cast<uint64_t>(n), kDt); }

    engine::Player player;
    engine::GameObject* host = nullptr;
    Runner* runner = nullptr;
    lua::Looper* looper = nullptr;
};

// The first argument follows the time scale and the second does not. At scale 0.5 the eleventh
// call gets 1/128 s and 1/64 s.
TEST_F(Looping, UpdateBeatHandlersRunOnceAFrameWithTheFrameTimes) {
    Run(R"(
        calls, dts, udts = 0, {}, {}
        UpdateBeat:Add(function(dt, udt) calls = calls + 1; dts[calls] = dt; udts[calls] = udt end)
    )");
    Frames(10);
    EXPECT_EQ(Eval<int>("calls"), 10);
    player.TimeScale(0.5f);
    Frames(1);
    EXPECT_EQ(Eval<double>("dts[1]"), kDt);
    EXPECT_EQ(Eval<double>("dts[11]"), kDt / 2);
    EXPECT_EQ(Eval<double>("udts[11]"), kDt);
}

TEST_F(Looping, LateAndFixedBeats) {
    Run(R"(
        order, fixed = {}, {}
        UpdateBeat:Add(function() order[#order + 1] = "update" end)
        LateUpdateBeat:Add(function() order[#order + 1] = "late" end)
        FixedUpdateBeat:Add(function(fdt) fixed[#fixed + 1] = fdt end)
    )");
    Frames(2);
    EXPECT_EQ(Eval<std::string>("table.concat(order, ',')"), "update,late,update,late");
    Frames(62);  // one second in all: 32 fixed steps of 1/32 s
    EXPECT_EQ(Eval<int>("#fixed"), 32);
    EXPECT_EQ(Eval<double>("fixed[1]"), 1.0 / 32);
}

TEST_F(Looping, HandlersRunInOrderAndAnErrorInOneLeavesTheOthers) {
    Run(R"(
        seen = {}
        local obj = {tag = "obj"}
        UpdateBeat:Add(function() seen[#seen + 1] = "a" end)
        UpdateBeat:Add(function() error("handler failed") end)
        UpdateBeat:Add(function(self) seen[#seen + 1] = self.tag end, obj)
    )");
    // Drops whatever setup logged, so the count below covers these two frames alone.
    log.Clear();
    Frames(2);
    EXPECT_EQ(Eval<std::string>("table.concat(seen, ',')"), "a,obj,a,obj");
    auto errors = log.Lines();
    ASSERT_EQ(errors.size(), 1u);  // the second frame's error is counted (below)
    EXPECT_EQ(errors[0].type, engine::log::Type::Error);
    EXPECT_NE(
        errors[0].message.find("error in a handler of 'UpdateBeat': [string \"test\"]:5: handler failed"),
        std::string::npos)
        << errors[0].message;
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // stack begins with the heading.
    EXPECT_EQ(errors[0].stack.rfind("stack traceback:", 0), 0u);
}

// Handlers tell "no argument" from "nil" by select("#", ...), so the argument count must be exact.
// Each frame the inner event adds 6 (its argument count) and 6 (its last argument) around a
// failing handler, then the outer handler fails, and "after" shows that the outer event still goes
// on.
TEST_F(Looping, HandlersGetExactlyTheEventsArgumentsAndEventsNest) {
    Run(R"(
        counts = {}
        UpdateBeat:Add(function(...) counts.update = select("#", ...) end)
        LateUpdateBeat:Add(function(...) counts.late = select("#", ...) end)
        FixedUpdateBeat:Add(function(...) counts.fixed = select("#", ...) end)
        Inner = getmetatable(UpdateBeat).New("Inner")
        trail = {}
        Inner:Add(function(...) trail[#trail + 1] = select("#", ...) end)
        Inner:Add(function() error("inner failed") end)
        Inner:Add(function(a, b, c, d, e, f) trail[#trail + 1] = f end)
        UpdateBeat:Add(function() Inner:Raise(1, 2, 3, 4, 5, 6); error("outer failed") end)
        UpdateBeat:Add(function() trail[#trail + 1] = "after" end)
    )");
    // One frame would not do: the fixed step comes only every second frame, and counts.fixed would
    // stay nil.
    Frames(2);
    EXPECT_EQ(Eval<int>("counts.update"), 2);
    EXPECT_EQ(Eval<int>("counts.late"), 0);
    EXPECT_EQ(Eval<int>("counts.fixed"), 1);
    EXPECT_EQ(Eval<std::string>("table.concat(trail, ',')"), "6,6,after,6,6,after");
    // Each handler's first error; the second ones are counted.
    EXPECT_EQ(log.Count(engine::log::Type::Error), 2u);
}

// A handler that fails every frame is logged in full once, then counted: one line a second at most, with the
// count and the latest message, and the last count once it stops. Other handlers' errors are their own.
TEST_F(Looping, AHandlerThatKeepsFailingIsLoggedOnceThenCounted) {
    Run(R"(
        fails = true
        UpdateBeat:Add(function() if fails then error("every frame " .. frame) end end)
        UpdateBeat:Add(function() if frame == 70 then error("once") end end)
    )");
    log.Clear();
    Frames(3 * 64);  // 3 s; the first error at 1/64 s, so lines at 1/64, 1 + 1/64 and 2 + 1/64 s
    Run("fails = false");
    Frames(64);  // the 63 errors after the last line are reported a second after it
    // The first handler fails in frames 1 to 192. Frame 1 is reported in full, frames 2 to 65 and
    // 66 to 129 make 64 each, and 130 to 192 make 63. The other handler's single error in frame 70
    // falls between the two counts and gets its own full report.
    std::vector<std::string> expected = {
        "error in a handler of 'UpdateBeat': [string \"test\"]:3: every frame 1",
        "error in a handler of 'UpdateBeat' again: 64 more times in 1.0 s, the latest: [string \"test\"]:3: "
        "every frame 65",
        "error in a handler of 'UpdateBeat': [string \"test\"]:4: once",
        "error in a handler of 'UpdateBeat' again: 64 more times in 1.0 s, the latest: [string \"test\"]:3: "
        "every frame 129",
        "error in a handler of 'UpdateBeat' again: 63 more times in 1.0 s, the latest: [string \"test\"]:3: "
        "every frame 192",
    };
    auto lines = log.Lines();
    ASSERT_EQ(lines.size(), expected.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].type, engine::log::Type::Error);
        EXPECT_EQ(lines[i].message.substr(0, expected[i].size()), expected[i]) << i;
        EXPECT_EQ(lines[i].stack.empty(), i != 0 && i != 2) << i;  // the full reports carry the traceback
    }
}

TEST_F(Looping, AddAndRemoveWhileTheEventRuns) {
    Run(R"(
        seen = {}
        local function b() seen[#seen + 1] = "b" end
        local function c() seen[#seen + 1] = "c" end
        local once = false
        UpdateBeat:Add(function()
            seen[#seen + 1] = "a"
            if not once then
                once = true
                UpdateBeat:Remove(b)         -- not called this frame
                UpdateBeat:Add(c)            -- called from the next frame
            end
        end)
        UpdateBeat:Add(b)
        function Mark() seen[#seen + 1] = "|" end
    )");
    // The first handler removes b before its turn and adds c during the event, so this frame gives
    // only "a" and the next gives "ac".
    Frames(1);
    Run("Mark()");
    Frames(1);
    EXPECT_EQ(Eval<std::string>("table.concat(seen)"), "a|ac");
    // Remove takes out the most recently added equal handler.
    Run(R"(
        count = 0
        local function h(self) count = count + self.n end
        local one, two = {n = 1}, {n = 10}
        UpdateBeat:Add(h, one); UpdateBeat:Add(h, two); UpdateBeat:Add(h, one)
        assert(UpdateBeat:Remove(h, one))
        assert(not UpdateBeat:Remove(h, {n = 1}))
    )");
    // Of the three entries one with n = 1 is gone, which leaves 1 + 10 = 11. The fresh {n = 1}
    // removed nothing, because tables match by identity and not by content.
    Frames(1);
    EXPECT_EQ(Eval<int>("count"), 11);
}

// Handlers belong to the Lua state, not to the looper: after a detach the counter stands still at
// 3, and attaching again carries on to 4 without adding the handler anew.
TEST_F(Looping, ADetachedOrDestroyedLooperRaisesNothing) {
    Frames(3);
    EXPECT_EQ(Eval<int>("frame"), 3);
    looper->Detach();
    Frames(2);
    EXPECT_EQ(Eval<int>("frame"), 3);
    looper->Attach(state);
    Frames(1);
    EXPECT_EQ(Eval<int>("frame"), 4);
    engine::Destroy(looper);
    Frames(3);
    EXPECT_EQ(Eval<int>("frame"), 5);  // destroyed at the end of its last frame
}

TEST_F(Looping, ACoroutineWaitingHalfASecondResumesAfterExactly32Frames) {
    Run(R"(
        resumedAt = nil
        WrapLuaCoroutine(function()
            WaitForSeconds(0.5)
            resumedAt = frame
        end)
    )");
    // 31 frames make 0.484375 s, just short of the wait.
    Frames(31);
    EXPECT_TRUE(Eval<bool>("resumedAt == nil"));
    Frames(1);
    EXPECT_EQ(Eval<int>("resumedAt"), 32);
}

// The coroutine runs up to its first wait inside the Run call, hence start@0. Yield(5) waits one
// frame, not five. The plain yield is reached during frame 4's fixed step and resumes in frame 5,
// not after frame 4's own updates.
TEST_F(Looping, WaitKinds) {
    Run(R"(
        marks = {}
        local function mark(what) marks[#marks + 1] = what .. "@" .. frame end
        UpdateBeat:Add(function() mark("u") end)
        LateUpdateBeat:Add(function() mark("l") end)
        WrapLuaCoroutine(function()
            mark("start")
            Yield(nil)
            mark("yield")
            Yield(5)
            mark("yield5")
            WaitForEndOfFrame()
            mark("eof")
            WaitForFixedUpdate()
            mark("fixed")
            coroutine.yield()
            mark("plain")
        end)
    )");
    Frames(6);
    // Waits for a frame resume after the frame's updates; the end of frame after the late update; the fixed
    // step before the updates of the next frame that has one (every second frame here: frame 4, while the
    // counter still says 3).
    EXPECT_EQ(
        Eval<std::string>("table.concat(marks, ' ')"),
        "start@0 u@1 yield@1 l@1 u@2 yield5@2 l@2 eof@2 u@3 l@3 fixed@3 u@4 l@4 u@5 plain@5 l@5 u@6 l@6");
}

TEST_F(Looping, YieldWaitsForAnAsynchronousOperationOrAnotherCoroutine) {
    auto op = std::make_shared<ManualOperation>();
    Run(R"(
        function Wait(op) WrapLuaCoroutine(function() Yield(op); opDoneAt = frame end) end
        inner = WrapLuaCoroutine(function() WaitForSeconds(0.25); innerDoneAt = frame end)
        WrapLuaCoroutine(function() Yield(inner); outerDoneAt = frame end)
    )");
    // Passed as a pointer to the base class, so Lua receives it as an AsyncOperation and not as
    // the test's own type.
    state.GetFunction("Wait").Call(std::shared_ptr<engine::AsyncOperation>(op));
    Frames(5);
    EXPECT_TRUE(Eval<bool>("opDoneAt == nil"));
    // Completing the operation does not resume the waiter on the spot: that would record frame 5.
    // It resumes in the next frame, 6.
    op->Finish();
    Frames(1);
    EXPECT_EQ(Eval<int>("opDoneAt"), 6);
    // Brings the total to 18 frames, past the 16 that 0.25 s takes.
    Frames(12);
    EXPECT_EQ(Eval<int>("innerDoneAt"), 16);
    EXPECT_EQ(Eval<int>("outerDoneAt"), 16);  // in the frame the other one ends
}

// The second coroutine yields before stopping itself, because the global self is assigned only
// once WrapLuaCoroutine has returned. Stopping itself does not cut it off at once: it runs on to
// its next Yield and never comes back from that.
TEST_F(Looping, StopCoroutineStopsItForGood) {
    Run(R"(
        ticks = 0
        co = WrapLuaCoroutine(function() while true do ticks = ticks + 1; Yield() end end)
        self = WrapLuaCoroutine(function() Yield(); StopCoroutine(self); selfAfter = true; Yield(); selfResumed = true end)
    )");
    Frames(3);
    // One tick when it was started and one in each of three frames.
    EXPECT_EQ(Eval<int>("ticks"), 4);
    // Stopping a coroutine that has already been stopped raises no error.
    Run("StopCoroutine(co); StopCoroutine(co)");
    Frames(3);
    EXPECT_EQ(Eval<int>("ticks"), 4);
    EXPECT_TRUE(Eval<bool>("selfAfter"));
    EXPECT_TRUE(Eval<bool>("selfResumed == nil"));
    EXPECT_EQ(player.LiveRoutineCount(), 0u);
}

// The coroutine is started by a plain coroutine.resume, which returns true at the wait. From there
// the runner resumes it, with no further call from Lua.
TEST_F(Looping, CoroutinesMadeByLuaAreTakenOverAtTheirFirstWait) {
    Run(R"(
        local co = coroutine.create(function() first = frame; WaitForSeconds(0.5); second = frame end)
        assert(coroutine.resume(co))
    )");
    Frames(32);
    EXPECT_EQ(Eval<int>("first"), 0);
    EXPECT_EQ(Eval<int>("second"), 32);
}

TEST_F(Looping, WaitErrors) {
    EXPECT_NE(Fails("WaitForSeconds(1)").find("WaitForSeconds can only be used inside a coroutine"),
              std::string::npos);
    log.Clear();
    Run("WrapLuaCoroutine(function() WaitForSeconds('x') end)");  // fails inside the coroutine: logged
    EXPECT_TRUE(log.Contains("WaitForSeconds takes a number of seconds"));
    log.Clear();
    // Fails after the Yield, so the error arises while a frame resumes the coroutine. No Lua
    // caller is left to receive it, and it goes to the log with its traceback.
    Run("WrapLuaCoroutine(function() Yield(); error('inside') end)");
    Frames(2);
    ASSERT_EQ(log.Count(engine::log::Type::Error), 1u);
    auto line = log.Lines()[0];
    EXPECT_NE(line.message.find("[string \"test\"]:1: inside"), std::string::npos) << line.message;
    EXPECT_EQ(line.stack.rfind("stack traceback:", 0), 0u);
    // A coroutine that ended with an error must not stay behind as a live routine.
    EXPECT_EQ(player.LiveRoutineCount(), 0u);
}

TEST_F(Looping, TheRunnerGoingAwayEndsItsCoroutines) {
    Run("WrapLuaCoroutine(function() WaitForSeconds(0.1); resumed = true end)");
    host->SetActive(false);
    // 10 frames make 0.15625 s, more than the wait, so the coroutine would have resumed had it
    // survived.
    Frames(10);
    EXPECT_TRUE(Eval<bool>("resumed == nil"));
    EXPECT_NE(Fails("WrapLuaCoroutine(function() end)").find("the coroutine runner is inactive"),
              std::string::npos);
    // Active again first, so that the next refusal comes from the destruction and not from the
    // inactive host.
    host->SetActive(true);
    engine::Destroy(runner);
    // Destruction takes effect at the end of a frame, so one has to pass.
    Frames(1);
    EXPECT_NE(Fails("WrapLuaCoroutine(function() end)").find("the coroutine runner has been destroyed"),
              std::string::npos);
}

TEST_F(Looping, DisposingTheStateWhileCoroutinesWaitIsSafe) {
    Run("WrapLuaCoroutine(function() WaitForSeconds(0.1); resumed = true end)");
    Frames(2);
    // Only 1/32 s has passed, so the coroutine is still waiting. The frames that follow carry time
    // past its due moment with the looper still attached, and since no Lua can be evaluated any
    // more, the player's routine count is what gets checked.
    state.Dispose();
    Frames(10);
    EXPECT_EQ(player.LiveRoutineCount(), 0u);
}

}  // namespace
