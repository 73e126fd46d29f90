// The game manager: the tree it clones before the first scene, its creation and destroy steps, its
// properties, and the faults of a missing template and of a duplicate game manager.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Scene.h"
#include "framework/log/DefaultLogHelper.h"
#include "testkit/boot/BootTestFixture.h"

using VAvivozozo::GameManager;
using VAvivozozo::Log;
using VAvivozozo::Utility;

namespace {

class GameManagerTest : public boottest::BootTest {
protected:
    void SetUp() override {
        BootTest::SetUp();
        RegisterConsoleStandIn();
        player->Scenes().Register("First", nullptr);
        player->Scenes().Register("Second", nullptr);
    }
    GameManager* Manager() { return GameManager::Instance(); }
    size_t Count(const engine::log::Capture& log, const std::string& message) {
        size_t n = 0;
        for (const auto& m : log.Messages())
            if (m == message) ++n;
        return n;
    }
};

TEST_F(GameManagerTest, InitClonesTheKeptTreeAndTheCreationStepAppliesTheConstructionValues) {
    engine::Device().dpi = 0;
    engine::Device().runInBackground = false;
    player->GetTime().targetFrameRate = -1;
    // What the first scene finds when it is built: the initialisers have run before it.
    bool httpRootBeforeFirstScene = false;
    player->Scenes().Register("WithProbe", [&](engine::Scene&) {
        httpRootBeforeFirstScene = engine::scene::Find("HttpRoot") != nullptr;
    });
    player->Boot("WithProbe");
    EXPECT_TRUE(httpRootBeforeFirstScene);

    GameManager* gm = Manager();
    ASSERT_NE(gm, nullptr);
    engine::GameObject& root = gm->Owner();
    EXPECT_EQ(root.Name(), "GameManager");
    EXPECT_EQ(root.Parent(), nullptr);
    EXPECT_TRUE(root.GetScene()->IsKeepAlive());
    EXPECT_NE(engine::scene::Find("GameManager/Updater"), nullptr);
    EXPECT_NE(engine::scene::Find("GameManager/LuaManager"), nullptr);

    EXPECT_EQ(gm->FrameRate(), 60);
    EXPECT_EQ(gm->GameSpeed(), 1);
    EXPECT_TRUE(gm->RunInBackground());
    EXPECT_TRUE(gm->NeverSleep());
    EXPECT_EQ(player->GetTime().targetFrameRate, 60);
    EXPECT_EQ(player->GetTime().timeScale, 1);
    EXPECT_TRUE(engine::Device().runInBackground);
    EXPECT_EQ(engine::Device().sleepTimeout, engine::kSleepNever);
    EXPECT_EQ(Utility::Converter::ScreenDpi, 96);

    // The default log helper is installed and the file logger started once.
    EXPECT_NE(dynamic_cast<VAvivozozo::DefaultLogHelper*>(Log::LogHelper().get()), nullptr);
    EXPECT_EQ(boottest::g_xlog.init, 1);

    // The console is a root object of its own, named "CommandTool", outside the game manager's tree.
    engine::GameObject* console = engine::scene::Find("CommandTool");
    ASSERT_NE(console, nullptr);
    EXPECT_EQ(console->Parent(), nullptr);
    EXPECT_EQ(ConsoleProbe::created, 1);

    engine::log::Capture log;
    player->RaiseLowMemory();
    player->Step(1.0 / 64);
    EXPECT_EQ(Count(log, "Low memory reported..."), 1u);
    EXPECT_FALSE(BootStatus::Failed());
}

TEST_F(GameManagerTest, TheTemplatesSettingsAreAppliedThroughTheSetters) {
    RegisterGameManagerTemplate(R"({"name": "Tree", "components": [{"type": "VAvivozozo.GameManager",
        "fields": {"m_FrameRate": 30, "m_GameSpeed": -3, "m_RunInBackground": false, "m_NeverSleep": false}}]})");
    engine::Device().runInBackground = true;
    engine::Device().sleepTimeout = engine::kSleepNever;
    player->Boot("First");
    GameManager* gm = Manager();
    ASSERT_NE(gm, nullptr);
    EXPECT_EQ(gm->Owner().Name(), "GameManager");  // renamed whatever the template's root is called
    EXPECT_EQ(player->GetTime().targetFrameRate, 30);
    EXPECT_EQ(gm->GameSpeed(), 0);  // a negative speed is stored as 0
    EXPECT_EQ(player->GetTime().timeScale, 0);
    EXPECT_FALSE(engine::Device().runInBackground);
    EXPECT_EQ(engine::Device().sleepTimeout, engine::kSleepSystemSetting);
}

