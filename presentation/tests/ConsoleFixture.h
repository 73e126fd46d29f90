#pragma once
// Shared set-up of the command console's tests: a running player whose first scene has an event system, the
// application package of the source tree (app/) as the data folder, and a Lua state standing for the Lua
// host's main state, whose "NetworkManager.SendToServer" records what it receives in the table `Sent`.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Player.h"
#include "engine/Scene.h"
#include "engine/assets/Resources.h"
#include "engine/assets/Template.h"
#include "engine/device/Device.h"
#include "engine/ui/EventSystem.h"
#include "lua/Lua.h"
#include "presentation/CommandExecutor.h"
#include "presentation/CommandManager.h"
#include "presentation/PresentationInstall.h"
#include "testkit/TempFolder.h"

namespace consoletest {

class ConsoleTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::ResetDevice(root.path());
        engine::Device().dataPath = std::string(GH_SOURCE_DIR) + "/app";
        engine::resources::Reset();
        InstallPresentation();
        player = std::make_unique<engine::Player>();
        player->Scenes().Register("First", [](engine::Scene&) {
            engine::GameObject::Create("EventSystem")->AddComponent<engine::ui::EventSystem>();
        });
        player->Scenes().Register("Second", nullptr);
        player->Boot("First");
        state = std::make_unique<lua::State>(reader);
        state->DoString(
            "Sent = {}; NetworkManager = {SendToServer = function(cmd) Sent[#Sent + 1] = cmd end}");
        CommandExecutor::SetMainStateSource([this] { return state.get(); });
    }
    void TearDown() override {
        CommandExecutor::SetMainStateSource({});
        state.reset();
        player.reset();
        engine::resources::Reset();
        engine::ResetDevice();
    }

    // The console as the game manager makes it: the package's template cloned as the root "CommandTool";
    // started by the next frame.
    CommandManager* CloneConsole(bool start = true) {
        auto* original = engine::resources::Load<engine::Template>("Command/CommandTool");
        EXPECT_NE(original, nullptr);
        if (!original) return nullptr;
        engine::GameObject* clone = original->Instantiate(nullptr);
        clone->Name("CommandTool");
        if (start) player->Step(1.0 / 64);
        return clone->GetComponent<CommandManager>();
    }

    std::vector<std::string> Sent() {
        std::vector<std::string> out;
        lua::Table t = state->GetTable("Sent");
        for (size_t i = 1; i <= t.Length(); ++i)
            out.push_back(t.Get<std::string>(static_cast<int>(i)).value_or("?"));
        return out;
    }

    testkit::TempFolder root;
    std::unique_ptr<engine::Player> player;
    lua::ScriptReader reader;
    std::unique_ptr<lua::State> state;
};

}  // namespace consoletest
