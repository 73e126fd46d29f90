// The world drawn into each camera as 2D quads: convex fills of the painter, the particle simulation, golden
// pictures of sprites through two cameras (one an inset with its own viewport, one sprite partly outside the
// view) and of line renderers and particles, and the goldens failing when what they show changes.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "DrawingFixture.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/assets/Sprite.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/LineRenderer.h"
#include "engine/gfx/PixelSurface.h"
#include "engine/gfx/Renderer.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/render/Painter.h"
#include "engine/render/WorldRenderer.h"
#include "testkit/AllocationCounter.h"

using namespace engine;
using drawingtest::DrawingFixture;

namespace {

// ---- the painter's convex fills

// Half-transparent white over black, so a pixel drawn twice shows as 191 instead of 128.
TEST(PainterTest, ConvexFillsCoverPixelCentresOnceAcrossSharedEdges) {
    struct Case {
        const char* what;
        std::vector<std::vector<Vec2>> polygons;
        std::vector<std::pair<int, int>> drawn, left;
    };
    const Case cases[] = {
        {"a right triangle",
         {{{0, 0}, {8, 0}, {0, 8}}},
         {{0, 0}, {6, 0}, {0, 6}, {3, 3}},
         {{4, 4}, {7, 7}, {7, 1}}},
        {"two triangles sharing a diagonal",
         {{{0, 0}, {8, 0}, {8, 8}}, {{0, 0}, {8, 8}, {0, 8}}},
         {{0, 0}, {7, 7}, {3, 3}, {0, 7}, {7, 0}},
         {}},
        {"a quad wound the other way",
         {{{1, 1}, {1, 5}, {5, 5}, {5, 1}}},
         {{1, 1}, {4, 4}},
         {{5, 5}, {0, 0}}},
        {"a NaN corner", {{{0, 0}, {8, 0}, {NAN, 8}}}, {}, {{2, 1}}},
        {"two points", {{{0, 0}, {8, 8}}}, {}, {{0, 0}}},
    };
    for (const Case& c : cases) {
        PixelSurface s;
        s.Reset(8, 8, Color32(0, 0, 0, 255));
        render::Painter p(s);
        for (const auto& polygon : c.polygons)
            p.FillConvex(polygon.data(), static_cast<int>(polygon.size()), Color(1, 1, 1, 0.5f));
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                EXPECT_TRUE(s.At(x, y).r == 0 || s.At(x, y).r == 128) << c.what << " at " << x << ", " << y;
        for (auto [x, y] : c.drawn)
            EXPECT_EQ(s.At(x, y).r, 128) << c.what << " at " << x << ", " << y;
        for (auto [x, y] : c.left)
            EXPECT_EQ(s.At(x, y).r, 0) << c.what << " at " << x << ", " << y;
    }
}

// ---- the particle simulation and the golden scenes

class WorldDrawingTest : public DrawingFixture {
protected:
    void TearDown() override {
        render::WorldRenderer::SortingLayers({"Default"});
        DrawingFixture::TearDown();
    }
};

TEST_F(WorldDrawingTest, ParticlesFollowTheirSeedAgeAndStayWithinTheirLimit) {
    auto make = [](uint32_t seed) {
        auto* p = GameObject::Create("Sparks")->AddComponent<ParticleSystem>();
        p->playOnAwake = false;
        p->randomSeed = seed;
        p->emissionRate = 100;
        p->startLifetime = 0.25f;
        p->Play(false);
        return p;
    };
    ParticleSystem* a = make(7);
    ParticleSystem* b = make(7);
    ParticleSystem* other = make(8);
    for (int i = 0; i < 10; ++i)
        for (ParticleSystem* p : {a, b, other})
            p->Simulate(0.02f);
    ASSERT_EQ(a->Particles().size(), 20u) << "0.2 s at 100 a second, none old enough to die";
    ASSERT_EQ(b->Particles().size(), a->Particles().size());
    bool differs = false;
    for (size_t i = 0; i < a->Particles().size(); ++i) {
        EXPECT_EQ(a->Particles()[i].position, b->Particles()[i].position) << i;
        differs |= !(a->Particles()[i].position == other->Particles()[i].position);
    }
    EXPECT_TRUE(differs) << "another seed, other directions";
    const float speed = std::hypot(a->Particles()[0].velocity.x, a->Particles()[0].velocity.y);
    EXPECT_NEAR(speed, a->startSpeed, 1e-4);

    // Past a lifetime only the particles younger than it live (13 steps' worth); stopped, the last ones age
    // out.
    for (int i = 0; i < 10; ++i)
        a->Simulate(0.02f);
    EXPECT_EQ(a->Particles().size(), 26u);
    a->Stop(false);
    a->Simulate(0.1f);
    EXPECT_LT(a->Particles().size(), 26u);
    a->Simulate(0.2f);
    EXPECT_TRUE(a->Particles().empty());

    // The limit caps what lives; a step that is not finite changes nothing.
    b->maxParticles = 5;
    b->Clear();
    b->Simulate(0.2f);
    EXPECT_EQ(b->Particles().size(), 5u);
    b->Simulate(NAN);
    EXPECT_EQ(b->Particles()[0].age, 0.0f);
}

// A 4 x 4 picture, each texel its own colour: red grows to the right, green upwards, blue 200 (the top
// right texel half transparent).
Texture2D* Checker() {
    auto* t = NewAsset<Texture2D>(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            t->SetPixel(
                x, y, Color32(uint8_t(60 * x + 40), uint8_t(60 * y + 40), 200, x == 3 && y == 3 ? 128 : 255));
    return t;
}

// Orthographic, looking down +z from z -10: 2.4 units half height, so 10 pixels a unit on a 48-pixel screen.
Camera* WorldCamera(const std::string& name, Vec3 position, float size, Color background) {
    Camera* c = GameObject::Create(name)->AddComponent<Camera>();
    c->orthographic = true;
    c->orthographicSize = size;
    c->clearFlags = CameraClearFlags::SolidColor;
    c->backgroundColor = background;
    c->GetTransform().Position(position);
    return c;
}

SpriteRenderer* SpriteAt(const std::string& name, Sprite* sprite, Vec2 at, int order,
                         Color colour = Color::White()) {
    auto* r = GameObject::Create(name)->AddComponent<SpriteRenderer>();
    r->sprite = sprite;
    r->sortingOrder = order;
    r->color = colour;
    r->GetTransform().Position({at.x, at.y, 0});
    return r;
}

// The whole checker as a 16-pixel sprite (2.5 texels a unit): one sprite under a half-transparent one, a
// mirrored one tinted on the layer "Front" (drawn over the default layer whatever its order), one hanging off
// the right edge; an inset camera (depth 1, the top right corner) showing the first sprite larger.
void WorldSprites() {
    render::WorldRenderer::SortingLayers({"Default", "Front"});
    WorldCamera("Main", {0, 0, -10}, 2.4f, {0.1f, 0.12f, 0.2f, 1});
    Camera* inset = WorldCamera("Inset", {-1.5f, 0.5f, -10}, 1, {0.3f, 0.3f, 0.3f, 1});
    inset->depth = 1;
    inset->rect = {0.7f, 0.65f, 0.3f, 0.35f};
    Texture2D* checker = Checker();
    Sprite* sprite = NewAsset<Sprite>(checker, Rect(0, 0, 4, 4), Vec2{0.5f, 0.5f}, 2.5f);
    SpriteAt("Back", sprite, {-1.5f, 0.5f}, 0);
    SpriteAt("Over", sprite, {-0.8f, -0.2f}, 1, {1, 1, 1, 0.5f});
    SpriteRenderer* flipped = SpriteAt("Flipped", sprite, {-0.6f, 0.9f}, -5, {1, 0.6f, 0.6f, 1});
    flipped->flipX = true;
    flipped->sortingLayerName = "Front";
    // The lower left quarter of the picture, pivot at its bottom left corner.
    SpriteAt("Edge", NewAsset<Sprite>(checker, Rect(0, 0, 2, 2), Vec2{0, 0}, 1), {2.6f, -1.9f}, 0);
}

// A zig-zag line narrowing from red to yellow, a short white line in its object's own space under a moved
// object, and a particle system (seed 7) 24 frames after it started, its particles falling.
void LinesAndParticles() {
    WorldCamera("Main", {0, 0, -10}, 2.4f, {0.1f, 0.12f, 0.2f, 1});
    auto* line = GameObject::Create("Zigzag")->AddComponent<LineRenderer>();
    line->positions = {{-2.8f, -1.8f, 0}, {-1, 1.5f, 0}, {0.5f, -1, 0}, {2.8f, 1.8f, 0}};
    line->startWidth = 0.5f;
    line->endWidth = 0.15f;
    line->startColor = {1, 0, 0, 1};
    line->endColor = {1, 1, 0, 1};
    auto* local = GameObject::Create("Local")->AddComponent<LineRenderer>();
    local->GetTransform().Position({-2, 1.6f, 0});
    local->positions = {{-0.5f, 0, 0}, {0.5f, 0, 0}};
    local->useWorldSpace = false;
    local->startWidth = local->endWidth = 0.2f;
    GameObject* sparks = GameObject::Create("Sparks");
    sparks->GetTransform().Position({1.5f, -0.5f, 0});
    auto* system = sparks->AddComponent<ParticleSystem>();
    system->randomSeed = 7;
    system->emissionRate = 30;
    system->startSpeed = 3;
    system->startLifetime = 0.5f;
    system->startSize = 0.25f;
    system->startColor = {0.3f, 0.9f, 1, 0.7f};
    system->gravity = 2;
    sparks->AddComponent<ParticleSystemRenderer>()->sortingOrder = 1;
}

struct WorldScene {
    const char* name;
    std::function<void()> build;
    int frames;
};
const WorldScene kWorldScenes[] = {
    {"world_sprites", WorldSprites, 1},
    {"lines_and_particles", LinesAndParticles, 24},
};

TEST_F(WorldDrawingTest, ScenesMatchTheirGoldenPictures) {
    for (const WorldScene& scene : kWorldScenes) {
        SCOPED_TRACE(scene.name);
        Restart(64, 48);
        scene.build();
        EXPECT_TRUE(goldentest::MatchesGolden(scene.name, Frame(scene.frames)));
    }
}

TEST_F(WorldDrawingTest, GoldensCatchAChangedColourAMovedSpriteAChangedOrderAndARemovedThing) {
    struct Change {
        const char* what;
        std::function<void()> apply;
        const WorldScene* scene = &kWorldScenes[0];
    };
    auto sprite = [](const char* name) { return scene::Find(name)->GetComponent<SpriteRenderer>(); };
    auto line = [] { return scene::Find("Zigzag")->GetComponent<LineRenderer>(); };
    const WorldScene* lines = &kWorldScenes[1];
    const Change changes[] = {
        {"a sprite's colour",
         [&] {
             sprite("Over")->color = {1, 1, 1, 0.6f};
         }},
        {"a sprite moved by one pixel",
         [&] {
             sprite("Back")->GetTransform().Position({-1.4f, 0.5f, 0});
         }},
        {"a sorting order", [&] { sprite("Over")->sortingOrder = -1; }},
        {"the sorting layers' order",
         [] {
             render::WorldRenderer::SortingLayers({"Front", "Default"});
         }},
        {"a flip", [&] { sprite("Flipped")->flipX = false; }},
        {"the sprite partly outside removed", [&] { sprite("Edge")->Enabled(false); }},
        {"the inset camera's size",
         [] { scene::Find("Inset")->GetComponent<Camera>()->orthographicSize = 1.2f; }},
        {"a line's colour",
         [&] {
             line()->endColor = {1, 0.9f, 0, 1};
         },
         lines},
        {"a line's width", [&] { line()->startWidth = 0.6f; }, lines},
        {"the particles' seed",
         [] {
             auto* p = scene::Find("Sparks")->GetComponent<ParticleSystem>();
             p->Stop(false);
             p->Clear();
             p->randomSeed = 8;
             p->Play(false);
         },
         lines},
        {"the particles removed",
         [] { scene::Find("Sparks")->GetComponent<ParticleSystemRenderer>()->Enabled(false); }, lines},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        const goldentest::Picture expected = Golden(change.scene->name);
        Restart(64, 48);
        change.scene->build();
        ASSERT_EQ(goldentest::CountDifferences(Frame(change.scene->frames), expected, 2), 0) << "as built";
        change.apply();
        EXPECT_GT(goldentest::CountDifferences(Frame(change.scene->frames), expected, 2), 0);
    }
}

// Once the particles have reached their steady number, drawing the world adds no allocation to a frame: the
// sorted list and the painter are kept from frame to frame (the frame of a bare camera is the measure).
TEST_F(WorldDrawingTest, ASteadyWorldFrameAllocatesNothingMore) {
    auto allocations = [&] {
        player->RunFrames(120, drawingtest::kDt);
        const uint64_t before = testkit::AllocationCounter::ThisThread();
        player->RunFrames(10, drawingtest::kDt);
        return testkit::AllocationCounter::ThisThread() - before;
    };
    WorldCamera("Bare", {0, 0, -10}, 2.4f, {0, 0, 0, 1});
    const uint64_t bare = allocations();
    Restart(64, 48);
    WorldSprites();
    LinesAndParticles();
    EXPECT_EQ(allocations(), bare);
}

}  // namespace
