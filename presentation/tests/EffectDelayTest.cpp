// The match board's effect delay and the slider counter, driven headless.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/anim/Animator.h"
#include "engine/assets/AnimationClip.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "lua/Lua.h"
#include "presentation/PresentationInstall.h"
#include "presentation/components/EffectDelay.h"
#include "presentation/components/SliderCounter.h"
#include "presentation/lua/SceneComponentsLua.h"

using engine::Animator;
using engine::AnimatorController;
using engine::GameObject;

namespace {

constexpr double kDt = 1.0 / 64;

// An effect: a particle system on the root and below it, and animated parts whose controller has the finish
// state "mouse_1" (0.5 s, once), the other finish state "MouseDoube_1" and a resting state "idle" (default).
class EffectDelayTest : public ::testing::Test {
protected:
    void SetUp() override {
        InstallPresentation();
        player.Boot();
        for (const char* name : {"mouse_1", "MouseDoube_1", "idle"}) {
            // The fixture owns the clips through unique_ptr and the controller is given their raw
            // pointers. Growing the vector moves the owners but not the clips, so those pointers
            // stay valid.
            clips.push_back(std::make_unique<engine::AnimationClip>(name));
            clips.back()->length = 0.5f;
            // A clip that does not loop can reach an end, which the tests of IsFinished depend on.
            clips.back()->loop = false;
            controller.clips.emplace_back(clips.back().get());
        }
        // The effect sets this parameter to true on play and to false on stop. It starts at 0, so
        // a part reads false until the delay has passed.
        controller.parameters = {{"play", AnimatorController::ParameterKind::Bool, 0}};
        AnimatorController::Layer layer;
        layer.states = {{"mouse_1", "mouse_1", 1}, {"MouseDoube_1", "MouseDoube_1", 1}, {"idle", "idle", 1}};
        // A fresh part rests in "idle", which is not a finish state, so it counts as unfinished
        // until a test plays one of the other two.
        layer.defaultState = "idle";
        controller.layers = {layer};
        root = GameObject::Create("Effect");
        particles.push_back(root->AddComponent<engine::ParticleSystem>());
        // The second particle system sits on a child, so the checks over particles also show that
        // the effect reaches below its own object.
        particles.push_back(GameObject::Create("Sparks", root)->AddComponent<engine::ParticleSystem>());
    }
    Animator* AddPart(const char* name) {
        auto* a = GameObject::Create(name, root)->AddComponent<Animator>();
        a->Controller(&controller);
        return a;
    }
    MyMatch::EffectDelay* MakeEffect(float delay) {
        auto* e = root->AddComponent<MyMatch::EffectDelay>();
        e->delay = delay;
        return e;
    }
    // Adding 0.5 before the cast rounds to the nearest whole frame. Run(0.2) is 12.8 frames, so 13
    // are run, or about 0.203 s; Run(0.3) is 19.2, so 19 are run, or about 0.297 s.
    void Run(double seconds) { player.RunFrames(static_cast<uint64_t>(seconds / kDt + 0.5), kDt); }

