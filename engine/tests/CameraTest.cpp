#include <gtest/gtest.h>

#include "engine/Device.h"
#include "engine/Player.h"
#include "engine/Template.h"
#include "engine/gfx/Camera.h"

using namespace engine;

namespace {

void ExpectNear(Vec3 a, Vec3 b, float eps = 1e-2f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Camera, ScreenAndWorldPointsRoundTrip) {
    ResetDevice();
    Player player;
    player.Boot();
    GameObject* go = GameObject::Create("Main Camera");
    go->Tag("MainCamera");
    Camera* cam = go->AddComponent<Camera>();
    EXPECT_EQ(Camera::Main(), cam);

    for (bool ortho : {true, false}) {
        cam->orthographic = ortho;
        go->GetTransform().Position({1, 2, -10});
        // The point straight ahead lands at the centre of the screen.
        ExpectNear(cam->WorldToScreenPoint({1, 2, 0}), {683, 384, 10});
        for (Vec3 p : {Vec3(0, 0, 0), Vec3(3, -1, 5), Vec3(-2, 4, 20)}) {
            Vec3 s = cam->WorldToScreenPoint(p);
            ExpectNear(cam->ScreenToWorldPoint(s), p);
        }
        Ray r = cam->ScreenPointToRay({683, 384});
        ExpectNear(r.direction, {0, 0, 1}, 1e-4f);
    }
    // Orthographic: the view height is twice the size, in world units.
    cam->orthographic = true;
    cam->orthographicSize = 5;
    Vec3 top = cam->WorldToScreenPoint({1, 7, 0});
    EXPECT_NEAR(top.y, 768, 1e-2);
    go->Tag("Untagged");
    EXPECT_EQ(Camera::Main(), nullptr);
}

// Scene files and templates name the camera by its type name before any code has added one.
TEST(Camera, TemplatesNameTheCameraByItsTypeName) {
    ResetDevice();
    Player player;
    player.Boot();
    auto t = Template::FromJsonText(
        R"({"name": "Camera", "components": [{"type": "engine.Camera",
            "fields": {"orthographic": true, "orthographicSize": 3}}]})");
    GameObject* go = t->Instantiate();
    Camera* cam = go->GetComponent<Camera>();
    ASSERT_NE(cam, nullptr);
    EXPECT_TRUE(cam->orthographic);
    EXPECT_EQ(cam->orthographicSize, 3);
}

}  // namespace
