// The UI drawn into pixels: blending, coverage, quads and masks of the painter, golden pictures of small
// scenes (cameras with viewports and depths, canvases in their sorting, images, raw images, fills, canvas
// groups, texts in Latin and Chinese with their alignments, wrapping and rich-text colours, a dialog with an
// input field and a dropdown, a masked scroll view, sliced, tiled and radially filled images, turned and
// stretched graphics), the drawn pixels reaching screen captures, pixel reads and render-texture targets, and
// a steady frame of the UI allocating nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "UiTestHelpers.h"
#include "engine/Player.h"
#include "engine/Routine.h"
#include "engine/Scene.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/Texture.h"
#include "engine/device/Device.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/Gallery.h"
#include "engine/gfx/Graphics.h"
#include "engine/gfx/GraphicsFacts.h"
#include "engine/gfx/PixelSurface.h"
#include "engine/gfx/ScreenCapture.h"
#include "engine/render/Painter.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/GlyphCache.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "testkit/AllocationCounter.h"
#include "testkit/GoldenPicture.h"
#include "testkit/TempFolder.h"

using namespace engine;
using namespace engine::ui;
using uitest::Box;

namespace {

constexpr double kDt = 1.0 / 64;
constexpr int kWidth = 64, kHeight = 48;

// A 4 x 4 picture, each texel its own colour: red grows to the right, green upwards, blue 200 (the top
// right texel half transparent).
void PaintChecker(Texture2D& t) {
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            t.SetPixel(
                x, y, Color32(uint8_t(60 * x + 40), uint8_t(60 * y + 40), 200, x == 3 && y == 3 ? 128 : 255));
}

// The checker as a run-time asset of the current player.
Texture2D* Checker() {
    auto* t = NewAsset<Texture2D>(4, 4);
    PaintChecker(*t);
    return t;
}

Camera* MakeCamera(const std::string& name, float depth, Rect viewport, Color background) {
    Camera* c = GameObject::Create(name)->AddComponent<Camera>();
    c->depth = depth;
    c->rect = viewport;
    c->clearFlags = CameraClearFlags::SolidColor;
    c->backgroundColor = background;
    return c;
}

Image* ImageAt(GameObject* parent, const std::string& name, Vec2 pos, Vec2 size, Color colour) {
    Image* i = uitest::Img(Box(parent, name, pos, size));
    i->color = colour;
    return i;
}

class UiDrawingTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetDevice();
        ResetGraphics();
        Device().screenWidth = kWidth;
        Device().screenHeight = kHeight;
        Restart();
    }
    void TearDown() override {
        player.reset();
        ResetDevice();
    }
    // A new run (the old one's scene, cameras and assets gone).
    void Restart() {
        player.reset();
        ResetGraphics();
        player = std::make_unique<Player>();
        player->Boot();
    }

    // Runs one frame and captures the screen it left.
    goldentest::Picture Frame() {
        player->RunFrames(1, kDt);
        Texture2D* shot = ScreenCapture::CaptureScreenshotAsTexture();
        goldentest::Picture p{shot->Width(), shot->Height(), shot->GetPixels32()};
        DestroyImmediate(shot);
        return p;
    }
    Color32 ScreenAt(int x, int y) { return Graphics::Screen().At(x, y); }

    std::unique_ptr<Player> player;
};

// ---- the painter

TEST(PainterTest, BlendsInStoredValuesAndCoversPixelCentres) {
    struct Case {
        const char* what;
        Color32 under;
        Color tint;
        Rect rect;
        Color32 inside;  // at pixel (2, 2)
    };
    const Case cases[] = {
        {"opaque replaces", {10, 20, 30, 255}, {1, 0.5f, 0, 1}, {0, 0, 8, 8}, {255, 128, 0, 255}},
        {"half white over black is 128, sRGB values blended as stored",
         {0, 0, 0, 255},
         {1, 1, 1, 0.5f},
         {0, 0, 8, 8},
         {128, 128, 128, 255}},
        {"quarter red over blue", {0, 0, 255, 255}, {1, 0, 0, 0.25f}, {0, 0, 8, 8}, {64, 0, 191, 255}},
        {"alpha adds up over a transparent target",
         {0, 0, 0, 0},
         {0, 1, 0, 0.5f},
         {0, 0, 8, 8},
         {0, 128, 0, 128}},
        {"transparent leaves it", {9, 9, 9, 255}, {1, 1, 1, 0}, {0, 0, 8, 8}, {9, 9, 9, 255}},
        {"a rectangle ending at a pixel centre leaves that pixel",
         {0, 0, 0, 255},
         {1, 1, 1, 1},
         {0, 0, 2.5f, 8},
         {0, 0, 0, 255}},
        {"a rectangle starting at a pixel centre takes it",
         {0, 0, 0, 255},
         {1, 1, 1, 1},
         {2.5f, 0, 3, 8},
         {255, 255, 255, 255}},
        {"nothing for a NaN rectangle", {0, 0, 0, 255}, {1, 1, 1, 1}, {NAN, 0, 8, 8}, {0, 0, 0, 255}},
    };
    for (const Case& c : cases) {
        PixelSurface s;
        s.Reset(8, 8, c.under);
        render::Painter p(s);
        p.Fill(c.rect, c.tint);
        EXPECT_EQ(s.At(2, 2), c.inside) << c.what;
    }
}

TEST(PainterTest, SamplesTheNearestTexelAndKeepsToTheClip) {
    Texture2D checker(4, 4);
    PaintChecker(checker);
    PixelSurface s;
    s.Reset(8, 8, Color32(0, 0, 0, 255));
    render::Painter p(s);
    p.Clip(Rect(0, 0, 6, 8));
    // The right half of the picture's bottom row stretched over the whole surface, tinted half green.
    p.Draw(Rect(0, 0, 8, 8), render::Texels::Of(&checker), Rect(0.5f, 0, 0.5f, 0.25f), Color(1, 0.5f, 1, 1));
    EXPECT_EQ(s.At(0, 0), Color32(160, 20, 200, 255));  // texel (2, 0)
    EXPECT_EQ(s.At(5, 7), Color32(220, 20, 200, 255));  // texel (3, 0)
    EXPECT_EQ(s.At(6, 3), Color32(0, 0, 0, 255));       // outside the clip
    // No picture: white times the tint.
    p.Clip(Rect(0, 0, 8, 8));
    p.Draw(Rect(6, 0, 2, 8), render::Texels::Of(nullptr), Rect(0, 0, 1, 1), Color(0, 0, 1, 1));
    EXPECT_EQ(s.At(7, 7), Color32(0, 0, 255, 255));
}

