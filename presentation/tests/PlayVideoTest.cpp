// The cutscene player driven headless: the clip loads from the built-in resources, the player's events are
// raised as the decoder would, taps go through the full-screen button.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Player.h"
#include "engine/assets/AudioClip.h"
#include "engine/assets/Resources.h"
#include "engine/audio/AudioSource.h"
#include "engine/device/Device.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/video/VideoPlayer.h"
#include "lua/Lua.h"
#include "presentation/PresentationInstall.h"
#include "presentation/components/PlayVideo.h"
#include "presentation/lua/SceneComponentsLua.h"
#include "testkit/StepUntil.h"

using engine::GameObject;
using engine::Vec2;

namespace {

// Builds a small scene around a PlayVideo, registers a clip under its resource path and steps
// engine frames by hand, so loading, fades and tap timing can be checked at known moments. The
// usual path is ProvideClip, MakeVideo, WaitForLoad, then Run; ShownVideo bundles these for cases
// that start with the picture already visible. The finish callbacks add to counters in the
// fixture, which the cases read beside the colours and flags of the scene's parts. The step is a
// power of two, so frame times add up without rounding error.
constexpr double kDt = 1.0 / 64;

struct ClipSize {
    int width;
    int height;
};

class PlayVideoTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::ResetDevice();
        engine::resources::Reset();
        InstallPresentation();
        player.Boot();
    }
    void TearDown() override {
        engine::resources::Reset();
        engine::ResetDevice();
    }

    // Registers a factory, not a clip: it runs when the resource is loaded, after this function
    // has returned, so the size and duration are captured by value. It must be called before
    // WaitForLoad, or the load fails.
    static void ProvideClip(ClipSize size, double seconds = 10) {
        engine::resources::Register(PlayVideo::kClipPath, [size, seconds] {
            return std::make_unique<engine::VideoClip>(size.width, size.height, seconds);
        });
    }
    GameObject* UiObject(const std::string& name, GameObject* parent, Vec2 size) {
        GameObject* o = GameObject::Create(name, parent);
        o->AddComponent<engine::ui::RectTransform>()->SizeDelta(size);
        // Objects without a parent are remembered so that Clear can destroy them; children go with
        // their root.
        if (!parent) roots.emplace_back(o);
        return o;
    }
    // A root canvas spans the screen.
    void MakeCanvas(int width) {
        engine::Device().screenWidth = width;
        engine::Device().screenHeight = 1920;
        GameObject* ui = GameObject::Create("UI");
        // This root bypasses UiObject, so it is remembered here. Left out, the canvas would
        // survive Clear and spoil the later case that needs a scene without one.
        roots.emplace_back(ui);
        UiObject("UICanvas", ui, {static_cast<float>(width), 1920})->AddComponent<engine::ui::Canvas>();
    }
    // The cutscene's template: background and button on the root, below it the tip, the player with its
    // sound, and the surface (alpha 0 until the fade-in).
    PlayVideo* MakeVideo() {
        GameObject* root = UiObject("VideoCG", nullptr, {1080, 1920});
        bg = root->AddComponent<engine::ui::Image>();
        button = root->AddComponent<engine::ui::Button>();
        tip = UiObject("SkipTips", root, {400, 60})->AddComponent<engine::ui::Text>();
        tip->color.a = 0;
        GameObject* media = GameObject::Create("Media", root);
        video = media->AddComponent<engine::VideoPlayer>();
        // With automatic start off for both picture and sound, a later IsPlaying() can be true
        // only because something started them explicitly.
        video->playOnAwake = false;
        audio = media->AddComponent<engine::AudioSource>();
        audio->PlayOnAwake(false);
        audio->Clip(&sound);
        surface = UiObject("Surface", root, {200, 100})->AddComponent<engine::ui::RawImage>();
        surface->color.a = 0;
        // Added last, once the parts it works with exist. The callbacks are set before another
        // frame runs, so even a finish caused by a failed load is counted.
        PlayVideo* v = root->AddComponent<PlayVideo>();
        v->onPlayFinish = [this] { ++played; };
        v->onFadeOutFinish = [this] { ++fadedOut; };
        return v;
    }
    // Steps until the clip has loaded (on the loader thread) and gone to the player, or the load failed.
    void WaitForLoad(PlayVideo* v) {
        // A failed load never gives the player a clip, so waiting for the clip alone would not end
        // in that case; the fade-out is the second way out. The assertion leaves just this helper,
        // and the calling test goes on.
        ASSERT_TRUE(testkit::StepUntil(player, [&] { return video->Clip() != nullptr || v->FadingOut(); }));
    }
    // Rounds to the nearest whole frame, so the real time differs slightly: Run(0.1) is 6.4, hence
    // 6 frames or 0.09375 s, while Run(0.4) is 25.6, hence 26 frames or 0.40625 s.
    void Run(double seconds) { player.RunFrames(static_cast<uint64_t>(std::lround(seconds / kDt)), kDt); }
    // Loaded, prepared and faded in.
    PlayVideo* ShownVideo() {
        ProvideClip({1920, 1080});
        PlayVideo* v = MakeVideo();
        WaitForLoad(v);
        Run(0.4);
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(v->FadeInFinished());
        return v;
    }

    // Takes away every object a case made.
    void Clear() {
        // A reference turns empty when its object has already been destroyed, so such entries are
        // skipped. The raw pointers to the scene's parts are not reset: they dangle until the next
        // MakeVideo.
        for (auto& r : roots)
            if (r) engine::DestroyImmediate(r.get());
        roots.clear();
        played = fadedOut = 0;
    }
    static bool Logged(const engine::log::Capture& log, engine::log::Type type, const std::string& fragment) {
        for (const std::string& m : log.Messages(type))
            if (m.find(fragment) != std::string::npos) return true;
        return false;
    }

    engine::Player player;
    engine::AudioClip sound{441000, 1, 44100};
    std::vector<engine::Ref<GameObject>> roots;
    engine::ui::Image* bg = nullptr;
    engine::ui::Button* button = nullptr;
    engine::ui::Text* tip = nullptr;
    engine::VideoPlayer* video = nullptr;
    engine::AudioSource* audio = nullptr;
    engine::ui::RawImage* surface = nullptr;
    int played = 0;
    int fadedOut = 0;
};

