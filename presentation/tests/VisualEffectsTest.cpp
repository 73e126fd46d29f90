// The visual effect components driven headless: the materials they write are read back, the camera's
// post-process step through the blits it records.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Errors.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Player.h"
#include "engine/assets/Asset.h"
#include "engine/assets/Material.h"
#include "engine/assets/Texture.h"
#include "engine/device/Device.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/DeviceCamera.h"
#include "engine/gfx/Graphics.h"
#include "engine/gfx/Renderer.h"
#include "engine/input/Input.h"
#include "engine/ui/Graphic.h"
#include "lua/Lua.h"
#include "presentation/CommandExecutor.h"
#include "presentation/PresentationInstall.h"
#include "presentation/components/ARCameraMgr.h"
#include "presentation/components/ColorShader.h"
#include "presentation/components/DarkNight.h"
#include "presentation/components/HighlightComponent.h"
#include "presentation/components/HuaPaint.h"
#include "presentation/components/LayoutAnim.h"
#include "presentation/components/OutSideCamera.h"
#include "presentation/components/UIAmbilightSetter.h"
#include "presentation/lua/SceneComponentsLua.h"

using engine::GameObject;
using engine::Material;
using engine::Vec2;
using engine::Vec4;

namespace {

// A power of two, which a double holds exactly, so that frame times add up without rounding drift.
constexpr double kDt = 1.0 / 64;

// Base of the effect tests: a booted player on a reset device, with shaders registered per test.
// Tests step the frames themselves and read the results from materials, blits or textures.
class VisualEffectsTest : public ::testing::Test {
protected:
    // The device is reset before the player boots, because tests change facts such as the screen
    // size.
    void SetUp() override {
        engine::ResetDevice();
        InstallPresentation();
        player.Boot();
    }
    void TearDown() override {
        CommandExecutor::SetMainStateSource({});
        // A shader left behind would reach later tests by its name; the DarkNight test that begins
        // without one depends on this. The Ref is checked first, as a shader may already be
        // destroyed.
        for (auto& s : shaders)
            if (s) engine::DestroyImmediate(s.get());
        engine::ResetDevice();
    }
    // Registers a shader under `name` and notes it for TearDown. `supported` is set before the
    // registration, so the shader is complete once it can be found.
    engine::Shader* AddShader(const std::string& name, bool supported = true) {
        auto* s = engine::NewAsset<engine::Shader>();
        s->Name(name);
        s->supported = supported;
        engine::Shader::Register(s);
        shaders.emplace_back(s);
        return s;
    }
    // Rounds to the nearest whole frame: 0.5 s is 32 frames, while 0.8 s is 51.2 and runs 51, or
    // about 0.797 s.
    void Run(double seconds) { player.RunFrames(static_cast<uint64_t>(seconds / kDt + 0.5), kDt); }
    // Gives the image a material of its own, so that a test can read back what a component wrote
    // there without touching another image's.
    static engine::ui::Image* ImageWithMaterial(const std::string& name) {
        auto* image = GameObject::Create(name)->AddComponent<engine::ui::Image>();
        image->material = engine::NewAsset<Material>();
        return image;
    }