// A glyph's mask: rows from the top, the coverage times the colour's alpha blended, kept to the clip and the
// surface.
TEST(PainterTest, DrawsCoverageMasksFromTheTopRow) {
    const uint8_t values[] = {255, 128, 0,  //
                              64,  255, 255};
    PixelSurface s;
    s.Reset(8, 8, Color32(0, 0, 0, 255));
    render::Painter p(s);
    p.Clip(Rect(0, 0, 3, 8));
    p.DrawCoverage(1, 5, {values, 3, 2}, Color32(255, 255, 255, 255));
    EXPECT_EQ(s.At(1, 5), Color32(255, 255, 255, 255));
    EXPECT_EQ(s.At(2, 5), Color32(128, 128, 128, 255));
    EXPECT_EQ(s.At(1, 4), Color32(64, 64, 64, 255));
    EXPECT_EQ(s.At(3, 4), Color32(0, 0, 0, 255)) << "outside the clip";
    EXPECT_EQ(s.At(1, 6), Color32(0, 0, 0, 255)) << "above the mask";
    // Half the colour's alpha halves the coverage; a mask hanging off the surface's corner draws its part.
    p.Clip(Rect(0, 0, 8, 8));
    p.DrawCoverage(6, 0, {values, 3, 2}, Color32(0, 255, 0, 128));
    EXPECT_EQ(s.At(7, 0), Color32(0, 64, 0, 255));
    p.DrawCoverage(-1, 8, {values, 3, 2}, Color32(255, 0, 0, 255));
    EXPECT_EQ(s.At(0, 7), Color32(255, 0, 0, 255));
}

// A quad samples its picture through the inverse of its map: turned a quarter, mirrored, or turned an eighth
// (a diamond that leaves the corners alone).
TEST(PainterTest, MapsQuadsThroughTheirInverse) {
    Texture2D checker(4, 4);
    PaintChecker(checker);
    auto texel = [&](int x, int y) { return checker.GetPixel(x, y); };
    const Color32 black(0, 0, 0, 255);
    struct Case {
        const char* what;
        render::Quad quad;
        int x, y;  // a pixel
        Color32 expected;
    };
    const Case cases[] = {
        // s runs up the surface, t to the left: pixel (7, 0) is near (s, t) = (0, 0), pixel (0, 7) near (1,
        // 1).
        {"a quarter turn, its start", {{8, 0}, {0, 8}, {-8, 0}}, 7, 0, texel(0, 0)},
        {"a quarter turn, its far side", {{8, 0}, {0, 8}, {-8, 0}}, 0, 5, texel(2, 3)},
        {"a quarter turn, s = 3/4", {{8, 0}, {0, 8}, {-8, 0}}, 7, 6, texel(3, 0)},
        {"mirrored in x", {{8, 0}, {-8, 0}, {0, 8}}, 0, 0, texel(3, 0)},
        {"mirrored in y", {{0, 8}, {8, 0}, {0, -8}}, 0, 0, texel(0, 3)},
        {"an eighth turn: above the middle", {{4, -1.7f}, {5.7f, 5.7f}, {-5.7f, 5.7f}}, 4, 5, texel(2, 2)},
        {"an eighth turn leaves the corner", {{4, -1.7f}, {5.7f, 5.7f}, {-5.7f, 5.7f}}, 0, 0, black},
        {"a flat quad draws nothing", {{0, 0}, {8, 8}, {4, 4}}, 4, 4, black},
    };
    for (const Case& c : cases) {
        PixelSurface s;
        s.Reset(8, 8, black);
        render::Painter p(s);
        p.DrawQuad(c.quad, render::Texels::Of(&checker), Rect(0, 0, 1, 1), Color::White());
        EXPECT_EQ(s.At(c.x, c.y), c.expected) << c.what;
    }
}

