/*
 * Plays small timelines in a Player stepped by fixed frames and checks what their clips hear, when
 * the director stops and what its track bindings return. Clip behaviours are created inside the
 * playable graph, out of a test's reach, so they report through a global pointer that the fixture
 * aims at its own log. Most checks then compare that log's text and order, clearing it between
 * steps. The player has to be booted before objects are created, and the director needs its asset
 * before it can play.
 */
#include <gtest/gtest.h>

#include <limits>
#include <utility>
#include <vector>

#include "engine/Errors.h"
#include "engine/Player.h"
#include "engine/anim/Animator.h"
#include "engine/timeline/PlayableDirector.h"

using namespace engine;
using namespace engine::timeline;

namespace {

// A power of two, so frame times add up without rounding: 16 frames are exactly 0.25 s and clip
// borders fall on whole frames.
constexpr double kDt = 1.0 / 64;

// Null outside the fixture's tests; Log then drops its entry, which lets the plain tests below
// play the same clips.
std::vector<std::string>* g_log = nullptr;

// A clip behaviour that writes each notification it hears.
class Common : public PlayableBehaviour {
public:
    void OnGraphStart(Playable p) override { Log("start", p); }
    void OnGraphStop(Playable p) override { Log("stop", p); }
    void OnBehaviourPlay(Playable p, const FrameData&) override { Log("play", p); }
    void OnBehaviourPause(Playable p, const FrameData&) override { Log("pause", p); }
    void PrepareFrame(Playable p, const FrameData& d) override {
        // Frames in which no time passes are left out, so the count of entries is the count of
        // steps.
        if (d.deltaTime > 0) Log("frame", p);
    }

private:
    // An entry is the event and the first four characters of the clip's length, 0.25 giving "play
    // 0.25". Clips of equal length read alike and are told apart by order only.
    void Log(const char* what, Playable p) {
        if (g_log) g_log->push_back(std::string(what) + " " + std::to_string(p.Duration()).substr(0, 4));
    }
};

class CommonAsset : public PlayableAsset {
public:
    Playable CreatePlayable(PlayableGraph& graph, GameObject*) override {
        return graph.CreateScriptPlayable<Common>();
    }
};

class TimelineTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_log = &log;
        player.Boot();
        TrackAsset& a = asset.AddTrack("Cat", "Animation");
        // The clips cover 0 to 0.25 and 0.5 to 0.75, leaving a gap in which neither plays.
        a.AddClip(0, 0.25, std::make_unique<CommonAsset>(), "intro");
        // Left without clips: it is there to show that bindings go by track and not by name.
        asset.AddTrack("Cat", "Animation");  // a second track of the same name
        TrackAsset& s = asset.AddTrack("Script");
        s.AddClip(0.5, 0.25, std::make_unique<CommonAsset>());
        GameObject* o = GameObject::Create("TimeLineManager");
        director = o->AddComponent<PlayableDirector>();
        director->playOnAwake = false;
    }
    // Members are destroyed in reverse order, log before player, so a notification sent while the
    // player goes down would otherwise write into a dead vector.
    void TearDown() override { g_log = nullptr; }

    Player player;
    TimelineAsset asset{"cutscene"};
    PlayableDirector* director = nullptr;
    std::vector<std::string> log;
};

TEST_F(TimelineTest, ClipsHearTheirNotificationsAsTimePasses) {
    EXPECT_DOUBLE_EQ(asset.Duration(), 0.75);
    director->Asset(&asset);
    director->Play();
    // Play starts both clips at once, before a frame has run and long before the second one is
    // due.
    EXPECT_EQ(log, (std::vector<std::string>{"start 0.25", "start 0.25"}));
    EXPECT_EQ(director->ClipPlayables().size(), 2u);
    player.RunFrames(1, kDt);
    EXPECT_EQ(log.back(), "frame 0.25");
    EXPECT_EQ(log[2], "play 0.25");
    log.clear();
    // The end of a clip is exclusive: of these 15 frames 14 are heard, and the one that reaches
    // 0.25 s brings the pause instead.
    player.RunFrames(15, kDt);  // 0.25 s: the first clip ends
    EXPECT_EQ(log.back(), "pause 0.25");
    EXPECT_EQ(std::count(log.begin(), log.end(), "frame 0.25"), 14);
    log.clear();
    // 16 frames cross the gap to 0.5 s, where the second clip plays, and 16 more reach the end at
    // 0.75 s.
    player.RunFrames(16 + 16, kDt);  // through the second clip to the end
    EXPECT_EQ(log.front(), "play 0.25");
    EXPECT_EQ(std::vector<std::string>(log.end() - 3, log.end()),
              (std::vector<std::string>{"pause 0.25", "stop 0.25", "stop 0.25"}));
    EXPECT_EQ(director->State(), PlayableDirector::PlayState::Stopped);
    EXPECT_EQ(director->Graph(), nullptr);
}

TEST_F(TimelineTest, PauseAndPlayResumeAndStopEndsTheGraph) {
    director->Asset(&asset);
    // Starting at 0.5 s skips the first clip, so the pause below comes from the second one alone.
    director->initialTime = 0.5;
    director->Play();
    player.RunFrames(4, kDt);
    log.clear();
    director->Pause();
    EXPECT_EQ(log, (std::vector<std::string>{"pause 0.25"}));
    double at = director->Time();
    player.RunFrames(10, kDt);
    EXPECT_DOUBLE_EQ(director->Time(), at);
    director->Play();
    player.RunFrames(1, kDt);
    // Entry 0 is the pause. A play with no new start before it shows that resuming kept the graph.
    EXPECT_EQ(log[1], "play 0.25");
    // Handles copied before Stop must turn invalid and give a null behaviour once the graph has
    // ended.
    std::vector<Playable> playables = director->ClipPlayables();
    director->Stop();
    EXPECT_FALSE(playables[0].IsValid());
    EXPECT_EQ(playables[0].GetBehaviour(), nullptr);
    EXPECT_DOUBLE_EQ(director->Time(), 0.5);
}

