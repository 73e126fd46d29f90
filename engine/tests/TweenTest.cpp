/*
 * Runs tweens in a Player stepped by fixed frames and checks the values they write, when they
 * complete and what ends them early. A tween reads its start through a getter, writes through a
 * setter and moves only while the player runs frames, so each test builds its tweens, runs a
 * counted number of frames and compares. Most use the fixture's x and its shared completion
 * counter. The later tests aim at components, materials and transforms, then at real UI widgets.
 * Starting a tween needs a booted player.
 */
#include <gtest/gtest.h>

#include "engine/Errors.h"
#include "engine/Player.h"
#include "engine/assets/Material.h"
#include "engine/tests/PresentationHelpers.h"
#include "engine/tween/Tween.h"

using namespace engine;
using presentationtest::Gauge;
using presentationtest::Group;

namespace {

// A power of two, so frame times add up exactly and a tween of 0.25 s ends on its 16th frame.
constexpr double kDt = 1.0 / 64;

class TweenTest : public ::testing::Test {
protected:
    void SetUp() override {
        Gauge::Register();
        Group::Register();
        player.Boot();
    }
    Player player;
    float x = 0;
    // Counts over the whole test, so later expectations include the completions before them.
    int completions = 0;
    // Tweens x from whatever it holds to end at constant speed, which makes the expected values
    // plain fractions, and counts its completion.
    tween::Tween Linear(float end, float seconds) {
        return tween::To([this] { return x; }, [this](float v) { x = v; }, end, seconds)
            .SetEase(tween::Ease::Linear)
            .OnComplete([this] { ++completions; });
    }
};

TEST(TweenEase, Curves) {
    struct Case {
        tween::Ease ease;
        float t, expected;
    } cases[] = {
        {tween::Ease::Linear, 0.25f, 0.25f},     {tween::Ease::InQuad, 0.5f, 0.25f},
        {tween::Ease::OutQuad, 0.5f, 0.75f},     {tween::Ease::InOutQuad, 0.25f, 0.125f},
        {tween::Ease::InOutQuad, 0.75f, 0.875f}, {tween::Ease::OutQuad, 1.5f, 1},
    };
    // InOutQuad is 2t² in its first half, giving 0.125 at 0.25, and mirrors that in the second.
    // The last case shows that t is held to 1: OutQuad taken at 1.5 as it stands would give 0.75.
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(tween::Evaluate(c.ease, c.t), c.expected);
    EXPECT_EQ(tween::kDefaultEase, tween::Ease::OutQuad);
}

TEST_F(TweenTest, AFloatReachesItsEndAndCompletesOnce) {
    tween::Tween t = Linear(8, 0.5f);
    EXPECT_EQ(tween::ActiveCount(), 1u);
    // 16 frames are 0.25 s, half the duration, so x stands at half of 8.
    player.RunFrames(16, kDt);
    EXPECT_FLOAT_EQ(x, 4);
    EXPECT_EQ(completions, 0);
    player.RunFrames(16, kDt);
    EXPECT_FLOAT_EQ(x, 8);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(t.IsActive());
    player.RunFrames(4, kDt);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(tween::ActiveCount(), 0u);
    t.Kill(true);  // a finished handle does nothing
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, TheDefaultEaseIsQuadraticOut) {
    tween::To([this] { return x; }, [this](float v) { x = v; }, 1, 1);
    // Half the time under OutQuad gives 1 - (1 - 0.5)² = 0.75, where a linear tween would be at
    // 0.5.
    player.RunFrames(32, kDt);
    EXPECT_FLOAT_EQ(x, 0.75f);
}

// A component that starts a tween in its per-frame hook, to pin when a tween made inside a frame starts.
class Starter : public Component {
public:
    float value = 0;
    std::vector<float> seen;
    bool started = false;
    void OnFrame() override {
        // Recorded before the tween is made, so an entry shows the value as the frame's hook found
        // it.
        seen.push_back(value);
        if (!started) {
            started = true;
            value = 2;
            tween::To([this] { return value; }, [this](float v) { value = v; }, 6, 0.0625f)
                .SetEase(tween::Ease::Linear);
        }
    }
};

TEST_F(TweenTest, ATweenMadeInAFrameReadsItsStartThereAndAdvancesFromTheNext) {
    Starter* s = GameObject::Create("S")->AddComponent<Starter>();
    player.RunFrames(6, kDt);
    // The first frame sees 0 and sets 2. The second still sees 2, as the tween did not advance in
    // the frame that made it; then 2 to 6 over 0.0625 s, 4 frames, moves by 1 a frame.
    EXPECT_EQ(s->seen, (std::vector<float>{0, 2, 3, 4, 5, 6}));
}

TEST_F(TweenTest, EndlessYoyoGoesBackAndForthUntilKilled) {
    tween::Tween t = Linear(1, 0.25f).SetLoops(-1, tween::LoopType::Yoyo);
    player.RunFrames(8, kDt);
    EXPECT_FLOAT_EQ(x, 0.5f);
    player.RunFrames(16, kDt);  // 0.375 s: on the way back
    EXPECT_FLOAT_EQ(x, 0.5f);
    player.RunFrames(8, kDt);
    EXPECT_FLOAT_EQ(x, 0);
    // 640 frames are 20 whole round trips of 32 frames, and an endless tween completes after none
    // of them.
    player.RunFrames(640, kDt);
    EXPECT_TRUE(t.IsActive());
    EXPECT_EQ(completions, 0);
    // Brings x to the middle of a pass, so that a kill which jumped to either end would show.
    player.RunFrames(4, kDt);
    t.Kill(false);
    float where = x;
    player.RunFrames(8, kDt);
    EXPECT_FLOAT_EQ(x, where);
    EXPECT_EQ(completions, 0);

    tween::Tween u = Linear(5, 1).SetLoops(-1, tween::LoopType::Yoyo);
    player.RunFrames(4, kDt);
    // Completing an endless tween puts it at its end value, 5, and reports completion once.
    u.Kill(true);
    EXPECT_FLOAT_EQ(x, 5);
    EXPECT_EQ(completions, 1);

    // Two yoyo passes end where they began.
    x = 0;
    Linear(3, 0.25f).SetLoops(2, tween::LoopType::Yoyo);
    player.RunFrames(40, kDt);
    EXPECT_FLOAT_EQ(x, 0);
    // One more than before: the callback comes after the last pass, not after each of the two.
    EXPECT_EQ(completions, 2);
}

TEST_F(TweenTest, ASequenceRunsItsPartsInOrderAndCompletes) {
    GameObject* tip = GameObject::Create("Tip");
    Gauge* g = tip->AddComponent<Gauge>();
    // The fade in reads its start from here, so it has to be 0 before the sequence runs.
    g->color.a = 0;
    std::vector<std::string> order;
    tween::Sequence seq = tween::NewSequence();
    seq.Append(
           tween::Fade(*g, 1, 0.25f).SetEase(tween::Ease::Linear).OnComplete([&] { order.push_back("in"); }))
        .AppendInterval(1)
        .Append(tween::Fade(*g, 0, 0.25f).SetEase(tween::Ease::Linear).OnComplete([&] {
            order.push_back("out");
        }))
        .OnComplete([&] { order.push_back("sequence"); });
    EXPECT_FLOAT_EQ(seq.Duration(), 1.5f);
    // The fades belong to the sequence and are not counted as active tweens of their own.
    EXPECT_EQ(tween::ActiveCount(), 1u);
    player.RunFrames(8, kDt);
    EXPECT_FLOAT_EQ(g->color.a, 0.5f);
    // 8 frames finish the fade in and 64 use up the 1 s interval, which leaves the second fade
    // just about to start.
    player.RunFrames(8 + 64, kDt);
    EXPECT_FLOAT_EQ(g->color.a, 1);
    EXPECT_EQ(order, (std::vector<std::string>{"in"}));
    player.RunFrames(8, kDt);
    EXPECT_FLOAT_EQ(g->color.a, 0.5f);  // the second fade started from 1, where the first ended
    player.RunFrames(8, kDt);
    // The last part reports its completion before the sequence reports its own.
    EXPECT_EQ(order, (std::vector<std::string>{"in", "out", "sequence"}));
    EXPECT_FALSE(seq.IsActive());
}

TEST_F(TweenTest, KillingASequenceStopsItWhereItIsOrCompletesEverything) {
    tween::Sequence a = tween::NewSequence();
    // Each part adds 1 and the sequence adds 10, so the total tells which of them completed.
    a.Append(Linear(1, 0.25f)).AppendInterval(1).Append(Linear(0, 0.25f)).OnComplete([this] {
        completions += 10;
    });
    player.RunFrames(8, kDt);
    a.Kill(false);
    // 100 frames are more than the sequence's 1.5 s, so a part still running would have moved x.
    player.RunFrames(100, kDt);
    EXPECT_FLOAT_EQ(x, 0.5f);
    EXPECT_EQ(completions, 0);

    tween::Sequence b = tween::NewSequence();
    b.Append(Linear(4, 0.25f)).AppendInterval(1).Append(Linear(2, 0.25f)).OnComplete([this] {
        completions += 10;
    });
    player.RunFrames(8, kDt);
    b.Kill(true);
    EXPECT_FLOAT_EQ(x, 2);
    // Killing with completion finishes the running part and the one not yet started, 1 + 1, then
    // the sequence, 10; x ends at the last part's end value.
    EXPECT_EQ(completions, 12);
}

TEST_F(TweenTest, SequencesRefuseStartedAndEndlessTweens) {
    tween::Tween started = Linear(1, 1);
    // The single frame is what makes this tween count as started and so unfit for a sequence.
    player.RunFrames(1, kDt);
    tween::Sequence s = tween::NewSequence();
    EXPECT_THROW(s.Append(started), ArgumentError);
    EXPECT_THROW(s.Append(Linear(1, 1).SetLoops(-1)), ArgumentError);
    EXPECT_THROW(s.Append(tween::Tween()), ArgumentError);
    tween::Tween nested = Linear(1, 1);
    s.Append(nested);
    // The ban on endless parts also holds after appending, as an endless part would keep its
    // sequence from ending.
    EXPECT_THROW(nested.SetLoops(-1), ArgumentError);
}

TEST_F(TweenTest, UnscaledTweensRunWhileTheGameIsPaused) {
    float y = 0;
    Linear(1, 0.25f);
    tween::To([&] { return y; }, [&](float v) { y = v; }, 1, 0.25f)
        .SetEase(tween::Ease::Linear)
        .SetUpdate(true);
    // Scaled time stands still from here, while the tween set to unscaled time reaches its half in
    // 8 frames.
    player.TimeScale(0);
    player.RunFrames(8, kDt);
    EXPECT_FLOAT_EQ(x, 0);
    EXPECT_FLOAT_EQ(y, 0.5f);
}

TEST_F(TweenTest, TweensOfADestroyedObjectStopWithoutCompleting) {
    GameObject* o = GameObject::Create("Splash");
    Group* group = o->AddComponent<Group>();
    tween::Tween t = tween::Fade(*group, 0, 0.5f).OnComplete([this] { ++completions; });
    tween::Tween m = tween::Move(o->GetTransform(), {10, 0, 0}, 0.5f);
    player.RunFrames(8, kDt);
    EXPECT_LT(group->alpha, 1);
    Destroy(o);
    // A full second, twice the tweens' duration: they would have completed by now had they
    // outlived their target.
    player.RunFrames(64, kDt);
    EXPECT_FALSE(t.IsActive());
    EXPECT_FALSE(m.IsActive());
    EXPECT_EQ(completions, 0);

    float z = 0;
    GameObject* owner = GameObject::Create("Owner");
    // Plain functions name no object to follow, so the link ties this tween's life to the owner.
    tween::Tween linked = tween::To([&] { return z; }, [&](float v) { z = v; }, 1, 1).SetLink(owner);
    DestroyImmediate(owner);
    player.RunFrames(2, kDt);
    EXPECT_FALSE(linked.IsActive());
    EXPECT_FLOAT_EQ(z, 0);
}

TEST_F(TweenTest, MaterialsTransformsAndColours) {
    Material mat;
    mat.SetFloat("_LightValue", 0);
    tween::Float(mat, "_LightValue", 1, 0.25f).SetEase(tween::Ease::InQuad);
    GameObject* o = GameObject::Create("Box");
    tween::Move(o->GetTransform(), {4, 0, 0}, 0.25f).SetEase(tween::Ease::Linear);
    tween::Scale(o->GetTransform(), {2, 2, 2}, 0.25f).SetEase(tween::Ease::Linear);
    Gauge* g = o->AddComponent<Gauge>();
    tween::ColorTo(*g, Color(0, 0, 0, 0), 0.25f).SetEase(tween::Ease::Linear);
    // Half of 0.25 s: InQuad gives 0.5² = 0.25 for the material, while the linear tweens are
    // halfway, the scale at 1.5 between 1 and 2.
    player.RunFrames(8, kDt);
    EXPECT_FLOAT_EQ(mat.GetFloat("_LightValue"), 0.25f);
    EXPECT_FLOAT_EQ(o->GetTransform().Position().x, 2);
    EXPECT_FLOAT_EQ(o->GetTransform().LocalScale().y, 1.5f);
    EXPECT_FLOAT_EQ(g->color.g, 0.5f);
    player.RunFrames(8, kDt);
    EXPECT_FLOAT_EQ(mat.GetFloat("_LightValue"), 1);
    EXPECT_EQ(o->GetTransform().Position(), Vec3(4, 0, 0));

    // Has nothing that a fade or a colour tween could drive, so both are refused when they are
    // made.
    Component* plain = o->AddComponent<presentationtest::Recorder>();
    EXPECT_THROW(tween::Fade(*plain, 0, 1), ArgumentError);
    EXPECT_THROW(tween::ColorTo(*plain, Color::Red(), 1), ArgumentError);
    EXPECT_THROW(Linear(1, -1), ArgumentError);
}

TEST_F(TweenTest, ADurationOfZeroCompletesAtItsStart) {
    // Zero is a valid duration, unlike a negative one, and puts x at its end within one frame.
    Linear(3, 0);
    player.RunFrames(1, kDt);
    EXPECT_FLOAT_EQ(x, 3);
    EXPECT_EQ(completions, 1);
}

TEST(TweenRuns, TweensLeftRunningEndWithThePlayer) {
    EXPECT_THROW(tween::To([] { return 0.0f; }, [](float) {}, 1, 1), InvalidOperation);  // no player
    float v = 0;
    // Declared outside the block so that the handle outlives the player; it must then read as
    // inactive.
    tween::Tween kept;
    {
        Player player;
        player.Boot();
        // 100 s long, so it is certain to be running when the player is destroyed.
        kept = tween::To([&] { return v; }, [&](float n) { v = n; }, 1, 100);
        player.RunFrames(2, kDt);
        EXPECT_EQ(tween::ActiveCount(), 1u);
    }
    EXPECT_EQ(tween::ActiveCount(), 0u);
    EXPECT_FALSE(kept.IsActive());
    // A second player starts with no tweens left over and runs new ones as usual.
    Player next;
    next.Boot();
    float w = 0;
    tween::To([&] { return w; }, [&](float n) { w = n; }, 1, 0.0625f).SetEase(tween::Ease::Linear);
    next.RunFrames(4, kDt);
    EXPECT_FLOAT_EQ(w, 1);
}

}  // namespace