TEST(PainterTest, SectorsKeepTheAnglesSweptFromTheirStart) {
    struct Case {
        const char* what;
        render::Sector sector;
        Vec2 point;
        bool kept;
    };
    const render::Sector fromTop{{0.5f, 0.5f}, 90, 90, true};      // clockwise a quarter from the top
    const render::Sector fromTopCcw{{0.5f, 0.5f}, 90, 90, false};  // anticlockwise
    const Case cases[] = {
        {"clockwise: the upper right", fromTop, {0.7f, 0.7f}, true},
        {"clockwise: not the upper left", fromTop, {0.3f, 0.7f}, false},
        {"clockwise: not the lower right", fromTop, {0.7f, 0.3f}, false},
        {"anticlockwise: the upper left", fromTopCcw, {0.3f, 0.7f}, true},
        {"anticlockwise: not the upper right", fromTopCcw, {0.7f, 0.7f}, false},
        {"three quarters from the bottom left corner", {{0, 0}, 90, 67.5f, true}, {0.5f, 0.4f}, true},
        {"... not past them", {{0, 0}, 90, 67.5f, true}, {0.9f, 0.1f}, false},
        {"nothing swept", {{0.5f, 0.5f}, 0, 0, true}, {0.9f, 0.5f}, false},
        {"a whole turn", {{0.5f, 0.5f}, 0, 360, true}, {0.1f, 0.5f}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.sector.Keeps(c.point.x, c.point.y), c.kept) << c.what;
}

// A mask's shape is what was drawn between BeginMask and EndMask (texels above the cut-off only); nested
// masks intersect, and popping one gives the outer shape back.
TEST(PainterTest, MasksNestAndPop) {
    PixelSurface s;
    s.Reset(8, 8, Color32(0, 0, 0, 255));
    render::Painter p(s);
    // The shapes: the left six columns, then a picture over the top six rows whose right half is transparent.
    Texture2D halves(2, 1);
    halves.SetPixel(0, 0, Color32(255, 255, 255, 255));
    halves.SetPixel(1, 0, Color32(255, 255, 255, 20));
    p.BeginMask();
    p.Fill(Rect(0, 0, 6, 8), Color::White());
    p.EndMask();
    EXPECT_EQ(s.At(0, 0), Color32(0, 0, 0, 255)) << "a shape is not painted";
    p.BeginMask();
    p.Draw(Rect(0, 2, 8, 6), render::Texels::Of(&halves), Rect(0, 0, 1, 1), Color::White());
    p.EndMask();
    EXPECT_EQ(p.Masks(), 2);
    auto paint = [&](Color32 c) { p.Fill(Rect(0, 0, 8, 8), Color(c)); };
    paint(Color32(255, 0, 0, 255));
    EXPECT_EQ(s.At(1, 5), Color32(255, 0, 0, 255)) << "inside both";
    EXPECT_EQ(s.At(1, 1), Color32(0, 0, 0, 255)) << "under the picture";
    EXPECT_EQ(s.At(5, 5), Color32(0, 0, 0, 255)) << "the picture's transparent half";
    p.PopMask();
    paint(Color32(0, 255, 0, 255));
    EXPECT_EQ(s.At(1, 1), Color32(0, 255, 0, 255)) << "the outer mask alone";
    EXPECT_EQ(s.At(6, 1), Color32(0, 0, 0, 255));
    // Glyph masks and quads keep to the masks too.
    const uint8_t full[] = {255, 255};
    p.DrawCoverage(5, 3, {full, 2, 1}, Color32(0, 0, 255, 255));
    EXPECT_EQ(s.At(5, 3), Color32(0, 0, 255, 255));
    EXPECT_EQ(s.At(6, 3), Color32(0, 0, 0, 255));
    p.DrawQuad({{8, 6}, {0, 2}, {-8, 0}}, render::Texels::Of(nullptr), Rect(0, 0, 1, 1), Color(1, 1, 0, 1));
    EXPECT_EQ(s.At(0, 7), Color32(255, 255, 0, 255));
    EXPECT_EQ(s.At(7, 7), Color32(0, 0, 0, 255));
    p.PopMask();
    EXPECT_EQ(p.Masks(), 0);
    paint(Color32(255, 255, 255, 255));
    EXPECT_EQ(s.At(7, 7), Color32(255, 255, 255, 255)) << "no mask left";
}

// Runs of pixels are blended four at a time where the processor allows: every pixel of a run, whatever the
// run's length and where it starts, must come out as source over destination pixel by pixel (colour
// channels round(s x a / 255) + round(d x (255 - a) / 255), at most 255; alpha a + round(d.a x (255 - a) /
// 255)), under a mask too, and the pixels beside the run must stay as they were.
TEST(PainterTest, RunsOfPixelsBlendEachPixelAsOnItsOwn) {
    auto mul = [](int a, int b) { return (a * b + 127) / 255; };  // a * b / 255 rounded (never a half)
    auto over = [&](Color32 d, int r, int g, int b, int a) {
        const int keep = 255 - a;
        return Color32(uint8_t(std::min(255, mul(r, a) + mul(d.r, keep))),
                       uint8_t(std::min(255, mul(g, a) + mul(d.g, keep))),
                       uint8_t(std::min(255, mul(b, a) + mul(d.b, keep))), uint8_t(a + mul(d.a, keep)));
    };
    constexpr int kW = 16, kH = 3;
    // Every pixel its own colour and alpha, so a pixel blended with its neighbour's values shows.
    auto under = [](int x, int y) {
        return Color32(uint8_t(x * 37 + y * 11), uint8_t(250 - x * 13), uint8_t(x * x * 7 + y),
                       uint8_t(x * 29 + 3));
    };
    // A 16 x 1 picture of every kind of texel: transparent, nearly so, half, nearly opaque, opaque.
    Texture2D strip(kW, 1);
    const uint8_t alphas[] = {0, 1, 128, 254, 255, 77, 255, 0};
    for (int x = 0; x < kW; ++x)
        strip.SetPixel(x, 0,
                       Color32(uint8_t(255 - x * 9), uint8_t(x * 16), uint8_t(x * 5 + 100), alphas[x % 8]));
    uint8_t coverage[kW];
    for (int x = 0; x < kW; ++x)
        coverage[x] = alphas[(x + 3) % 8];
    struct Case {
        const char* what;
        Color32 colour;  // the tint in stored values
        int kind;  // 0 flat, 1 picture texel for pixel, 2 coverage, 3 picture each texel two pixels wide
    };
    const Case cases[] = {
        {"a flat half-transparent colour", {204, 51, 102, 128}, 0},
        {"a flat nearly opaque colour", {255, 255, 255, 254}, 0},
        {"a picture as it is", {255, 255, 255, 255}, 1},
        {"a picture tinted and faded", {230, 128, 64, 179}, 1},
        {"a picture magnified, tinted", {255, 204, 153, 230}, 3},
        {"a picture magnified, as it is", {255, 255, 255, 255}, 3},
        {"a glyph's coverage, opaque colour", {51, 230, 153, 255}, 2},
        {"a glyph's coverage, faded colour", {255, 128, 0, 153}, 2},
    };
    for (const Case& c : cases)
        for (bool masked : {false, true})
            for (int from = 0; from < 4; ++from)
                for (int length = 1; from + length <= kW; ++length) {
                    SCOPED_TRACE(std::string(c.what) + (masked ? ", masked" : "") + ", from " +
                                 std::to_string(from) + ", " + std::to_string(length) + " pixels");
                    PixelSurface s;
                    s.Reset(kW, kH, Color32(0, 0, 0, 0));
                    for (int y = 0; y < kH; ++y)
                        for (int x = 0; x < kW; ++x)
                            s.Fill(x, y, 1, 1, under(x, y));
                    render::Painter p(s);
                    if (masked) {
                        // The mask lets every third pixel of the middle row through.
                        p.BeginMask();
                        for (int x = 0; x < kW; x += 3)
                            p.Fill({float(x), 1, 1, 1}, Color::White());
                        p.EndMask();
                    }
                    const Rect rect(float(from), 1, float(length), 1);
                    const Color32 colour = c.colour;
                    const Color tint = colour;
                    if (c.kind == 0)
                        p.Fill(rect, tint);
                    else if (c.kind == 1 || c.kind == 3)
                        p.Draw(rect, render::Texels::Of(&strip),
                               Rect(from / float(kW), 0, length / float(kW) / (c.kind == 3 ? 2 : 1), 1),
                               tint);
                    else
                        p.DrawCoverage(from, 1, {coverage + from, length, 1}, colour);
                    for (int y = 0; y < kH; ++y)
                        for (int x = 0; x < kW; ++x) {
                            Color32 want = under(x, y);
                            const bool inRun = y == 1 && x >= from && x < from + length;
                            if (inRun && (!masked || x % 3 == 0)) {
                                if (c.kind == 0) {
                                    want = over(want, colour.r, colour.g, colour.b, colour.a);
                                } else if (c.kind == 1 || c.kind == 3) {
                                    const Color32 t =
                                        strip.GetPixel(c.kind == 1 ? x : from + (x - from) / 2, 0);
                                    want = over(want, mul(t.r, colour.r), mul(t.g, colour.g),
                                                mul(t.b, colour.b), mul(t.a, colour.a));
                                } else {
                                    want =
                                        over(want, colour.r, colour.g, colour.b, mul(coverage[x], colour.a));
                                }
                            }
                            ASSERT_EQ(s.At(x, y), want) << "pixel " << x << ", " << y;
                        }
                }
}

// A mask's shape takes the texels whose alpha times the tint's alpha is above the cut-off (25 of 255), for
// any tint: at full alpha 26 and up, at half alpha (128) 52 and up.
TEST(PainterTest, AMaskShapeKeepsTheTexelsAboveTheCutOffThroughTheTint) {
    const uint8_t alphas[] = {0, 25, 26, 27, 51, 52, 53, 255};
    constexpr int kW = 8;
    Texture2D strip(kW, 1);
    for (int x = 0; x < kW; ++x)
        strip.SetPixel(x, 0, Color32(255, 255, 255, alphas[x]));
    for (int tint : {255, 128, 26, 25}) {
        SCOPED_TRACE("tint alpha " + std::to_string(tint));
        PixelSurface s;
        s.Reset(kW, 1, Color32(0, 0, 0, 255));
        render::Painter p(s);
        p.BeginMask();
        p.Draw({0, 0, kW, 1}, render::Texels::Of(&strip), {0, 0, 1, 1}, Color(1, 1, 1, tint / 255.0f));
        p.EndMask();
        p.Fill({0, 0, kW, 1}, Color::White());
        for (int x = 0; x < kW; ++x) {
            const bool kept = (alphas[x] * tint + 127) / 255 > 25;
            EXPECT_EQ(s.At(x, 0).r, kept ? 255 : 0) << "texel alpha " << int(alphas[x]);
        }
    }
}

// ---- golden scenes

// Three cameras: red (depth -1, covered), dark blue (depth 0, whole screen), green (depth 1, top right
// quarter). An overlay canvas over them: a plain half-transparent white square, a sprite of the checker's
// middle 2 x 2 texels tinted, the whole checker, and a red square under a half-alpha canvas group.
void CamerasAndImages() {
    MakeCamera("Red", -1, {0, 0, 1, 1}, {1, 0, 0, 1});
    MakeCamera("Blue", 0, {0, 0, 1, 1}, {0.1f, 0.1f, 0.3f, 1});
    MakeCamera("Green", 1, {0.5f, 0.5f, 0.5f, 0.5f}, {0, 0.6f, 0, 1});
    GameObject* canvas = uitest::MakeCanvas("Canvas");
    ImageAt(canvas, "Veil", {-20, 10}, {16, 16}, {1, 1, 1, 0.5f});
    Texture2D* checker = Checker();
    Image* middle = ImageAt(canvas, "Middle", {0, -8}, {12, 12}, {1, 1, 0.5f, 1});
    middle->sprite = NewAsset<Sprite>(checker, Rect(1, 1, 2, 2));
    Image* whole = ImageAt(canvas, "Whole", {20, 12}, {16, 16}, Color::White());
    whole->sprite = NewAsset<Sprite>(checker, Rect(0, 0, 4, 4));
    GameObject* group = Box(canvas, "Group", {20, -12}, {20, 16});
    group->AddComponent<CanvasGroup>()->alpha = 0.5f;
    ImageAt(group, "Faded", {0, 0}, {12, 12}, {1, 0, 0, 1});
}

// Sorting: a screen-space camera canvas of a camera on the left half (drawn under the overlays, clipped to
// its viewport); a front overlay canvas (order 1) made before a back one (order 0); a nested canvas of the
// back one that overrides sorting (order 5) and so draws above the front one.
void Sorting() {
    Camera* left = MakeCamera("Left", 0, {0, 0, 0.5f, 1}, {0.2f, 0.2f, 0.2f, 1});
    GameObject* onCamera = uitest::MakeCanvas("OnCamera");
    auto* c = onCamera->GetComponent<Canvas>();
    c->renderMode = RenderMode::ScreenSpaceCamera;
    c->worldCamera = left;
    c->planeDistance = 10;
    ImageAt(onCamera, "Band", {0, 0}, {kWidth, 12}, {0.9f, 0.9f, 0.2f, 1});
    GameObject* front = uitest::MakeCanvas("Front", 1);
    GameObject* back = uitest::MakeCanvas("Back", 0);
    ImageAt(back, "Blue", {-6, 4}, {24, 24}, {0, 0.3f, 1, 1});
    ImageAt(front, "Orange", {6, 0}, {24, 24}, {1, 0.5f, 0, 1});
    GameObject* nested = Box(back, "Nested", {14, 10}, {10, 10});
    auto* n = nested->AddComponent<Canvas>();
    n->overrideSorting = true;
    n->sortingOrder = 5;
    ImageAt(nested, "OnTop", {0, 0}, {10, 10}, {1, 0, 1, 1});
}

// Raw images and fills: a raw image of the checker's left half, an image filled to 0.5 from the right, one
// filled to 0.25 from the bottom, and a 2:1 sprite in a square keeping its aspect.
void RawAndFilled() {
    MakeCamera("Back", 0, {0, 0, 1, 1}, {0.05f, 0.05f, 0.05f, 1});
    GameObject* canvas = uitest::MakeCanvas("Canvas");
    Texture2D* checker = Checker();
    auto* raw = Box(canvas, "Raw", {-18, 10}, {20, 20})->AddComponent<RawImage>();
    raw->texture = checker;
    raw->uvRect = Rect(0, 0, 0.5f, 1);
    Image* right = ImageAt(canvas, "FromRight", {6, 10}, {20, 20}, {0, 0.8f, 0.8f, 1});
    right->type = Image::Type::Filled;
    right->fillMethod = Image::FillMethod::Horizontal;
    right->fillOrigin = 1;
    right->FillAmount(0.5f);
    Image* bottom = ImageAt(canvas, "FromBottom", {-18, -12}, {20, 16}, {0.8f, 0.8f, 0, 1});
    bottom->type = Image::Type::Filled;
    bottom->fillMethod = Image::FillMethod::Vertical;
    bottom->FillAmount(0.25f);
    Image* wide = ImageAt(canvas, "Wide", {12, -12}, {20, 20}, Color::White());
    wide->sprite = NewAsset<Sprite>(checker, Rect(0, 0, 4, 2));
    wide->preserveAspect = true;
}

// The scenes of texts are drawn on a larger screen.
constexpr int kTextWidth = 160, kTextHeight = 96;

Text* Label(GameObject* parent, const std::string& name, Vec2 pos, Vec2 size, const std::string& text,
            int fontSize, TextAnchor alignment, Color colour = Color::White()) {
    auto* t = Box(parent, name, pos, size)->AddComponent<Text>();
    t->fontSize = fontSize;
    t->alignment = alignment;
    t->color = colour;
    t->SetText(text);
    return t;
}

// Texts on dim panels: Latin at the top left, Chinese in the middle, a line at the bottom right, a wrapped
// paragraph with double line spacing, and a line with a rich-text colour on a half-transparent label.
void Texts() {
    MakeCamera("Back", 0, {0, 0, 1, 1}, {0.08f, 0.08f, 0.12f, 1});
    GameObject* canvas = uitest::MakeCanvas("Canvas");
    ImageAt(canvas, "Panel", {-36, 16}, {84, 60}, {0.2f, 0.2f, 0.3f, 1});
    Label(canvas, "TopLeft", {-36, 16}, {84, 60}, "Hello, World", 12, TextAnchor::UpperLeft);
    Label(canvas, "Chinese", {-36, 16}, {84, 60}, "\xe4\xbd\xa0\xe5\xa5\xbd\xe4\xb8\x96\xe7\x95\x8c", 16,
          TextAnchor::MiddleCenter, {1, 0.9f, 0.3f, 1});
    Label(canvas, "BottomRight", {-36, 16}, {84, 60}, "right", 10, TextAnchor::LowerRight,
          {0.5f, 1, 0.6f, 1});
    ImageAt(canvas, "Column", {46, 16}, {60, 60}, {0.25f, 0.15f, 0.15f, 1});
    Text* wrapped =
        Label(canvas, "Wrapped", {46, 16}, {60, 60}, "wrap this line of words", 11, TextAnchor::UpperCenter);
    wrapped->lineSpacing = 1.5f;
    Label(canvas, "Rich", {0, -32}, {150, 20}, "a <color=#ff5050>red</color> word, \xe7\xba\xa2\xe8\x89\xb2",
          12, TextAnchor::MiddleLeft, {1, 1, 1, 0.8f});
}

// A dialog: a Chinese title, an input field showing its text and one showing a password, a dropdown's
// caption and a button with its label.
void Dialog() {
    MakeCamera("Back", 0, {0, 0, 1, 1}, {0.1f, 0.1f, 0.1f, 1});
    GameObject* canvas = uitest::MakeCanvas("Canvas");
    GameObject* panel = Box(canvas, "Panel", {0, 0}, {150, 90});
    uitest::Img(panel)->color = {0.9f, 0.9f, 0.85f, 1};
    Label(panel, "Title", {0, 34}, {150, 18}, "\xe7\x99\xbb\xe5\xbd\x95\xe8\xb4\xa6\xe5\x8f\xb7", 14,
          TextAnchor::MiddleCenter, {0.1f, 0.1f, 0.3f, 1});
    auto field = [&](const std::string& name, Vec2 pos, const std::string& value, bool password) {
        GameObject* o = Box(panel, name, pos, {130, 16});
        uitest::Img(o)->color = Color::White();
        auto* text = Label(o, "Text", {0, 0}, {124, 16}, "", 11, TextAnchor::MiddleLeft, Color::Black());
        auto* f = o->AddComponent<InputField>();
        f->textComponent = text;
        if (password) f->contentType = InputField::ContentType::Password;
        f->Text(value);
    };
    field("User", {0, 14}, "player@example.com", false);
    field("Password", {0, -6}, "secret", true);
    GameObject* dd = Box(panel, "Region", {-30, -28}, {70, 18});
    uitest::Img(dd)->color = {0.8f, 0.85f, 1, 1};
    auto* dropdown = dd->AddComponent<Dropdown>();
    dropdown->captionText =
        Label(dd, "Label", {0, 0}, {64, 18}, "", 11, TextAnchor::MiddleLeft, Color::Black());
    dropdown->AddOptions(std::vector<std::string>{"+86 \xe4\xb8\xad\xe5\x9b\xbd", "+852"});
    GameObject* ok = Box(panel, "Ok", {40, -28}, {50, 18});
    uitest::Img(ok)->color = {0.2f, 0.5f, 0.9f, 1};
    ok->AddComponent<Button>();
    Label(ok, "Label", {0, 0}, {50, 18}, "\xe7\xa1\xae\xe5\xae\x9a OK", 12, TextAnchor::MiddleCenter);
}

// A picture whose four corner texels are transparent: a mask shape with notched corners.
Texture2D* Notched(int size) {
    auto* t = NewAsset<Texture2D>(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const bool corner = (x == 0 || x == size - 1) && (y == 0 || y == size - 1);
            t->SetPixel(x, y, Color32(255, 255, 255, corner ? 0 : 255));
        }
    return t;
}

// A masked scroll view scrolled part-way: rows with labels cut at the viewport's notched edges, the
// viewport's own graphic hidden, the frame around it drawn; beside it a rectangle mask inside another one
// (the striped picture shows only where both overlap) and a shown mask graphic.
void MaskedScrollView() {
    MakeCamera("Back", 0, {0, 0, 1, 1}, {0.05f, 0.05f, 0.1f, 1});
    GameObject* canvas = uitest::MakeCanvas("Canvas");
    GameObject* view = Box(canvas, "Scroll", {-36, 0}, {80, 80});
    uitest::Img(view)->color = {0.4f, 0.4f, 0.45f, 1};
    auto* scroll = view->AddComponent<ScrollRect>();
    GameObject* viewport = Box(view, "Viewport", {0, 0}, {72, 72});
    Image* shape = uitest::Img(viewport);
    shape->sprite = NewAsset<Sprite>(Notched(8), Rect(0, 0, 8, 8));
    viewport->AddComponent<Mask>()->showMaskGraphic = false;
    GameObject* content = Box(viewport, "Content", {0, 0}, {72, 8 * 14});
    for (int i = 0; i < 8; ++i) {
        GameObject* row = Box(content, "Row" + std::to_string(i), {0, 49.0f - 14 * i}, {72, 13});
        uitest::Img(row)->color = i % 2 ? Color(0.2f, 0.5f, 0.8f, 1) : Color(0.8f, 0.6f, 0.2f, 1);
        Label(row, "Label", {0, 0}, {64, 13}, "Row " + std::to_string(i + 1), 10, TextAnchor::MiddleLeft);
    }
    scroll->content = content->GetComponent<RectTransform>();
    scroll->viewport = viewport->GetComponent<RectTransform>();
    scroll->horizontal = false;
    scroll->VerticalNormalizedPosition(0.6f);

    GameObject* outer = Box(canvas, "Outer", {44, 14}, {50, 40});
    outer->AddComponent<RectMask2D>();
    GameObject* inner = Box(outer, "Inner", {14, -12}, {40, 30});
    inner->AddComponent<RectMask2D>();
    Image* stripes = ImageAt(inner, "Stripes", {-10, 10}, {70, 70}, Color::White());
    stripes->sprite = NewAsset<Sprite>(Checker(), Rect(0, 0, 4, 4));
    GameObject* shown = Box(canvas, "Shown", {44, -30}, {40, 24});
    Image* disc = uitest::Img(shown);
    disc->sprite = NewAsset<Sprite>(Notched(4), Rect(0, 0, 4, 4));
    disc->color = {0.3f, 0.3f, 0.3f, 1};
    shown->AddComponent<Mask>();
    ImageAt(shown, "Inside", {10, 6}, {40, 24}, {0.9f, 0.2f, 0.3f, 1});
}

// A 12 x 12 picture with a 3-texel frame (each corner its own colour, the edges between them) around a 6 x 6
// middle of 2 x 2 blocks.
Texture2D* Framed() {
    auto* t = NewAsset<Texture2D>(12, 12);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
            const bool left = x < 3, right = x >= 9, bottom = y < 3, top = y >= 9;
            Color32 c;
            if (left || right || bottom || top)
                c = Color32(uint8_t(left    ? 250
                                    : right ? 90
                                            : 170),
                            uint8_t(bottom ? 220
                                    : top  ? 60
                                           : 140),
                            40, 255);
            else
                c = ((x - 3) / 2 + (y - 3) / 2) % 2 ? Color32(30, 30, 30, 255) : Color32(230, 230, 230, 255);
            t->SetPixel(x, y, c);
        }
    return t;
}

