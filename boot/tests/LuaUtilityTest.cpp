// The Lua helpers from C++: the settings map, platform tests, transform shortcuts and measures, the polygon
// test, animator queries, point conversions, random points and navigation, save files and the log upload's
// file selection against the loopback log service.
#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "boot/luahost/LuaUtility.h"
#include "boot/tests/LuaHelpersFixture.h"
#include "engine/Errors.h"
#include "engine/Random.h"
#include "engine/gfx/Renderer.h"
#include "engine/input/Input.h"
#include "engine/io/Files.h"
#include "engine/text/Text.h"
#include "framework/Secrets.h"

using engine::Vec3;
using VAvivozozo::LuaUtility;

namespace luahelperstest {
namespace {

constexpr float kTol = 1e-4f;

// Comparing each component on its own makes a failure name the axis that is off.
void ExpectNear(Vec3 a, Vec3 b, float tol = kTol) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// Byte strings are compared as hex so that a failed test prints something readable.
std::string Hex(engine::ByteView b) {
    return engine::text::HexLower(b);
}

using LuaUtilityTest = LuaHelpersTest;

// ---- settings and platform

TEST_F(LuaUtilityTest, SettingsMapGivesTheLastValueAndTheEmptyTextForUnsetKeys) {
    // An unset key cannot be told from a key set to the empty text; both read as "".
    EXPECT_EQ(LuaUtility::GetSetting("level_id"), "");
    LuaUtility::SetSetting("level_id", "12");
    LuaUtility::SetSetting("level_type", "1");
    LuaUtility::SetSetting("level_id", "27");
    EXPECT_EQ(LuaUtility::GetSetting("level_id"), "27");
    EXPECT_EQ(LuaUtility::GetSetting("level_type"), "1");
    // The empty key is stored and read like any other.
    LuaUtility::SetSetting("", "empty key");
    EXPECT_EQ(LuaUtility::GetSetting(""), "empty key");
    // Never persisted: a new process (reset) starts empty, and nothing was written to the data folder.
    LuaUtility::ResetForTest();
    EXPECT_EQ(LuaUtility::GetSetting("level_id"), "");
    // The search goes through the subfolders too, so a settings file written anywhere in the data
    // folder would show up.
    EXPECT_TRUE(engine::files::ListFiles(engine::Device().persistentDataPath, "*", true).empty());
}

// Among these platforms the editor test is true for the Windows editor alone. The phone tests do
// not look at the platform at all: even with IPhonePlayer set, IsIphone is false and IsAndroid is
// true.
TEST_F(LuaUtilityTest, PlatformTests) {
    struct Case {
        engine::PlatformKind platform;
        bool editor;
    } cases[] = {{engine::PlatformKind::Android, false},     {engine::PlatformKind::WindowsEditor, true},
                 {engine::PlatformKind::LinuxEditor, false}, {engine::PlatformKind::OSXEditor, false},
                 {engine::PlatformKind::LinuxPlayer, false}, {engine::PlatformKind::IPhonePlayer, false}};
    for (const Case& c : cases) {
        engine::Device().platform = c.platform;
        EXPECT_EQ(LuaUtility::IsEditor(), c.editor) << engine::PlatformName(c.platform);
        EXPECT_TRUE(LuaUtility::IsMobilePhone());
        EXPECT_FALSE(LuaUtility::IsIphone());
        EXPECT_TRUE(LuaUtility::IsAndroid());
    }
    // The flag is read at each call, so a change on the device facts shows at once.
    engine::Device().debugBuild = true;
    EXPECT_TRUE(LuaUtility::IsDevelopmentBuild());
    engine::Device().debugBuild = false;
    EXPECT_FALSE(LuaUtility::IsDevelopmentBuild());
}

// ---- transforms

TEST_F(LuaUtilityTest, ObjectShortcutsWriteWorldAndLocalPlacement) {
    engine::GameObject* parent = engine::GameObject::Create("Parent");
    // The parent's offset makes world and local placement differ, so a helper that wrote the wrong
    // one would be caught: world x 1 must read as local x 1 - 10 = -9.
    parent->GetTransform().Position({10, 0, 0});
    engine::GameObject* child = engine::GameObject::Create("Child", parent);

    LuaUtility::SetGameObjectPositionByFloat(*child, 1, 2, 3);
    ExpectNear(child->GetTransform().Position(), {1, 2, 3});
    ExpectNear(child->GetTransform().LocalPosition(), {-9, 2, 3});
    LuaUtility::SetGameObjectPosition(*child, {4, 5, 6});
    ExpectNear(child->GetTransform().Position(), {4, 5, 6});
    LuaUtility::SetGameObjectLocalPositionByFloat(*child, 1, 0, 0);
    ExpectNear(child->GetTransform().Position(), {11, 0, 0});
    LuaUtility::SetGameObjectLocalPosition(*child, {0, 1, 0});
    ExpectNear(child->GetTransform().Position(), {10, 1, 0});
    LuaUtility::SetGameObjectLocalScaleByFloat(*child, 2, 3, 4);
    ExpectNear(child->GetTransform().LocalScale(), {2, 3, 4});
    LuaUtility::SetGameObjectLocalScale(*child, {1, 1, 2});
    ExpectNear(child->GetTransform().LocalScale(), {1, 1, 2});
    // Angles are in degrees, and +90 about y turns +z into +x. The parent is not rotated, so local
    // and world directions agree here.
    LuaUtility::SetGameObjectLocalEulerAnglesByFloat(*child, 0, 90, 0);
    ExpectNear(child->GetTransform().Forward(), {1, 0, 0});
    LuaUtility::SetGameObjectLocalEulerAngles(*child, {0, 180, 0});
    ExpectNear(child->GetTransform().Forward(), {0, 0, -1});

    // The same checks for the helpers that take a transform instead of an object, on the same
    // child and so still below the parent at x 10.
    engine::Transform& t = child->GetTransform();
    LuaUtility::SetTransformPosition(t, {7, 7, 7});
    ExpectNear(t.Position(), {7, 7, 7});
    LuaUtility::SetTransformLocalPosition(t, {0, 0, 1});
    ExpectNear(t.Position(), {10, 0, 1});
    LuaUtility::SetTransformLocalRotation(t, 0, -90, 0);
    ExpectNear(t.Forward(), {-1, 0, 0});
    // GetPosition reads the world position: local (0, 0, 1) under the parent comes out as (10, 0,
    // 1).
    LuaUtility::Point3 p = LuaUtility::GetPosition(t);
    ExpectNear({p.x, p.y, p.z}, {10, 0, 1});
}

TEST_F(LuaUtilityTest, SetGameObjectParentKeepsTheWorldPlacement) {
    engine::GameObject* a = engine::GameObject::Create("A");
    a->GetTransform().Position({5, 0, 0});
    // The parent is both moved and turned. If the local values were kept instead, B would end at
    // (8, 2, -1) facing +x.
    a->GetTransform().EulerAngles({0, 90, 0});
    engine::GameObject* b = engine::GameObject::Create("B");
    b->GetTransform().Position({1, 2, 3});
    // The first argument is the object that moves in the tree, the second its new parent.
    LuaUtility::SetGameObjectParent(*b, *a);
    EXPECT_EQ(b->Parent(), a);
    ExpectNear(b->GetTransform().Position(), {1, 2, 3});
    ExpectNear(b->GetTransform().Forward(), {0, 0, 1});
}

TEST_F(LuaUtilityTest, MovingAndTurningFollowTheTransformsForward) {
    engine::Transform& t = engine::GameObject::Create("Walker")->GetTransform();
    LuaUtility::TransformMoveForward(t, 2);
    ExpectNear(t.Position(), {0, 0, 2});
    LuaUtility::RotateSelfAngle(t, 90);  // +90 about +y turns (0, 0, 1) into (1, 0, 0)
    ExpectNear(t.Forward(), {1, 0, 0});
    // The step follows the new forward, so x grows by 3 while z stays at the 2 reached before the
    // turn.
    LuaUtility::TransformMoveForward(t, 3);
    ExpectNear(t.Position(), {3, 0, 2});

    // Facing a point: an upright transform at the origin facing +z turned toward (1, 0, 0) faces it, and the
    // point's direction is then straight ahead.
    engine::Transform& u = engine::GameObject::Create("Turner")->GetTransform();
    // The angle comes without a sign and the side separately: dir is 1 for a point on the right
    // and -1 for one on the left.
    LuaUtility::AngleDir before = LuaUtility::PointInTransformDir(u, {1, 0, 0});
    EXPECT_NEAR(before.angle, 90, kTol);
    EXPECT_EQ(before.dir, 1);
    EXPECT_EQ(LuaUtility::PointInTransformDir(u, {-1, 0, 0}).dir, -1);
    LuaUtility::RotateToForwardByPosition(u, {1, 0, 0});
    ExpectNear(u.Forward(), {1, 0, 0});
    // Seen from the origin the point lies at -z once its height of 5 is dropped. Had the height
    // counted, the forward would tilt upward.
    LuaUtility::RotateToForwardByPosition(u, {0, 5, -4});  // the height does not matter for an upright turn
    ExpectNear(u.Forward(), {0, 0, -1});
    EXPECT_NEAR(LuaUtility::PointInTransformDir(u, {0, 0, -3}).angle, 0, 1e-2f);
}

// The turn is about the transform's own up axis, so a tilted transform turns in its own plane: its forward
// becomes the right vector it had (the world's up would have been the axis under the other reading).
TEST_F(LuaUtilityTest, RotateSelfAngleTurnsATiltedTransformAboutItsOwnUp) {
    engine::Transform& t = engine::GameObject::Create("Tilted")->GetTransform();
    // A roll of 90 degrees puts up at (-1, 0, 0) and right at (0, 1, 0). A turn about the
    // transform's own up then gives forward (0, 1, 0), while a turn about the world's up would
    // give (1, 0, 0).
    t.LocalEulerAngles({0, 0, 90});
    // Up and right are kept from before the turn, since the transform gives new values afterwards.
    Vec3 up = t.Up();
    Vec3 right = t.Right();
    LuaUtility::RotateSelfAngle(t, 90);
    ExpectNear(t.Forward(), right);
    ExpectNear(t.Up(), up);
}

TEST_F(LuaUtilityTest, LayersOnTheObjectOrTheWholeTreeIncludingInactiveObjects) {
    engine::GameObject* root = engine::GameObject::Create("Root");
    engine::GameObject* child = engine::GameObject::Create("Child", root);
    engine::GameObject* hidden = engine::GameObject::Create("Hidden", child);
    // An inactive object is easily missed by a walk over the tree, so it stands at the deepest
    // level.
    hidden->SetActive(false);

    // With the last argument false only the object itself changes, and the child keeps layer 0.
    LuaUtility::SetLayer(*root, "UI", false);
    EXPECT_EQ(root->Layer(), 5);
    EXPECT_EQ(child->Layer(), 0);
    LuaUtility::SetLayer(*root, "Water", true);
    EXPECT_EQ(root->Layer(), 4);
    EXPECT_EQ(child->Layer(), 4);
    EXPECT_EQ(hidden->Layer(), 4);
    try {
        // The name must be resolved before any object is written. Otherwise the failure would
        // leave part of the tree on another layer than the 4 set above.
        LuaUtility::SetLayer(*root, "Lava", true);
        ADD_FAILURE() << "an unknown layer was accepted";
    } catch (const engine::ArgumentError& e) {
        EXPECT_STREQ(e.what(), "SetLayer: no layer is named 'Lava'");
    }
    EXPECT_EQ(hidden->Layer(), 4) << "nothing changes for an unknown layer";
}

TEST_F(LuaUtilityTest, SortingReachesEveryRendererBelowIncludingInactiveOnes) {
    engine::GameObject* root = engine::GameObject::Create("Effect");
    auto* own = root->AddComponent<engine::SpriteRenderer>();
    engine::GameObject* off = engine::GameObject::Create("Off", root);
    off->SetActive(false);
    // The renderer's own object is active, but its parent is not. The search must therefore go
    // below inactive objects and not merely include them.
    auto* mesh = engine::GameObject::Create("Deep", off)->AddComponent<engine::MeshRenderer>();
    engine::GameObject* other = engine::GameObject::Create("Other");
    // A renderer outside the tree must keep its defaults, which shows that the search starts at
    // the given object and not at the scene.
    auto* outside = other->AddComponent<engine::MeshRenderer>();

    LuaUtility::SetSorting(*root, "Effects", 7);
    // The two renderers differ in type, and a braced list needs one common type, hence the casts
    // to the base.
    for (engine::Renderer* r : {static_cast<engine::Renderer*>(own), static_cast<engine::Renderer*>(mesh)}) {
        EXPECT_EQ(r->sortingLayerName, "Effects");
        EXPECT_EQ(r->sortingOrder, 7);
    }
    EXPECT_EQ(outside->sortingLayerName, "Default");
    EXPECT_EQ(outside->sortingOrder, 0);
}

// ---- measures

TEST_F(LuaUtilityTest, SignedAngleTakesItsSignFromTheVerticalOfTheCrossProduct) {
    // For (0, 0, 1) and (1, 0, 0) the cross product is (0, 1, 0), so the angle is +90; swapping
    // the two makes y negative and gives -90. Opposite vectors have a zero cross product and stay
    // at +180, and a zero vector gives 0 instead of NaN.
    struct Case {
        Vec3 a, b;
        float angle;
    } cases[] = {
        {{0, 0, 1}, {1, 0, 0}, 90},   {{1, 0, 0}, {0, 0, 1}, -90}, {{0, 0, 1}, {0, 0, -1}, 180},
        {{0, 0, 1}, {0, 0, 2}, 0},    {{0, 0, 1}, {0, 0, 0}, 0},   {{0, 0, 1}, {1, 0, 1}, 45},
        {{0, 0, 1}, {-1, 0, 1}, -45}, {{0, 1, 0}, {1, 0, 0}, 90},  // cross (0, 0, -1): y is 0, so not negated
    };
    for (const Case& c : cases)
        EXPECT_NEAR(LuaUtility::SignedAngle(c.a, c.b), c.angle, kTol)
            << c.a.x << "," << c.a.y << "," << c.a.z << " / " << c.b.x << "," << c.b.y << "," << c.b.z;
}

TEST_F(LuaUtilityTest, DistancesLookRotationAndInterpolation) {
    engine::Transform& a = engine::GameObject::Create("A")->GetTransform();
    engine::Transform& b = engine::GameObject::Create("B")->GetTransform();
    // B stays at the origin, so the distance is that of a 3-4-5 triangle, and the direction from B
    // to A is (0.6, 0, 0.8).
    a.Position({3, 0, 4});
    EXPECT_NEAR(LuaUtility::Distance(a, b), 5, kTol);
    EXPECT_NEAR(LuaUtility::Distance(a, Vec3{3, 1, 4}), 1, kTol);
    EXPECT_NEAR(LuaUtility::DistanceVector3({1, 1, 1}, {1, 1, 3}), 2, kTol);

    // From the second toward the first.
    ExpectNear(LuaUtility::LookRotation(a, b) * Vec3::Forward(), Vec3{3, 0, 4} / 5);
    ExpectNear(LuaUtility::LookRotation(b, a) * Vec3::Forward(), Vec3{-3, 0, -4} / 5);
    ExpectNear(LuaUtility::LookRotation(a, b) * Vec3::Up(), {0, 1, 0});
    // Two transforms in one place leave no direction to look along; the result is then the
    // identity.
    EXPECT_EQ(LuaUtility::LookRotation(a, a), engine::Quat::Identity());

    // Interpolation at 0, 0.5 and 1 (where linear and spherical interpolation agree), clamped outside.
    engine::Quat target = engine::Quat::Euler(0, 90, 0);
    // B was never turned, so the interpolation starts from the identity, which faces +z.
    ExpectNear(LuaUtility::Lerp(b, target, 0) * Vec3::Forward(), {0, 0, 1});
    // Halfway to a turn of 90 degrees is 45 degrees, hence the direction (1, 0, 1) scaled to
    // length 1.
    ExpectNear(LuaUtility::Lerp(b, target, 0.5f) * Vec3::Forward(), Vec3{1, 0, 1}.Normalized());
    ExpectNear(LuaUtility::Lerp(b, target, 1) * Vec3::Forward(), {1, 0, 0});
    ExpectNear(LuaUtility::Lerp(b, target, 7) * Vec3::Forward(), {1, 0, 0});
    ExpectNear(LuaUtility::Lerp(b, target, -1) * Vec3::Forward(), {0, 0, 1});
    // The shorter arc: the same rotation with all signs flipped interpolates the same way.
    engine::Quat flipped{-target.x, -target.y, -target.z, -target.w};
    // Taking the signs as they come would follow the long way round, -270 degrees, and halfway
    // along it the result would face (-1, 0, -1), exactly opposite.
    ExpectNear(LuaUtility::Lerp(b, flipped, 0.5f) * Vec3::Forward(), Vec3{1, 0, 1}.Normalized());
}

TEST(LuaUtilityPolygon, EvenOddRuleOnTheHorizontalPlane) {
    // The first vertex is not repeated at the end. The edge from the last vertex back to the first
    // belongs to the polygon and has to be tested as well.
    const std::vector<Vec3> square{{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}};
    // A concave "U": the notch between x 1 and 2 from z 1 up is outside.
    const std::vector<Vec3> u{{0, 0, 0}, {3, 0, 0}, {3, 0, 3}, {2, 0, 3},
                              {2, 0, 1}, {1, 0, 1}, {1, 0, 3}, {0, 0, 3}};
    // Every ordering comparison with NaN is false, so such a point crosses no edge and counts as
    // outside.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Inside means an odd number of edges between the point and the far side. Going right from
    // (1.5, 2), the notch of the U meets the edges at x 2 and x 3, which is even and so outside;
    // from (0.5, 2) the left arm meets x 1, 2 and 3. Two vertices give the same edge twice, which
    // is even again.
    struct Case {
        const char* what;
        std::vector<Vec3> polygon;
        Vec3 p;
        bool inside;
    } cases[] = {
        {"centre of the square", square, {0.5f, 0, 0.5f}, true},
        {"right of the square", square, {1.5f, 0, 0.5f}, false},
        {"y is ignored", square, {0.5f, 99, 0.5f}, true},
        {"above the square on z", square, {0.5f, 0, 1.5f}, false},
        {"left of the square", square, {-0.5f, 0, 0.5f}, false},
        {"the square clockwise", {square.rbegin(), square.rend()}, {0.5f, 0, 0.5f}, true},
        {"in the U's left arm", u, {0.5f, 0, 2}, true},
        {"in the U's notch", u, {1.5f, 0, 2}, false},
        {"in the U's base", u, {1.5f, 0, 0.5f}, true},
        {"triangle", {{0, 0, 0}, {4, 0, 0}, {0, 0, 4}}, {1, 0, 1}, true},
        {"outside the triangle's slope", {{0, 0, 0}, {4, 0, 0}, {0, 0, 4}}, {3, 0, 3}, false},
        {"no vertices", {}, {0, 0, 0}, false},
        {"one vertex", {{0, 0, 0}}, {-1, 0, 0}, false},
        {"two vertices: a degenerate edge pair", {{0, 0, -1}, {0, 0, 1}}, {-1, 0, 0}, false},
        {"a NaN point", square, {nan, 0, nan}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LuaUtility::CheckInPolygon(c.polygon, c.p), c.inside) << c.what;
}

// ---- animator and agent

TEST_F(LuaUtilityTest, AnimatorQueriesReadLayerZero) {
    // 32 frames of 1/64 second are exactly 0.5 s in binary, so no rounding builds up over the
    // frames.
    player.RunFrames(32, 1.0 / 64);  // half a second of "Idle"
    EXPECT_EQ(LuaUtility::GetAnimatorStateShortNameHash(*animator), engine::Animator::StringToHash("Idle"));
    EXPECT_NEAR(LuaUtility::GetAnimatorStateNormalizedTime(*animator), 0.5f, 1e-3f);
    LuaUtility::StateTime now = LuaUtility::GetAnimatorState_SN_NT(*animator);
    EXPECT_EQ(now.hash, engine::Animator::StringToHash("Idle"));
    EXPECT_NEAR(now.normalizedTime, 0.5f, 1e-3f);
    // A hash of 0 stands for the absence of a next state, so callers can test for it before
    // reading the next state's time.
    EXPECT_EQ(LuaUtility::GetAnimatorNextStateHash(*animator), 0) << "no transition yet";

    // The transition length is a share of the current state, so 0.5 of a one-second clip gives 0.5
    // s. The 16 frames below cover 0.25 s and stop in the middle, while there still is a next
    // state to query.
    animator->CrossFade("Run", 0.5f);  // over half of Idle's second
    player.RunFrames(16, 1.0 / 64);
    EXPECT_EQ(LuaUtility::GetAnimatorNextStateHash(*animator), engine::Animator::StringToHash("Run"));
    LuaUtility::StateTime next = LuaUtility::GetAnimatorNextState_SN_NT(*animator);
    EXPECT_EQ(next.hash, engine::Animator::StringToHash("Run"));
    EXPECT_NEAR(next.normalizedTime, 0.5f, 1e-3f);  // 0.25 s of a 0.5 s clip
    EXPECT_NEAR(LuaUtility::GetAnimatorNextStateNormalizedTime(*animator), 0.5f, 1e-3f);

    // Parameters can be asked for by name or by hash, and the two overloads must agree on what
    // counts as present.
    EXPECT_TRUE(LuaUtility::AnimatorContainsParameter(*animator, "Speed"));
    EXPECT_FALSE(LuaUtility::AnimatorContainsParameter(*animator, "speed")) << "names match exactly";
    EXPECT_TRUE(LuaUtility::AnimatorContainsParameter(*animator, engine::Animator::StringToHash("Jump")));
    EXPECT_FALSE(LuaUtility::AnimatorContainsParameter(*animator, engine::Animator::StringToHash("Fly")));
}

TEST_F(LuaUtilityTest, AnimatorSpeedFollowsTheAgentsVelocity) {
    // The animator speed is the length of the velocity, here 5 from 3 and 4. A standing agent sets
    // it to 0, which freezes the animation.
    agent->Velocity({3, 0, 4});
    LuaUtility::SetAnimatorSpeedByAgentVelocity(*animator, *agent);
    EXPECT_FLOAT_EQ(animator->Speed(), 5);
    agent->Velocity({});
    LuaUtility::SetAnimatorSpeedByAgentVelocity(*animator, *agent);
    EXPECT_FLOAT_EQ(animator->Speed(), 0);
}

// ---- input and conversions

TEST_F(LuaUtilityTest, WorldToUIPointGoesThroughTheMainCameraAndTheUICanvas) {
    // The main camera shows (1, 2, 0) 76.8 and 153.6 pixels right of and above the centre; the camera canvas
    // maps pixels to its units one to one, centred.
    engine::Vec2 local = LuaUtility::WorldToUIPoint({1, 2, 0});
    EXPECT_NEAR(local.x, kPixelsPerUnit, 1e-2f);
    EXPECT_NEAR(local.y, 2 * kPixelsPerUnit, 1e-2f);
    // The call has looked up both objects and left them in static handles, which later calls use
    // again.
    EXPECT_EQ(LuaUtility::uiCamera.get(), uiCamera);
    EXPECT_EQ(LuaUtility::uiRoot.get(), uiRoot);

    // A destroyed UI camera is looked up again: a new "UICamera" takes its place.
    engine::GameObject* old = &uiCamera->Owner();
    // The camera has to be gone at once, before the new object of the same name is made; otherwise
    // the lookup could still meet the old one.
    engine::DestroyImmediate(old);
    engine::GameObject* fresh = engine::GameObject::Create("UICamera");
    fresh->GetTransform().Position({1000, 0, -10});
    auto* freshCamera = fresh->AddComponent<engine::Camera>();
    freshCamera->orthographic = true;
    // The returned point does not matter here; the call is made because the lookup happens inside
    // it.
    LuaUtility::WorldToUIPoint({0, 0, 0});
    EXPECT_EQ(LuaUtility::uiCamera.get(), freshCamera);
}

TEST_F(LuaUtilityTest, WorldToUIPointWithoutItsObjectsLogsAndGivesZero) {
    // Each missing object must give the zero point and exactly one error line that names it. The
    // log is cleared first so that the previous step's line is not counted.
    auto expectMissing = [this](const char* missing) {
        log.Clear();
        EXPECT_EQ(LuaUtility::WorldToUIPoint({1, 2, 0}), engine::Vec2(0, 0));
        auto errors = log.Messages(engine::log::Type::Error);
        // The size is asserted because the next line reads the first element; on failure only this
        // lambda is left.
        ASSERT_EQ(errors.size(), 1u) << missing;
        EXPECT_NE(errors[0].find(missing), std::string::npos) << errors[0];
    };
    mainCamera->Owner().Tag("Untagged");
    expectMissing("no main camera");
    // The tag is put back so that the next step misses the UI root and nothing else.
    mainCamera->Owner().Tag("MainCamera");
    engine::DestroyImmediate(&uiRoot->Owner());
    expectMissing("\"UIRoot\"");
    // Now both UI objects are missing, and the one error has to name the camera, so the camera is
    // checked before the root.
    engine::DestroyImmediate(&uiCamera->Owner());
    expectMissing("\"UICamera\"");
}

TEST_F(LuaUtilityTest, RectangleConversionsAndScrollDelta) {
    // The UI camera's canvas: the screen centre is the rectangle's centre, and back again.
    LuaUtility::LocalPointResult local =
        LuaUtility::RectTransScreenPointToLocalPointInRectangle(*uiRoot, {783, 434}, uiCamera);
    // The screen centre is (683, 384), so the point (783, 434) lies 100 right of it and 50 above
    // it.
    EXPECT_TRUE(local.success);
    EXPECT_NEAR(local.x, 100, 1e-2f);
    EXPECT_NEAR(local.y, 50, 1e-2f);
    LuaUtility::WorldPointResult world =
        LuaUtility::RectTransScreenPointToWorldPointInRectangle(*uiRoot, {783, 434}, uiCamera);
    EXPECT_TRUE(world.success);
    // The world point goes back through the same camera and must land on the pixel it came from,
    // which checks the two conversions against each other.
    LuaUtility::Point2 back =
        LuaUtility::RectTransformWorldToScreenPoint(uiCamera, {world.x, world.y, world.z});
    EXPECT_NEAR(back.x, 783, 1e-2f);
    EXPECT_NEAR(back.y, 434, 1e-2f);
    // No camera: the overlay, where world x and y are screen pixels.
    LuaUtility::Point2 overlay = LuaUtility::RectTransformWorldToScreenPoint(nullptr, {12, 34, 56});
    EXPECT_FLOAT_EQ(overlay.x, 12);
    EXPECT_FLOAT_EQ(overlay.y, 34);

    // The scroll is fed in before a frame is stepped, because the helper reports the delta of the
    // current frame.
    engine::input::ScrollMouse({0.5f, -2});
    player.Step(1.0 / 64);
    LuaUtility::Point2 d = LuaUtility::GetInputMouseScrollDelta();
    EXPECT_FLOAT_EQ(d.x, 0.5f);
    EXPECT_FLOAT_EQ(d.y, -2);
    player.Step(1.0 / 64);
    EXPECT_FLOAT_EQ(LuaUtility::GetInputMouseScrollDelta().y, 0) << "the wheel lasts one frame";
}

// ---- random points and navigation

TEST_F(LuaUtilityTest, RandomPositionsStayInTheDiscOrTheBall) {
    // A fixed seed makes the same points come out on each run, so a failure can be repeated.
    engine::rnd::Seed(27);
    const Vec3 centre{5, 1, -2};
    for (int i = 0; i < 200; ++i) {
        Vec3 flat = LuaUtility::RandomPosition(centre, 3, true);
        // In the flat case the height must be exactly the centre's, so it is compared without a
        // tolerance.
        EXPECT_EQ(flat.y, centre.y);
        // The tolerance admits a point on the rim that rounding pushes just past the radius.
        EXPECT_LE(Vec3::Distance(flat, centre), 3 + kTol);
        Vec3 ball = LuaUtility::RandomPosition(centre, 3, false);
        EXPECT_LE(Vec3::Distance(ball, centre), 3 + kTol);
    }
    // Not all on one spot, and the ball leaves the plane.
    engine::rnd::Seed(27);
    Vec3 a = LuaUtility::RandomPosition(centre, 3, false);
    Vec3 b = LuaUtility::RandomPosition(centre, 3, false);
    EXPECT_NE(a, b);
    // One draw might fall on the centre's height by chance, so it is enough that one of twenty
    // leaves it.
    bool offPlane = false;
    for (int i = 0; i < 20; ++i)
        offPlane |= LuaUtility::RandomPosition(centre, 3, false).y != centre.y;
    EXPECT_TRUE(offPlane);
}

TEST_F(LuaUtilityTest, RandomNavMeshPositionFindsPointsOnTheMeshNearTheStart) {
    engine::rnd::Seed(5);
    // Both forms must give points at the floor's height. The ball draws points above and below the
    // floor, so the result has to be the place found on the mesh and not the point that was drawn.
    for (int i = 0; i < 50; ++i) {
        LuaUtility::NavPointResult r = LuaUtility::RandomNavMeshPosition(Vec3{5, 0, 5}, 2, true);
        ASSERT_TRUE(r.success);
        EXPECT_EQ(r.point.y, 0);
        // The distance from the start is checked for the flat form only; the ball's results are
        // held to the floor's height.
        EXPECT_LE(Vec3::Distance(r.point, {5, 0, 5}), 2 + kTol);
        LuaUtility::NavPointResult ball = LuaUtility::RandomNavMeshPosition(Vec3{5, 0, 5}, 1, false);
        ASSERT_TRUE(ball.success);
        EXPECT_EQ(ball.point.y, 0);
    }
    // From a transform: its world position.
    hero->GetTransform().Position({22, 3, 2});
    LuaUtility::NavPointResult onPlatform = LuaUtility::RandomNavMeshPosition(hero->GetTransform(), 1, true);
    ASSERT_TRUE(onPlatform.success);
    EXPECT_EQ(onPlatform.point.y, 3);
    // A search that succeeds must stay silent, even if some of its tries found nothing.
    EXPECT_TRUE(log.Messages(engine::log::Type::Error).empty());
}

TEST_F(LuaUtilityTest, RandomNavMeshPositionFailuresLogTheStartTheRangeAndTheFlag) {
    // The expected line fixes the format as well: coordinates with two decimals, the range in its
    // shortest form (2, 0, -1.5) and the flag as True or False.
    struct Case {
        const char* what;
        Vec3 start;
        float range;
        bool ignoreHeight;
        const char* line;
    } cases[] = {
        {"nothing within range",
         {50, 0, 50},
         2,
         true,
         "随机位置错误！！！起点：(50.00, 0.00, 50.00)  范围：2  是否忽略高度：True"},
        {"no range off the mesh",
         {5, 0.5f, 5},
         0,
         false,
         "随机位置错误！！！起点：(5.00, 0.50, 5.00)  范围：0  是否忽略高度：False"},
        {"negative range",
         {5, 0, 5},
         -1.5f,
         true,
         "随机位置错误！！！起点：(5.00, 0.00, 5.00)  范围：-1.5  是否忽略高度：True"},
        // Every sample lands on the floor 2.5 below the start's height: 20 tries without a height match.
        {"no height match",
         {5, 2.5f, 5},
         3,
         true,
         "随机位置错误！！！起点：(5.00, 2.50, 5.00)  范围：3  是否忽略高度：True"},
    };
    engine::rnd::Seed(9);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.Clear();
        LuaUtility::NavPointResult r = LuaUtility::RandomNavMeshPosition(c.start, c.range, c.ignoreHeight);
        EXPECT_FALSE(r.success);
        // The zero point is also a real place, so callers have to look at success and not at the
        // point.
        EXPECT_EQ(r.point, Vec3::Zero());
        // The whole list is compared, so a search that gives up after many tries still logs one
        // line and not one for each try.
        EXPECT_EQ(log.Messages(engine::log::Type::Error), std::vector<std::string>{c.line});
    }
}

TEST_F(LuaUtilityTest, CalculatePathDistanceSumsTheCornersOrGivesMinusOne) {
    // A way east of the floor that turns the corner (12, 8): a strip joined to the floor along x = 10, and a
    // corridor joined to the strip from (12, 8) to (12, 10).
    engine::NavMesh::AddPolygon({{10, 0, 0}, {10, 0, 10}, {12, 0, 10}, {12, 0, 8}});
    engine::NavMesh::AddPolygon({{12, 0, 8}, {12, 0, 10}, {20, 0, 10}, {20, 0, 8}});
    engine::NavMeshPath path;
    // Nothing stands between the two points, so the path has just its two ends and the length is 9
    // - 1 = 8.
    EXPECT_NEAR(LuaUtility::CalculatePathDistance({1, 0, 1}, {9, 0, 1}, path), 8, kTol);
    EXPECT_EQ(path.status, engine::NavMeshPathStatus::PathComplete);
    ASSERT_EQ(path.corners.size(), 2u);

    // The straight line to (19, 9) would pass x 12 at about z 5.9, below the corridor's edge at z
    // 8, so the path bends at (12, 8). The same path object is used again and must hold only the
    // new corners.
    float around = LuaUtility::CalculatePathDistance({1, 0, 1}, {19, 0, 9}, path);
    ASSERT_EQ(path.corners.size(), 3u);
    ExpectNear(path.corners[1], {12, 0, 8}, 1e-3f);
    // The legs are (11, 7) and (7, 1), about 13.04 + 7.07 = 20.11 in all.
    EXPECT_NEAR(around, std::sqrt(11.0f * 11 + 7 * 7) + std::sqrt(7.0f * 7 + 1), 1e-3f);

    struct Case {
        const char* what;
        Vec3 source, target;
    } cases[] = {
        // 0.2 above the floor: a path to the floor below exists, but the target is more than 0.1 off the
        // mesh.
        {"target off the mesh by more than 0.1", {1, 0, 1}, {5, 0.2f, 5}},
        {"source off the mesh", {5, 0.5f, 5}, {1, 0, 1}},
        {"target on a platform the floor does not reach", {1, 0, 1}, {22, 3, 2}},
    };
    // -1 cannot be a length, so callers can tell a failure from a path of length 0. A path that
    // gets only part of the way counts as a failure too.
    for (const Case& c : cases)
        EXPECT_EQ(LuaUtility::CalculatePathDistance(c.source, c.target, path), -1) << c.what;
    // Within 0.1 of the mesh counts as on it.
    EXPECT_NEAR(LuaUtility::CalculatePathDistance({1, 0.05f, 1}, {9, 0.05f, 1}, path), 8, kTol);
}

// ---- save files

TEST_F(LuaUtilityTest, SaveFilesHoldOnlyTheCipherTextOfTheDerivedKeyAndIV) {
    // The shipped salt, read from the settings file (never copied here).
    const std::vector<uint8_t> salt =
        *engine::text::Base64Decode(VAvivozozo::Secrets::Get(VAvivozozo::Secrets::kAesDefaultSalt));
    LuaUtility::SaveData("save/slot1.dat", "hello", std::string("password"));
    // The expected bytes come from a separate derivation through OpenSSL, so the test does not
    // compare the helper with itself.
    EXPECT_EQ(Hex(LuaUtility::CacheKey), Hex(OpenSslPbkdf2("password", salt, 32)));
    EXPECT_EQ(Hex(LuaUtility::CacheIV), Hex(OpenSslPbkdf2("password", salt, 16)));
    // PBKDF2 builds its output block by block, so with the same inputs the 16-byte result is the
    // start of the 32-byte one. Deriving the two with different settings would break this and make
    // existing files unreadable.
    EXPECT_EQ(Hex(LuaUtility::CacheIV), Hex(engine::ByteView(LuaUtility::CacheKey).first(16)));
    const std::string file = engine::Device().persistentDataPath + "/save/slot1.dat";
    EXPECT_EQ(Hex(engine::files::ReadAllBytes(file)), Hex(OpenSslSaveFile("hello", "password")));
    // The five letters are padded to one block of 16 bytes. Any header, or an IV stored with the
    // text, would make the file longer.
    EXPECT_EQ(engine::files::ReadAllBytes(file).size(), 16u);
    EXPECT_EQ(LuaUtility::LoadData("save/slot1.dat", std::string("password")), "hello");

    // The empty password is a password.
    LuaUtility::SaveData("empty.dat", "x", std::string(""));
    // An empty password still goes through the derivation. Only an absent one is refused, as
    // another test shows.
    EXPECT_EQ(Hex(LuaUtility::CacheKey), Hex(OpenSslPbkdf2("", salt, 32)));
    EXPECT_EQ(Hex(LuaUtility::CacheIV), Hex(OpenSslPbkdf2("", salt, 16)));
}

TEST_F(LuaUtilityTest, SaveFilesRoundTripAcrossPasswordChangesAndARestart) {
    // A file that does not exist reads as the empty text and is no error, so a first start needs
    // no special case.
    EXPECT_EQ(LuaUtility::LoadData("missing.dat", std::string("pw")), "");
    // Quotes, multi-byte characters and a line break show that the text comes back byte for byte.
    const std::string text = "{\"coins\":120,\"名字\":\"星\"}\nline two";
    LuaUtility::SaveData("a.dat", text, std::string("first"));
    // A copy, because the next save with another password overwrites the cached key.
    engine::Bytes firstKey = LuaUtility::CacheKey;
    LuaUtility::SaveData("b.dat", "second text", std::string("second"));
    EXPECT_NE(LuaUtility::CacheKey, firstKey) << "a new password derives a new key";
    EXPECT_EQ(*LuaUtility::CachePassword, "second");
    EXPECT_EQ(LuaUtility::LoadData("a.dat", std::string("first")), text) << "switching back derives again";
    EXPECT_EQ(LuaUtility::CacheKey, firstKey);
    // For these fixed inputs the wrong key ends in a format error and not in a garbled text handed
    // to the caller.
    EXPECT_THROW(LuaUtility::LoadData("a.dat", std::string("second")), engine::FormatError);

    LuaUtility::ResetForTest();  // a new process: nothing cached
    EXPECT_FALSE(LuaUtility::CachePassword.has_value());
    // The files are read in the opposite order to their writing, so each load has to derive its
    // key from the password it is given.
    EXPECT_EQ(LuaUtility::LoadData("b.dat", std::string("second")), "second text");
    EXPECT_EQ(LuaUtility::LoadData("a.dat", std::string("first")), text);

    LuaUtility::ClearData("a.dat");
    EXPECT_EQ(LuaUtility::LoadData("a.dat", std::string("first")), "");
    // Clearing a file that is already gone is allowed, so callers need not check for it first.
    EXPECT_NO_THROW(LuaUtility::ClearData("a.dat"));
}

TEST_F(LuaUtilityTest, SaveFilesRefuseBadInputAndKeepTheGoodFile) {
    LuaUtility::SaveData("slot.dat", "good", std::string("pw"));
    const std::string file = engine::Device().persistentDataPath + "/slot.dat";
    // The bytes as saved are the reference for the refusals below: a save that fails must not have
    // truncated or replaced the file.
    const engine::Bytes good = engine::files::ReadAllBytes(file);

    // Empty data: the cipher's missing-argument error, and the saved file stays.
    try {
        LuaUtility::SaveData("slot.dat", "", std::string("pw"));
        ADD_FAILURE() << "empty data was saved";
    } catch (const engine::MissingArgumentError& e) {
        EXPECT_EQ(e.ParamName(), "inputData");
    }
    EXPECT_EQ(engine::files::ReadAllBytes(file), good);

    // A missing password is refused before anything changes: the cache still holds the last password.
    for (bool save : {true, false}) {
        try {
            if (save)
                LuaUtility::SaveData("slot.dat", "other", std::nullopt);
            else
                LuaUtility::LoadData("slot.dat", std::nullopt);
            ADD_FAILURE() << "a missing password was accepted";
        } catch (const engine::MissingArgumentError& e) {
            // Saving and loading both have to name the password as the missing argument, though
            // saving also has other arguments that could be at fault.
            EXPECT_EQ(e.ParamName(), "password");
        }
    }
    EXPECT_EQ(*LuaUtility::CachePassword, "pw");
    EXPECT_EQ(engine::files::ReadAllBytes(file), good);
    // With the cache empty, the missing password equals the cached one, since both are nullopt. A
    // check made only when the password changes would let it through, so the refusal must come
    // before that comparison.
    LuaUtility::ResetForTest();
    EXPECT_THROW(LuaUtility::SaveData("fresh.dat", "x", std::nullopt), engine::MissingArgumentError)
        << "a first call without a password";

    // Damaged files.
    auto write = [](const std::string& name, engine::Bytes bytes) {
        engine::files::WriteAllBytes(engine::Device().persistentDataPath + "/" + name, bytes);
    };
    write("empty.dat", {});
    try {
        LuaUtility::LoadData("empty.dat", std::string("pw"));
        ADD_FAILURE() << "an empty file was read";
    } catch (const engine::MissingArgumentError& e) {
        // The empty file exists, so it is handled differently from a missing one: its empty
        // content reaches the cipher, which names its own parameter.
        EXPECT_EQ(e.ParamName(), "inputData");
    }
    // 15 bytes are not a whole number of cipher blocks, so the content cannot be decrypted at all.
    write("short.dat", engine::Bytes(good.begin(), good.end() - 1));
    EXPECT_THROW(LuaUtility::LoadData("short.dat", std::string("pw")), engine::FormatError);
    engine::Bytes flipped = good;
    // The file is a single block, so changing one byte of it changes everything it decrypts to,
    // and the padding at its end no longer fits.
    flipped.back() ^= 0x5A;
    write("flipped.dat", flipped);
    EXPECT_THROW(LuaUtility::LoadData("flipped.dat", std::string("pw")), engine::FormatError);

    // Paths that leave the data folder.
    for (const char* name : {"../outside.dat", "/tmp/outside.dat", "a/../../outside.dat"}) {
        // All three operations must refuse the name in the same way, so that none of them can
        // read, write or delete outside the data folder.
        EXPECT_THROW(LuaUtility::SaveData(name, "x", std::string("pw")), engine::ArgumentError) << name;
        EXPECT_THROW(LuaUtility::LoadData(name, std::string("pw")), engine::ArgumentError) << name;
        EXPECT_THROW(LuaUtility::ClearData(name), engine::ArgumentError) << name;
    }
    EXPECT_FALSE(engine::files::FileExists(root.path() + "/outside.dat"));
}

// ---- log upload

TEST_F(LuaUtilityTest, SendLogFileAllUploadsTheWholeFolder) {
    WriteLog("log-20240501-1.xlog");
    WriteLog("log-20240502-1.xlog");
    engine::files::CreateFolder(logs + "/old");
    // With "all" neither the folder nor the ending matters: this file from a subfolder and the
    // text file below are both sent. The expected list shows bare names, without "old/".
    WriteLog("old/log-20240101-1.xlog");
    WriteLog("notes.txt");
    LuaUtility::SendLogFile(std::string("all"), 1);
    EXPECT_EQ(Uploaded(), (std::vector<std::string>{"log-20240101-1.xlog", "log-20240501-1.xlog",
                                                    "log-20240502-1.xlog", "notes.txt"}));
    for (const auto& r : server.Requests()) {
        EXPECT_EQ(r.path, kUploadPath) << "the outer network";
        EXPECT_EQ(r.Field("passport"), OuterPassport());
        // The second argument of SendLogFile arrives as the text of the "push" field.
        EXPECT_EQ(r.Field("push"), "1");
    }
}

TEST_F(LuaUtilityTest, SendLogFileLatestTakesTheNewestByCreationTime) {
    // Created in an order unlike the names' order, so that a sort by name would pick other files.
    const std::vector<std::string> made{"log-20240503-1.xlog", "log-20240501-2.xlog", "log-20240505-1.xlog",
                                        "log-20240502-1.xlog", "log-20240504-7.xlog"};
    WriteLog(made[0]);
    WriteLog(made[1]);

    struct Case {
        std::string selector;
        std::vector<std::string> sent;
    };
    // Requests of the run before are dropped first, so each comparison sees only its own files.
    // The expected names stand in name order, not in the order of creation.
    auto run = [&](const Case& c) {
        server.ClearRequests();
        LuaUtility::SendLogFile(c.selector, 0);
        EXPECT_EQ(Uploaded(), c.sent) << c.selector;
    };
    // Two files and "latest:3": both.
    run({"latest:3", {"log-20240501-2.xlog", "log-20240503-1.xlog"}});
    WriteLog(made[2]);
    WriteLog(made[3]);
    WriteLog(made[4]);
    // This file is the newest of all, so it would take the place of a log file if the ending were
    // checked only after the newest ones had been picked.
    WriteLog("log-20240506-1.txt");  // not a log file
    // By creation the newest come as 20240504-7, 20240502, 20240505, which is what "latest:3"
    // takes. The number may have spaces around it or a plus sign, a count above the number of
    // files takes them all, and zero or a negative count takes none.
    const Case cases[] = {
        {"latest:3", {"log-20240502-1.xlog", "log-20240504-7.xlog", "log-20240505-1.xlog"}},
        {"latest:1", {"log-20240504-7.xlog"}},
        {"latest: 2 ", {"log-20240502-1.xlog", "log-20240504-7.xlog"}},
        {"latest:+1", {"log-20240504-7.xlog"}},
        {"latest:5", {made[1], made[3], made[0], made[4], made[2]}},  // all, by name
        {"latest:99", {made[1], made[3], made[0], made[4], made[2]}},
        {"latest:0", {}},
        {"latest:-2", {}},
    };
    for (const Case& c : cases)
        run(c);

    // No number, no digits, a further part, a fraction, and a value too large for a 32-bit
    // integer.
    for (const char* bad : {"latest:", "latest:x", "latest:3:4", "latest:1.5", "latest:99999999999"}) {
        EXPECT_THROW(LuaUtility::SendLogFile(std::string(bad), 0), engine::FormatError) << bad;
    }
    // The last run cleared the requests and sent nothing, so an upload seen here could only come
    // from a refused selector.
    EXPECT_TRUE(Uploaded().empty());
}

TEST_F(LuaUtilityTest, SendLogFileNameSetsMatchTheSecondPartOfTheName) {
    // A name is split at "-" and ".", and its second part is compared with the set:
    // "log-20240503.xlog" gives "log", "20240503", "xlog". In "a--b.xlog" the second part is
    // empty. The .txt file has a matching date but must not be sent.
    for (const char* name : {"log-20240501-1.xlog", "log-20240501-2.xlog", "log-20240502-1.xlog",
                             "log-20240503.xlog", "log.xlog", "a--b.xlog", "log-20240501-1.txt"})
        WriteLog(name);
    // The selector is split at ";", and each piece must equal the second part as a whole. "log"
    // matches only first parts, and "20240501-1" contains the separator, so no part can equal it.
    struct Case {
        std::string selector;
        std::vector<std::string> sent;
    } cases[] = {
        {"20240501", {"log-20240501-1.xlog", "log-20240501-2.xlog"}},
        {"20240502;20240503", {"log-20240502-1.xlog", "log-20240503.xlog"}},
        {"20240502;;20240503",
         {"a--b.xlog", "log-20240502-1.xlog", "log-20240503.xlog"}},  // "" is in the set
        {"xlog", {"log.xlog"}},  // "log.xlog" splits into "log" and "xlog"
        {"log", {}},
        {"20240501-1", {}},
        {"19990101", {}},
    };
    for (const Case& c : cases) {
        server.ClearRequests();
        LuaUtility::SendLogFile(c.selector, 0);
        EXPECT_EQ(Uploaded(), c.sent) << c.selector;
    }
}

TEST_F(LuaUtilityTest, SendLogFileDoesNothingWithoutTextInterfaceOrFolder) {
    LuaUtility::SendLogFile(std::string("all"), 0);  // no folder yet
    WriteLog("log-20240501-1.xlog");
    // Both an absent selector and an empty one mean that nothing is sent; the empty text is not
    // taken as a set holding "".
    LuaUtility::SendLogFile(std::nullopt, 0);
    LuaUtility::SendLogFile(std::string(""), 0);
    KVPublic::PubInterfaceMgr::GetInstance().SetPubInterface(nullptr);
    LuaUtility::SendLogFile(std::string("all"), 0);
    // The same selector throws a format error in another test. Its silence here shows that the
    // interface is checked before the selector is read.
    LuaUtility::SendLogFile(std::string("latest:x"), 0);  // not even parsed
    // Nothing may be waiting either; the list of uploads alone would not show a request that had
    // been queued but not sent.
    EXPECT_EQ(PendingRequests(), 0u);
    EXPECT_TRUE(Uploaded().empty());
}

TEST_F(LuaUtilityTest, SendLogFileChoosesTheTokenOfTheNetworkAndNeverLogsIt) {
    WriteLog("log-20240501-1.xlog");
    // This one switch has to change the address and the token together, since each network is
    // checked with its own token.
    pub.inner = true;
    LuaUtility::SendLogFile(std::string("20240501"), 3);
    ASSERT_EQ(Uploaded(), std::vector<std::string>{"log-20240501-1.xlog"});
    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, std::string("/inner") + kUploadPath);
    EXPECT_EQ(requests[0].Field("passport"), InnerPassport());
    EXPECT_EQ(requests[0].Field("push"), "3");
    EXPECT_EQ(requests[0].Field("net_segment"), "内网");
    pub.inner = false;
    server.ClearRequests();
    LuaUtility::SendLogFile(std::string("20240501"), 0);
    // The comma operator calls Uploaded first and drops its result, so the requests are read after
    // it, as in the first half of the test.
    requests = (Uploaded(), server.Requests());
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].Field("passport"), OuterPassport());

    // Every line logged during both uploads is searched for both tokens, so a token in the log of
    // the other network's upload would be found too.
    for (const auto& line : log.Lines())
        for (const std::string& secret : {OuterPassport(), InnerPassport()})
            EXPECT_EQ(line.message.find(secret), std::string::npos) << line.message;
}

// The tokens are settings of the application package; without one the upload is an error naming the setting
// alone.
TEST_F(LuaUtilityTest, SendLogFileWithoutAConfiguredTokenNamesTheSetting) {
    WriteLog("log-20240501-1.xlog");
    const std::string empty = root.path() + "/no-secrets.ini";
    // The settings file exists and has its section but no entries, so the failure comes from the
    // missing setting and not from a missing file.
    engine::files::WriteAllText(empty, "[Secrets]\n");
    VAvivozozo::Secrets::FilePath(empty);
    try {
        LuaUtility::SendLogFile(std::string("all"), 0);
        ADD_FAILURE() << "an upload without a token";
    } catch (const engine::NotFound& e) {
        EXPECT_NE(std::string(e.what()).find(LuaUtility::kPassportSetting), std::string::npos) << e.what();
    }
    // The token is looked up before a request is made, so the error leaves nothing queued.
    EXPECT_EQ(PendingRequests(), 0u);
}

}  // namespace
}  // namespace luahelperstest