TEST_F(GameManagerTest, ScreenDensityFallsBackTo96WhenTheDeviceReportsNone) {
    struct Case {
        float reported;
        float stored;
    };
    const Case cases[] = {
        {0, 96}, {-5, 96}, {std::numeric_limits<float>::quiet_NaN(), 96}, {326, 326}, {0.5f, 0.5f}};
    for (const Case& c : cases) {
        Utility::Converter::ScreenDpi = 0;
        engine::Device().dpi = c.reported;
        NewPlayer().Boot();
        EXPECT_EQ(Utility::Converter::ScreenDpi, c.stored) << "reported " << c.reported;
    }
}

TEST_F(GameManagerTest, SpeedPauseAndSleepEdgeCases) {
    player->Boot("First");
    GameManager* gm = Manager();
    ASSERT_NE(gm, nullptr);

    // -2 reads back 0, pauses the game clock, and IsGamePaused is then true.
    gm->GameSpeed(-2);
    EXPECT_EQ(gm->GameSpeed(), 0);
    EXPECT_TRUE(gm->IsGamePaused());
    double before = player->GetTime().time;
    player->Step(1.0 / 64);
    EXPECT_EQ(player->GetTime().time, before);

    // PauseGame twice keeps the speed remembered by the first call.
    gm->GameSpeed(2);
    gm->PauseGame();
    EXPECT_EQ(gm->GameSpeed(), 0);
    EXPECT_EQ(player->GetTime().timeScale, 0);
    gm->PauseGame();
    gm->ResumeGame();
    EXPECT_EQ(gm->GameSpeed(), 2);
    EXPECT_EQ(player->GetTime().timeScale, 2);

    // ResumeGame while the speed is above 0 changes nothing.
    gm->GameSpeed(0.5f);
    gm->ResumeGame();
    EXPECT_EQ(gm->GameSpeed(), 0.5f);

    // Normal speed is exactly 1.
    gm->GameSpeed(0.999f);
    EXPECT_FALSE(gm->IsNormalGameSpeed());
    EXPECT_FALSE(gm->IsGamePaused());
    gm->ResetNormalGameSpeed();
    EXPECT_TRUE(gm->IsNormalGameSpeed());
    EXPECT_EQ(player->GetTime().timeScale, 1);

    // NeverSleep false is the system setting (-2), not a number of seconds; true is never (-1).
    gm->NeverSleep(false);
    EXPECT_FALSE(gm->NeverSleep());
    EXPECT_EQ(engine::Device().sleepTimeout, -2);
    gm->NeverSleep(true);
    EXPECT_EQ(engine::Device().sleepTimeout, -1);

    gm->FrameRate(30);
    EXPECT_EQ(player->GetTime().targetFrameRate, 30);
    gm->RunInBackground(false);
    EXPECT_FALSE(engine::Device().runInBackground);
}

TEST_F(GameManagerTest, AHelperThatCannotBeMadeIsAWarningAndSilencesTheFacade) {
    const std::vector<GameManager::LogHelperFactory> factories = {
        [] { return std::shared_ptr<Log::ILogHelper>(); },
        []() -> std::shared_ptr<Log::ILogHelper> { throw std::runtime_error("no helper"); },
    };
    for (size_t i = 0; i < factories.size(); ++i) {
        boottest::g_xlog = {};
        GameManager::SetLogHelperFactory(factories[i]);
        engine::log::Capture log;
        NewPlayer().Boot();
        EXPECT_EQ(log.Messages(engine::log::Type::Warning),
                  std::vector<std::string>{"Can not create log helper instance."})
            << i;
        EXPECT_EQ(Log::LogHelper(), nullptr) << i;
        EXPECT_EQ(boottest::g_xlog.init, 1) << i;  // the file logger starts all the same
        // The start goes on: the rest of the creation step ran.
        EXPECT_NE(engine::scene::Find("CommandTool"), nullptr) << i;
        EXPECT_EQ(Utility::Converter::ScreenDpi, 96) << i;
    }
}

TEST_F(GameManagerTest, ShutdownDestroysTheTreeAndTheDestroyStepRemovesTheLowMemoryHandler) {
    player->Boot("First");
    GameManager* gm = Manager();
    ASSERT_NE(gm, nullptr);
    engine::Ref<GameManager> ref(gm);
    size_t handlers = player->lowMemory.Count();
    gm->Shutdown();
    player->Step(1.0 / 64);
    EXPECT_EQ(ref, nullptr);
    EXPECT_EQ(engine::scene::Find("GameManager/Updater", true), nullptr);
    EXPECT_EQ(player->lowMemory.Count(), handlers - 1);
    // The console is not part of the tree.
    EXPECT_NE(engine::scene::Find("CommandTool"), nullptr);

    engine::log::Capture log;
    player->RaiseLowMemory();
    player->Step(1.0 / 64);
    EXPECT_EQ(Count(log, "Low memory reported..."), 0u);
    uint64_t fatal = Log::FatalCount();
    EXPECT_EQ(GameManager::Instance(), nullptr);
    EXPECT_EQ(Log::FatalCount(), fatal + 1);  // "MonoSingleton not found."
}