// A sliced and a tiled image of the framed sprite, the checker tiled at two screen pixels a texel, and
// radial fills: a cooldown (360 from the top, clockwise) at three amounts, a quarter from the bottom left
// corner anticlockwise, a half from the bottom clockwise.
void SlicedTiledRadial() {
    MakeCamera("Back", 0, {0, 0, 1, 1}, {0.1f, 0.1f, 0.1f, 1});
    GameObject* canvas = uitest::MakeCanvas("Canvas");
    auto* framed = NewAsset<Sprite>(Framed(), Rect(0, 0, 12, 12));
    framed->Border({3, 3, 3, 3});
    Image* sliced = ImageAt(canvas, "Sliced", {-50, 24}, {50, 34}, Color::White());
    sliced->sprite = framed;
    sliced->type = Image::Type::Sliced;
    Image* tiledFrame = ImageAt(canvas, "TiledFrame", {6, 24}, {50, 34}, Color::White());
    tiledFrame->sprite = framed;
    tiledFrame->type = Image::Type::Tiled;
    Image* tiled = ImageAt(canvas, "Tiled", {56, 24}, {36, 30}, Color::White());
    tiled->sprite = NewAsset<Sprite>(Checker(), Rect(0, 0, 4, 4), Vec2{0.5f, 0.5f}, 50);
    tiled->type = Image::Type::Tiled;
    auto radial = [&](const std::string& name, Vec2 pos, Image::FillMethod method, int origin, bool clockwise,
                      float amount) {
        ImageAt(canvas, name + "Under", pos, {20, 20}, {0.25f, 0.25f, 0.3f, 1});
        Image* i = ImageAt(canvas, name, pos, {20, 20}, {0.3f, 0.9f, 1, 1});
        i->type = Image::Type::Filled;
        i->fillMethod = method;
        i->fillOrigin = origin;
        i->fillClockwise = clockwise;
        i->FillAmount(amount);
    };
    radial("Cooldown1", {-65, -22}, Image::FillMethod::Radial360, 2, true, 0.2f);
    radial("Cooldown2", {-40, -22}, Image::FillMethod::Radial360, 2, true, 0.55f);
    radial("Cooldown3", {-15, -22}, Image::FillMethod::Radial360, 2, true, 0.85f);
    radial("Quarter", {15, -22}, Image::FillMethod::Radial90, 0, false, 0.6f);
    radial("Half", {45, -22}, Image::FillMethod::Radial180, 0, true, 0.3f);
}

