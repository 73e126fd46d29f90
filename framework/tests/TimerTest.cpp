// The SDK's frame-driven timers.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/Errors.h"
#include "engine/Log.h"
#include "engine/Player.h"
#include "framework/sdk/TimerManager.h"
#include "framework/tests/MainSceneFixture.h"

using KVPublic::PubTimer;
using KVPublic::TimerManager;

class TimerTest : public fwtest::MainSceneTest {
protected:
    void SetUp() override {
        MainSceneTest::SetUp();
        manager = TimerManager::Instance();
    }
    // Steps until the predicate holds; the number of the frame it first held in (0 when never within max).
    int FramesUntil(const std::function<bool()>& done, double dt, int max = 1000) {
        for (int frame = 1; frame <= max; ++frame) {
            player->Step(dt);
            if (done()) return frame;
        }
        return 0;
    }
    TimerManager* manager = nullptr;
};

TEST_F(TimerTest, TheManagerLivesOnItsOwnObject) {
    EXPECT_EQ(manager->Owner().Name(), "TimerManager");
    EXPECT_TRUE(manager->Owner().GetScene()->IsKeepAlive());
}

TEST_F(TimerTest, AOneShotFiresInTheFrameItsTimeIsExceededAndLeaves) {
    int fired = 0;
    auto t = manager->AddTimer(1.0f, false, [&] { ++fired; });
    EXPECT_TRUE(t->Tricking);
    // At 1/64 s the accumulated time is exactly 1.0 after frame 64, which is not more than 1.
    EXPECT_EQ(FramesUntil([&] { return fired > 0; }, 1.0 / 64), 65);
    EXPECT_TRUE(manager->TimerList.empty());
    EXPECT_FALSE(t->Tricking);
    player->RunFrames(100, 1.0 / 64);
    EXPECT_EQ(fired, 1);
}

TEST_F(TimerTest, FloatAccumulationAtSixtyFramesASecond) {
    // The frame each timer fires in, computed here the way the timer adds: in float.
    auto expectedFrame = [](float trigger) {
        float cur = 0;
        const float dt = static_cast<float>(1.0 / 60);
        for (int frame = 1;; ++frame) {
            cur += dt;
            if (cur > trigger) return frame;
        }
    };
    EXPECT_EQ(expectedFrame(1.0f), 61);
    EXPECT_EQ(expectedFrame(0.5f), 30);
    int oneFired = 0, halfFired = 0;
    manager->AddTimer(1.0f, false, [&] { oneFired = static_cast<int>(engine::GetTime().frameCount); });
    manager->AddTimer(0.5f, false, [&] { halfFired = static_cast<int>(engine::GetTime().frameCount); });
    uint64_t base = engine::GetTime().frameCount;
    player->RunFrames(70, 1.0 / 60);
    EXPECT_EQ(oneFired - static_cast<int>(base), 61);
    EXPECT_EQ(halfFired - static_cast<int>(base), 30);
}

TEST_F(TimerTest, ALoopStartsAgainFromZero) {
    std::vector<uint64_t> frames;
    auto t = manager->AddTimer(0.5f, true, [&] { frames.push_back(engine::GetTime().frameCount); });
    uint64_t base = engine::GetTime().frameCount;
    player->RunFrames(100, 0.2);  // 0.2 0.4 0.6>0.5 fires; then 0.2 0.4 0.6 fires: every third frame
    ASSERT_GE(frames.size(), 3u);
    EXPECT_EQ(frames[0] - base, 3u);
    EXPECT_EQ(frames[1] - base, 6u);
    EXPECT_EQ(frames[2] - base, 9u);
    EXPECT_EQ(manager->TimerList.size(), 1u);
    (void)t;
}

