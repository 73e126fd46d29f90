// The guide masks and the click catcher from Lua, exercised by the script GuideMasksLua.lua.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Player.h"
#include "engine/Scene.h"
#include "engine/assets/Material.h"
#include "engine/device/Device.h"
#include "lua/Lua.h"
#include "lua/ScriptReader.h"
#include "presentation/components/CircleAreaGuideMask.h"
#include "presentation/components/GuideUIEventTrigger.h"
#include "presentation/components/MultiRectAreaGuideMask.h"
#include "presentation/components/RectAreaGuideMask.h"
#include "presentation/lua/ComponentsLua.h"
#include "presentation/tests/LuaSteps.h"
#include "presentation/tests/UiFixture.h"

namespace {

using engine::GameObject;

// Drives three guide masks and a click catcher from a Lua script and checks from C++ what the
// script's steps changed. SetUp builds the components on one UI root, hands them to the script as
// globals and loads it; the test then alternates script steps with player frames, because the
// animations advance only with the player. The script state, the components and the player's time
// are carried from one step to the next, so the steps have to run in this order.
class GuideMasksLuaTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::ResetDevice();
        player.Boot();
        GameObject* root = uifixture::MakeUiRoot();
        // Each component gets an object of its own with an image on it, because the masks draw
        // through that image's material.
        auto overlay = [&](const char* name) {
            GameObject* o = uifixture::Box(root, name, {0, 0}, {100, 100});
            uifixture::Img(o);
            return o;
        };
        circle = overlay("Circle")->AddComponent<Guide::CircleAreaGuideMask>();
        rect = overlay("Rect")->AddComponent<Guide::RectAreaGuideMask>();
        multi = overlay("Multi")->AddComponent<Guide::MultiRectAreaGuideMask>();
        catcher = overlay("Catcher")->AddComponent<Guide::GuideUIEventTrigger>();
        reader.AddSearchPath(std::string(GH_SOURCE_DIR) + "/presentation/tests/?.lua");
        state = std::make_unique<lua::State>(reader);
        BindComponents(*state);
        state->SetGlobal("Circle", circle);
        state->SetGlobal("Rect", rect);
        state->SetGlobal("Multi", multi);
        state->SetGlobal("Catcher", catcher);
        state->SetGlobal("Centre", uifixture::kCentre);
        state->DoFile("GuideMasksLua");
    }
    void TearDown() override {
        state.reset();
        engine::ResetDevice();
    }
    void RunStep(const std::string& name) { luasteps::RunStep(*state, name); }

    engine::Player player;
    lua::ScriptReader reader;
    // Declared after the reader it is built on, so that it would also be destroyed before it.
    std::unique_ptr<lua::State> state;
    Guide::CircleAreaGuideMask* circle = nullptr;
    Guide::RectAreaGuideMask* rect = nullptr;
    Guide::MultiRectAreaGuideMask* multi = nullptr;
    Guide::GuideUIEventTrigger* catcher = nullptr;
};

TEST_F(GuideMasksLuaTest, TheTutorialScriptsDriveTheMasks) {
    RunStep("Step1_PlayWithACompletionAction");
    player.Step(0.25);
    player.Step(0.25);
    EXPECT_FLOAT_EQ(circle->GetMaterial()->GetFloat("_Radius"), 80);
    // One more frame after the animation has ended, so that a completion action wrongly run again
    // would have its chance before the next script step.
    player.Step(0.25);
    RunStep("Step2_CompletedOnceThenCleared");
    EXPECT_FLOAT_EQ(rect->Owner().GetComponent<engine::ui::Image>()->color.a, 0.5f);
    RunStep("Step3_TheMultiMask");
    EXPECT_EQ(multi->GetMaterial()->GetInt("_RectCount"), 2);
    RunStep("Step4_TheClickCatcher");

    RunStep("Step5_AFailingActionIsLogged");
    {
        // The capture is opened after the script step, so the message has to come from the frame
        // in which the action runs.
        engine::log::Capture log;
        player.Step(0.25);
        EXPECT_TRUE(log.Contains("the guide's action broke"));
    }
    // An action that fails must still leave the mask finished and its action cleared, or it would
    // fail again in later frames.
    EXPECT_FALSE(circle->Animating());
    EXPECT_FALSE(circle->onComplete);

    engine::Destroy(engine::scene::Find("UI"));
    // The script looks at its globals only after a frame, which lets the destruction of the whole
    // UI tree take effect.
    player.Step(1.0 / 64);
    RunStep("Step6_DestroyedMasksAreNil");
}

}  // namespace