// Turned and stretched graphics: the checker turned 30 degrees, a label turned with its panel, a label on
// its side, an image stretched wide and flat, and one mirrored.
void Turned() {
    MakeCamera("Back", 0, {0, 0, 1, 1}, {0.1f, 0.12f, 0.1f, 1});
    GameObject* canvas = uitest::MakeCanvas("Canvas");
    Image* turned = ImageAt(canvas, "Turned", {-50, 18}, {32, 24}, Color::White());
    turned->sprite = NewAsset<Sprite>(Checker(), Rect(0, 0, 4, 4));
    turned->Owner().GetTransform().LocalEulerAngles({0, 0, 30});
    GameObject* panel = Box(canvas, "Panel", {10, 20}, {70, 22});
    uitest::Img(panel)->color = {0.3f, 0.2f, 0.4f, 1};
    panel->GetTransform().LocalEulerAngles({0, 0, -15});
    Label(panel, "Caption", {0, 0}, {70, 22}, "Turn \xe8\xbd\xac", 14, TextAnchor::MiddleCenter);
    Text* side = Label(canvas, "Side", {66, 0}, {80, 20}, "On its side", 12, TextAnchor::MiddleCenter);
    side->Owner().GetTransform().LocalEulerAngles({0, 0, 90});
    Image* wide = ImageAt(canvas, "Wide", {-40, -26}, {20, 20}, Color::White());
    wide->sprite = NewAsset<Sprite>(Checker(), Rect(0, 0, 4, 4));
    wide->Owner().GetTransform().LocalScale({2, 0.5f, 1});
    Image* mirrored = ImageAt(canvas, "Mirrored", {10, -26}, {20, 20}, Color::White());
    mirrored->sprite = NewAsset<Sprite>(Checker(), Rect(0, 0, 4, 4));
    mirrored->Owner().GetTransform().LocalScale({-1, 1, 1});
}

