/*
 * Checks on which frame coroutines, scheduled calls and delayed destruction act when the clock is
 * stepped by hand. The fixture boots a Player and adds a component that owns the routines. Small
 * coroutines write frame numbers or words into a vector held by the test, and the test advances
 * the frames and compares the record. StartRoutine runs a routine up to its first real wait before
 * it returns, so many records begin in the frame that was current at the start. Failures are read
 * from a log capture, because they do not reach the caller.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/AsyncOperation.h"
#include "engine/Errors.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Player.h"

using namespace engine;

namespace {

// A power of two is exact in floating point, so frame times add up without rounding and 0.5 s is
// exactly 32 frames. A step such as 1/60 could move a wait by a frame.
constexpr double kDt = 1.0 / 64;

struct Host : Component {};

class Routines : public ::testing::Test {
protected:
    void SetUp() override {
        player.Boot();
        go = GameObject::Create("Host");
        host = go->AddComponent<Host>();
    }
    // Frame count at which something happened, relative to the start.
    uint64_t Frame() const { return player.GetTime().frameCount; }

    Player player;
    GameObject* go = nullptr;
    Host* host = nullptr;
};

// Leaves n + 1 entries when it runs to its end, one per segment. The vector is held by reference
// and must outlive the routine.
Routine Marks(std::vector<uint64_t>& at, int n) {
    for (int i = 0; i < n; ++i) {
        at.push_back(Player::Get().GetTime().frameCount);
        co_await NextFrame{};
    }
    at.push_back(Player::Get().GetTime().frameCount);
}

TEST_F(Routines, FirstSegmentRunsInsideStartThenOncePerFrame) {
    std::vector<uint64_t> at;
    host->StartRoutine(Marks(at, 3));
    EXPECT_EQ(at, (std::vector<uint64_t>{0}));
    player.RunFrames(5, kDt);
    // Three waits give four segments, at frames 0 to 3; the two further frames add nothing, since
    // the routine has ended.
    EXPECT_EQ(at, (std::vector<uint64_t>{0, 1, 2, 3}));
    EXPECT_EQ(player.LiveRoutineCount(), 0u);
}

Routine WaitThen(float seconds, bool unscaled, uint64_t& doneAt) {
    if (unscaled)
        co_await UnscaledSeconds{seconds};
    else
        co_await Seconds{seconds};
    doneAt = Player::Get().GetTime().frameCount;
}

TEST_F(Routines, SecondWaitsEndOnTheExactFrameUnderTheManualClock) {
    struct Case {
        float seconds;
        float timeScale;
        bool unscaled;
        uint64_t frame;
    } cases[] = {
        {1.0f, 1.0f, false, 64},    {0.5f, 1.0f, false, 32}, {1.0f, 0.5f, false, 128},
        {1.0f, 0.5f, true, 64},     {0.0f, 1.0f, false, 1},  // never inside the starting call
        {60.0f, 1.0f, false, 3840}, {1.0f, 0.0f, true, 64},
    };
    for (const Case& c : cases) {
        Player::Get().TimeScale(c.timeScale);
        uint64_t start = Frame(), doneAt = 0;
        host->StartRoutine(WaitThen(c.seconds, c.unscaled, doneAt));
        // Stopping one frame short and then taking a single step proves the exact frame. For 1 s
        // at scale 0.5 that is 127 frames with no result, then the end on the 128th.
        player.RunFrames(c.frame - 1, kDt);
        EXPECT_EQ(doneAt, 0u) << c.seconds << " s at scale " << c.timeScale;
        player.Step(kDt);
        EXPECT_EQ(doneAt, start + c.frame) << c.seconds << " s at scale " << c.timeScale;
        if (c.timeScale == 0) break;
    }
}

TEST_F(Routines, StopEndsRoutinesAndDeactivationOrDestructionEndsAllOfThem) {
    std::vector<uint64_t> a, b;
    RoutineHandle ha = host->StartRoutine(Marks(a, 100));
    host->StartRoutine(Marks(b, 100));
    player.RunFrames(2, kDt);
    host->StopRoutine(ha);
    player.RunFrames(2, kDt);
    // The stopped routine recorded frames 0, 1 and 2; the other one went on to frame 4.
    EXPECT_EQ(a.size(), 3u);
    EXPECT_EQ(b.size(), 5u);

    go->SetActive(false);
    // Activating the object again does not revive its routines: they ended at deactivation.
    go->SetActive(true);
    player.RunFrames(2, kDt);
    EXPECT_EQ(b.size(), 5u);
    EXPECT_EQ(player.LiveRoutineCount(), 0u);

    // An inactive object cannot start one.
    log::Capture cap;
    go->SetActive(false);
    // The returned handle tests as false and an error is logged, but nothing is thrown.
    EXPECT_FALSE(host->StartRoutine(Marks(a, 1)));
    EXPECT_EQ(cap.Count(log::Type::Error), 1u);
    go->SetActive(true);

    host->StartRoutine(Marks(b, 100));
    Destroy(go);
    player.RunFrames(3, kDt);
    EXPECT_EQ(b.size(), 7u);  // the start segment and the segment of the frame in which it was destroyed
    EXPECT_EQ(player.LiveRoutineCount(), 0u);
}

Routine Fails(std::vector<std::string>& log, int afterFrames) {
    for (int i = 0; i < afterFrames; ++i)
        co_await NextFrame{};
    log.push_back("throwing");
    throw std::runtime_error("routine failed");
}

Routine Parent(std::vector<std::string>& log, int childFrames) {
    log.push_back("parent start");
    co_await Fails(log, childFrames);
    log.push_back("parent after child");  // never reached
}

TEST_F(Routines, AnExceptionEndsOnlyThatRoutineAndTheOneWaitingForIt) {
    // With 0 the child throws while StartRoutine is still running, with 2 from inside a later
    // frame; both must end the same way.
    for (int childFrames : {0, 2}) {
        log::Capture cap;
        std::vector<std::string> events;
        std::vector<uint64_t> other;
        host->StartRoutine(Marks(other, 5));
        host->StartRoutine(Parent(events, childFrames));
        player.RunFrames(6, kDt);
        EXPECT_EQ(events, (std::vector<std::string>{"parent start", "throwing"})) << childFrames;
        EXPECT_EQ(other.size(), 6u);
        auto ex = cap.Messages(log::Type::Exception);
        // Two routines end, but the exception is logged just once.
        ASSERT_EQ(ex.size(), 1u);
        EXPECT_NE(ex[0].find("routine failed"), std::string::npos);
        EXPECT_EQ(player.LiveRoutineCount(), 0u);
    }
}

Routine Child(std::vector<std::string>& log) {
    log.push_back("child " + std::to_string(Player::Get().GetTime().frameCount));
    co_await NextFrame{};
    co_await NextFrame{};
    log.push_back("child end " + std::to_string(Player::Get().GetTime().frameCount));
}

Routine Nesting(std::vector<std::string>& log) {
    co_await Child(log);
    log.push_back("parent resumes " + std::to_string(Player::Get().GetTime().frameCount));
}

TEST_F(Routines, NestedRoutinesRunOnTheSameComponent) {
    std::vector<std::string> log;
    host->StartRoutine(Nesting(log));
    player.RunFrames(4, kDt);
    // The child starts in the same call as its parent, and the parent resumes in the frame in
    // which the child ends, so nesting costs no extra frame.
    EXPECT_EQ(log, (std::vector<std::string>{"child 0", "child end 2", "parent resumes 2"}));
}

Routine EndAndFixed(std::vector<std::string>& log) {
    co_await EndOfFrame{};
    log.push_back("end of frame " + std::to_string(Player::Get().GetTime().frameCount));
    co_await NextFixedStep{};
    log.push_back("fixed step " + std::to_string(Player::Get().GetTime().fixedStepCount));
    // The condition already holds when this wait begins, because "late" and the two entries above
    // make three.
    co_await Until{[&] { return log.size() >= 3; }};
    log.push_back("until " + std::to_string(Player::Get().GetTime().frameCount));
}

TEST_F(Routines, EndOfFrameFixedStepAndConditionWaits) {
    std::vector<std::string> log;
    player.GetTime().fixedDeltaTime = 2 * kDt;  // a fixed step every other frame
    struct Late : Component {
        std::vector<std::string>* log;
        void OnLateFrame() override {
            if (log->empty()) log->push_back("late");  // ends before the end-of-frame wait
        }
    };
    host->StartRoutine(EndAndFixed(log));  // started between frames: its end-of-frame is the next frame's
    // Set before the first frame runs, since OnLateFrame reads the pointer without checking it.
    go->AddComponent<Late>()->log = &log;
    player.RunFrames(4, kDt);
    EXPECT_EQ(log, (std::vector<std::string>{"late", "end of frame 1", "fixed step 1", "until 3"}));
}

// Makes Complete callable from the test, so that the test decides when the operation ends.
class ManualOperation : public AsyncOperation {
public:
    using AsyncOperation::Complete;
};

// The shared pointer is taken by value, so the waiting routine itself keeps the operation alive.
Routine AwaitOp(std::shared_ptr<AsyncOperation> op, uint64_t& at) {
    co_await op;
    at = Player::Get().GetTime().frameCount;
}

TEST_F(Routines, WaitingOnAnAsyncOperation) {
    auto op = std::make_shared<ManualOperation>();
    uint64_t at = 0;
    int completions = 0;
    op->OnCompleted([&](AsyncOperation&) { ++completions; });
    host->StartRoutine(AwaitOp(op, at));
    player.RunFrames(3, kDt);
    EXPECT_EQ(at, 0u);
    // The posted call runs within the next step, and the waiting routine resumes in that same
    // frame, the fourth.
    player.Post([op] { op->Complete(); });  // completions arrive between frames
    player.Step(kDt);
    EXPECT_EQ(at, 4u);
    EXPECT_EQ(completions, 1);
    uint64_t again = 0;
    host->StartRoutine(AwaitOp(op, again));  // already done: no wait at all
    EXPECT_EQ(again, 4u);
    op->OnCompleted([&](AsyncOperation&) { ++completions; });  // late handler: called at once
    EXPECT_EQ(completions, 2);
}

TEST_F(Routines, ScheduledCallsRunAfterTheirDelayAndRepeatUntilCancelled) {
    std::vector<uint64_t> once, every;
    host->Schedule([&] { once.push_back(Frame()); }, 0.5f);
    ScheduleToken t = host->ScheduleRepeating([&] { every.push_back(Frame()); }, 0, 0.25f);
    EXPECT_TRUE(host->IsScheduled());
    player.RunFrames(64, kDt);
    EXPECT_EQ(once, (std::vector<uint64_t>{32}));
    // Repeats are counted from the due time and not from the frame of the last call: the first
    // call is due at 0 s but runs in frame 1, and the next is still in frame 16, not 17.
    EXPECT_EQ(every, (std::vector<uint64_t>{1, 16, 32, 48, 64}));
    host->CancelScheduled(t);
    player.RunFrames(32, kDt);
    EXPECT_EQ(every.size(), 5u);
    EXPECT_FALSE(host->IsScheduled());
    // A repeat interval of zero is refused with an exception.
    EXPECT_THROW(host->ScheduleRepeating([] {}, 0, 0), ArgumentError);

    // Deactivation does not stop them; destruction does.
    host->Schedule([&] { once.push_back(Frame()); }, 0.1f);
    go->SetActive(false);
    // A delay of 0.1 s is 6.4 frames, so the call comes on the seventh and eight frames are
    // enough.
    player.RunFrames(8, kDt);
    EXPECT_EQ(once.size(), 2u);
    // Scheduling also works while the object is inactive; here it is the destruction that keeps
    // the call from running.
    host->Schedule([&] { once.push_back(Frame()); }, 0.1f);
    DestroyImmediate(go);
    player.RunFrames(8, kDt);
    EXPECT_EQ(once.size(), 2u);
}

TEST_F(Routines, DelayedDestroyWaitsScaledSeconds) {
    Ref<GameObject> ref(go);
    Destroy(go, 0.5f);
    // Half a second is 32 frames: after 31 the object still exists, and the next step removes it
    // and empties the Ref.
    player.RunFrames(31, kDt);
    EXPECT_TRUE(ref);
    player.Step(kDt);
    EXPECT_FALSE(ref);
}

}  // namespace
