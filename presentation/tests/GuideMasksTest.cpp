// The tutorial guide masks: the hole's animation and its material parameters, which taps pass through the
// overlay to the widget below (through the UI layer and through the filter alone), the completion action
// (once, cleared, chaining kept), durations that are not positive, a broken guide that lets taps through,
// and the click catcher.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Player.h"
#include "engine/Scene.h"
#include "engine/assets/Material.h"
#include "engine/device/Device.h"
#include "presentation/components/CircleAreaGuideMask.h"
#include "presentation/components/EventTriggerListener.h"
#include "presentation/components/GuideUIEventTrigger.h"
#include "presentation/components/MultiRectAreaGuideMask.h"
#include "presentation/components/RectAreaGuideMask.h"
#include "presentation/tests/UiFixture.h"

using engine::GameObject;
using engine::Vec2;
using engine::Vec4;
using uifixture::kCentre;

namespace {

// Checks the guide masks and the click catcher on a small UI: a full-screen target that counts its
// clicks, with a full-screen overlay above it that carries the component under test. A tap goes
// through the event system at a point of root space, and the target's counter tells whether the
// overlay let it through. Animations move only when a test advances the player, so each test sets
// its frames itself. The expected sizes follow from the elapsed share of the duration.
class GuideMasksTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::ResetDevice();
        player.Boot();
        es = uifixture::MakeEventSystem();
        root = uifixture::MakeUiRoot();
        // The widget the tutorial points at fills the screen below the overlay and counts its taps.
        GameObject* target = uifixture::Box(root, "Target", {0, 0}, {kCentre.x * 2, kCentre.y * 2});
        uifixture::Img(target);
        EventTriggerListener::Get(target)->onPointerClick.Add(EventTriggerListener::PointerEventDelegate(
            [this](GameObject*, engine::ui::PointerEventData*) { ++taps; }));
        // Created after the target on the same root, so it lies above it and is asked first about
        // each tap.
        overlay = uifixture::Box(root, "Overlay", {0, 0}, {kCentre.x * 2, kCentre.y * 2});
        overlayImage = uifixture::Img(overlay);
        shared = engine::NewAsset<engine::Material>();
        // A marker value: finding it on the mask's material shows that the copy took over the
        // properties of the original.
        shared->SetFloat("_Shared", 1);
        overlayImage->material = shared;
    }
    void TearDown() override { engine::ResetDevice(); }

    // A tap at a point of root space (the root is centred on the screen): whether it reached the target.
    bool Passes(Vec2 local) {
        // Exactly one more click is asked for, so a tap delivered twice counts as a failure just
        // like one that was blocked.
        int before = taps;
        Vec2 screen = kCentre + local;
        // A click needs both halves, the press and then the release of the same pointer at the
        // same point.
        es->ProcessPointer({-1, screen, true, false, {}, {}});
        es->ProcessPointer({-1, screen, false, true, {}, {}});
        return taps == before + 1;
    }
    void Advance(double seconds) { player.Step(seconds); }

    engine::Player player;
    engine::ui::EventSystem* es = nullptr;
    GameObject* root = nullptr;
    GameObject* overlay = nullptr;
    engine::ui::Image* overlayImage = nullptr;
    engine::Material* shared = nullptr;
    int taps = 0;
};

TEST_F(GuideMasksTest, TheMaskDrawsOnItsOwnCopyOfTheImagesMaterial) {
    auto* mask = overlay->AddComponent<Guide::CircleAreaGuideMask>();
    engine::Material* copy = mask->GetMaterial();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, shared);
    EXPECT_EQ(overlayImage->material.get(), copy);
    EXPECT_FLOAT_EQ(copy->GetFloat("_Shared"), 1);
    // Play writes the radius to the mask's material; had it gone to the shared one, other images
    // drawn with that material would change too.
    mask->Play(1, 2, 3, 4, 1);
    EXPECT_FALSE(shared->HasProperty("_Radius"));

    // This reference only observes the material and does not keep it alive: it turns false once
    // the material is destroyed.
    engine::Ref<engine::Material> kept(copy);
    mask->onComplete = [] {};
    engine::Destroy(mask);
    Advance(1.0 / 64);
    EXPECT_FALSE(kept);  // destroyed with the mask
    EXPECT_FALSE(engine::Ref<engine::Material>(shared) == nullptr);
}