struct Scene {
    const char* name;
    std::function<void()> build;
    int width = kWidth, height = kHeight;
};
const Scene kScenes[] = {
    {"cameras_and_images", CamerasAndImages},
    {"sorting", Sorting},
    {"raw_and_filled", RawAndFilled},
    {"texts", Texts, kTextWidth, kTextHeight},
    {"dialog", Dialog, kTextWidth, kTextHeight},
    {"masked_scroll_view", MaskedScrollView, kTextWidth, kTextHeight},
    {"sliced_tiled_radial", SlicedTiledRadial, kTextWidth, kTextHeight},
    {"turned", Turned, kTextWidth, kTextHeight},
};

TEST_F(UiDrawingTest, ScenesMatchTheirGoldenPictures) {
    ASSERT_TRUE(GlyphCache::Instance().Available()) << "the font file " << GlyphCache::kDefaultPath;
    for (const Scene& scene : kScenes) {
        SCOPED_TRACE(scene.name);
        Device().screenWidth = scene.width;
        Device().screenHeight = scene.height;
        Restart();
        scene.build();
        EXPECT_TRUE(goldentest::MatchesGolden(scene.name, Frame()));
    }
}

// The comparison is strict enough to see what a reviewer would: each change of a scene makes it differ from
// its golden.
TEST_F(UiDrawingTest, GoldensCatchAChangedColourAMovedWidgetAndAChangedOrder) {
    struct Change {
        const char* what;
        std::function<void()> apply;
        const Scene* scene = &kScenes[0];
    };
    auto find = [](const char* name) { return scene::Find(name); };
    auto text = [](const char* name) { return scene::Find(name)->GetComponent<Text>(); };
    const Scene* texts = &kScenes[3];
    const Scene* masked = &kScenes[5];
    const Scene* framed = &kScenes[6];
    const Scene* turned = &kScenes[7];
    const Change changes[] = {
        {"a colour changed slightly",
         [&] {
             find("Veil")->GetComponent<Image>()->color = {1, 1, 0.9f, 0.5f};
         }},
        {"a widget moved by one pixel",
         [&] {
             find("Middle")->GetComponent<RectTransform>()->AnchoredPosition({1, -8});
         }},
        {"a canvas group's alpha", [&] { find("Group")->GetComponent<CanvasGroup>()->alpha = 1; }},
        {"a camera's depth", [&] { find("Red")->GetComponent<Camera>()->depth = 3; }},
        {"a sprite's texture rectangle",
         [&] {
             Image* i = find("Middle")->GetComponent<Image>();
             i->sprite = NewAsset<Sprite>(i->sprite->GetTexture(), Rect(0, 0, 2, 2));
         }},
        {"a text's colour",
         [&] {
             text("TopLeft")->color = {1, 1, 0.9f, 1};
         },
         texts},
        {"a text moved by one pixel",
         [&] {
             find("BottomRight")->GetComponent<RectTransform>()->AnchoredPosition({-35, 16});
         },
         texts},
        {"one character of a Chinese text",
         [&] { text("Chinese")->SetText("\xe4\xbd\xa0\xe5\xa5\xbd\xe4\xb8\x96\xe4\xb8\x96"); }, texts},
        {"an alignment", [&] { text("Wrapped")->alignment = TextAnchor::UpperLeft; }, texts},
        {"a rich-text colour",
         [&] { text("Rich")->SetText("a <color=#ff5068>red</color> word, \xe7\xba\xa2\xe8\x89\xb2"); },
         texts},
        {"rich text off", [&] { text("Rich")->supportRichText = false; }, texts},
        {"a mask dropped", [&] { find("Viewport")->GetComponent<Mask>()->Enabled(false); }, masked},
        {"an inner rectangle mask dropped",
         [&] { find("Inner")->GetComponent<RectMask2D>()->Enabled(false); }, masked},
        {"scrolled a row on",
         [&] { find("Scroll")->GetComponent<ScrollRect>()->VerticalNormalizedPosition(0.5f); }, masked},
        {"a sprite's border",
         [&] {
             find("Sliced")->GetComponent<Image>()->sprite->Border({2, 3, 3, 3});
         },
         framed},
        {"tiled drawn sliced", [&] { find("TiledFrame")->GetComponent<Image>()->type = Image::Type::Sliced; },
         framed},
        {"a fill amount", [&] { find("Cooldown2")->GetComponent<Image>()->FillAmount(0.57f); }, framed},
        {"a fill's direction", [&] { find("Half")->GetComponent<Image>()->fillClockwise = false; }, framed},
        {"a turn by one degree",
         [&] {
             find("Turned")->GetTransform().LocalEulerAngles({0, 0, 31});
         },
         turned},
        {"a label's turn",
         [&] {
             find("Side")->GetTransform().LocalEulerAngles({0, 0, 88});
         },
         turned},
    };
    for (const Change& change : changes) {
        const std::string golden =
            std::string(GH_SOURCE_DIR) + "/engine/tests/golden/" + change.scene->name + ".png";
        image::Picture decoded = image::Decode(files::ReadAllBytes(golden));
        const goldentest::Picture expected{decoded.width, decoded.height, decoded.pixels};
        Device().screenWidth = change.scene->width;
        Device().screenHeight = change.scene->height;
        Restart();
        change.scene->build();
        ASSERT_EQ(goldentest::CountDifferences(Frame(), expected, 2), 0) << "the scene as built";
        change.apply();
        EXPECT_GT(goldentest::CountDifferences(Frame(), expected, 2), 0) << change.what;
    }
}

