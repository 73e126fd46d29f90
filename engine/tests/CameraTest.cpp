#include <gtest/gtest.h>

#include "engine/Player.h"
#include "engine/assets/Template.h"
#include "engine/device/Device.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/Renderer.h"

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

// Two main cameras: the first in search order wins, whichever was enabled first.
TEST(Camera, MainIsTheFirstTaggedCameraInSearchOrder) {
    ResetDevice();
    Player player;
    player.Boot();
    GameObject* first = GameObject::Create("First", nullptr, false);
    first->Tag("MainCamera");
    Camera* a = first->AddComponent<Camera>();
    GameObject* second = GameObject::Create("Second");
    second->Tag("MainCamera");
    Camera* b = second->AddComponent<Camera>();
    EXPECT_EQ(Camera::Main(), b);
    first->SetActive(true);  // enabled after the second, but first among the roots
    EXPECT_EQ(Camera::Main(), a);
    a->Enabled(false);
    EXPECT_EQ(Camera::Main(), b);
    EXPECT_EQ(Camera::AllCameras().size(), 1u);
}

// Records the visibility hooks its object receives, with the frame they came in.
struct VisibilityProbe : Component {
    std::vector<std::string> calls;
    void OnVisible() override { calls.push_back("visible@" + std::to_string(GetTime().frameCount)); }
    void OnInvisible() override { calls.push_back("invisible@" + std::to_string(GetTime().frameCount)); }
};

TEST(Camera, RenderersTellTheirObjectWhenACameraStartsOrStopsSeeingThem) {
    ResetDevice();
    Player player;
    player.Boot();
    GameObject* camObject = GameObject::Create("Camera");
    Camera* cam = camObject->AddComponent<Camera>();  // at the origin, looking down +z
    GameObject* thing = GameObject::Create("Thing");
    thing->GetTransform().Position({0, 0, 10});
    auto* renderer = thing->AddComponent<MeshRenderer>();
    auto* probe = thing->AddComponent<VisibilityProbe>();

    player.Step(1.0 / 64);  // frame 1: seen
    EXPECT_TRUE(renderer->IsVisible());
    player.Step(1.0 / 64);
    thing->GetTransform().Position({0, 0, -10});   // behind the camera
    player.Step(1.0 / 64);                         // frame 3
    thing->GetTransform().Position({100, 0, 10});  // beside the view
    player.Step(1.0 / 64);
    thing->GetTransform().Position({1, 1, 10});
    player.Step(1.0 / 64);                         // frame 5
    thing->GetTransform().Position({0, 0, 2000});  // past the far plane
    player.Step(1.0 / 64);                         // frame 6
    thing->GetTransform().Position({0, 0, 10});
    thing->Layer(4);
    cam->cullingMask = ~(1 << 4);  // the layer is not drawn
    player.Step(1.0 / 64);
    cam->cullingMask = -1;
    player.Step(1.0 / 64);  // frame 8
    renderer->Enabled(false);
    player.Step(1.0 / 64);  // frame 9: off, so invisible
    renderer->Enabled(true);
    player.Step(1.0 / 64);  // frame 10
    cam->Enabled(false);
    player.Step(1.0 / 64);  // frame 11: no camera
    EXPECT_EQ(probe->calls,
              (std::vector<std::string>{"visible@1", "invisible@3", "visible@5", "invisible@6", "visible@8",
                                        "invisible@9", "visible@10", "invisible@11"}));
    EXPECT_FALSE(renderer->IsVisible());

    // An object without a renderer is never told anything; a destroyed renderer raises nothing.
    cam->Enabled(true);
    GameObject* bare = GameObject::Create("Bare");
    bare->GetTransform().Position({0, 0, 10});
    auto* bareProbe = bare->AddComponent<VisibilityProbe>();
    player.Step(1.0 / 64);
    EXPECT_TRUE(bareProbe->calls.empty());
    probe->calls.clear();
    DestroyImmediate(renderer);
    player.Step(1.0 / 64);
    EXPECT_TRUE(probe->calls.empty());
}

}  // namespace
