// The UI event listener from Lua, exercised by the script EventTriggerListenerLua.lua: Get, the events'
// + and - with plain and table-bound handlers, the error of any other assignment, raising by hand, a failing
// handler, and the destroyed listener as nil.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Player.h"
#include "engine/device/Device.h"
#include "lua/Lua.h"
#include "lua/ScriptReader.h"
#include "presentation/components/EventTriggerListener.h"
#include "presentation/lua/ComponentsLua.h"
#include "presentation/tests/LuaSteps.h"
#include "presentation/tests/UiFixture.h"

namespace {

class EventTriggerListenerLuaTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::ResetDevice();
        player.Boot();
        es = uifixture::MakeEventSystem();
        GameObject* canvas = uifixture::MakeCanvas("Canvas");
        widget = uifixture::Box(canvas, "Widget", {0, 0}, {200, 100});
        uifixture::Img(widget);
        // The reader puts the script's name in place of the question mark, so
        // DoFile("EventTriggerListenerLua") below finds the file beside the tests.
        reader.AddSearchPath(std::string(GH_SOURCE_DIR) + "/presentation/tests/?.lua");
        state = std::make_unique<lua::State>(reader);
        BindComponents(*state);
        // The bindings and the global Widget are in place before the script is loaded, so both its
        // top-level code and its steps can use them.
        state->SetGlobal("Widget", widget);
        state->DoFile("EventTriggerListenerLua");
    }
    void TearDown() override {
        // The Lua state goes first, while the reader it was built on and the player still exist.
        state.reset();
        engine::ResetDevice();
    }
    using GameObject = engine::GameObject;

    void RunStep(const std::string& name) { luasteps::RunStep(*state, name); }
    std::vector<std::string> Calls() {
        std::vector<std::string> out;
        lua::Table calls = state->GetTable("Calls");
        // Lua tables count from 1. An entry that is not a string becomes "?", so it shows up in a
        // comparison instead of being skipped. The table is then replaced by an empty one, so the
        // next check sees later calls alone.
        for (size_t i = 1; i <= calls.Length(); ++i)
            out.push_back(calls.Get<std::string>(static_cast<int>(i)).value_or("?"));
        state->DoString("Calls = {}");
        return out;
    }
    void Tap() {
        // A press and a release at the same point make a click.
        es->ProcessPointer({-1, uifixture::kCentre, true, false, {}, {}});
        es->ProcessPointer({-1, uifixture::kCentre, false, true, {}, {}});
    }

    engine::Player player;
    engine::ui::EventSystem* es = nullptr;
    GameObject* widget = nullptr;
    lua::ScriptReader reader;
    std::unique_ptr<lua::State> state;
};

TEST_F(EventTriggerListenerLuaTest, TheScriptsAttachRaiseAndDetachHandlers) {
    // The steps share one Lua state and one widget, so their order matters: Step3 removes handlers
    // that Step2 added.
    RunStep("Step1_GetGivesOneListener");
    auto* listener = widget->GetComponent<EventTriggerListener>();
    ASSERT_NE(listener, nullptr);

    RunStep("Step2_HandlersAddedInOrder");
    Tap();
    EXPECT_EQ(Calls(), (std::vector<std::string>{"a:Widget", "b:Widget", "a:Widget"}));
    RunStep("Step3_RemoveTheLatestEqual");  // both a's go, b stays
    Tap();
    EXPECT_EQ(Calls(), (std::vector<std::string>{"b:Widget"}));

    RunStep("Step4_OtherAssignmentsFail");
    // A refused assignment must leave the handler list as it was, here empty.
    EXPECT_TRUE(listener->onDrag.Empty());
    EXPECT_TRUE(listener->onDrop.Empty());

    RunStep("Step5_TableBoundDelegates");
    EXPECT_EQ(Calls(),
              (std::vector<std::string>{"screen:Widget:true", "screen:Widget:true", "screen:Widget:false"}));
    EXPECT_TRUE(listener->onSubmit.Empty());

    RunStep("Step6_RaisedByHandAsByATap");
    // The result is dropped on purpose. The call empties the table, so the check after Step7 does
    // not see what Step6 recorded.
    Calls();

    {
        engine::log::Capture log;
        RunStep("Step7_AFailingHandlerDoesNotStopTheOthers");
        EXPECT_TRUE(log.Contains("handler broke"));
    }
    EXPECT_EQ(Calls(), (std::vector<std::string>{"up:Widget"}));

    state->DoString("Listener = EventTriggerListener.Get(Widget)");
    // Destroy takes effect at the end of a frame, so one is run before the script looks at its
    // Listener global.
    engine::Destroy(listener);
    player.Step(1.0 / 64);
    RunStep("Step8_TheDestroyedListenerIsNil");
}

}  // namespace