// Each fill method from each origin, both ways: a point the fill reaches is drawn, one it does not reach is
// not. The image is 40 x 40 pixels; points are in its 0..1 units.
TEST_F(UiDrawingTest, FillsKeepTheirMethodsOriginsAndDirections) {
    using M = Image::FillMethod;
    struct Case {
        const char* what;
        M method;
        int origin;
        bool clockwise;
        float amount;
        Vec2 in, out;
    };
    const Case cases[] = {
        {"360 from the bottom, clockwise: lower left",
         M::Radial360,
         0,
         true,
         0.25f,
         {0.25f, 0.25f},
         {0.75f, 0.25f}},
        {"360 from the bottom, anticlockwise: lower right",
         M::Radial360,
         0,
         false,
         0.25f,
         {0.75f, 0.25f},
         {0.25f, 0.25f}},
        {"360 from the right: lower right", M::Radial360, 1, true, 0.25f, {0.75f, 0.25f}, {0.75f, 0.75f}},
        {"360 from the top: upper right", M::Radial360, 2, true, 0.25f, {0.75f, 0.75f}, {0.25f, 0.75f}},
        {"360 from the left: upper left", M::Radial360, 3, true, 0.25f, {0.25f, 0.75f}, {0.25f, 0.25f}},
        {"90 about the bottom left, from the top", M::Radial90, 0, true, 0.5f, {0.2f, 0.8f}, {0.8f, 0.2f}},
        {"90 about the top left, from the right", M::Radial90, 1, true, 0.5f, {0.8f, 0.8f}, {0.2f, 0.2f}},
        {"90 about the top right, from below", M::Radial90, 2, true, 0.5f, {0.8f, 0.2f}, {0.2f, 0.8f}},
        {"90 about the bottom right, from the left", M::Radial90, 3, true, 0.5f, {0.2f, 0.2f}, {0.8f, 0.8f}},
        {"180 about the bottom, from the left", M::Radial180, 0, true, 0.5f, {0.2f, 0.3f}, {0.8f, 0.3f}},
        {"180 about the bottom, anticlockwise from the right",
         M::Radial180,
         0,
         false,
         0.5f,
         {0.8f, 0.3f},
         {0.2f, 0.3f}},
        {"180 about the left, from the top", M::Radial180, 1, true, 0.5f, {0.5f, 0.8f}, {0.5f, 0.2f}},
        {"180 about the top, from the right", M::Radial180, 2, true, 0.5f, {0.8f, 0.5f}, {0.2f, 0.5f}},
        {"180 about the right, from below", M::Radial180, 3, true, 0.5f, {0.5f, 0.2f}, {0.5f, 0.8f}},
        {"horizontal from the right", M::Horizontal, 1, true, 0.25f, {0.9f, 0.5f}, {0.6f, 0.5f}},
        {"vertical from the top", M::Vertical, 1, true, 0.25f, {0.5f, 0.9f}, {0.5f, 0.6f}},
        {"vertical from the bottom", M::Vertical, 0, true, 0.25f, {0.5f, 0.1f}, {0.5f, 0.4f}},
    };
    MakeCamera("Back", 0, {0, 0, 1, 1}, Color::Black());
    Image* image = ImageAt(uitest::MakeCanvas("Canvas"), "Fill", {0, 0}, {40, 40}, Color::White());
    image->type = Image::Type::Filled;
    auto at = [&](Vec2 p) {
        return ScreenAt(12 + static_cast<int>(40 * p.x), 4 + static_cast<int>(40 * p.y));
    };
    for (const Case& c : cases) {
        image->fillMethod = c.method;
        image->fillOrigin = c.origin;
        image->fillClockwise = c.clockwise;
        image->FillAmount(c.amount);
        player->RunFrames(1, kDt);
        EXPECT_EQ(at(c.in), Color32(255, 255, 255, 255)) << c.what;
        EXPECT_EQ(at(c.out), Color32(0, 0, 0, 255)) << c.what;
    }
}

// A text's glyphs are rasterised at its size on the screen (the canvas's scale included), placed by its
// alignment, and faded by the canvas groups above it.
TEST_F(UiDrawingTest, TextsAreRasterisedAtTheirSizeOnTheScreenAndFadeWithTheirGroups) {
    ASSERT_TRUE(GlyphCache::Instance().Available());
    // The bounding box of the pixels brighter than the black background, and the brightest channel.
    struct Ink {
        int x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1, brightest = 0;
        int Width() const { return x1 - x0 + 1; }
        int Height() const { return y1 - y0 + 1; }
        float CentreX() const { return (x0 + x1) / 2.0f; }
    };
    auto ink = [](const goldentest::Picture& p) {
        Ink k;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) {
                const Color32 c = p.pixels[static_cast<size_t>(y) * p.width + x];
                const int v = std::max({c.r, c.g, c.b});
                if (v == 0) continue;
                k = {std::min(k.x0, x), std::min(k.y0, y), std::max(k.x1, x), std::max(k.y1, y),
                     std::max(k.brightest, v)};
            }
        return k;
    };
    struct Case {
        float scale;
        float groupAlpha;
    };
    auto draw = [&](Case c) {
        Device().screenWidth = kTextWidth;
        Device().screenHeight = kTextHeight;
        Restart();
        MakeCamera("Back", 0, {0, 0, 1, 1}, Color::Black());
        GameObject* canvas = uitest::MakeCanvas("Canvas");
        canvas->AddComponent<CanvasScaler>()->scaleFactor = c.scale;
        GameObject* group = Box(canvas, "Group", {0, 0}, {70, 40});
        group->AddComponent<CanvasGroup>()->alpha = c.groupAlpha;
        Label(group, "Label", {0, 0}, {70, 40}, "Hi", 12, TextAnchor::MiddleCenter);
        return ink(Frame());
    };
    const Ink plain = draw({1, 1});
    ASSERT_GT(plain.x1, 0) << "the label drew nothing";
    EXPECT_GT(plain.brightest, 240) << "white where a glyph covers (nearly) a whole pixel";
    EXPECT_NEAR(plain.CentreX(), kTextWidth / 2.0f, 1.5f) << "centred";
    const Ink doubled = draw({2, 1});
    EXPECT_NEAR(doubled.Height(), 2 * plain.Height(), 2);
    EXPECT_NEAR(doubled.Width(), 2 * plain.Width(), 2);
    EXPECT_NEAR(doubled.CentreX(), kTextWidth / 2.0f, 1.5f);
    EXPECT_NEAR(draw({1, 0.5f}).brightest, plain.brightest / 2.0f, 1);
    EXPECT_LT(draw({1, 0}).x1, 0) << "a group at alpha 0 hides it";
}

// ---- where the drawn pixels go