TEST_F(GuideMasksTest, TheCircleAnimatesItsRadiusAndPassesTapsInsideTheEndRadius) {
    auto* mask = overlay->AddComponent<Guide::CircleAreaGuideMask>();
    int completed = 0;
    mask->onComplete = [&] { ++completed; };
    mask->Play(100, 200, 300, 80, 0.5f);
    engine::Material* m = mask->GetMaterial();
    EXPECT_EQ(m->GetVector("_Center"), (Vec4{100, 200, 0, 0}));
    EXPECT_FLOAT_EQ(m->GetFloat("_Radius"), 300);

    // The hit area is the end size from the first frame.
    EXPECT_TRUE(Passes({100 + 79, 200}));
    // The distance here equals the end radius, so the edge itself lies outside the hole: 79 passes
    // and 80 does not.
    EXPECT_FALSE(Passes({100 + 80, 200}));
    EXPECT_FALSE(Passes({100, 200 - 81}));

    Advance(0.25);
    // Half of the 0.5 seconds is over, so the radius is halfway: 300 + (80 - 300) * 0.5 = 190.
    EXPECT_NEAR(m->GetFloat("_Radius"), 190, 1e-3);
    EXPECT_EQ(completed, 0);
    Advance(0.25);
    EXPECT_FLOAT_EQ(m->GetFloat("_Radius"), 80);
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(mask->onComplete);
    EXPECT_FALSE(mask->Animating());
    // A frame after the end, to show that the action does not run a second time.
    Advance(0.25);
    EXPECT_EQ(completed, 1);

    // A second Play after completion animates its full duration again.
    mask->Play(100, 200, 300, 80, 0.5f);
    // Play has to start the elapsed time afresh. With the 0.5 seconds of the first run kept, the
    // hole would jump straight to 80 instead of being at 190 after the next quarter second.
    EXPECT_FLOAT_EQ(m->GetFloat("_Radius"), 300);
    Advance(0.25);
    EXPECT_NEAR(m->GetFloat("_Radius"), 190, 1e-3);
    EXPECT_TRUE(mask->Animating());
}

TEST_F(GuideMasksTest, ACompletionActionThatChainsKeepsItsNewAnimation) {
    auto* mask = overlay->AddComponent<Guide::CircleAreaGuideMask>();
    int second = 0;
    // The action runs inside the frame that ends the first animation and replaces itself while it
    // runs. The mask therefore has to let go of the old action before calling it; clearing it
    // afterwards would wipe out the one set here.
    mask->onComplete = [&] {
        mask->Play(0, 0, 10, 50, 0.5f);
        mask->onComplete = [&] { ++second; };
    };
    mask->Play(0, 0, 100, 20, 0.25f);
    Advance(0.25);
    // The chained Play runs: the hole at its new start size, the step on, the new action kept.
    EXPECT_FLOAT_EQ(mask->GetMaterial()->GetFloat("_Radius"), 10);
    EXPECT_TRUE(mask->Animating());
    ASSERT_TRUE(mask->onComplete);
    // The chained animation lasts 0.5 seconds, counted from its own Play, so it takes two more
    // quarter-second frames.
    Advance(0.25);
    Advance(0.25);
    EXPECT_FLOAT_EQ(mask->GetMaterial()->GetFloat("_Radius"), 50);
    EXPECT_EQ(second, 1);
}

