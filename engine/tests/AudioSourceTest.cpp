/*
 * Drives audio playback through a booted Player in fixed steps of simulated time and checks what
 * the source reports after each step. Playback moves only when RunFrames is called, so calls such
 * as Play, Pause and Time are checked at exact frame counts, without real waiting. The fixture
 * gives each of its tests a fresh player, object and source, while the template test boots its own
 * player.
 */
#include <gtest/gtest.h>

#include "engine/Player.h"
#include "engine/assets/Template.h"
#include "engine/audio/AudioSource.h"
#include "engine/gfx/Renderer.h"

using namespace engine;

namespace {

// A power of two, so sums of frame times are exact in binary floating point and a clip's end falls
// on a whole frame: 0.5 s is exactly 32 frames.
constexpr double kDt = 1.0 / 64;

class AudioSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        player.Boot();
        object = GameObject::Create("SoundEffect-SoundAgent");
        source = AudioSource::GetOrAdd(*object);
    }
    Player player;
    AudioClip clip{22050, 1, 44100};  // 0.5 s
    // Both pointers are set in SetUp and the fixture never deletes them.
    GameObject* object = nullptr;
    AudioSource* source = nullptr;
};

TEST_F(AudioSourceTest, GetOrAddReturnsTheExistingSource) {
    EXPECT_EQ(AudioSource::GetOrAdd(*object), source);
    EXPECT_EQ(object->GetComponents<AudioSource>().size(), 1u);
}

TEST_F(AudioSourceTest, TimeAdvancesWithFramesAndAOneShotStopsAtItsEnd) {
    source->Clip(&clip);
    source->Play();
    EXPECT_TRUE(source->IsPlaying());
    player.RunFrames(16, kDt);
    EXPECT_FLOAT_EQ(source->Time(), 0.25f);
    // 16 + 15 = 31 frames is 0.484 s, one frame short of the end; the next frame reaches 0.5 s,
    // stops the source and rewinds it to 0.
    player.RunFrames(15, kDt);
    EXPECT_TRUE(source->IsPlaying());
    player.RunFrames(1, kDt);
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_FLOAT_EQ(source->Time(), 0);
    EXPECT_EQ(source->Clip(), &clip);  // the clip stays on the source
}

TEST_F(AudioSourceTest, ALoopingSourceWrapsAndTimeScaleDoesNotSlowIt) {
    source->Clip(&clip);
    source->Loop(true);
    source->Play();
    player.TimeScale(0);
    player.RunFrames(40, kDt);  // 0.625 s of real time
    EXPECT_TRUE(source->IsPlaying());
    // 40 frames cross the end once: 0.625 - 0.5 = 0.125, even though the time scale is 0.
    EXPECT_FLOAT_EQ(source->Time(), 0.125f);
}

TEST_F(AudioSourceTest, APausedSourceCountsAsPlayingUntilStopped) {
    source->Clip(&clip);
    source->Play();
    player.RunFrames(8, kDt);
    source->Pause();
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_TRUE(source->IsPaused());
    // 100 frames would run past the clip's end three times over if the pause did not hold the
    // position at 8 / 64 = 0.125.
    player.RunFrames(100, kDt);
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_FLOAT_EQ(source->Time(), 0.125f);
    source->UnPause();
    // 8 frames were played before the pause, so 24 of the 32 remain: 23 leave it playing and one
    // more ends it.
    player.RunFrames(23, kDt);
    EXPECT_TRUE(source->IsPlaying());
    player.RunFrames(1, kDt);  // after the resume it plays on to the clip's end
    EXPECT_FALSE(source->IsPlaying());

    source->Play();
    source->Pause();
    source->Stop();
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_FALSE(source->IsPaused());
}

TEST_F(AudioSourceTest, PlayStartsFromTheSetTimeAndRestartsWhenPlaying) {
    source->Clip(&clip);
    source->Time(0.4f);
    source->Play();
    // Six frames add 0.09375 s and reach 0.49375, just short of the end, so the second Play meets
    // a source that is still playing and restarts it from 0.
    player.RunFrames(6, kDt);
    EXPECT_FLOAT_EQ(source->Time(), 0.4f + 6 / 64.0f);
    source->Play();
    EXPECT_FLOAT_EQ(source->Time(), 0);
    source->Time(9);  // clamped to the clip
    EXPECT_FLOAT_EQ(source->Time(), 0.5f);
    source->Volume(1.5f);
    EXPECT_FLOAT_EQ(source->Volume(), 1);
    source->Volume(-1);
    EXPECT_FLOAT_EQ(source->Volume(), 0);
}

TEST_F(AudioSourceTest, WithoutAClipOrWithAnEmptyClipNothingPlaysLong) {
    source->Play();
    EXPECT_FALSE(source->IsPlaying());
    // A Play without a clip is not counted either.
    EXPECT_EQ(source->PlayCount(), 0);

    AudioClip empty(0, 1, 44100);
    EXPECT_FLOAT_EQ(empty.Length(), 0);
    source->Clip(&empty);
    source->Play();
    // Even a clip of zero length counts as playing until the next frame finds its end.
    EXPECT_TRUE(source->IsPlaying());
    player.RunFrames(1, kDt);
    EXPECT_FALSE(source->IsPlaying());

    // A clip destroyed under a playing source stops it.
    auto* loose = NewAsset<AudioClip>(44100, 2, 44100);
    source->Clip(loose);
    source->Play();
    DestroyImmediate(loose);
    // The clip lasts 1 s, so a single frame cannot finish it; the stop comes from the destruction.
    player.RunFrames(1, kDt);
    EXPECT_FALSE(source->IsPlaying());
}

TEST_F(AudioSourceTest, PlayOnAwakeAndDisabling) {
    // Created inactive so that the clip is in place before activation starts playback.
    GameObject* placed = GameObject::Create("Placed", nullptr, false);
    AudioSource* s = placed->AddComponent<AudioSource>();
    s->Clip(&clip);
    placed->SetActive(true);
    EXPECT_TRUE(s->IsPlaying());
    s->Enabled(false);
    EXPECT_FALSE(s->IsPlaying());
    // Cleared before enabling again, so that enabling does not start the clip.
    s->PlayOnAwake(false);
    s->Enabled(true);
    EXPECT_FALSE(s->IsPlaying());
}

// Templates and scene files name sources and renderers by their type names before any code has added one.
TEST(AudioSourceTemplate, TemplatesNameSourcesAndRenderersByTheirTypeNames) {
    Player player;
    player.Boot();
    auto t = Template::FromJsonText(R"({"name": "Fountain", "components": [
        {"type": "engine.AudioSource", "fields": {"volume": 0.25, "loop": true, "playOnAwake": false}},
        {"type": "engine.MeshFilter"}, {"type": "engine.MeshRenderer"}, {"type": "engine.SkinnedMeshRenderer"}]})");
    GameObject* go = t->Instantiate();
    AudioSource* s = go->GetComponent<AudioSource>();
    // Ends the test here on a null source, since the lines below dereference it.
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Volume(), 0.25f);
    EXPECT_TRUE(s->Loop());
    EXPECT_FALSE(s->PlayOnAwake());
    EXPECT_NE(go->GetComponent<MeshRenderer>(), nullptr);
    EXPECT_NE(go->GetComponent<SkinnedMeshRenderer>(), nullptr);
}

}  // namespace