TEST_F(UiDrawingTest, CapturesAndPixelReadsSeeTheDrawnUi) {
    MakeCamera("Back", 0, {0, 0, 1, 1}, {0, 0, 0, 1});
    GameObject* canvas = uitest::MakeCanvas("Canvas");
    ImageAt(canvas, "Square", {0, 0}, {8, 8}, {0, 1, 0, 1});
    // A text without characters draws nothing: it must not paint its rectangle as a plain graphic would.
    Box(canvas, "Label", {-20, 0}, {10, 10})->AddComponent<Text>()->color = Color::White();

    struct Shooter : Component {
        Texture2D* shot = nullptr;
        Routine Shoot() {
            co_await EndOfFrame{};
            shot = ScreenCapture::CaptureScreenshotAsTexture();
        }
    };
    auto* s = GameObject::Create("Shooter")->AddComponent<Shooter>();
    s->StartRoutine(s->Shoot());
    player->RunFrames(1, kDt);
    ASSERT_NE(s->shot, nullptr);
    EXPECT_EQ(s->shot->GetPixel(32, 24), Color32(0, 255, 0, 255));  // the square, at the screen's centre
    EXPECT_EQ(s->shot->GetPixel(27, 24), Color32(0, 0, 0, 255));    // beside it
    EXPECT_EQ(s->shot->GetPixel(12, 24), Color32(0, 0, 0, 255));    // the text's rectangle
    DestroyImmediate(s->shot);

    Texture2D read(4, 4);
    Graphics::ReadPixels(read, Rect(30, 22, 4, 4), 0, 0);
    EXPECT_EQ(read.GetPixel(1, 1), Color32(0, 255, 0, 255));

    // A frame without any camera starts black: what the last frame drew does not stay under a moved widget.
    DestroyImmediate(scene::Find("Back"));
    scene::Find("Square")->GetComponent<RectTransform>()->AnchoredPosition({-16, 0});
    player->RunFrames(1, kDt);
    EXPECT_EQ(ScreenAt(32, 24), Color32(0, 0, 0, 255));
    EXPECT_EQ(ScreenAt(16, 24), Color32(0, 255, 0, 255));
}

// A blue camera drawing into the target, a black one drawing the screen after it, and a canvas of the first.
GameObject* CanvasOnTexture(RenderTexture& target) {
    Camera* camera = MakeCamera("ToTexture", 0, {0, 0, 1, 1}, {0, 0, 1, 1});
    camera->targetTexture = &target;
    MakeCamera("Screen", 1, {0, 0, 1, 1}, {0, 0, 0, 1});
    GameObject* canvas = uitest::MakeCanvas("OnTexture");
    auto* c = canvas->GetComponent<Canvas>();
    c->renderMode = RenderMode::ScreenSpaceCamera;
    c->worldCamera = camera;
    return canvas;
}

TEST_F(UiDrawingTest, ACameraCanvasDrawsIntoItsCamerasTargetTexture) {
    RenderTexture target(32, 16);
    GameObject* canvas = CanvasOnTexture(target);
    ImageAt(canvas, "Wide", {0, 0}, {kWidth, 4}, {1, 0, 0, 1});
    player->RunFrames(1, kDt);
    EXPECT_EQ(target.Surface().At(16, 8), Color32(255, 0, 0, 255));
    EXPECT_EQ(target.Surface().At(16, 1), Color32(0, 0, 255, 255));
    EXPECT_EQ(ScreenAt(32, 24), Color32(0, 0, 0, 255)) << "nothing of that canvas on the screen";
}

// A camera with a target texture draws its canvas into it; an overlay raw image showing the texture shows
// those pixels on the screen; reading the texture while it is active, capturing the screen and saving the
// capture to the gallery all give the drawn pixels.
TEST_F(UiDrawingTest, ARenderTextureDrawnByACameraIsShownReadAndSaved) {
    testkit::TempFolder folder;
    Device().persistentDataPath = folder.path();
    RenderTexture target(kWidth, kHeight);
    GameObject* onTexture = CanvasOnTexture(target);
    ImageAt(onTexture, "Red", {-8, 0}, {16, 16}, {1, 0, 0, 1});
    ImageAt(onTexture, "Green", {8, 0}, {16, 16}, {0, 1, 0, 0.5f});
    // The whole texture at half size in the screen's lower left quarter.
    auto* shown = Box(uitest::MakeCanvas("Overlay"), "Shown", {-16, -12}, {32, 24})->AddComponent<RawImage>();
    shown->texture = &target;
    player->RunFrames(1, kDt);

    const Color32 red(255, 0, 0, 255), green(0, 128, 127, 255), blue(0, 0, 255, 255);
    ASSERT_EQ(target.Surface().At(26, 24), red);
    ASSERT_EQ(target.Surface().At(38, 24), green);
    ASSERT_EQ(target.Surface().At(10, 24), blue);
    EXPECT_EQ(ScreenAt(13, 12), red) << "texture pixel (26, 24) at half size";
    EXPECT_EQ(ScreenAt(19, 12), green);
    EXPECT_EQ(ScreenAt(5, 12), blue);
    EXPECT_EQ(ScreenAt(40, 30), Color32(0, 0, 0, 255)) << "nothing of the texture's canvas on the screen";

    Texture2D read(16, 4);
    RenderTexture::Active(&target);
    Graphics::ReadPixels(read, Rect(24, 22, 16, 4), 0, 0);
    RenderTexture::Active(nullptr);
    EXPECT_EQ(read.GetPixel(2, 2), red);
    EXPECT_EQ(read.GetPixel(14, 2), green);

    Texture2D* shot = ScreenCapture::CaptureScreenshotAsTexture();
    ASSERT_EQ(Gallery::SavePicture(*shot, "shots", "shot{0}.png"), GalleryPermission::Granted);
    DestroyImmediate(shot);
    ASSERT_EQ(Gallery::SavedPictures().size(), 1u);
    const image::Picture saved = image::Decode(files::ReadAllBytes(Gallery::SavedPictures()[0].path));
    ASSERT_EQ(saved.width, kWidth);
    EXPECT_EQ(saved.pixels[12 * kWidth + 13], red);
    EXPECT_EQ(saved.pixels[12 * kWidth + 19], green);
    EXPECT_EQ(saved.pixels[12 * kWidth + 40], Color32(0, 0, 0, 255));
}

// Once a dialog's texts are laid out and their glyphs kept, drawing it adds no allocation to a frame: the
// drawing order, the canvases' and the layout's lists, the painter's rows and the masks' stencil are kept
// from frame to frame (the frame of a bare camera is the measure). The scene has what costs most: a dialog
// with texts in a canvas group, a masked scroll view with rectangle masks, sliced, tiled and radially filled
// images, and a row of buttons placed by a layout group.
TEST_F(UiDrawingTest, ASteadyUiFrameAllocatesNothingMore) {
    auto allocations = [&] {
        player->RunFrames(3, kDt);
        const uint64_t before = testkit::AllocationCounter::ThisThread();
        player->RunFrames(5, kDt);
        return testkit::AllocationCounter::ThisThread() - before;
    };
    Device().screenWidth = kTextWidth;
    Device().screenHeight = kTextHeight;
    Restart();
    MakeCamera("Bare", 0, {0, 0, 1, 1}, {0, 0, 0, 1});
    const uint64_t bare = allocations();
    Restart();
    Dialog();
    scene::Find("Canvas/Panel")->AddComponent<CanvasGroup>()->alpha = 0.8f;
    MaskedScrollView();
    SlicedTiledRadial();
    GameObject* row = Box(uitest::MakeCanvas("Buttons"), "Row", {0, -50}, {150, 16});
    row->AddComponent<HorizontalLayoutGroup>()->spacing = 2;
    for (int i = 0; i < 4; ++i)
        Label(Box(row, "Button" + std::to_string(i), {0, 0}, {30, 16}), "Label", {0, 0}, {30, 16},
              "\xe7\xac\xac " + std::to_string(i + 1), 10, TextAnchor::MiddleCenter);
    EXPECT_EQ(allocations(), bare);
}

}  // namespace