TEST_F(GuideMasksTest, ADurationThatIsNotPositiveCompletesAtTheFirstFrameThatAdvancesTime) {
    // NaN is in the list because every ordered comparison with it is false: a check for duration
    // <= 0 would miss it, while a negated duration > 0 catches all three values.
    for (float duration : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
        SCOPED_TRACE(duration);
        auto* mask = overlay->AddComponent<Guide::CircleAreaGuideMask>();
        int completed = 0;
        mask->onComplete = [&] { ++completed; };
        mask->Play(0, 0, 300, 80, duration);
        // Without scaled time even a zero duration must not complete, and the share 0 / 0 must not
        // reach the radius as NaN; the hole stays at its start size of 300.
        player.GetTime().timeScale = 0;  // a paused game: frames without scaled time
        Advance(0.1);
        EXPECT_FLOAT_EQ(mask->GetMaterial()->GetFloat("_Radius"), 300);
        EXPECT_EQ(completed, 0);
        player.GetTime().timeScale = 1;
        Advance(0.1);
        EXPECT_FLOAT_EQ(mask->GetMaterial()->GetFloat("_Radius"), 80);
        EXPECT_EQ(completed, 1);
        // Removed at once, so that the next round starts with no other mask on the overlay.
        engine::DestroyImmediate(mask);
    }
}

TEST_F(GuideMasksTest, TheRectanglePassesTapsInsideItsEndSizeLeftAndBottomEdgesIncluded) {
    auto* mask = overlay->AddComponent<Guide::RectAreaGuideMask>();
    // The arguments are the centre, the start and end half width, the start and end half height,
    // and the duration. The hole thus ends at 100 to each side and 40 up and down.
    mask->Play(0, 0, 50, 100, 20, 40, 1);
    EXPECT_EQ(mask->GetMaterial()->GetVector("_Rect"), (Vec4{0, 0, 50, 20}));
    struct Case {
        Vec2 at;
        bool passes;
    };
    // The area is half open: -100 and -40 are inside, 100 and 40 are outside. The corner (-100,
    // -40) passes, the opposite corner (100, 40) does not.
    const Case cases[] = {{{0, 0}, true},        {{-100, 0}, true},   {{99.5f, 0}, true}, {{100, 0}, false},
                          {{-100.5f, 0}, false}, {{0, -40}, true},    {{0, 39.5f}, true}, {{0, 40}, false},
                          {{0, -40.5f}, false},  {{-100, -40}, true}, {{100, 40}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x << ", " << c.at.y);
        // The result is the reverse of passing: true means that the overlay takes the tap itself,
        // false that it goes on to the widget below.
        EXPECT_EQ(mask->IsRaycastLocationValid(kCentre + c.at, nullptr), !c.passes);
    }
    EXPECT_TRUE(Passes({-100, -40}));
    EXPECT_FALSE(Passes({100, 0}));

    // Two of the four quarter seconds give half the way: 50 + 50 * 0.5 = 75 and 20 + 20 * 0.5 =
    // 30.
    Advance(0.25);
    Advance(0.25);
    EXPECT_EQ(mask->GetMaterial()->GetVector("_Rect"), (Vec4{0, 0, 75, 30}));
    Advance(0.25);
    Advance(0.25);
    EXPECT_EQ(mask->GetMaterial()->GetVector("_Rect"), (Vec4{0, 0, 100, 40}));
}

TEST_F(GuideMasksTest, TheMultiMaskPassesTapsInsideAnyInteractiveRectangle) {
    auto* mask = overlay->AddComponent<Guide::MultiRectAreaGuideMask>();
    EXPECT_FALSE(Passes({0, 0}));  // no area set: every tap taken
    // A rectangle is given by its lower left corner and its size, so the first spans -50 to 50 on
    // both axes. Its left and bottom edges belong to it and its right edge does not.
    mask->SetInteractiveArea({engine::Rect(-50, -50, 100, 100), engine::Rect(200, 0, 10, 10)});
    EXPECT_TRUE(Passes({0, 0}));
    EXPECT_TRUE(Passes({-50, -50}));
    EXPECT_FALSE(Passes({50, 0}));
    EXPECT_TRUE(Passes({205, 5}));
    EXPECT_FALSE(Passes({300, 300}));
    // An empty list takes the earlier rectangles away, and the overlay takes the tap at the centre
    // again.
    mask->SetInteractiveArea({});
    EXPECT_FALSE(Passes({0, 0}));

    // The drawn holes are set apart from the interactive areas: Draw fills the material's array
    // and its count.
    std::vector<Vec4> holes{{1, 2, 3, 4}, {5, 6, 7, 8}};
    mask->Draw(holes);
    EXPECT_EQ(mask->GetMaterial()->GetInt("_RectCount"), 2);
    EXPECT_EQ(mask->GetMaterial()->vectorArrays.at("_Rects"), holes);
}