TEST_F(TimelineTest, AnAssetDestroyedWhilePlayingEndsThePlay) {
    auto* owned = NewAsset<TimelineAsset>();
    owned->AddTrack("Script").AddClip(0, 1, std::make_unique<CommonAsset>());
    director->Asset(owned);
    director->Play();
    player.RunFrames(4, kDt);
    log.clear();
    DestroyImmediate(owned);
    // The log is read only after these frames, so the test does not fix whether the clips hear of
    // the loss at once or in the next frame.
    player.RunFrames(2, kDt);
    EXPECT_EQ(log, (std::vector<std::string>{"pause 1.00", "stop 1.00"}));
    EXPECT_EQ(director->State(), PlayableDirector::PlayState::Stopped);
}

TEST_F(TimelineTest, BindingsArePerTrack) {
    director->Asset(&asset);
    GameObject* cat = GameObject::Create("Cat");
    Animator* animator = cat->GetOrAddComponent<Animator>();
    std::vector<TrackAsset*> tracks = asset.OutputTracks();
    ASSERT_EQ(tracks.size(), 3u);
    director->SetGenericBinding(tracks[0], animator);
    EXPECT_EQ(director->GetGenericBinding(tracks[0]), animator);
    EXPECT_EQ(director->GetGenericBinding(tracks[1]), nullptr);
    TimelineAsset other;
    // Shares its name with two tracks of the played asset, yet is refused because it belongs to
    // another one.
    TrackAsset& foreign = other.AddTrack("Cat");
    EXPECT_THROW(director->SetGenericBinding(&foreign, animator), ArgumentError);
    EXPECT_EQ(director->GetGenericBinding(&foreign), nullptr);
    DestroyImmediate(cat);
    EXPECT_EQ(director->GetGenericBinding(tracks[0]), nullptr);
    director->Asset(nullptr);
    director->Play();  // nothing to play
    EXPECT_EQ(director->State(), PlayableDirector::PlayState::Stopped);
}

TEST_F(TimelineTest, TestsMayFireNotificationsThemselves) {
    PlayableGraph graph;
    // No clip has given this playable a length, hence the 0.00 in the entries.
    Playable p = CommonAsset().CreatePlayable(graph, nullptr);
    ASSERT_TRUE(p.IsValid());
    FrameData d;
    d.deltaTime = 0.5f;
    p.GetBehaviour()->OnGraphStart(p);
    p.GetBehaviour()->PrepareFrame(p, d);
    EXPECT_EQ(log, (std::vector<std::string>{"start 0.00", "frame 0.00"}));
    EXPECT_NE(p.GetBehaviour<Common>(), nullptr);
}

TEST_F(TimelineTest, PlayOnAwakeAndAHandlerThatDestroysTheDirector) {
    // Created inactive so that the asset is in place when SetActive wakes the director, whose
    // playOnAwake keeps its default.
    GameObject* o = GameObject::Create("Auto", nullptr, false);
    auto* d = o->AddComponent<PlayableDirector>();
    d->Asset(&asset);
    o->SetActive(true);
    EXPECT_EQ(d->State(), PlayableDirector::PlayState::Playing);
    d->played.Add([](PlayableDirector*) {});
    // Destroys the director from inside its own notification; the 60 frames, 0.9375 s, run past
    // the end at 0.75 s to get there.
    d->stopped.Add([](PlayableDirector* x) { DestroyImmediate(&x->Owner()); });
    Ref<PlayableDirector> watch(d);
    player.RunFrames(60, kDt);
    EXPECT_FALSE(watch);
}

// The length a director plays: a fixed one when it is a positive number, else the end of the last clip.
TEST(TimelineTypes, TheLengthIsFixedOrTheEndOfTheLastClip) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Zero, a negative number and NaN are not usable lengths and fall back to the clip's end, 0.5
    // + 1.5 = 2.
    const std::vector<std::pair<double, double>> cases{{0, 2}, {4, 4}, {1, 1}, {-1, 2}, {nan, 2}};
    for (auto [fixed, expected] : cases) {
        TimelineAsset asset;
        asset.duration = fixed;
        asset.AddTrack("Script").AddClip(0.5, 1.5, nullptr);
        EXPECT_EQ(asset.Duration(), expected) << fixed;
    }
    Player player;
    player.Boot();
    TimelineAsset asset;
    asset.duration = 0.5;
    asset.AddTrack("Script").AddClip(0, 2, std::make_unique<CommonAsset>());
    auto* d = GameObject::Create("Director")->AddComponent<PlayableDirector>();
    d->Asset(&asset);
    d->Play();
    // 40 frames are 0.625 s: past the fixed 0.5 s but well short of the clip's end at 2 s.
    player.RunFrames(40, kDt);
    EXPECT_EQ(d->State(), PlayableDirector::PlayState::Stopped) << "stopped at the fixed length";
}

TEST(TimelineTypes, TimelineAssetsAreAResourceKind) {
    RegisterTimelineTypes();
    ResourceFactory f = FindResourceFactory("engine.timeline.TimelineAsset");
    ASSERT_NE(f, nullptr);
    EXPECT_STREQ(f()->KindName(), "TimelineAsset");
}

}  // namespace
