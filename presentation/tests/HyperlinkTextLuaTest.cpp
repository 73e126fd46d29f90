// Hyperlink text from Lua, exercised by the script HyperlinkTextLua.lua: listening, tapping by hand, removing
// a listener, clearing the event, and a failing listener.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Player.h"
#include "engine/device/Device.h"
#include "lua/Lua.h"
#include "lua/ScriptReader.h"
#include "presentation/components/HyperlinkText.h"
#include "presentation/lua/ComponentsLua.h"
#include "presentation/tests/LuaSteps.h"
#include "presentation/tests/UiFixture.h"

namespace {

// Runs the steps of a Lua script against one label with a single link, and checks the link data
// between them. The label's mesh is built first, because the tap point given to the script comes
// from the link's box.
TEST(HyperlinkTextLua, TheScriptsListenToLinks) {
    engine::ResetDevice();
    engine::Player player;
    player.Boot();
    engine::GameObject* canvas = uifixture::MakeCanvas("Canvas");
    auto* label = uifixture::Box(canvas, "Label", {0, 0}, {400, 48})->AddComponent<HyperlinkText>();
    label->fontSize = 20;
    label->SetText("see <url>T</url>");
    label->Mesh();
    ASSERT_EQ(label->hrefInfos.at(0).boxes.size(), 1u);
    const engine::Rect box = label->hrefInfos[0].boxes[0];

    lua::ScriptReader reader;
    reader.AddSearchPath(std::string(GH_SOURCE_DIR) + "/presentation/tests/?.lua");
    lua::State state(reader);
    BindComponents(state);
    state.SetGlobal("Label", label);
    // The label is centred on the screen, so adding the centre turns its local point into a screen
    // point, one unit inside the box's corner.
    state.SetGlobal("LinkPoint", uifixture::kCentre + engine::Vec2{box.x + 1, box.y + 1});
    state.DoFile("HyperlinkTextLua");
    auto run = [&](const char* step) {
        // True when a line returned by the step reports the failing listener.
        for (const std::string& line : luasteps::RunStep(state, step))
            if (line.find("listener broke on T") != std::string::npos) return true;
        return false;
    };
    run("Step1_ListenAndMark");
    ASSERT_EQ(label->hrefInfos.size(), 1u);
    EXPECT_TRUE(label->hrefInfos[0].boxes.empty());
    // Marking keeps the link but drops its boxes, so the mesh is built again before the tap.
    label->Mesh();
    run("Step2_Tap");
    EXPECT_TRUE(run("Step3_RemoveTheListenerAndClearTheEvent"));
    engine::ResetDevice();
}

}  // namespace