TEST_F(TimerTest, ZeroNegativeAndNanTriggers) {
    int zero = 0, loopZero = 0, negative = 0, nan = 0;
    manager->AddTimer(0.0f, false, [&] { ++zero; });
    manager->AddTimer(0.0f, true, [&] { ++loopZero; });
    manager->AddTimer(-3.0f, false, [&] { ++negative; });
    manager->AddTimer(std::nanf(""), false, [&] { ++nan; });
    player->Step(1.0 / 64);
    EXPECT_EQ(zero, 1);
    EXPECT_EQ(negative, 1);
    player->RunFrames(9, 1.0 / 64);
    EXPECT_EQ(loopZero, 10);
    EXPECT_EQ(zero, 1);
    EXPECT_EQ(nan, 0);
    EXPECT_EQ(manager->TimerList.size(), 2u);  // the loop and the NaN one stay
}

TEST_F(TimerTest, TimeScaleZeroStopsEverything) {
    int fired = 0;
    auto t = manager->AddTimer(0.1f, false, [&] { ++fired; });
    player->TimeScale(0);
    player->RunFrames(100, 1.0 / 64);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(t->CurTime, 0.0f);
    player->TimeScale(1);
    player->RunFrames(10, 1.0 / 64);
    EXPECT_EQ(fired, 1);
}

TEST_F(TimerTest, StopContinueRestartAndTheHandlersOwnCalls) {
    int fired = 0;
    auto t = manager->AddTimer(1.0f, false, [&] { ++fired; });
    player->RunFrames(32, 1.0 / 64);
    t->Stop();
    player->RunFrames(100, 1.0 / 64);
    EXPECT_EQ(t->CurTime, 0.5f);
    t->Continue();
    player->RunFrames(32, 1.0 / 64);
    EXPECT_EQ(fired, 0);  // exactly 1.0 now
    t->ResetTriggerTime(2.0f);
    player->RunFrames(64, 1.0 / 64);
    EXPECT_EQ(fired, 0);
    t->Restart();
    EXPECT_EQ(t->CurTime, 0.0f);

    // Stop inside a loop's handler does not stop it; Restart inside a one-shot's does not keep it.
    std::shared_ptr<PubTimer> loop, once;
    int loops = 0;
    loop = manager->AddTimer(0.0f, true, [&] {
        ++loops;
        loop->Stop();
    });
    once = manager->AddTimer(0.0f, false, [&] { once->Restart(); });
    player->RunFrames(3, 1.0 / 64);
    EXPECT_EQ(loops, 3);
    EXPECT_EQ(std::count(manager->TimerList.begin(), manager->TimerList.end(), once), 0);
}

TEST_F(TimerTest, AddingRemovingAndFailingHandlers) {
    EXPECT_THROW(manager->AddTimer(1.0f, false, nullptr), engine::ArgumentError);
    EXPECT_TRUE(manager->TimerList.empty());
    auto stray = std::make_shared<PubTimer>(1.0f, false);
    EXPECT_FALSE(manager->RemoveTimer(stray));

    // A handler that throws: logged, its one-shot timer leaves, later timers still move in that pass.
    engine::log::Capture log;
    int after = 0, added = 0, removedRan = 0;
    std::shared_ptr<PubTimer> victim;
    manager->AddTimer(0.0f, false, [] { throw std::runtime_error("handler failed"); });
    manager->AddTimer(0.0f, false, [&] {
        manager->RemoveTimer(victim);  // removed by an earlier handler: still moves in this pass
        manager->AddTimer(0.0f, false, [&] { ++added; });  // first moves in the next frame
    });
    victim = manager->AddTimer(0.0f, false, [&] { ++removedRan; });
    manager->AddTimer(0.0f, false, [&] { ++after; });
    player->Step(1.0 / 64);
    EXPECT_EQ(log.Count(engine::log::Type::Exception), 1u);
    EXPECT_TRUE(log.Contains("handler failed"));
    EXPECT_EQ(after, 1);
    EXPECT_EQ(removedRan, 1);
    EXPECT_EQ(added, 0);
    ASSERT_EQ(manager->TimerList.size(), 1u);
    player->Step(1.0 / 64);
    EXPECT_EQ(added, 1);
    EXPECT_TRUE(manager->TimerList.empty());
}
