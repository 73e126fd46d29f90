/*
 * Plays clips on an Animation component inside a booted player and checks the values, events and
 * playing state they leave behind. Each test adds clips to the fixture's component, starts them
 * with Play or Blend, or by enabling the object, and then runs a counted number of fixed frames.
 * The Gauge components receive the curve values and the Recorder receives the events, so the
 * expectations read those two rather than the player's internals.
 */
#include <gtest/gtest.h>

#include "engine/Errors.h"
#include "engine/Log.h"
#include "engine/Player.h"
#include "engine/anim/Animation.h"
#include "engine/tests/PresentationHelpers.h"

using namespace engine;
using presentationtest::Gauge;
using presentationtest::Recorder;

namespace {

// A power of two, so frame times add up without rounding: 32 frames are exactly 0.5 s, and a
// clip's end falls on a known frame.
constexpr double kDt = 1.0 / 64;

// A toast: a root with a gauge (its position and alpha) and a child "TextTips" with a gauge of its own.
class LegacyAnimationTest : public ::testing::Test {
protected:
    void SetUp() override {
        Gauge::Register();
        player.Boot();
        root = GameObject::Create("tips_item_1");
        rootGauge = root->AddComponent<Gauge>();
        text = GameObject::Create("TextTips", root)->AddComponent<Gauge>();
        recorder = root->AddComponent<Recorder>();
        animation = root->AddComponent<Animation>();
    }

    // Moves the alpha of the root (the empty path) and of the child along the same line, so a test
    // can check either or both.
    std::unique_ptr<AnimationClip> FadeClip(const std::string& name, float from, float to, float seconds) {
        auto clip = std::make_unique<AnimationClip>(name);
        clip->legacy = true;
        clip->length = seconds;
        clip->SetCurve("TextTips", "color.a", FloatCurve::Linear(0, from, seconds, to));
        clip->SetCurve("", "color.a", FloatCurve::Linear(0, from, seconds, to));
        return clip;
    }

    Player player;
    GameObject* root = nullptr;
    Gauge* rootGauge = nullptr;
    Gauge* text = nullptr;
    Recorder* recorder = nullptr;
    Animation* animation = nullptr;
};

TEST_F(LegacyAnimationTest, BlendedClipsRunTogetherAndStopAtTheirEnd) {
    auto move = std::make_unique<AnimationClip>("moveClip");
    move->length = 0.5f;
    move->SetCurve("", "value", FloatCurve::Linear(0, 0, 0.5f, -90));
    animation->AddClip(std::move(move), "moveClip");
    animation->AddClip(FadeClip("fadeInClip", 0, 1, 0.5f), "fadeInClip");
    animation->Blend("moveClip", 1, 0);
    animation->Blend("fadeInClip", 1, 0);
    // 16 frames are 0.25 s, half of both clips: halfway from 0 to -90 is -45.
    player.RunFrames(16, kDt);
    EXPECT_FLOAT_EQ(rootGauge->value, -45);
    EXPECT_FLOAT_EQ(rootGauge->color.a, 0.5f);
    EXPECT_FLOAT_EQ(text->color.a, 0.5f);
    EXPECT_TRUE(animation->IsPlaying("moveClip"));
    player.RunFrames(16, kDt);
    EXPECT_FLOAT_EQ(rootGauge->value, -90);
    EXPECT_FLOAT_EQ(text->color.a, 1);
    // Both clips end on frame 32 with their last values written, yet stay in the component and can
    // be played again.
    EXPECT_FALSE(animation->IsPlaying());
    EXPECT_EQ(animation->GetClipCount(), 2u);
}

TEST_F(LegacyAnimationTest, AnEventAtTheEndCallsTheMethodByName) {
    auto fadeOut = FadeClip("fadeOutClip", 1, 0, 0.5f);
    fadeOut->AddEvent({0.5f, "DestroyTips", ""});
    recorder->Listen("DestroyTips");
    animation->AddClip(std::move(fadeOut), "fadeOutClip");
    animation->Blend("fadeOutClip", 1, 0);
    // 31 frames reach 0.484375 s, just short of the event at 0.5 s; the next frame lands on it.
    player.RunFrames(31, kDt);
    EXPECT_TRUE(recorder->calls.empty());
    player.RunFrames(1, kDt);
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"DestroyTips()"}));
    EXPECT_FLOAT_EQ(text->color.a, 0);
}

TEST_F(LegacyAnimationTest, PlayStopsTheOthersAndUnknownNamesAreRefused) {
    animation->AddClip(FadeClip("a", 0, 1, 1), "a");
    animation->AddClip(FadeClip("b", 1, 0, 1), "b");
    EXPECT_TRUE(animation->Play("a"));
    EXPECT_TRUE(animation->Play("b"));
    EXPECT_FALSE(animation->IsPlaying("a"));
    EXPECT_TRUE(animation->IsPlaying("b"));
    log::Capture capture;
    EXPECT_FALSE(animation->Play("c"));
    EXPECT_TRUE(capture.Contains("no clip named 'c'"));
    // The cast gives the null a clip pointer type, since a bare nullptr would also convert to the
    // unique_ptr other calls pass in.
    EXPECT_THROW(animation->AddClip(static_cast<AnimationClip*>(nullptr), "x"), ArgumentError);
}

TEST_F(LegacyAnimationTest, AClipReplacedFromItsOwnEventIsFreedSafely) {
    auto clip = FadeClip("moveClip", 0, 1, 0.25f);
    clip->AddEvent({0.125f, "Again", ""});
    animation->AddClip(std::move(clip), "moveClip");
    // Runs on frame 8 (0.125 s) while the old clip is being played. The replacement carries no
    // event, so the handler is not called again.
    recorder->OnMessage("Again", [this](const std::string&) {
        animation->AddClip(FadeClip("moveClip", 1, 0, 0.25f), "moveClip");
        animation->Blend("moveClip", 1, 0);
    });
    animation->Play("moveClip");
    player.RunFrames(8, kDt);
    EXPECT_TRUE(animation->IsPlaying("moveClip"));
    player.RunFrames(16, kDt);
    EXPECT_FLOAT_EQ(text->color.a, 0);  // the second clip ran to its end
}

TEST_F(LegacyAnimationTest, TheDefaultClipPlaysWhenEnabled) {
    std::unique_ptr<AnimationClip> clip = FadeClip("intro", 0, 1, 0.5f);
    // Created inactive so that the clip can be set before the component is first enabled;
    // activating the object then starts it without a Play.
    GameObject* other = GameObject::Create("Other", nullptr, false);
    other->AddComponent<Gauge>();
    Animation* a = other->AddComponent<Animation>();
    a->clip = clip.get();
    other->SetActive(true);
    EXPECT_TRUE(a->IsPlaying("intro"));
    player.RunFrames(32, kDt);
    EXPECT_FLOAT_EQ(other->GetComponent<Gauge>()->color.a, 1);
}

}  // namespace