TEST_F(GameManagerTest, TheTreeSurvivesSceneLoads) {
    player->Boot("First");
    engine::Ref<GameManager> gm(Manager());
    player->Scenes().Load("Second");
    player->Step(1.0 / 64);
    ASSERT_EQ(player->Scenes().Active()->Name(), "Second");
    EXPECT_NE(gm, nullptr);
    EXPECT_NE(engine::scene::Find("GameManager/LuaManager"), nullptr);
}

// A missing built-in template is an engine error naming it and a clean stop of the start: the player quits
// at its next frame instead of running on with half a boot.
TEST_F(GameManagerTest, AMissingTemplateStopsTheStartCleanly) {
    struct Case {
        const char* missing;
        bool gameManagerMade;
    };
    for (const Case& c : {Case{"GameManager", false}, Case{"Command/CommandTool", true}}) {
        testkit::TempFolder app;
        engine::files::CreateFolder(app.path() + "/Resources");
        if (c.gameManagerMade)
            engine::files::Copy(boottest::AppFolder() + "/Resources/GameManager.prefab",
                                app.path() + "/Resources/GameManager.prefab", false);
        engine::resources::Reset();
        BootStatus::Reset();
        engine::Device().dataPath = app.path();
        engine::log::Capture log;
        {
            engine::Player& p = NewPlayer();
            p.Scenes().Register("First", nullptr);
            p.Boot();
            const std::string expected = std::string("The built-in template \"") + c.missing +
                                         "\" is missing or does not load; the start stops";
            EXPECT_EQ(log.Messages(engine::log::Type::Error), std::vector<std::string>{expected})
                << c.missing;
            EXPECT_TRUE(BootStatus::Failed());
            EXPECT_EQ(BootStatus::Failure(), expected);
            EXPECT_EQ(engine::scene::Find("GameManager") != nullptr, c.gameManagerMade) << c.missing;
            EXPECT_EQ(engine::scene::Find("CommandTool"), nullptr) << c.missing;
            EXPECT_FALSE(p.Step(1.0 / 64)) << c.missing;
            EXPECT_TRUE(p.Quitted());
        }
    }
}

TEST_F(GameManagerTest, ADuplicateWhileRunningRepeatsTheStepsAndIsGoneAtTheEndOfTheFrame) {
    player->Boot("First");
    engine::Ref<GameManager> first(Manager());
    size_t handlers = player->lowMemory.Count();

    // A second tree from another template with other settings.
    auto other =
        engine::Template::FromJsonText(R"({"name": "Other", "components": [{"type": "VAvivozozo.GameManager",
        "fields": {"m_FrameRate": 24, "m_NeverSleep": false}}]})");
    engine::Ref<engine::GameObject> dup(other->Instantiate());
    ASSERT_NE(dup, nullptr);
    // By the singleton's rule the duplicate's creation step went on after it asked for its own destruction.
    EXPECT_EQ(player->GetTime().targetFrameRate, 24);
    EXPECT_EQ(engine::Device().sleepTimeout, engine::kSleepSystemSetting);
    EXPECT_EQ(ConsoleProbe::created, 2);
    EXPECT_EQ(player->lowMemory.Count(), handlers + 1);
    EXPECT_EQ(boottest::g_xlog.init, 1);  // the running file logger is left alone

    player->Step(1.0 / 64);
    EXPECT_EQ(dup, nullptr);
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(GameManager::Instance(), first.get());
    EXPECT_EQ(player->lowMemory.Count(), handlers);
    engine::log::Capture log;
    player->RaiseLowMemory();
    player->Step(1.0 / 64);
    EXPECT_EQ(Count(log, "Low memory reported..."), 1u);
}

TEST_F(GameManagerTest, ADuplicateBeforeTheFirstSceneIsGoneAtOnce) {
    // Init run twice by the initialisers: the second tree is destroyed inside its own creation step, and
    // nothing of that step runs on the destroyed object.
    player->BeforeFirstScene(&GameManager::Init);
    player->Boot("First");
    EXPECT_EQ(engine::scene::FindAll<GameManager>(true).size(), 1u);
    EXPECT_EQ(ConsoleProbe::created, 1);
    EXPECT_NE(Manager(), nullptr);
    EXPECT_FALSE(BootStatus::Failed());
    engine::log::Capture log;
    player->RaiseLowMemory();
    player->Step(1.0 / 64);
    EXPECT_EQ(Count(log, "Low memory reported..."), 1u);
}

}  // namespace
