/*
 * Steps an Animator through a small controller and checks state times, events, transitions,
 * parameters and what event handlers may do to it. The fixture builds one layer with three states
 * and hands the controller over by pointer, which puts the default state in place before any frame
 * runs. Tests then call Play or CrossFade between frames and use Steps to advance. Curve values
 * arrive in the Gauge and events in the Recorder, and frames of 1/64 s make the expected times
 * exact.
 */
#include <gtest/gtest.h>

#include "engine/Log.h"
#include "engine/Player.h"
#include "engine/anim/Animator.h"
#include "engine/tests/PresentationHelpers.h"

using namespace engine;
using presentationtest::Gauge;
using presentationtest::Recorder;

namespace {

// Exactly representable in binary, so 32 frames add up to the 0.5 s of "show" with no rounding,
// and events at the end fall on a predictable frame.
constexpr double kDt = 1.0 / 64;

// The vector owns the clip and the caller gets a plain pointer. The clips sit behind unique_ptrs,
// so those pointers stay good when the vector grows.
AnimationClip* Clip(std::vector<std::unique_ptr<AnimationClip>>& keep, const std::string& name, float length,
                    bool loop) {
    keep.push_back(std::make_unique<AnimationClip>(name));
    keep.back()->length = length;
    keep.back()->loop = loop;
    return keep.back().get();
}

// A controller with the states "show" (0.5 s, once), "idle" (1 s, looping, the default) and "flash" (length
// 0) and the parameters "play" (bool) and "speed" (float).
class AnimatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        Gauge::Register();
        player.Boot();
        show = Clip(clips, "show", 0.5f, false);
        // The value is 20 times the clip's time: 0.25 s gives 5, and 0.5 s gives the final 10.
        show->SetCurve("", "value", FloatCurve::Linear(0, 0, 0.5f, 10));
        idle = Clip(clips, "idle", 1.0f, true);
        flash = Clip(clips, "flash", 0, false);
        controller.clips = {show, idle, flash};
        controller.parameters = {{"play", AnimatorController::ParameterKind::Bool, 0},
                                 {"speed", AnimatorController::ParameterKind::Float, 1}};
        // No name is given to the layer, yet its states also answer to "Base Layer." in front of
        // their names.
        AnimatorController::Layer layer;
        layer.states = {{"show", "show", 1}, {"idle", "idle", 1}, {"flash", "flash", 1}};
        layer.defaultState = "idle";
        controller.layers = {layer};
        object = GameObject::Create("Widget");
        gauge = object->AddComponent<Gauge>();
        recorder = object->AddComponent<Recorder>();
        // Records each call as text in the form "EventNotify(argument)". Tests that install a
        // handler of their own with OnMessage replace this recording.
        recorder->Listen("EventNotify");
        animator = object->AddComponent<Animator>();
        // The animator gets a pointer to the fixture's own controller, and "idle" is current from
        // this call on, before a frame has run.
        animator->Controller(&controller);
    }

    void Steps(int n) { player.RunFrames(n, kDt); }

    Player player;
    std::vector<std::unique_ptr<AnimationClip>> clips;
    AnimatorController controller;
    AnimationClip *show = nullptr, *idle = nullptr, *flash = nullptr;
    GameObject* object = nullptr;
    Gauge* gauge = nullptr;
    Recorder* recorder = nullptr;
    Animator* animator = nullptr;
};

TEST(AnimatorHash, IsCrc32OfTheNameAsSigned32Bits) {
    // The standard check value of CRC-32. Its top bit is set, so as a signed int the hash is
    // negative.
    EXPECT_EQ(Animator::StringToHash("123456789"), static_cast<int>(0xCBF43926u));
    EXPECT_EQ(Animator::StringToHash(""), 0);
    EXPECT_NE(Animator::StringToHash("Idle"), Animator::StringToHash("Base Layer.Idle"));
}