    engine::Player player;
    std::vector<std::unique_ptr<engine::AnimationClip>> clips;
    AnimatorController controller;
    GameObject* root = nullptr;
    std::vector<engine::ParticleSystem*> particles;
};

TEST_F(EffectDelayTest, NothingPlaysBeforePlayEffectThenAllStartsAfterTheDelay) {
    Animator* part = AddPart("Mouse");
    auto* effect = MakeEffect(0.5f);
    // Frames pass with the component in place, to show that its presence alone starts nothing.
    Run(0.2);
    for (auto* p : particles)
        EXPECT_FALSE(p->IsPlaying());

    effect->PlayEffect();
    EXPECT_FALSE(effect->IsFinished());
    // This is 26 frames, about 0.406 s, still inside the delay of 0.5 s. The next 13 bring the
    // total to 39 frames, about 0.609 s, which is past it.
    Run(0.4);
    EXPECT_TRUE(effect->IsWaiting());
    EXPECT_FALSE(part->GetBool("play"));
    Run(0.2);
    EXPECT_FALSE(effect->IsWaiting());
    for (auto* p : particles)
        EXPECT_TRUE(p->IsPlaying());
    EXPECT_TRUE(part->GetBool("play"));
    EXPECT_FALSE(effect->IsFinished()) << "still resting in another state";

    part->Play("mouse_1");  // the controller's transition, which the platform does not simulate
    // Sixteen frames are 0.25 s, half of the clip. The 19 that follow bring it to about 0.547 s,
    // past the clip's end at 0.5 s.
    Run(0.25);
    EXPECT_FALSE(effect->IsFinished());
    Run(0.3);
    EXPECT_TRUE(effect->IsFinished());

    effect->StopEffect();
    for (auto* p : particles)
        EXPECT_FALSE(p->IsPlaying());
    EXPECT_FALSE(part->GetBool("play"));
}

TEST_F(EffectDelayTest, IsFinishedNeedsEveryPartAtTheEndOfAFinishState) {
    struct Case {
        const char* name;
        std::vector<const char*> states;  // per part; "" leaves it in its default state
        bool finished;
    };
    // With no animated part there is nothing to wait for, so the effect counts as finished. The
    // resting part is tried in both positions, so a check that looked at just the first or just
    // the last part would fail.
    const Case cases[] = {
        {"no parts", {}, true},
        {"both finish states", {"mouse_1", "MouseDoube_1"}, true},
        {"one part resting elsewhere", {"mouse_1", ""}, false},
        {"the first part resting elsewhere", {"", "MouseDoube_1"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The children are visited from the last to the first because destroying one at once
        // shifts those after it. "Sparks" has no Animator and survives, so the pointers in
        // particles stay valid across the rows.
        for (size_t i = root->ChildCount(); i-- > 0;)
            if (root->Child(i)->GetComponent<Animator>()) engine::DestroyImmediate(root->Child(i));
        // The previous row's component has to go before MakeEffect adds another, or the root would
        // carry two.
        if (auto* old = root->GetComponent<MyMatch::EffectDelay>()) engine::DestroyImmediate(old);
        std::vector<Animator*> parts;
        for (size_t i = 0; i < c.states.size(); ++i)
            parts.push_back(AddPart("Part"));
        auto* effect = MakeEffect(0);
        effect->PlayEffect();  // no delay: started inside the call
        EXPECT_FALSE(effect->IsWaiting());
        // This tests the first character of the name, so an empty string skips Play and the part
        // stays in "idle".
        for (size_t i = 0; i < parts.size(); ++i)
            if (*c.states[i]) parts[i]->Play(c.states[i]);
        // 38 frames are about 0.594 s, longer than the clip of 0.5 s, so a part that was played
        // has reached its end.
        Run(0.6);
        EXPECT_EQ(effect->IsFinished(), c.finished);
    }
}

TEST_F(EffectDelayTest, ASecondPlayRestartsTheWaitAndAStopDuringItKeepsItWaiting) {
    auto* effect = MakeEffect(0.5f);
    effect->PlayEffect();
    Run(0.3);
    effect->PlayEffect();
    Run(0.3);
    EXPECT_FALSE(particles[0]->IsPlaying()) << "0.6 s after the first call, 0.3 s after the second";
    // Since the second call 19 and then 16 frames have passed, about 0.547 s, so its wait is over.
    // A play count of 1 shows that the first wait was dropped and did not start the particles as
    // well.
    Run(0.25);
    EXPECT_TRUE(particles[0]->IsPlaying());
    EXPECT_EQ(particles[0]->PlayCount(), 1) << "started once";

    effect->PlayEffect();
    Run(0.1);
    // The stop comes after 6 frames, about 0.094 s, well inside the delay. A full second later the
    // effect still reports waiting, so a script polling IsFinished would get false until
    // PlayEffect is called again.
    effect->StopEffect();
    Run(1);
    EXPECT_TRUE(effect->IsWaiting());
    EXPECT_FALSE(effect->IsFinished()) << "a stop during the wait leaves it waiting";
    EXPECT_FALSE(particles[0]->IsPlaying());

    effect->delay = -1;  // counts as none
    // A new play also leads out of the interrupted wait. The start happens inside the call, so no
    // frame has to run before the checks, and with no animated parts the effect is finished at
    // once.
    effect->PlayEffect();
    EXPECT_TRUE(particles[0]->IsPlaying());
    EXPECT_TRUE(effect->IsFinished());
}

TEST_F(EffectDelayTest, LuaPlaysStopsPollsAndSetsTheDelay) {
    auto* effect = MakeEffect(0.5f);
    lua::State state;
    BindSceneComponents(state);
    state.SetGlobal("effect", effect);
    // The value 0.5 is exact both as a float and as a Lua number, so comparing with == holds. With
    // the delay set to 0 and no animated parts, IsFinished is true straight after PlayEffect.
    state.DoString(R"(
        assert(effect.delay == 0.5)
        effect.delay = 0
        effect:PlayEffect()
        assert(effect:IsFinished())
        effect:StopEffect()
    )");
    EXPECT_EQ(effect->delay, 0.0f);
    EXPECT_FALSE(particles[0]->IsPlaying());
    EXPECT_EQ(particles[0]->PlayCount(), 1);
    // Destroying the root takes the component with it. The Lua global was not assigned again, yet
    // it must now compare equal to nil.
    engine::DestroyImmediate(root);
    state.DoString("assert(effect == nil)");
}

TEST(SliderCounterFormat, IsTheGeneralFormatWithSevenDigits) {
    struct Case {
        float value;
        const char* text;
    };
    // 1234567 has seven digits and stays plain. 12345678 has eight, so it turns to exponent form
    // and 1.2345678 is rounded to 1.234568. The exponent has a capital E, a sign and at least two
    // digits, and trailing zeros are dropped.
    for (Case c : {Case{0.5f, "0.5"}, Case{1.0f, "1"}, Case{1234567.0f, "1234567"}, Case{0.00001f, "1E-05"},
                   Case{12345678.0f, "1.234568E+07"}, Case{-0.25f, "-0.25"}}) {
        EXPECT_EQ(SliderCounter::Format(c.value), c.text) << c.value;
    }
}

TEST(SliderCounter, ShowsTheSlidersValueAtWakeAndAtEachChange) {
    engine::Player player;
    player.Boot();
    auto* slider = GameObject::Create("Slider")->AddComponent<engine::ui::Slider>();
    slider->Value(0.5f);
    // The label is created inactive so that TargetSlider can be set before the counter wakes.
    // SetActive(true) then wakes it, and the text shows the slider's 0.5 without any change of
    // value.
    GameObject* label = GameObject::Create("Label", nullptr, false);
    auto* text = label->AddComponent<engine::ui::Text>();
    label->AddComponent<SliderCounter>()->TargetSlider = slider;
    label->SetActive(true);
    EXPECT_EQ(text->GetText(), "0.5");
    // No frame is run in between: the text follows the slider inside the call that sets the value.
    slider->Value(1.0f);
    EXPECT_EQ(text->GetText(), "1");
    engine::DestroyImmediate(label);
    slider->Value(0.25f);  // no listener left behind
}

}  // namespace