TEST_F(GuideMasksTest, MaskColourReachesTheImageAtOnce) {
    auto* mask = overlay->AddComponent<Guide::RectAreaGuideMask>();
    EXPECT_EQ(mask->MaskColor(), (engine::Color{0, 0, 0, 0}));
    mask->MaskColor({0, 0, 0, 0.7f});
    // No frame is advanced in between, so the setter itself has to write the colour to the image.
    EXPECT_EQ(overlayImage->color, (engine::Color{0, 0, 0, 0.7f}));
}

TEST_F(GuideMasksTest, ABrokenGuideLogsOnceAtWakeAndLetsTapsThrough) {
    struct Case {
        const char* what;
        const char* remove;  // the object destroyed before the mask wakes
        bool image;
        const char* logged;
    };
    // In this order each case takes away one more piece of the tree.
    const Case cases[] = {
        {"no overlay image", nullptr, false, "no image on its object"},
        {"no interface root", "UI/UICanvas/UIRoot", true, "\"UI/UICanvas/UIRoot\" not found"},
        {"no canvas object", "UI/UICanvas", true, "\"UI/UICanvas\" not found"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The object has no parent, so it outlives the removal of the interface tree. It gets its
        // image, where the case has one, before the masks wake.
        GameObject* o = uifixture::Box(nullptr, "Broken", {0, 0}, {100, 100});
        if (c.image) uifixture::Img(o);
        // The tree is not rebuilt between the cases, so the canvas can go only after the root
        // below it has been looked up and removed.
        if (c.remove) engine::DestroyImmediate(engine::scene::Find(c.remove));
        engine::log::Capture log;
        auto* circle = o->AddComponent<Guide::CircleAreaGuideMask>();
        auto* multi = o->AddComponent<Guide::MultiRectAreaGuideMask>();
        // One error from each of the two masks, logged while they are added; a mask that logged
        // twice would break the count.
        EXPECT_EQ(log.Count(engine::log::Type::Error), 2u);
        EXPECT_TRUE(log.Contains(c.logged)) << testing::PrintToString(log.Messages());
        // False means that the filter does not claim the tap, so a guide that cannot work does not
        // lock the player out of the interface.
        EXPECT_FALSE(circle->IsRaycastLocationValid(kCentre, nullptr));
        EXPECT_FALSE(multi->IsRaycastLocationValid(kCentre, nullptr));
        circle->Play(0, 0, 1, 2, 0.1f);  // still animates and completes
        // The frame is longer than the 0.1 seconds of the animation, so this single step
        // overshoots the end and has to finish it.
        Advance(0.2);
        EXPECT_FALSE(circle->Animating());
        engine::DestroyImmediate(o);
    }
}

TEST_F(GuideMasksTest, TheClickCatcherCallsItsActionWhenSet) {
    auto* trigger = overlay->AddComponent<Guide::GuideUIEventTrigger>();
    EXPECT_FALSE(Passes({0, 0}));  // no action: the tap is caught and nothing happens
    int clicks = 0;
    trigger->onClick = [&] { ++clicks; };
    EXPECT_FALSE(Passes({0, 0}));
    // Only the second tap counts: the one caught before an action was set is not kept and
    // delivered later.
    EXPECT_EQ(clicks, 1);
}

}  // namespace