TEST_F(PlayVideoTest, LoadsTheClipRoutesTheSoundAndFadesThePictureInOnceReady) {
    ProvideClip({1920, 1080});
    // Capturing starts before the component exists, so messages from its first frame are included.
    engine::log::Capture log;
    PlayVideo* v = MakeVideo();
    player.RunFrames(1, kDt);
    EXPECT_FALSE(v->IsPrepareComplete());  // the load completes in a later frame
    WaitForLoad(v);
    EXPECT_TRUE(log.Contains("CG Loaded"));
    EXPECT_TRUE(log.Contains("CG OnPrepareCompleted"));
    ASSERT_NE(video->Clip(), nullptr);
    EXPECT_EQ(video->Clip()->Width(), 1920);
    EXPECT_EQ(video->audioOutputMode, engine::VideoPlayer::AudioOutputMode::AudioSource);
    EXPECT_TRUE(video->IsAudioTrackEnabled(0));
    EXPECT_EQ(video->GetTargetAudioSource(0), audio);
    EXPECT_TRUE(video->IsPlaying());
    EXPECT_TRUE(audio->IsPlaying());
    EXPECT_TRUE(v->IsPrepareComplete());
    ASSERT_NE(video->OutputTexture(), nullptr);
    EXPECT_EQ(surface->texture.get(), video->OutputTexture());
    EXPECT_FALSE(v->FadeInFinished());  // taps wait for the fade-in
    EXPECT_LT(surface->color.a, 1.0f);
    // 16 frames are 0.25 s, still inside the fade; the 6 after them bring the total to 0.34375 s,
    // past its end.
    Run(0.25);
    EXPECT_FALSE(v->FadeInFinished());
    Run(0.1);
    EXPECT_TRUE(v->FadeInFinished());
    EXPECT_FLOAT_EQ(surface->color.a, 1.0f);
}

