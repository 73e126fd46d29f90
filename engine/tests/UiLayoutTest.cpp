// Layout rectangles, canvases and their scalers, conversions through cameras, layout groups and fitters.
#include <gtest/gtest.h>

#include <cmath>

#include "UiTestHelpers.h"
#include "engine/Player.h"
#include "engine/device/Device.h"
#include "engine/gfx/Camera.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"

using namespace engine;
using namespace engine::ui;
using uitest::Box;

namespace {

// The tolerance absorbs float rounding; tests that go through a camera pass a wider one.
void ExpectNear(Vec2 a, Vec2 b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
}

void ExpectNear(Vec3 a, Vec3 b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

class UiLayout : public ::testing::Test {
protected:
    // The tests below count on the default screen unless they set a size themselves, so the device
    // is reset on both sides of a test.
    void SetUp() override {
        ResetDevice();
        player.Boot();
    }
    void TearDown() override { ResetDevice(); }
    Player player;
};

TEST_F(UiLayout, ParentRectangleDrivesItsChildren) {
    GameObject* parent = Box(nullptr, "P", {0, 0}, {400, 300});
    auto* prt = RectTransform::Of(*parent);
    GameObject* child = GameObject::Create("C", parent);
    auto* rt = child->AddComponent<RectTransform>();
    rt->AnchorMin({0, 1});
    rt->AnchorMax({0, 1});
    rt->Pivot({0, 1});
    rt->SizeDelta({100, 50});
    rt->AnchoredPosition({10, -20});

    // The parent spans 400 by 300 around the origin, so its top left is (-200, 150). The anchored
    // position (10, -20) from there gives (-190, 130).
    ExpectNear(Vec2(child->GetTransform().LocalPosition()), {-190, 130});
    // The rectangle is relative to the pivot. With the pivot at the top left it runs from y = -50
    // up to 0.
    EXPECT_EQ(rt->GetRect(), (engine::Rect{0, -50, 100, 50}));
    // Corner 0 is the bottom left, 1 the top left and 2 the top right.
    auto corners = rt->WorldCorners();
    ExpectNear(corners[0], {-190, 80, 0});
    ExpectNear(corners[2], {-90, 130, 0});

    // The child keeps its anchored position to the parent's top left when the parent grows.
    prt->SizeDelta({600, 300});
    // The parent's left edge moved from -200 to -300, and the child went with it to -300 + 10 =
    // -290.
    ExpectNear(Vec2(child->GetTransform().LocalPosition()), {-290, 130});
    ExpectNear(rt->AnchoredPosition(), {10, -20});

    // A stretched child sized by its offsets from the parent's edges.
    GameObject* s = GameObject::Create("S", parent);
    auto* srt = s->AddComponent<RectTransform>();
    srt->AnchorMin({0, 0});
    srt->AnchorMax({1, 1});
    srt->OffsetMin({2, 3});
    srt->OffsetMax({-2, -3});
    // The width is 600 - 2 - 2 = 596 and the height 300 - 3 - 3 = 294. The size delta is the
    // difference from the anchored area, hence (-4, -6).
    ExpectNear(srt->Size(), {596, 294});
    ExpectNear(srt->SizeDelta(), {-4, -6});
    ExpectNear(srt->OffsetMin(), {2, 3});
    ExpectNear(srt->OffsetMax(), {-2, -3});
    prt->SizeDelta({100, 100});
    ExpectNear(srt->Size(), {96, 94});

    // Anchored to a fraction of the width, as the generate-library rows do.
    srt->AnchorMax({0.65f, 1});
    // The offsets are measured from the new anchor edge at 65 of 100 units, so the width becomes
    // 65 - 2 - 2 = 61.
    srt->OffsetMin({2, 3});
    srt->OffsetMax({-2, -3});
    ExpectNear(srt->Size(), {61, 94});
}

TEST_F(UiLayout, TransformMovesAndNewParentsAreTakenOver) {
    GameObject* parent = Box(nullptr, "P", {0, 0}, {600, 300});
    GameObject* child = Box(parent, "C", {0, 0}, {100, 50});
    auto* rt = RectTransform::Of(*child);
    rt->AnchorMin({0, 1});
    rt->AnchorMax({0, 1});
    // Moves the child through its plain transform. The anchored position is worked out again from
    // the parent's top left at (-300, 150), which gives (300, -150), and the depth is taken over
    // too.
    child->GetTransform().LocalPosition({0, 0, 5});
    ExpectNear(rt->AnchoredPosition(), {300, -150});
    EXPECT_FLOAT_EQ(rt->AnchoredPosition3D().z, 5);

    GameObject* other = Box(nullptr, "Q", {1000, 0}, {200, 200});
    Vec3 world = child->GetTransform().Position();
    // Keeps the place in the world, so the anchored position has to change to fit the new parent.
    child->SetParent(other, true);
    ExpectNear(child->GetTransform().Position(), world);
    Vec2 before = rt->AnchoredPosition();
    RectTransform::Of(*other)->SizeDelta({400, 200});
    ExpectNear(rt->AnchoredPosition(), before);
    // The new parent grew by 200 around its centre, so its left edge, to which the child is
    // anchored, moved 100 to the left.
    ExpectNear(child->GetTransform().Position(), world + Vec3{-100, 0, 0});
}

TEST_F(UiLayout, OverlayCanvasCoversTheScreenThroughItsScaler) {
    Device().screenWidth = 2732;
    Device().screenHeight = 1536;
    GameObject* canvas = uitest::MakeCanvas("Canvas");
    auto* scaler = canvas->AddComponent<CanvasScaler>();
    scaler->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {1366, 768};
    scaler->matchWidthOrHeight = 0.5f;
    GameObject* full = uitest::Fill(canvas, "Full");
    GameObject* dot = Box(canvas, "Dot", {100, 0}, {10, 10});
    // The scaler's settings take effect in this update, so it must come before sizes and screen
    // rectangles are read.
    UpdateCanvases();
    EXPECT_FLOAT_EQ(canvas->GetComponent<Canvas>()->ScaleFactor(), 2);
    // The canvas measures in reference units: 2732 / 2 by 1536 / 2.
    ExpectNear(RectTransform::Of(*canvas)->Size(), {1366, 768});
    EXPECT_EQ(RectTransform::Of(*full)->ScreenRect(), (engine::Rect{0, 0, 2732, 1536}));
    // The screen's centre is at x = 1366, and 100 units at a factor of 2 are 200 pixels, giving
    // 1566.
    ExpectNear(RectTransform::Of(*dot)->ScreenRect().center(), {1566, 768});

    // The screen changes: the canvas follows at the next update, its children with it.
    Device().screenWidth = 1366;
    Device().screenHeight = 768;
    UpdateCanvases();
    EXPECT_EQ(RectTransform::Of(*full)->ScreenRect(), (engine::Rect{0, 0, 1366, 768}));
}

// Computes the scale from plain numbers, without an object or a canvas. The screen is twice the
// reference width and exactly the reference height, so the two ratios are 2 and 1 in each case.
TEST_F(UiLayout, ScalerModes) {
    CanvasScaler s;
    s.uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    s.referenceResolution = {1366, 768};
    struct Case {
        CanvasScaler::ScreenMatchMode mode;
        float match;
        Vec2 screen;
        float scale;
    } cases[] = {
        {CanvasScaler::ScreenMatchMode::MatchWidthOrHeight, 0, {2732, 768}, 2},
        {CanvasScaler::ScreenMatchMode::MatchWidthOrHeight, 1, {2732, 768}, 1},
        {CanvasScaler::ScreenMatchMode::MatchWidthOrHeight, 0.5f, {2732, 768}, std::sqrt(2.0f)},
        {CanvasScaler::ScreenMatchMode::Expand, 0, {2732, 768}, 1},
        {CanvasScaler::ScreenMatchMode::Shrink, 0, {2732, 768}, 2},
    };
    for (const Case& c : cases) {
        s.screenMatchMode = c.mode;
        s.matchWidthOrHeight = c.match;
        EXPECT_NEAR(s.ComputeScale(c.screen, 0), c.scale, 1e-4f);
    }
    s.uiScaleMode = CanvasScaler::ScaleMode::ConstantPixelSize;
    s.scaleFactor = 1.5f;
    EXPECT_FLOAT_EQ(s.ComputeScale({100, 100}, 0), 1.5f);
    s.uiScaleMode = CanvasScaler::ScaleMode::ConstantPhysicalSize;
    EXPECT_FLOAT_EQ(s.ComputeScale({100, 100}, 144), 2);         // points: 144 dpi / 72
    EXPECT_FLOAT_EQ(s.ComputeScale({100, 100}, 0), 96.0f / 72);  // the fallback density
}

TEST_F(UiLayout, CameraCanvasConvertsScreenPointsBothWays) {
    // The same points must convert alike under both projections, since the canvas is fitted to
    // what the camera sees at its plane.
    for (bool ortho : {true, false}) {
        SCOPED_TRACE(ortho ? "orthographic" : "perspective");
        GameObject* camObj = GameObject::Create("Cam");
        camObj->GetTransform().Position({0, 0, -10});
        auto* cam = camObj->AddComponent<Camera>();
        cam->orthographic = ortho;
        cam->orthographicSize = 3.84f;
        GameObject* canvas = uitest::MakeCanvas("UICanvas");
        auto* c = canvas->GetComponent<Canvas>();
        c->renderMode = RenderMode::ScreenSpaceCamera;
        c->worldCamera = cam;
        c->planeDistance = 5;
        GameObject* root = uitest::Fill(canvas, "UIRoot");
        // Needed after the camera and the plane distance are set, because it places and sizes the
        // canvas in front of the camera.
        UpdateCanvases();

        auto* rt = RectTransform::Of(*root);
        Vec2 local;
        ASSERT_TRUE(ScreenPointToLocalPointInRectangle(*rt, {783, 434}, cam, local));
        // The point lies 100 right of and 50 above the centre of the screen, (683, 384). Without a
        // scaler a canvas unit is a pixel, so the local point has the same numbers.
        ExpectNear(local, {100, 50}, 0.01f);
        Vec3 world;
        ASSERT_TRUE(ScreenPointToWorldPointInRectangle(*rt, {783, 434}, cam, world));
        // Completes the round trip: the world point found on the plane projects back onto the
        // pixel it came from.
        ExpectNear(WorldToScreenPoint(cam, world), {783, 434}, 0.01f);
        EXPECT_TRUE(RectangleContainsScreenPoint(*rt, {1, 1}, cam));
        EXPECT_FALSE(RectangleContainsScreenPoint(*rt, {-1, 1}, cam));
        // The canvas refers to the camera, so it goes first. Removing both gives the second
        // projection a fresh start.
        DestroyImmediate(canvas);
        DestroyImmediate(camObj);
    }
}

TEST_F(UiLayout, VerticalGroupStacksChildrenAndFitterTakesItsPreferredHeight) {
    GameObject* list = Box(nullptr, "List", {0, 0}, {200, 300});
    auto* group = list->AddComponent<VerticalLayoutGroup>();
    // In the order left, right, top, bottom, as the positions and the width below show.
    group->padding = {10, 10, 20, 20};
    group->spacing = 5;
    // Otherwise the spare height of the list would be shared out among the children, and they
    // would not keep their preferred heights.
    group->childForceExpandHeight = false;
    GameObject* a = Box(list, "A", {}, {50, 50});
    a->AddComponent<LayoutElement>()->preferredHeight = 40;
    GameObject* b = Box(list, "B", {}, {50, 50});
    b->AddComponent<LayoutElement>()->preferredHeight = 60;
    GameObject* c = Box(list, "C", {}, {50, 50});
    auto* text = c->AddComponent<Text>();
    text->fontSize = 20;
    text->SetText("abc");
    GameObject* hidden = Box(list, "Hidden", {}, {50, 500});
    // Inactive children take neither space nor spacing; its 500 would show in the preferred height
    // at once.
    hidden->SetActive(false);

    LayoutRebuilder::RebuildAll();
    auto top = [](GameObject* o) { return RectTransform::Of(*o)->WorldCorners()[1]; };
    // The list's top left is (-100, 150), and the padding leads to (-90, 130). B follows at 130 -
    // 40 - 5 = 85 and C at 85 - 60 - 5 = 20.
    ExpectNear(top(a), {-90, 130, 0});
    ExpectNear(top(b), {-90, 85, 0});
    ExpectNear(top(c), {-90, 20, 0});
    // The group sets the width as well: 200 less 10 on both sides, whatever the child's own 50
    // was.
    ExpectNear(RectTransform::Of(*a)->Size(), {180, 40});
    // The text's line at size 20: the font's line height of 2401/2048 em.
    const float line = 20.0f * 2401 / 2048;
    ExpectNear(RectTransform::Of(*c)->Size(), {180, line});
    // Padding 20 + 20, spacing 5 + 5 and the heights 40 + 60 make 150; the line of text comes on
    // top.
    EXPECT_FLOAT_EQ(LayoutUtility::GetPreferredHeight(*RectTransform::Of(*list)), 150 + line);

    auto* fitter = list->AddComponent<ContentSizeFitter>();
    fitter->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    UpdateCanvases();
    ExpectNear(RectTransform::Of(*list)->Size(), {200, 150 + line});
    // The list shrinks around its centre, so its top edge is now at half the new height, and A
    // starts 20 below that.
    ExpectNear(top(a), {-90, (150 + line) / 2 - 20, 0});
}

TEST_F(UiLayout, FitterSizesToTheTextMetric) {
    GameObject* canvas = uitest::MakeCanvas("Canvas");
    GameObject* tip = Box(canvas, "Tip", {0, 0}, {10, 10});
    auto* text = tip->AddComponent<Text>();
    text->fontSize = 20;
    text->SetText("hello world");
    auto* fitter = tip->AddComponent<ContentSizeFitter>();
    fitter->horizontalFit = ContentSizeFitter::FitMode::PreferredSize;
    fitter->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    player.Step(1.0 / 64);  // the drawing phase lays it out
    // At size 20 the font's line is 2401/2048 em; "hello world" is 10333/2048 em wide.
    const float line = 20.0f * 2401 / 2048;
    ExpectNear(RectTransform::Of(*tip)->Size(), {20.0f * 10333 / 2048, line});
    text->SetText(std::string(50, 'x'));           // half an em each
    // 50 * 0.5 * 20 = 500. The preferred width follows the new text immediately, while the
    // rectangle changes only with the layout of the next step.
    EXPECT_FLOAT_EQ(text->PreferredWidth(), 500);  // a toast this wide is not "below 500"
    player.Step(1.0 / 64);
    ExpectNear(RectTransform::Of(*tip)->Size(), {500, line});
}

TEST_F(UiLayout, NativeSizeFollowsTheSpriteAndTheCanvasUnits) {
    GameObject* canvas = uitest::MakeCanvas("Canvas");
    Texture2D texture(256, 128);
    // Uses just a part of the texture, so a native size taken from the texture instead of the
    // sprite would show.
    Sprite sprite(&texture, {0, 0, 200, 80}, {0.5f, 0.5f}, 100);
    GameObject* icon = Box(canvas, "Icon", {0, 0}, {10, 10});
    auto* image = icon->AddComponent<Image>();
    image->sprite = &sprite;
    image->SetNativeSize();
    ExpectNear(RectTransform::Of(*icon)->Size(), {200, 80});
    // The size is the sprite's pixels times the canvas's units per the sprite's pixels per unit:
    // 200 * 50 / 100 = 100 wide and 80 * 50 / 100 = 40 high.
    canvas->GetComponent<Canvas>()->referencePixelsPerUnit = 50;
    image->SetNativeSize();
    ExpectNear(RectTransform::Of(*icon)->Size(), {100, 40});
    // Amounts above 1 are clamped when they are set.
    image->FillAmount(1.5f);
    EXPECT_FLOAT_EQ(image->FillAmount(), 1);
}

}  // namespace
