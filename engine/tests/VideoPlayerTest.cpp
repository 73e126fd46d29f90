/*
 * Drives a video player component frame by frame and checks the events it raises and the time it
 * shows. The fixture puts it beside an audio source on one object, and its four handlers append to
 * a shared event list. Play() and Prepare() are requests: the work and its success or error event
 * come with the next frame, so tests run frames before reading the list. The Raise calls deliver
 * their event at once.
 */
#include <gtest/gtest.h>

#include "engine/Player.h"
#include "engine/audio/AudioSource.h"
#include "engine/video/VideoPlayer.h"

using namespace engine;

namespace {

// 1/64 is exact in binary, so frame times add up without rounding and can be compared exactly: the
// 0.5 second clip lasts 32 frames.
constexpr double kDt = 1.0 / 64;

class VideoPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        player.Boot();
        GameObject* o = GameObject::Create("PlayVideo");
        video = o->AddComponent<VideoPlayer>();
        audio = o->AddComponent<AudioSource>();
        video->prepareCompleted.Add([this](VideoPlayer*) { events.push_back("prepared"); });
        video->started.Add([this](VideoPlayer*) { events.push_back("started"); });
        video->loopPointReached.Add([this](VideoPlayer*) { events.push_back("end"); });
        video->errorReceived.Add(
            [this](VideoPlayer*, const std::string& m) { events.push_back("error: " + m); });
    }
    Player player;
    VideoClip clip{1920, 1080, 0.5};
    VideoPlayer* video = nullptr;
    AudioSource* audio = nullptr;
    std::vector<std::string> events;
};

TEST_F(VideoPlayerTest, PlayPreparesThenPlaysToTheEnd) {
    video->audioOutputMode = VideoPlayer::AudioOutputMode::AudioSource;
    video->EnableAudioTrack(0, true);
    video->SetTargetAudioSource(0, audio);
    video->Clip(&clip);
    video->Play();
    EXPECT_FALSE(video->IsPrepared());
    EXPECT_EQ(video->OutputTexture(), nullptr);
    player.RunFrames(1, kDt);
    EXPECT_EQ(events, (std::vector<std::string>{"prepared", "started"}));
    ASSERT_NE(video->OutputTexture(), nullptr);
    EXPECT_EQ(video->OutputTexture()->Width(), 1920);
    EXPECT_EQ(video->OutputTexture()->Height(), 1080);
    EXPECT_EQ(video->GetTargetAudioSource(0), audio);
    EXPECT_TRUE(video->IsAudioTrackEnabled(0));
    EXPECT_FALSE(video->IsAudioTrackEnabled(1));
    // The frame that prepared the video did not advance its time, so these 16 frames alone give
    // 0.25.
    player.RunFrames(16, kDt);
    EXPECT_DOUBLE_EQ(video->Time(), 0.25);
    player.RunFrames(16, kDt);
    EXPECT_EQ(events.back(), "end");
    EXPECT_FALSE(video->IsPlaying());
    EXPECT_DOUBLE_EQ(video->Time(), 0.5);
}

TEST_F(VideoPlayerTest, ALoopingVideoRaisesTheLoopPointEachPass) {
    video->isLooping = true;
    video->Clip(&clip);
    video->Play();
    // One frame prepares; the other 64 last one second, two passes of the clip.
    player.RunFrames(1 + 64, kDt);
    EXPECT_EQ(std::count(events.begin(), events.end(), "end"), 2);
    EXPECT_TRUE(video->IsPlaying());
}

TEST_F(VideoPlayerTest, AClipThatCannotBeShownIsAnErrorEvent) {
    VideoClip broken(0, 0, 3);
    video->Clip(&broken);
    video->Play();
    player.RunFrames(2, kDt);
    EXPECT_EQ(events, (std::vector<std::string>{"error: VideoPlayer: cannot decode the clip '' (0 x 0)"}));
    EXPECT_FALSE(video->IsPlaying());
    EXPECT_FALSE(video->IsPrepared());

    events.clear();
    video->Clip(nullptr);
    video->Prepare();
    player.RunFrames(1, kDt);
    EXPECT_EQ(events, (std::vector<std::string>{"error: VideoPlayer: no clip to prepare"}));
}

TEST_F(VideoPlayerTest, TestsRaiseEventsAndPauseHoldsTime) {
    video->Clip(&clip);
    video->Prepare();
    video->RaisePrepareCompleted();
    EXPECT_TRUE(video->IsPrepared());
    video->RaiseError("decoder lost");
    video->RaiseLoopPointReached();
    EXPECT_EQ(events, (std::vector<std::string>{"prepared", "error: decoder lost", "end"}));
    video->Play();
    // Already prepared by hand, so these frames count in full: 8 / 64 = 0.125. The 8 after Pause()
    // add nothing.
    player.RunFrames(8, kDt);
    video->Pause();
    player.RunFrames(8, kDt);
    EXPECT_DOUBLE_EQ(video->Time(), 0.125);
    video->Stop();
    EXPECT_EQ(video->OutputTexture(), nullptr);
    EXPECT_DOUBLE_EQ(video->Time(), 0);
}

TEST_F(VideoPlayerTest, AHandlerMayDestroyThePlayer) {
    video->prepareCompleted.Add([this](VideoPlayer* v) { DestroyImmediate(&v->Owner()); });
    video->Clip(&clip);
    // The raw pointer dangles once the handler has destroyed the object, while the Ref turns
    // false. The extra frames show that the engine carries on afterwards.
    Ref<VideoPlayer> watch(video);
    video->Play();
    player.RunFrames(3, kDt);
    EXPECT_FALSE(watch);
}

}  // namespace
