// The console's Lua-facing members, exercised by the script CommandManagerLua.lua.
#include <gtest/gtest.h>

#include <string>

#include "engine/ui/InputField.h"
#include "presentation/lua/PresentationLua.h"
#include "presentation/tests/ConsoleFixture.h"

namespace {

// Loads the Lua script once per test; its global functions are the steps. C++ runs them by name
// and checks the console's state between them, so the steps depend on their order.
class CommandManagerLuaTest : public consoletest::ConsoleTest {
protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        reader.AddSearchPath(std::string(GH_SOURCE_DIR) + "/presentation/tests/?.lua");
        BindPresentation(*state);
        state->DoFile("CommandManagerLua");
    }
    // Call returns false when the step raises a Lua error, and a failed assert in the script is
    // such an error. Its message goes to the log, so the capture is there to print it with the
    // failure.
    void RunStep(const std::string& name) {
        lua::Function step = state->GetFunction(name);
        ASSERT_TRUE(step) << name;
        engine::log::Capture log;
        EXPECT_TRUE(step.Call()) << name << ": "
                                 << testing::PrintToString(log.Messages(engine::log::Type::Error));
    }
};

TEST_F(CommandManagerLuaTest, TheScriptsSeeOpenCloseSetCommandExecuteTheFieldsAndInstance) {
    CommandManager* console = CloneConsole();
    ASSERT_NE(console, nullptr);
    engine::Ref<engine::GameObject> input(console->inputGO.get());
    RunStep("Step1_TheConsoleAndItsFields");
    EXPECT_TRUE(input->ActiveSelf());  // opened from Lua
    RunStep("Step2_ExecuteALine");
    EXPECT_EQ(Sent(), (std::vector<std::string>{"giveme", "again"}));
    RunStep("Step3_ErrorsAreLuaErrors");
    // Opened before RunStep makes its own capture, so that the warning logged inside the step can
    // be checked here afterwards.
    engine::log::Capture log;
    RunStep("Step4_AnUnsetFieldReadsNil");
    EXPECT_EQ(console->inputField, nullptr);
    EXPECT_TRUE(log.Contains("CommandManager: the input field is not set"));
    EXPECT_FALSE(input->ActiveSelf());  // closed from Lua

    engine::Destroy(&console->Owner());
    // Destroy takes effect at the end of the frame, so one is stepped before the script looks at
    // its old reference.
    player->Step(1.0 / 64);
    RunStep("Step5_TheDestroyedConsoleIsNil");
}

}  // namespace

#include "lua/EngineLua.h"

namespace {

TEST(PresentationLua, BindsBesideTheEngineTypesInEitherOrder) {
    engine::Player player;
    player.Boot();
    for (bool engineFirst : {true, false}) {
        // Each order gets a fresh state, so nothing bound in the first round can help the second.
        lua::State state;
        if (engineFirst) lua::BindEngine(state);
        EXPECT_NO_THROW(BindPresentation(state)) << engineFirst;
        if (!engineFirst) {
            EXPECT_NO_THROW(lua::BindEngine(state));
        }
        // Shows that the engine's own names are still usable after both bindings, whichever came
        // first.
        EXPECT_NO_THROW(state.DoString("assert(engine.GameObject.Create ~= nil)", "check"));
    }
}

}  // namespace