TEST_F(AnimatorTest, CurrentStateReportsHashesNormalisedTimeAndNames) {
    AnimatorStateInfo info = animator->GetCurrentAnimatorStateInfo(0);
    // The short hash covers the state's name alone; IsName also accepts the name with its layer in
    // front.
    EXPECT_EQ(info.shortNameHash, Animator::StringToHash("idle"));
    EXPECT_TRUE(info.IsName("idle"));
    EXPECT_TRUE(info.IsName("Base Layer.idle"));
    EXPECT_FALSE(info.IsName("show"));
    Steps(80);  // 1.25 s of a looping 1 s clip
    // The whole part counts finished passes and the fraction is the place in the current one, so a
    // looping state's time does not fall back to 0.
    EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 1.25f);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).loop);
    EXPECT_EQ(animator->GetCurrentAnimatorStateInfo(7).shortNameHash, 0);  // no such layer

    animator->Play("show");
    Steps(16);  // played between frames: the next frame advances it
    info = animator->GetCurrentAnimatorStateInfo(0);
    EXPECT_TRUE(info.IsName("show"));
    // 16 frames are 0.25 s, half of the 0.5 s clip, where the curve reads 5.
    EXPECT_FLOAT_EQ(info.normalizedTime, 0.5f);
    EXPECT_FLOAT_EQ(info.length, 0.5f);
    EXPECT_FLOAT_EQ(gauge->value, 5);
    Steps(64);  // past the end: the time goes on, the curve holds its last value
    // 80 frames since the Play are 1.25 s, which is 2.5 lengths of the clip.
    EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 2.5f);
    EXPECT_FLOAT_EQ(gauge->value, 10);
}

TEST_F(AnimatorTest, OverrideControllerClonesClipsSoEventsStayOnThisAnimator) {
    auto ovr = std::make_unique<AnimatorOverrideController>(&controller);
    // Without the copies, the events added below would land on the clips the controller shares
    // with its other users.
    ovr->CloneEveryClip();
    for (const Ref<AnimationClip>& c : ovr->clips) {
        EXPECT_NE(c.get(), controller.FindClip(c->Name()));
        c->AddEvent({0, "EventNotify", c->Name() + "@start"});
        c->AddEvent({c->length, "EventNotify", c->Name() + "@end"});
    }
    // Here the animator takes ownership of the controller, unlike the plain pointer passed in the
    // fixture.
    animator->Controller(std::move(ovr));
    EXPECT_TRUE(show->events.empty());

    // An offset of 0 asks for the start explicitly. No frame has run yet, so the start event of
    // "idle" never gets its turn and the recording begins with "show".
    animator->CrossFade("show", 0, -1, 0);
    Steps(1);
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"EventNotify(show@start)"}));
    Steps(30);  // 0.484375 s
    EXPECT_EQ(recorder->calls.size(), 1u);
    Steps(1);  // exactly 0.5 s: the last frame
    EXPECT_EQ(recorder->calls.back(), "EventNotify(show@end)");
    // The state goes on past the clip's end, but a clip that does not loop does not repeat its
    // events.
    Steps(64);
    EXPECT_EQ(recorder->calls.size(), 2u);

    // A looping clip reports its end and its next start in every pass.
    recorder->calls.clear();
    animator->Play("idle", 0, 0);
    // Two passes of 1 s: a start at 0, an end and a start at 1 s, and the same pair at 2 s, which
    // makes five calls.
    Steps(128);
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"EventNotify(idle@start)", "EventNotify(idle@end)",
                                                         "EventNotify(idle@start)", "EventNotify(idle@end)",
                                                         "EventNotify(idle@start)"}));
}

TEST_F(AnimatorTest, AHandlerThatDisablesTheAnimatorStopsItAtTheFirstEnd) {
    idle->AddEvent({idle->length, "EventNotify", "idle@end"});
    object->GetComponent<Recorder>()->OnMessage("EventNotify", [this](const std::string& arg) {
        recorder->calls.push_back(arg);
        // An argument without "@" would be compared whole, as npos + 1 wraps round to 0.
        if (arg.substr(arg.find('@') + 1) == "end") animator->Enabled(false);
    });
    // 200 frames are a little over three passes, so an animator that kept running would report
    // three ends.
    Steps(200);
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"idle@end"}));
    EXPECT_FALSE(animator->Enabled());
}

// A looping clip's end and its next pass's start fall in one evaluation; disabling at the end calls no start.
TEST_F(AnimatorTest, AHandlerThatDisablesTheAnimatorEndsThatEvaluationsEvents) {
    idle->AddEvent({0, "EventNotify", "idle@start"});
    idle->AddEvent({idle->length, "EventNotify", "idle@end"});
    object->GetComponent<Recorder>()->OnMessage("EventNotify", [this](const std::string& arg) {
        recorder->calls.push_back(arg);
        if (arg == "idle@end") animator->Enabled(false);
    });
    // The first pass gives one start and one end. A second start in the list would mean the
    // evaluation went on after its handler had disabled the animator.
    Steps(200);
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"idle@start", "idle@end"}));
}

