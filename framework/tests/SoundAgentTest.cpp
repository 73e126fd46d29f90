// Sound agents frame by frame at 1/64 s: fades on scaled time that wait for the end of the frame and end on
// their target exactly, stop and pause with and without fades, resume, the volume rate, the creation step.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/assets/Template.h"
#include "framework/tests/AudioFixture.h"

namespace audiotest {
namespace {

using VAvivozozo::AudioMgr;
using VAvivozozo::SoundAgent;

// Drives a sound agent through its manager or by direct calls, then steps frames of 1/64 s and
// compares the source's volume, the playing and paused flags, the assets handed out and the live
// routines. Most tests begin with Play, which starts a sound and finds its agent by serial id. A
// fade takes its first step inside the call that starts it, so after n frames it stands at (n +
// 1)/64 s, and its routine ends one frame after the target is reached. The frame counts below all
// rest on that offset.
class SoundAgentTest : public AudioTest {
protected:
    void SetUp() override {
        AudioTest::SetUp();
        // Unmuted and at volume 1, so the expected source volumes below need no group factor.
        m = MakeManager({{"SoundEffect", false, 1.0f, 2}});
    }
    // A looping 4 s sound at the volume, faded in over the seconds.
    SoundAgent* Play(float volume, float fadeIn = 0) {
        // The call returns a serial id, not an agent; AgentOf looks up the agent playing under it.
        int32_t id = m->PlaySound("bgm", "theme", "SoundEffect", volume, true, fadeIn, false);
        return AgentOf(m, id);
    }
    AudioMgr* m = nullptr;
};

TEST_F(SoundAgentTest, AFadeInStartsSilentAndEndsExactlyOnTheVolume) {
    SoundAgent* a = Play(0.8f, 2);
    // The first step runs inside the call (t = this frame's 1/64 s), then one at the end of every frame.
    EXPECT_FLOAT_EQ(SourceVolume(a), 0.8f * (1 / 64.0f) / 2);
    // Frame 63 stands at 64/64 s, half of the fade, so 0.4; frame 127 stands at 128/64 s, the full
    // two seconds.
    for (int frame = 1; frame <= 127; ++frame) {
        Step();
        ASSERT_FLOAT_EQ(SourceVolume(a), 0.8f * ((frame + 1) / 64.0f) / 2) << "frame " << frame;
    }
    EXPECT_EQ(SourceVolume(a), 0.8f) << "about two seconds of frames, exactly the target at the end";
    // The routine outlives the frame that reaches the target and is gone after one more Step.
    EXPECT_EQ(player.LiveRoutineCount(), 1u);
    Step();
    EXPECT_EQ(SourceVolume(a), 0.8f);
    EXPECT_EQ(player.LiveRoutineCount(), 0u);
}

TEST_F(SoundAgentTest, FadesRunOnScaledTime) {
    SoundAgent* a = Play(1.0f, 1);
    player.TimeScale(0.5f);
    Step();  // the frame's scaled delta is 1/128 s from here on
    EXPECT_FLOAT_EQ(SourceVolume(a), 1 / 64.0f + 1 / 128.0f);
    player.TimeScale(0);
    // With a scaled delta of 0 the ten frames add nothing, and the volume stays at 3/128.
    Step(10);
    EXPECT_FLOAT_EQ(SourceVolume(a), 1 / 64.0f + 1 / 128.0f) << "a stopped clock holds the fade";
    player.TimeScale(0.5f);
    int frames = 0;
    // The cap of 1000 frames turns a fade that never finishes into a failed count instead of an
    // endless loop.
    while (SourceVolume(a) < 1 && frames < 1000) {
        Step();
        ++frames;
    }
    EXPECT_EQ(frames, 125) << "the remaining 125/128 s at 1/128 s a frame";
    EXPECT_EQ(SourceVolume(a), 1.0f);
}

TEST_F(SoundAgentTest, AStopWithAFadeReachesSilenceThenResets) {
    SoundAgent* a = Play(0.5f);
    Step();
    EXPECT_TRUE(m->StopSound(a->SerialID(), 1));
    // The step inside the call has already taken 1/64 of the volume; the 63 frames below take the
    // rest.
    EXPECT_FLOAT_EQ(SourceVolume(a), 0.5f * (1 - 1 / 64.0f));
    Step(63);
    EXPECT_EQ(SourceVolume(a), 0.0f);
    EXPECT_TRUE(a->IsPlaying()) << "the fade has reached silence; it ends at the next end of frame";
    EXPECT_NE(a->Clip(), nullptr);
    Step();
    EXPECT_FALSE(a->IsPlaying());
    EXPECT_EQ(a->Clip(), nullptr);
    EXPECT_EQ(HandOuts(), 0u);
    // The fade left the source at 0 and Reset reads that back, so the agent's volume is 0 here and
    // not the 0.5 it was played at.
    EXPECT_EQ(a->Volume(), 0.0f) << "Reset takes the source's volume";
    EXPECT_EQ(a->VolumeRate(), 1.0f);
}

TEST_F(SoundAgentTest, PlayRightAfterAFadingStopCancelsTheFade) {
    SoundAgent* a = Play(0.5f);
    // This starts a routine that would reset the agent after about 64 frames. The 200 frames below
    // run well past that point, so a routine left alive by Play would show up as a cleared clip.
    a->Stop(1);
    a->Play(0);
    Step(200);
    EXPECT_TRUE(a->IsPlaying()) << "the old routine did not reset the new sound";
    EXPECT_NE(a->Clip(), nullptr);
    EXPECT_EQ(player.LiveRoutineCount(), 0u);
}

// An inactive object runs no routines, so a fade could never reach its end and the asset would
// stay handed out. The agent therefore skips the fade and resets inside the call.
TEST_F(SoundAgentTest, AStopWithAFadeOnAnInactiveObjectResetsAtOnce) {
    SoundAgent* a = Play(0.5f);
    a->Owner().SetActive(false);
    EXPECT_TRUE(m->StopSound(a->SerialID(), 1));
    EXPECT_EQ(a->Clip(), nullptr);
    EXPECT_EQ(HandOuts(), 0u);
    EXPECT_EQ(player.LiveRoutineCount(), 0u);
    EXPECT_FALSE(engineLog.Contains("inactive")) << "no routine was asked of an inactive object";
}

TEST_F(SoundAgentTest, PauseWithAFadeThenResumeWithAFade) {
    SoundAgent* a = Play(0.6f);
    Step(4);
    EXPECT_TRUE(m->PauseSound(a->SerialID(), 0.5f));
    EXPECT_FALSE(a->Paused()) << "paused once the fade is over";
    // 0.5 s is 32 steps: one inside PauseSound and 31 frames down to silence. The 32nd frame ends
    // the routine, and that is what sets the pause.
    Step(32);
    EXPECT_EQ(SourceVolume(a), 0.0f);
    EXPECT_TRUE(a->Paused());
    EXPECT_TRUE(a->Source()->IsPaused());
    const float held = a->Time();
    Step(10);
    EXPECT_EQ(a->Time(), held);
    EXPECT_TRUE(m->ResumeSound(a->SerialID(), 0.25f));
    EXPECT_FALSE(a->Paused());
    EXPECT_FLOAT_EQ(SourceVolume(a), 0.6f * (1 / 64.0f) / 0.25f) << "from the source's silence to the volume";
    // 0.25 s is 16 steps; the first ran inside ResumeSound, so 15 frames reach the full 0.6.
    Step(15);
    EXPECT_FLOAT_EQ(SourceVolume(a), 0.6f);
    EXPECT_GT(a->Time(), held);
}

TEST_F(SoundAgentTest, ResumeWithoutAFadeSetsTheVolumeWithoutTheRate) {
    SoundAgent* a = Play(0.8f);
    m->SetSoundAgentRate(a->SerialID(), 0.5f, "SoundEffect");
    EXPECT_FLOAT_EQ(SourceVolume(a), 0.4f);
    a->Pause(0);
    // Resume(0) writes the volume field straight to the source: 0.8, not 0.8 * 0.5 = 0.4. The
    // stored rate stays 0.5.
    a->Resume(0);
    EXPECT_FLOAT_EQ(SourceVolume(a), 0.8f);
    EXPECT_FLOAT_EQ(a->VolumeRate(), 0.5f);
}

TEST_F(SoundAgentTest, TheVolumeRateIsClampedAndMultipliesTheVolume) {
    struct Case {
        float rate;
        float storedRate;
        float sourceVolume;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // 1.5 is cut to 1 and -1 raised to 0. NaN also ends as 0, so it never reaches the source's
    // volume.
    for (Case c : {Case{1.5f, 1, 0.6f}, Case{-1, 0, 0}, Case{0.5f, 0.5f, 0.3f}, Case{nan, 0, 0}}) {
        SoundAgent* a = Play(0.6f);
        a->VolumeRate(c.rate);
        EXPECT_EQ(a->VolumeRate(), c.storedRate) << c.rate;
        EXPECT_FLOAT_EQ(SourceVolume(a), c.sourceVolume) << c.rate;
        EXPECT_FLOAT_EQ(a->Volume(), 0.6f);
        // Setting the volume applies the stored rate again: at rate 0.5 the source gets 0.4 * 0.5
        // = 0.2.
        a->Volume(0.4f);
        EXPECT_FLOAT_EQ(SourceVolume(a), 0.4f * c.storedRate);
        // The group has two agents for four cases; stopping frees the agent and resets its rate to
        // 1.
        m->StopAllSound(0);
    }
}

TEST_F(SoundAgentTest, PlayWithAFadeOnAnInactiveObjectTakesItsVolumeAtOnce) {
    engine::GameObject* go = engine::GameObject::Create("Loose");
    auto* a = go->AddComponent<SoundAgent>();
    a->Volume(0.7f);
    // Must come before Play, so that the agent finds its object inactive and takes 0.7 at once
    // instead of fading.
    go->SetActive(false);
    a->SetSoundAsset(mgr->LoadAudio("sfx", "click"));
    a->Play(1);
    EXPECT_TRUE(a->IsPlaying());
    EXPECT_FLOAT_EQ(SourceVolume(a), 0.7f);
    EXPECT_EQ(player.LiveRoutineCount(), 0u);
    a->Resume(1);
    EXPECT_FLOAT_EQ(SourceVolume(a), 0.7f);
    a->Pause(1);
    EXPECT_TRUE(a->Paused());
    // Returns the clip loaded above, which brings the hand-outs back to zero without a manager.
    a->Stop(1);
    EXPECT_EQ(HandOuts(), 0u);
    EXPECT_EQ(engineLog.Count(engine::log::Type::Error), 0u);
}

TEST_F(SoundAgentTest, TheCreationStepTakesAnExistingSourceOrAddsOne) {
    // Without a source: one is added and its volume taken.
    engine::GameObject* bare = engine::GameObject::Create("Bare");
    auto* added = bare->AddComponent<SoundAgent>();
    ASSERT_NE(added->Source(), nullptr);
    EXPECT_EQ(bare->GetComponents<engine::AudioSource>().size(), 1u);
    EXPECT_EQ(added->Volume(), 1.0f);
    EXPECT_EQ(added->VolumeRate(), 1.0f);
    EXPECT_FALSE(added->Source()->PlayOnAwake());
    // With one: it is used as it is, and the agent keeps its own volume field.
    auto t = engine::Template::FromJsonText(R"({"name": "Placed", "components": [
        {"type": "engine.AudioSource", "fields": {"volume": 0.3, "playOnAwake": true}},
        {"type": "VAvivozozo.SoundAgent", "fields": {"m_Volume": 0.7}}]})");
    engine::GameObject* go = t->Instantiate();
    auto* a = go->GetComponent<SoundAgent>();
    EXPECT_EQ(a->Source(), go->GetComponent<engine::AudioSource>());
    EXPECT_EQ(go->GetComponents<engine::AudioSource>().size(), 1u);
    EXPECT_FLOAT_EQ(a->Volume(), 0.7f);
    EXPECT_FLOAT_EQ(SourceVolume(a), 0.3f);
    // The template asks for play on awake and the creation step turns it off, so the source does
    // not start on its own.
    EXPECT_FALSE(a->Source()->PlayOnAwake());
    EXPECT_EQ(a->SerialID(), 0);
    EXPECT_EQ(a->FullName(), "");
}

}  // namespace
}  // namespace audiotest