TEST_F(PlayVideoTest, TheSurfaceSpansTheCanvasAtTheClipsAspect) {
    struct Case {
        const char* name;
        bool canvas;
        ClipSize clip;
        Vec2 expected;
    };
    // The surface takes the canvas width and derives its height: 1080 * 1080 / 1920 = 607.5 and
    // 1080 * 1280 / 720 = 1920. A clip height of 0 would flatten it to nothing, so the template's
    // 200 by 100 from MakeVideo is expected instead.
    const Case cases[] = {
        {"a wide clip on a 1080-wide canvas", true, {1920, 1080}, {1080, 607.5f}},
        {"a tall clip", true, {720, 1280}, {1080, 1920}},
        {"no canvas keeps the template size", false, {1920, 1080}, {200, 100}},
        {"a clip of no height keeps the template size", true, {1920, 0}, {200, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::resources::Reset();
        if (c.canvas) MakeCanvas(1080);
        ProvideClip(c.clip);
        WaitForLoad(MakeVideo());
        Vec2 size = surface->GetRectTransform()->Size();
        EXPECT_FLOAT_EQ(size.x, c.expected.x);
        EXPECT_FLOAT_EQ(size.y, c.expected.y);
        Clear();
    }
}

TEST_F(PlayVideoTest, APlayerThatNeverPreparesShowsItsPictureAfterThreeSecondsWithoutAFade) {
    ProvideClip({0, 0});  // the player reports an error and never prepares
    engine::log::Capture log;
    PlayVideo* v = MakeVideo();
    WaitForLoad(v);
    // 186 frames, about 2.91 s, stay just below the three-second limit; the 13 frames run after
    // the tap take the total to about 3.11 s.
    Run(2.9);
    EXPECT_TRUE(Logged(log, engine::log::Type::Warning, "VideoPlayer: cannot decode the clip"));
    EXPECT_FALSE(v->IsPrepareComplete());
    button->Press();
    EXPECT_FALSE(v->TouchOne());  // no picture yet: taps do nothing
    Run(0.2);
    EXPECT_TRUE(v->IsPrepareComplete());
    EXPECT_TRUE(v->FadeInFinished());
    EXPECT_FLOAT_EQ(surface->color.a, 0.0f);  // the template's alpha stays
    float waited = v->ElapsedTime();
    Run(1);
    EXPECT_FLOAT_EQ(v->ElapsedTime(), waited);  // the wait is over
    // Giving up on the preparation counts as showing the picture, not as the end of the cutscene,
    // so no finish is reported.
    EXPECT_EQ(played, 0);
}

TEST_F(PlayVideoTest, ATapBeforeThePictureIsShownDoesNothing) {
    ProvideClip({1920, 1080});
    PlayVideo* v = MakeVideo();
    WaitForLoad(v);  // prepared, fading in
    // Two presses in the same frame would be a skip if taps counted already, so this also shows
    // that early taps are not saved up.
    button->Press();
    button->Press();
    EXPECT_FALSE(v->TouchOne());
    EXPECT_EQ(played, 0);
}

TEST_F(PlayVideoTest, TwoTapsWithinTheTipsTimeSkipLaterOnesShowTheTipAgain) {
    struct Case {
        double gap;
        bool skips;
    };
    // The gaps come out as 64, 83 and 128 frames, or 1.0, about 1.297 and 2.0 s. The limit
    // therefore lies somewhere between the last two.
    for (Case c : {Case{1.0, true}, Case{1.3, true}, Case{2.0, false}}) {
        SCOPED_TRACE(c.gap);
        // Clears at the top of the loop, so the counters start at zero and the part pointers are
        // replaced by ShownVideo before use.
        Clear();
        PlayVideo* v = ShownVideo();
        button->Press();
        EXPECT_TRUE(v->TouchOne());
        Run(0.2);
        EXPECT_FLOAT_EQ(tip->color.a, 1.0f);  // the tip shows
        Run(c.gap - 0.2);
        button->Press();
        EXPECT_EQ(played, c.skips ? 1 : 0);
        EXPECT_EQ(v->FadingOut(), c.skips);
        if (c.skips) {
            EXPECT_FALSE(tip->Owner().ActiveSelf());
            EXPECT_EQ(button->onClick.RuntimeCount(), 0u);  // no further tap is handled
        } else {
            // A late second tap counts as a new first one: the flag is set again and another tap
            // is needed to skip.
            EXPECT_TRUE(v->TouchOne());  // the second tap showed the tip again
            EXPECT_TRUE(tip->Owner().ActiveSelf());
        }
    }
}

TEST_F(PlayVideoTest, TheEndOfTheClipFadesOutOnceEvenAfterASkip) {
    PlayVideo* v = ShownVideo();
    video->RaiseLoopPointReached();
    // The finish callback runs inside the event itself, before any frame; the fade-out callback
    // has to wait for both fades.
    EXPECT_EQ(played, 1);
    EXPECT_EQ(fadedOut, 0);
    Run(0.35);
    EXPECT_FLOAT_EQ(surface->color.a, 0.0f);  // the surface first, then the background
    EXPECT_GT(bg->color.a, 0.0f);
    // 22 + 13 frames make about 0.547 s, with the background still fading; 6 more reach about
    // 0.641 s, when it is done.
    Run(0.2);
    EXPECT_EQ(fadedOut, 0);
    Run(0.1);
    EXPECT_EQ(fadedOut, 1);
    EXPECT_FLOAT_EQ(bg->color.a, 0.0f);

    // A skip leaves the player running; its end must not start a second fade-out.
    video->RaiseLoopPointReached();
    // 64 frames are longer than a whole fade-out, so a second one would have raised the counter by
    // now.
    Run(1);
    EXPECT_EQ(played, 1);
    EXPECT_EQ(fadedOut, 1);
    EXPECT_TRUE(v->FadingOut());
}

TEST_F(PlayVideoTest, AClipThatCannotBeLoadedFadesOutAtOnce) {
    engine::log::Capture log;
    PlayVideo* v = MakeVideo();  // no "video_cg" resource
    WaitForLoad(v);
    EXPECT_TRUE(Logged(log, engine::log::Type::Warning, "CG Load failed"));
    EXPECT_FALSE(log.Contains("CG Loaded"));
    // A failed load reports the finish as a normal end does, so whoever waits for the callbacks is
    // not left hanging.
    EXPECT_EQ(played, 1);
    EXPECT_TRUE(v->FadingOut());
    Run(0.55);
    EXPECT_EQ(fadedOut, 0);
    Run(0.1);
    EXPECT_EQ(fadedOut, 1);
}

TEST_F(PlayVideoTest, PlayerErrorsAreLoggedAndChangeNothing) {
    PlayVideo* v = ShownVideo();
    // Started after the video is shown, so messages from loading cannot satisfy the check.
    engine::log::Capture log;
    video->RaiseError("decoder hiccup");
    EXPECT_TRUE(Logged(log, engine::log::Type::Warning, "decoder hiccup"));
    EXPECT_FALSE(v->FadingOut());
    EXPECT_TRUE(video->IsPlaying());
    EXPECT_EQ(played, 0);
}

TEST_F(PlayVideoTest, DestroyedWithThePlayerLeftBehindItHearsNothingMore) {
    PlayVideo* v = ShownVideo();
    engine::Ref<engine::VideoPlayer> kept(video);
    // Destroys the component alone; its object, the button and the player live on. A handler left
    // registered on either would be called on a destroyed component by the two events below.
    engine::DestroyImmediate(v);
    ASSERT_TRUE(kept);
    kept->RaiseLoopPointReached();
    button->Press();
    Run(1);
    EXPECT_EQ(played, 0);
    EXPECT_EQ(fadedOut, 0);
}

TEST_F(PlayVideoTest, LuaSetsTheCallbacksReadsThemBackAndAnErrorInOneIsLogged) {
    PlayVideo* v = ShownVideo();
    lua::State state;
    BindSceneComponents(state);
    // The script's assignments replace the counting callbacks from MakeVideo, so this case checks
    // the Lua table instead of the counters.
    state.SetGlobal("video", v);
    state.DoString(R"(
        calls = {}
        finish = function() calls[#calls + 1] = "finish"; error("boom") end
        video.onPlayFinish = finish
        assert(video.onPlayFinish == finish)
        video.onFadeOutFinish = function() calls[#calls + 1] = "faded" end
        video.onFadeOutFinish = nil
        assert(video.onFadeOutFinish == nil)
        video.onFadeOutFinish = function() calls[#calls + 1] = "faded" end
    )");
    engine::log::Capture log;
    // The callback records its name before it raises the error, so the list shows that it ran, and
    // the later "faded" entry shows that the error did not stop the fade-out.
    video->RaiseLoopPointReached();
    EXPECT_TRUE(Logged(log, engine::log::Type::Error, "boom"));
    Run(0.7);
    state.DoString(R"(assert(table.concat(calls, ",") == "finish,faded", table.concat(calls, ",")))");

    // Done while the state is alive: the Lua global must then compare equal to nil, and no
    // component holding Lua callbacks outlives the state.
    engine::DestroyImmediate(&v->Owner());
    state.DoString("assert(video == nil)");
}

}  // namespace