TEST_F(AnimatorTest, EventTextsArriveWholeAndLateEventsFireAtTheEnd) {
    // An event placed after the end is not lost: it is called at the end, here before the one
    // placed exactly there, in the order they were added.
    show->AddEvent({0.7f, "EventNotify", "late"});  // past the 0.5 s end
    show->AddEvent({0.5f, "EventNotify", "my@clip@end"});
    // An event nobody receives is a warning and does not hold up the events after it.
    show->AddEvent({0.25f, "Missing", ""});
    log::Capture capture;
    animator->Play("show");
    Steps(32);
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"EventNotify(late)", "EventNotify(my@clip@end)"}));
    // The receiver splits at the first "@" (the bridge's rule); the engine hands the text over unchanged.
    std::string text = recorder->calls.back();
    // In "EventNotify(my@clip@end)" the bracket is at 11 and the first "@" at 14, so two
    // characters are taken from 12.
    EXPECT_EQ(text.substr(text.find('(') + 1, text.find('@') - text.find('(') - 1), "my");
    EXPECT_TRUE(capture.Contains("AnimationEvent 'Missing' on clip 'show' has no receiver"));
}

TEST_F(AnimatorTest, CurvesWithoutKeysLeaveTheirPropertyAlone) {
    gauge->value = 42;
    show->curves.clear();
    // An empty curve evaluates to 0, so writing it out would turn the 42 into 0; it has to be
    // skipped instead.
    show->SetCurve("", "value", FloatCurve{});
    show->SetCurve("NoSuchChild", "value", FloatCurve::Linear(0, 1, 1, 1));
    show->SetCurve("", "noSuchProperty", FloatCurve::Linear(0, 1, 1, 1));
    animator->Play("show");
    Steps(20);
    EXPECT_FLOAT_EQ(gauge->value, 42);
    EXPECT_FLOAT_EQ(FloatCurve{}.Evaluate(3), 0);
    // The line rises 2 per unit of time, so 0.5 gives 1; a time after the last key holds that
    // key's value.
    EXPECT_FLOAT_EQ(FloatCurve::Linear(0, 0, 2, 4).Evaluate(0.5f), 1);
    EXPECT_FLOAT_EQ(FloatCurve::Linear(0, 0, 2, 4).Evaluate(9), 4);
}

TEST_F(AnimatorTest, MissingStatesAndParametersAreWarningsThatChangeNothing) {
    log::Capture capture;
    // The name and the hash take the same path: each gives one warning, and the current state goes
    // on.
    animator->CrossFade("nowhere", 0);
    animator->Play(Animator::StringToHash("nowhere"));
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("idle"));
    EXPECT_EQ(capture.Count(log::Type::Warning), 2u);
    EXPECT_TRUE(capture.Contains("state 'nowhere' could not be found"));

    capture.Clear();
    EXPECT_FALSE(animator->HasParameter("jump"));
    animator->SetBool("jump", true);
    EXPECT_FALSE(animator->GetBool("jump"));
    animator->SetFloat("play", 2);  // a bool parameter
    // One warning each for SetBool, GetBool and SetFloat. HasParameter adds none, so it can be
    // used to ask first.
    EXPECT_EQ(capture.Count(log::Type::Warning), 3u);
    EXPECT_TRUE(capture.Contains("parameter 'jump' does not exist"));
    EXPECT_TRUE(capture.Contains("parameter 'play' is a bool, not a float"));

    EXPECT_TRUE(animator->HasParameter("play"));
    EXPECT_TRUE(animator->HasParameter(Animator::StringToHash("play")));
    animator->SetBool(Animator::StringToHash("play"), true);
    EXPECT_TRUE(animator->GetBool("play"));
    EXPECT_FLOAT_EQ(animator->GetFloat("speed"), 1);  // the controller's default

    // Without a controller every query is empty and a play is a warning.
    animator->Controller(nullptr);
    capture.Clear();
    animator->Play("show");
    EXPECT_EQ(capture.Count(log::Type::Warning), 1u);
    EXPECT_EQ(animator->GetCurrentAnimatorStateInfo(0).shortNameHash, 0);
}

TEST_F(AnimatorTest, CrossFadeRunsBothStatesUntilTheFadeEnds) {
    Steps(1);
    // The duration is a fraction of the state being left, not seconds: 0.25 of 1 s is 16 frames.
    animator->CrossFade("show", 0.25f);  // a quarter of idle's 1 s
    EXPECT_TRUE(animator->IsInTransition(0));
    // Halfway through the fade the old state is still the current one and the new one is reported
    // as next.
    Steps(8);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("idle"));
    EXPECT_TRUE(animator->GetNextAnimatorStateInfo(0).IsName("show"));
    EXPECT_GT(animator->GetNextAnimatorStateInfo(0).normalizedTime, 0);
    // The 17th frame since the call, one more than the fade lasts, so the new state has become
    // current.
    Steps(9);
    EXPECT_FALSE(animator->IsInTransition(0));
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("show"));
    EXPECT_EQ(animator->GetNextAnimatorStateInfo(0).shortNameHash, 0);
}