    engine::Player player;
    // Refs that turn empty when their shader is destroyed; they do not keep it alive.
    std::vector<engine::Ref<engine::Shader>> shaders;
};

// ---- DarkNight

class DarkNightTest : public VisualEffectsTest {
protected:
    // The base SetUp comes first, since it resets the device and would undo the screen size set
    // here.
    void SetUp() override {
        VisualEffectsTest::SetUp();
        engine::Device().screenWidth = 1280;
        engine::Device().screenHeight = 720;
        GameObject* camObject = GameObject::Create("Main Camera");
        camObject->Tag("MainCamera");
        camera = camObject->AddComponent<engine::Camera>();
        camObject->GetTransform().Position({0, 0, -10});
        character = &GameObject::Create("Hero")->GetTransform();
        // Off the camera's axis, so that the character's screen point cannot be mistaken for the
        // centre, 640 by 360.
        character->Position({1, 1, 0});
    }
    // The light point of the next picture, as the post-process step writes it.
    Vec4 Drawn() {
        camera->Render();
        const auto& blits = engine::Graphics::Blits();
        EXPECT_FALSE(blits.empty());
        // No step expects -1, so a missing blit or material fails the comparisons instead of
        // reading an empty list. The check above is an EXPECT because ASSERT cannot be used in a
        // function that returns a value.
        if (blits.empty() || !blits.back().material) return {-1, -1, -1, -1};
        return blits.back().values.Vector("_CharPoint");
    }
    engine::Camera* camera = nullptr;
    engine::Transform* character = nullptr;
};

TEST_F(DarkNightTest, TheLightFollowsTheCharacterOrStaysAtTheScreenPointSet) {
    AddShader(DarkNight::kShaderName);
    auto* dark = camera->Owner().AddComponent<DarkNight>();
    // The component looks for its shader when it starts, so a frame has to run before its material
    // is used.
    player.RunFrames(1, kDt);
    // Neither the camera nor the character moves later, so one projection serves all the steps.
    engine::Vec3 hero = camera->WorldToScreenPoint(character->Position());
    struct Step {
        const char* name;
        bool setCharacter;
        bool setPosition;
        bool useDefault;
        Vec2 pos;
        Vec4 expected;
    };
    // The steps share one component and build on each other: the last one follows the character
    // set in the second. Points are given as fractions of the screen, so {0.25, 0.5} becomes 0.25
    // * 1280 = 320 and 0.5 * 720 = 360.
    const Step steps[] = {
        {"no character, no point: the screen centre", false, false, false, {}, {640, 360, 0, 0}},
        {"a character", true, false, false, {}, {hero.x, hero.y, 0, 0}},
        {"a fixed point wins over the character", false, true, true, {0.25f, 0.5f}, {320, 360, 0, 0}},
        {"following again", false, true, false, {0.9f, 0.9f}, {hero.x, hero.y, 0, 0}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        if (s.setCharacter) dark->SetCharacterTrans(character);
        if (s.setPosition) dark->SetPosition(s.useDefault, s.pos);
        Vec4 p = Drawn();
        EXPECT_FLOAT_EQ(p.x, s.expected.x);
        EXPECT_FLOAT_EQ(p.y, s.expected.y);
        EXPECT_EQ(p.z, 0.0f);
    }
    // The {0.9, 0.9} passed with `false` was not taken; it would read 0.9 * 1280 = 1152 here.
    EXPECT_FLOAT_EQ(dark->DefaultPos().x, 320);  // the stored point is kept while following
    // With nobody to follow, the light goes back to the stored point and not to the screen centre,
    // whose x is 640.
    dark->SetCharacterTrans(nullptr);
    EXPECT_FLOAT_EQ(Drawn().x, 320);

    dark->color = {0.1f, 0.2f, 0.3f, 1};
    dark->radius = 0.4f;
    dark->fade = 0.5f;
    // Called for the render alone: the fields reach the material during the post-process step, so
    // the last blit must be made after they change.
    Drawn();
    const auto& values = engine::Graphics::Blits().back().values;
    EXPECT_FLOAT_EQ(values.ColorOf("_Color").g, 0.2f);
    EXPECT_FLOAT_EQ(values.Float("_Radius"), 0.4f);
    EXPECT_FLOAT_EQ(values.Float("_FadePercent"), 0.5f);
    EXPECT_EQ(engine::Graphics::Blits().back().material.get(), dark->Mat());
    EXPECT_EQ(dark->Mat()->GetShader()->Name(), DarkNight::kShaderName);

    // Watches the material without owning it; a plain pointer could not tell that the material is
    // gone.
    engine::Ref<Material> mat(dark->Mat());
    engine::DestroyImmediate(dark);
    EXPECT_FALSE(mat) << "the effect material goes with the component";
}

TEST_F(DarkNightTest, WithoutAUsableShaderThePicturePassesUnchanged) {
    // First no shader of the name exists, then one that is not supported. Both leave the component
    // without a material, yet a blit must still be recorded or the picture would be lost.
    for (bool registered : {false, true}) {
        SCOPED_TRACE(registered);
        if (registered) AddShader(DarkNight::kShaderName, /*supported=*/false);
        auto* dark = camera->Owner().AddComponent<DarkNight>();
        player.RunFrames(1, kDt);
        EXPECT_EQ(dark->Mat(), nullptr);
        camera->Render();
        ASSERT_FALSE(engine::Graphics::Blits().empty());
        EXPECT_EQ(engine::Graphics::Blits().back().material.get(), nullptr);
        // Removed in each pass, so that the next component does its own lookup and the last blit
        // comes from it.
        engine::DestroyImmediate(dark);
    }
    // The unsupported shader of the same name is still registered, and the new component must get
    // a material all the same.
    AddShader(DarkNight::kShaderName);  // found at the next start
    auto* dark = camera->Owner().AddComponent<DarkNight>();
    player.RunFrames(1, kDt);
    EXPECT_NE(dark->Mat(), nullptr);
}

// ---- HighlightComponent

class HighlightTest : public VisualEffectsTest {
protected:
    // Builds a model of three meshes, each with its own material and texture, so that a mix-up
    // between renderers shows.
    void SetUp() override {
        VisualEffectsTest::SetUp();
        shader = AddShader(HighlightComponent::kShaderName);
        model = GameObject::Create("Model");
        for (const char* name : {"Body", "Hat", "Hidden"}) {
            auto* r = GameObject::Create(name, model)->AddComponent<engine::MeshRenderer>();
            auto* shared = engine::NewAsset<Material>();
            shared->Name(std::string(name) + "Mat");
            shared->MainTexture(engine::NewAsset<engine::Texture2D>(2, 2));
            r->SharedMaterial(shared);
            renderers.push_back(r);
        }
        // Switched off before the component is added, so that the mesh is already inactive when
        // the component collects its renderers.
        renderers[2]->Owner().SetActive(false);
        highlight = model->AddComponent<HighlightComponent>();
    }
    engine::Shader* shader = nullptr;
    GameObject* model = nullptr;
    std::vector<engine::MeshRenderer*> renderers;
    HighlightComponent* highlight = nullptr;
};

TEST_F(HighlightTest, PlayPulsesEveryActiveMeshAndStopPutsTheirMaterialsBack) {
    EXPECT_EQ(highlight->RendererCount(), 2u);  // the inactive mesh is not taken
    // Taken before Play, so that comparing pointers after Stop proves that the same materials are
    // back and not copies of them.
    std::vector<Material*> own = {renderers[0]->GetMaterial(), renderers[1]->GetMaterial()};
    highlight->Play();
    std::vector<engine::Ref<Material>> lit;
    for (int i = 0; i < 2; ++i) {
        Material* m = renderers[i]->GetMaterial();
        EXPECT_NE(m, own[i]);
        EXPECT_EQ(m->GetShader(), shader);
        EXPECT_EQ(m->MainTexture(), own[i]->MainTexture());
        EXPECT_FLOAT_EQ(m->GetColor("_HighlightColor").r, 0.13f);
        EXPECT_FLOAT_EQ(m->GetColor("_HighlightColor").a, 1.0f);
        lit.emplace_back(m);
    }
    // The light value climbs to 1 in about 0.8 s and falls back in the same time. Each Run covers
    // 51 frames, 0.797 s, and the tolerance of 0.05 takes up the difference.
    Run(0.8);
    EXPECT_NEAR(lit[0]->GetFloat("_LightValue"), 1.0f, 0.05f);
    Run(0.8);
    EXPECT_NEAR(lit[0]->GetFloat("_LightValue"), 0.0f, 0.05f) << "back and forth";

    // If Play collected the materials again, it would keep the lit ones as the originals, and Stop
    // would put those back.
    highlight->Play();  // while playing: nothing new
    EXPECT_EQ(renderers[0]->GetMaterial(), lit[0].get());
    highlight->Stop();
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(renderers[i]->GetMaterial(), own[i]);
        EXPECT_FALSE(lit[i]) << "the highlight materials are destroyed";
    }
}

// Stop has nothing saved before the first Play and must leave the renderers as they are. The
// fixture's materials have no shader, so a null shader below means that the highlight is off.
TEST_F(HighlightTest, StopWithoutPlayAndDeadRenderersHarmNothing) {
    Material* shared = renderers[0]->SharedMaterial();
    highlight->Stop();
    EXPECT_EQ(renderers[0]->SharedMaterial(), shared);
    EXPECT_EQ(renderers[0]->GetMaterial()->GetShader(), nullptr);

    highlight->Play();
    // Watched on its own because its renderer dies before Stop, and the highlight material must
    // not be left behind. `renderers[1]` dangles after the destruction and is not used again.
    engine::Ref<Material> lit(renderers[1]->GetMaterial());
    engine::DestroyImmediate(&renderers[1]->Owner());
    highlight->Stop();
    EXPECT_FALSE(lit);
    EXPECT_EQ(renderers[0]->GetMaterial()->GetShader(), nullptr);
}

// ---- HuaPaint, ColorShader, UIAmbilightSetter

TEST_F(VisualEffectsTest, HuaPaintAnimatesOneParameterAndASecondPaintRunsItsFullTime) {
    engine::ui::Image* image = ImageWithMaterial("Paint");
    auto* paint = image->Owner().AddComponent<HuaPaint>();
    Material* m = image->material.get();
    // The component must write to the image's own material, or the values read through `m` below
    // would prove nothing.
    ASSERT_EQ(paint->Material(), m);

    paint->DoPaint("_Flow", 1.0f);
    Run(0.5);
    float half = m->GetFloat("_Flow");
    EXPECT_GT(half, 0.3f);
    EXPECT_LT(half, 1.0f);
    paint->DoPaint("_Wave", 1.0f);  // half-way through the first
    Run(0.1);
    EXPECT_LT(paint->ChangeValue(), half) << "the value starts again from 0";
    // 76 frames, about 1.19 s, have passed since the first paint began, but only 44, about 0.69 s,
    // since the second. An end still pending from the first paint would have cleared the name by
    // now.
    Run(0.6);  // past the first paint's end
    EXPECT_EQ(paint->PaintingName(), "_Wave");
    float before = m->GetFloat("_Wave");
    Run(0.1);
    EXPECT_GT(m->GetFloat("_Wave"), before) << "still written";
    Run(0.4);
    EXPECT_EQ(paint->PaintingName(), "");
    EXPECT_NEAR(m->GetFloat("_Wave"), 1.0f, 0.01f);  // the last value written stays

    paint->DoSetTable("_Edge", 0.25f);
    EXPECT_FLOAT_EQ(m->GetFloat("_Edge"), 0.25f);
    auto* top = engine::NewAsset<engine::Texture2D>(1, 1);
    auto* under = engine::NewAsset<engine::Texture2D>(1, 1);
    paint->ChangePaint(top, under);
    EXPECT_EQ(m->GetTexture("_TopTex"), top);
    EXPECT_EQ(m->GetTexture("_UnderTex"), under);
    // A negative duration is refused before a paint begins, so the name stays empty.
    EXPECT_THROW(paint->DoPaint("_Flow", -1.0f), engine::ArgumentError);
    EXPECT_EQ(paint->PaintingName(), "");
}

TEST_F(VisualEffectsTest, ColorShaderEndsOnTheSecondMaterialAndRemovesItself) {
    engine::ui::Image* image = ImageWithMaterial("Gift");
    Material* original = image->material.get();
    // A Ref, because the component destroys itself at the end and a plain pointer would dangle in
    // the last check.
    engine::Ref<ColorShader> shader(image->Owner().AddComponent<ColorShader>());
    auto* changing = engine::NewAsset<Material>();
    // `final` is a keyword only in certain places in C++, so it is a valid variable name here.
    auto* final = engine::NewAsset<Material>();
    // The missing second material is refused before the image is touched, so the original is still
    // shown.
    EXPECT_THROW(shader->StartPaintting(changing, nullptr), engine::ArgumentError);
    EXPECT_EQ(image->material.get(), original);

    shader->StartPaintting(changing, final);
    EXPECT_EQ(image->material.get(), changing);
    Run(0.75);
    float mid = changing->GetFloat("_SingleSize");
    EXPECT_GT(mid, 0.0f);
    EXPECT_LT(mid, 1.0f);
    // Brings the run to 99 frames, about 1.55 s, past the end of the change.
    Run(0.8);
    EXPECT_EQ(image->material.get(), final);
    EXPECT_FLOAT_EQ(changing->GetFloat("_SingleSize"), 0.0f);
    EXPECT_FALSE(shader) << "the component removed itself";
}

TEST_F(VisualEffectsTest, UIAmbilightSetterCopiesItsValuesEveryFrame) {
    engine::ui::Image* image = ImageWithMaterial("Ambilight");
    auto* setter = image->Owner().AddComponent<UIAmbilightSetter>();
    // The four floats all differ, so that a value written under another parameter's name is
    // noticed.
    setter->alpha = 0.5f;
    setter->lightColor = {1, 0, 0, 1};
    setter->lightRect = {1, 2, 3, 4};
    setter->brightness = 0.7f;
    setter->softSide = 3;
    setter->rad = 9;
    player.RunFrames(1, kDt);
    Material* m = image->material.get();
    EXPECT_FLOAT_EQ(m->GetFloat("_Alpha"), 0.5f);
    EXPECT_FLOAT_EQ(m->GetColor("_Light").r, 1.0f);
    EXPECT_FLOAT_EQ(m->GetVector("_LightRect").w, 4.0f);
    EXPECT_FLOAT_EQ(m->GetFloat("_Brightness"), 0.7f);
    EXPECT_FLOAT_EQ(m->GetFloat("_SoftSide"), 3.0f);
    EXPECT_FLOAT_EQ(m->GetFloat("_Rad"), 9.0f);
    // A second change after the first frame shows that the values are copied again and not just
    // once at the start.
    setter->rad = 2;
    player.RunFrames(1, kDt);
    EXPECT_FLOAT_EQ(m->GetFloat("_Rad"), 2.0f);
}

// ---- LayoutAnim

class LayoutAnimTest : public VisualEffectsTest {
protected:
    void SetUp() override {
        VisualEffectsTest::SetUp();
        state = std::make_unique<lua::State>();
        BindSceneComponents(*state);
        // Stands in for the Lua controller module: package.preload lets `require` find it without
        // a file. `made` counts the controllers created and `live` those not yet destroyed, so a
        // leak or a double Destroy shows as a wrong `live`. With `giveNothing` set, C.new returns
        // nil.
        state->DoString(R"(
            live, made, configs = 0, 0, {}
            giveNothing = false
            package.preload["GObject.LayoutAnim.LayoutAnimController"] = function()
                local C = {}
                function C.new(parent, config)
                    if giveNothing then return nil end
                    live, made = live + 1, made + 1
                    configs[#configs + 1] = config
                    return setmetatable({parent = parent}, {__index = C})
                end
                function C.Destroy(self) live = live - 1 end
                return C
            end
        )");
        CommandExecutor::SetMainStateSource([this] { return state.get(); });
        anim = GameObject::Create("Floor")->AddComponent<LayoutAnim>();
        anim->configName = "floor_01";
    }
    void TearDown() override {
        // The source reads `state`, so it is cleared before the state goes and nobody can ask for
        // a dead one.
        CommandExecutor::SetMainStateSource({});
        anim = nullptr;
        state.reset();
        VisualEffectsTest::TearDown();
    }
    // Copies the Lua value into a global that can be read through _G. A value that is not an
    // integer gives -1, which no counter here reaches.
    int Global(const char* name) {
        state->DoString(std::string("result = ") + name);
        return state->GetTable("_G").Get<int>("result").value_or(-1);
    }
    // Counts direct children by name. The tests run a frame first, so that a child whose
    // destruction has only been requested is no longer there.
    size_t Children() {
        size_t n = 0;
        GameObject& floor = anim->Owner();
        for (size_t i = 0; i < floor.ChildCount(); ++i)
            if (floor.Child(i)->Name() == LayoutAnim::kChildName) ++n;
        return n;
    }
    std::unique_ptr<lua::State> state;
    LayoutAnim* anim = nullptr;
};

TEST_F(LayoutAnimTest, PlayingTwiceLeavesOneChildAndOneController) {
    anim->LayoutAnimPlay();
    anim->LayoutAnimPlay();
    player.RunFrames(1, kDt);
    EXPECT_EQ(Children(), 1u);
    EXPECT_EQ(Global("live"), 1);
    // Two made and one live: the second play destroyed the first controller instead of keeping it.
    EXPECT_EQ(Global("made"), 2);
    state->DoString(R"(assert(configs[1] == "floor_01"))");
    engine::Transform* parent = anim->AnimParent();
    ASSERT_NE(parent, nullptr);
    EXPECT_EQ(parent->LocalPosition().x, 0.0f);
    EXPECT_EQ(parent->LocalScale().y, 1.0f);

    anim->Enabled(false);  // disabling stops
    player.RunFrames(1, kDt);
    EXPECT_EQ(Children(), 0u);
    EXPECT_EQ(Global("live"), 0);
    EXPECT_FALSE(anim->HasController());
}

// The child does not depend on the controller: it is made, and replaced on the next play, even
// when C.new returns nil or there is no Lua state.
TEST_F(LayoutAnimTest, NoControllerOrNoLuaStillLeavesOneChild) {
    state->DoString("giveNothing = true");
    anim->LayoutAnimPlay();
    EXPECT_FALSE(anim->HasController());
    anim->LayoutAnimPlay();
    player.RunFrames(1, kDt);
    EXPECT_EQ(Children(), 1u);

    CommandExecutor::SetMainStateSource({});
    // Begins after the plays above, so the single error counted belongs to the play without Lua.
    engine::log::Capture log;
    anim->LayoutAnimPlay();
    player.RunFrames(1, kDt);
    EXPECT_EQ(Children(), 1u);
    EXPECT_EQ(log.Messages(engine::log::Type::Error).size(), 1u);
}

// ---- device cameras

TEST_F(VisualEffectsTest, ARCameraMgrShowsTheGestureCameraOnItsRenderer) {
    // The camera list, the log capture and the renderer's material all come before the component,
    // which opens its camera as soon as it is added: no frame runs before the checks.
    engine::DeviceCameras::List({{"Front"}, {ARCameraMgr::kCameraName}, {"Back"}});
    engine::log::Capture log;
    GameObject* o = GameObject::Create("AR");
    auto* r = o->AddComponent<engine::MeshRenderer>();
    r->SharedMaterial(engine::NewAsset<Material>());
    auto* mgr = o->AddComponent<ARCameraMgr>();
    EXPECT_TRUE(log.Contains("Front"));
    EXPECT_FALSE(log.Contains("Back")) << "the walk stops at the camera";
    ASSERT_NE(mgr->Texture(), nullptr);
    EXPECT_TRUE(mgr->Texture()->IsPlaying());
    EXPECT_EQ(mgr->Texture()->deviceName, ARCameraMgr::kCameraName);
    EXPECT_EQ(r->GetMaterial()->MainTexture(), mgr->Texture());
}

TEST_F(VisualEffectsTest, OutSideCameraOpensTheFirstCameraOnceAllowed) {
    struct Case {
        engine::CameraPermission answer;
        bool cameras;
        bool shown;
    };
    for (Case c : {Case{engine::CameraPermission::Granted, true, true},
                   Case{engine::CameraPermission::Denied, true, false},
                   Case{engine::CameraPermission::Granted, false, false}}) {
        // Packs both inputs into one number for the failure message: the answer in the tens,
        // whether there are cameras in the units.
        SCOPED_TRACE(static_cast<int>(c.answer) * 10 + c.cameras);
        engine::Device().screenWidth = 1280;
        engine::Device().screenHeight = 720;
        engine::DeviceCameras::Answer(c.answer);
        engine::DeviceCameras::List(c.cameras ? std::vector<engine::DeviceCameraInfo>{{"Rear"}, {"Selfie"}}
                                              : std::vector<engine::DeviceCameraInfo>{});
        // Each pass makes new objects while those of earlier passes stay in the scene, so the
        // checks look at this pass's camera and image alone.
        auto* raw = GameObject::Create("Screen")->AddComponent<engine::ui::RawImage>();
        auto* cam = GameObject::Create("Outside")->AddComponent<OutSideCamera>();
        cam->oImageTrans = &raw->Owner();
        engine::input::PressMouse(0);
        player.RunFrames(1, kDt);
        engine::input::ReleaseMouse(0);
        // The extra frames leave time for the permission answer and the opening that follows it.
        player.RunFrames(3, kDt);
        ASSERT_EQ(cam->Texture() != nullptr, c.shown);
        if (!c.shown) continue;
        EXPECT_EQ(raw->texture.get(), cam->Texture());
        EXPECT_EQ(cam->deviceName, "Rear");
        EXPECT_EQ(cam->Texture()->requestedWidth, 1280);
        // The requested height is 1280 as well, although the screen is 720 high.
        EXPECT_EQ(cam->Texture()->requestedHeight, 1280);
        EXPECT_EQ(cam->Texture()->requestedFPS, 12);
        EXPECT_EQ(cam->Texture()->wrapMode, engine::CameraTexture::WrapMode::Repeat);
        EXPECT_TRUE(cam->Texture()->IsPlaying());
        engine::input::PressMouse(1);
        player.RunFrames(1, kDt);
        engine::input::ReleaseMouse(1);
        EXPECT_TRUE(cam->Texture()->IsPaused());
    }
}

// ---- Lua

TEST_F(VisualEffectsTest, TheEffectsAsLuaSeesThem) {
    AddShader(DarkNight::kShaderName);
    GameObject* camObject = GameObject::Create("Main Camera");
    camObject->Tag("MainCamera");
    camObject->AddComponent<engine::Camera>();
    auto* dark = camObject->AddComponent<DarkNight>();
    engine::ui::Image* image = ImageWithMaterial("Paint");
    auto* paint = image->Owner().AddComponent<HuaPaint>();
    auto* colour = image->Owner().AddComponent<ColorShader>();
    // The script needs `dark.Mat`, which exists once the component has started.
    player.RunFrames(1, kDt);

    lua::State state;
    BindSceneComponents(state);
    state.SetGlobal("dark", dark);
    state.SetGlobal("paint", paint);
    state.SetGlobal("colour", colour);
    state.SetGlobal("hero", &image->Owner().GetTransform());
    // The radius is tested as a range because a float widened to Lua's double is not exactly 0.2.
    // The pcall lines pass the object by hand as the first argument and expect the C++ argument
    // errors to arrive as Lua errors.
    state.DoString(R"(
        assert(dark.radius > 0.19 and dark.radius < 0.21)
        dark.radius = 0.5
        dark.value = 2
        dark.color = {r = 0, g = 0, b = 0, a = 1}
        dark:SetCharacterTrans(hero)
        dark:SetPosition(true, {x = 0.5, y = 0.5})
        assert(dark.Mat ~= nil)
        paint:DoSetTable("_Edge", 0.75)
        paint:DoPaint("_Flow", 0.5)
        assert(not pcall(colour.StartPaintting, colour, nil, nil))
        assert(not pcall(paint.DoPaint, paint, "_Flow", -1))
    )");
    EXPECT_FLOAT_EQ(dark->radius, 0.5f);
    EXPECT_FLOAT_EQ(dark->value, 2.0f);
    EXPECT_FLOAT_EQ(dark->color.r, 0.0f);
    EXPECT_TRUE(dark->UseDefaultPos());
    EXPECT_EQ(dark->characterTrans.get(), &image->Owner().GetTransform());
    EXPECT_FLOAT_EQ(image->material->GetFloat("_Edge"), 0.75f);
    // No frame has run since the script, so the 0.5 s paint is still going, and the refused call
    // with -1 did not clear it.
    EXPECT_EQ(paint->PaintingName(), "_Flow");

    // The component goes with its object, and the Lua global must then compare equal to nil
    // although no script reassigned it.
    engine::DestroyImmediate(camObject);
    state.DoString("assert(dark == nil)");
}

}  // namespace