#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace {

TEST(TweenWidgets, FadesAndMovesReachWidgetsThroughTheirProperties) {
    engine::Player player;
    player.Boot();
    engine::GameObject* go = engine::GameObject::Create("Splash");
    auto* group = go->AddComponent<engine::ui::CanvasGroup>();
    engine::GameObject* imageObject = engine::GameObject::Create("Image", go);
    auto* rect = imageObject->AddComponent<engine::ui::RectTransform>();
    auto* image = imageObject->AddComponent<engine::ui::Image>();
    ASSERT_NE(rect, nullptr);
    engine::tween::Fade(*group, 0, 0.5f);
    engine::tween::Fade(*image, 0.25f, 0.5f);
    // Reaches the position by its property path; the bound handle is copied into both functions
    // below.
    engine::BoundFloatProperty x = engine::BindFloatProperty(image->Owner(), "anchoredPosition.x");
    ASSERT_TRUE(x);
    engine::tween::To([x] { return x.Get(); }, [x](float v) { x.Set(v); }, 100.0f, 0.5f);
    // 40 frames are 0.625 s, past the 0.5 s of the tweens, so the end values hold whatever the
    // default ease does on the way.
    player.RunFrames(40, 1.0 / 64);
    EXPECT_FLOAT_EQ(group->alpha, 0);
    EXPECT_FLOAT_EQ(image->color.a, 0.25f);
    EXPECT_FLOAT_EQ(rect->AnchoredPosition().x, 100);
}

}  // namespace