TEST_F(AnimatorTest, DefaultOffsetKeepsAPlayingStateAndOffsetZeroRestartsIt) {
    show->AddEvent({0, "EventNotify", "show@start"});
    animator->Play("show");
    Steps(16);
    animator->CrossFade("show", 0);  // already playing: goes on
    Steps(1);
    // 17 frames of 1/64 s in a clip of 0.5 s are 17/32; a restart would have read 0.03125.
    EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.53125f);
    animator->CrossFade("show", 0, -1, 0);  // from the start again
    // The restart shows at once, before a frame runs.
    EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0);
    Steps(1);
    // Two starts, from the Play and from the offset of 0; the first CrossFade adds none.
    EXPECT_EQ(recorder->calls,
              (std::vector<std::string>{"EventNotify(show@start)", "EventNotify(show@start)"}));
}

TEST_F(AnimatorTest, AClipOfLengthZeroFiresItsEventsOnceAndCountsAsPlayedThrough) {
    flash->AddEvent({0, "EventNotify", "flash@start"});
    flash->AddEvent({0, "EventNotify", "flash@end"});
    animator->Play("flash");
    EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0);
    Steps(10);
    // With no length to divide by, a clip that has been evaluated counts as one full pass however
    // many frames follow.
    EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 1);
    EXPECT_EQ(recorder->calls,
              (std::vector<std::string>{"EventNotify(flash@start)", "EventNotify(flash@end)"}));
}

TEST_F(AnimatorTest, SpeedScalesTimeAndADisabledAnimatorRestartsWhenEnabled) {
    animator->Speed(0);
    Steps(10);
    EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0);
    animator->Speed(2);
    Steps(8);
    // 8 frames at double speed are 0.25 s of the 1 s clip.
    EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.25f);
    animator->Play("show");
    animator->SetBool("play", true);
    // Disabling forgets the state and the parameters: after enabling, "idle" starts over and
    // "play" is back at its default of false.
    animator->Enabled(false);
    Steps(10);
    animator->Enabled(true);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("idle"));
    EXPECT_FALSE(animator->GetBool("play"));
    // Unscaled mode follows real time while the game is paused.
    animator->Speed(1);
    player.TimeScale(0);
    Steps(16);
    EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0);
    animator->SetUpdateMode(Animator::UpdateMode::UnscaledTime);
    Steps(16);
    EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.25f);
}

TEST_F(AnimatorTest, AHandlerMayDestroyTheAnimatedObject) {
    show->AddEvent({0, "Boom", ""});
    show->AddEvent({0, "EventNotify", "never"});
    // Destroys the animator and the recorder while both are still on the call stack, with one more
    // event waiting. What runs afterwards must not touch either.
    recorder->OnMessage("Boom", [this](const std::string&) { DestroyImmediate(object); });
    Ref<GameObject> watch(object);
    animator->Play("show");
    Steps(3);
    EXPECT_FALSE(watch);
}

}  // namespace

namespace {

// Plays a state from its per-frame hook on the first frame, to pin when a state started inside a frame
// begins.
class PlaysInFrame : public Component {
public:
    Animator* animator = nullptr;
    std::vector<float> seen;
    // Plays once, as `seen` is filled by the first call. The time is read before the animator
    // advances in the same frame.
    void OnFrame() override {
        if (seen.empty()) animator->Play("show", 0, 0);
        seen.push_back(animator->GetCurrentAnimatorStateInfo(0).normalizedTime);
    }
};

TEST_F(AnimatorTest, AStateStartedInAFrameIsEvaluatedAtItsStartThereAndAdvancesFromTheNext) {
    show->AddEvent({0, "EventNotify", "show@start"});
    auto* c = object->AddComponent<PlaysInFrame>();
    c->animator = animator;
    Steps(1);
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"EventNotify(show@start)"}));
    EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0);
    Steps(2);
    // Frame 1 plays and reads 0, and the animator then evaluates the start. Frame 2 reads 0 before
    // the first advance, and frame 3 reads 1/64 s divided by 0.5 s.
    EXPECT_EQ(c->seen, (std::vector<float>{0, 0, 0.03125f}));  // one frame of a 0.5 s clip
}

}  // namespace
