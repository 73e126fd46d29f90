// The application package's own files from process start to "Login": the game manager clones the real
// console template, the splash hands over to "Login", and the console lives on and works.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Scene.h"
#include "engine/ui/InputField.h"
#include "lua/Lua.h"
#include "presentation/CommandExecutor.h"
#include "presentation/CommandManager.h"
#include "presentation/PresentationInstall.h"
#include "testkit/boot/BootTestFixture.h"

namespace {

// Adds the real presentation and the built-in scenes to the boot fixture and records the name of
// each loaded scene in order. The player is not booted here; each test does that itself.
class BuiltInPackageTest : public boottest::BootTest {
protected:
    void SetUp() override {
        BootTest::SetUp();
        InstallPresentation();
        engine::resources::RegisterBuiltInScenes(player->Scenes());
        player->Scenes().sceneLoaded.Add(
            [this](const engine::Scene& s, engine::LoadMode) { loaded.push_back(s.Name()); });
    }
    void TearDown() override {
        // The source is static, so it is emptied before the base fixture tears down. This also
        // covers a test that ends before its own reset, which would leave a lambda pointing at a
        // dead local state.
        CommandExecutor::SetMainStateSource({});
        BootTest::TearDown();
    }
    std::vector<std::string> loaded;
};

TEST_F(BuiltInPackageTest, FromStartToLoginWithTheConsole) {
    player->Boot();
    ASSERT_FALSE(BootStatus::Failed()) << BootStatus::Failure();
    CommandManager* console = CommandManager::Instance();
    ASSERT_NE(console, nullptr);
    engine::Ref<CommandManager> ref(console);
    EXPECT_EQ(console->Owner().Name(), "CommandTool");
    EXPECT_EQ(console->Owner().Parent(), nullptr);
    EXPECT_TRUE(console->Owner().GetScene()->IsKeepAlive());
    EXPECT_EQ(engine::scene::FindAll<CommandManager>(true).size(), 1u);
    EXPECT_FALSE(console->inputGO->ActiveSelf());  // hidden until opened

    // Stops as soon as two scenes have loaded, or after 200 frames, about 3.3 seconds of game
    // time. If the splash never hands over, the comparison below fails and the test does not hang.
    for (int i = 0; i < 200 && loaded.size() < 2; ++i)
        player->Step(1.0 / 60);
    ASSERT_EQ(loaded, (std::vector<std::string>{"Splash", "Login"}));
    player->Step(1.0 / 60);
    // The reference was taken before the splash and would be null if the console had gone with a
    // scene change.
    ASSERT_NE(ref, nullptr);
    EXPECT_EQ(ref->Methods().count("SendToServer"), 1u);
    EXPECT_EQ(ref->cmdTipsContainer->Owner().ChildCount(), 1u);

    lua::ScriptReader reader;
    lua::State state(reader);
    state.DoString("NetworkManager = {SendToServer = function(cmd) Got = cmd end}");
    CommandExecutor::SetMainStateSource([&] { return &state; });
    ref->SetCommand("SendToServer:giveme");
    ref->Execute();
    EXPECT_EQ(state.GetTable("_G").Get<std::string>("Got"), "giveme");
    // The lambda refers to the local state, so it has to be withdrawn before that state goes out
    // of scope.
    CommandExecutor::SetMainStateSource({});
}

TEST_F(BuiltInPackageTest, ASecondGameManagerMakesASecondConsoleThatDestroysItself) {
    player->Boot();
    engine::Ref<CommandManager> first(CommandManager::Instance());
    player->Step(1.0 / 60);
    auto* original = engine::resources::Load<engine::Template>("GameManager");
    ASSERT_NE(original, nullptr);
    // The new game manager clones a second console during this call, so two exist until the frame
    // is stepped. Afterwards both duplicates are gone and the instance is still the first console.
    original->Instantiate(nullptr);
    EXPECT_EQ(engine::scene::FindAll<CommandManager>(true).size(), 2u);
    player->Step(1.0 / 60);
    EXPECT_EQ(engine::scene::FindAll<CommandManager>(true).size(), 1u);
    EXPECT_EQ(engine::scene::FindAll<VAvivozozo::GameManager>(true).size(), 1u);
    EXPECT_EQ(CommandManager::Instance(), first.get());
}

}  // namespace
