// The splash of the first scene (its wait, fade and the load of "Login") and the order of the whole boot up
// to "Login", with the application package's own templates and scenes.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "boot/Splash.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/gfx/Camera.h"
#include "engine/ui/Canvas.h"
#include "testkit/boot/BootTestFixture.h"

namespace {

constexpr double kFrame = 1.0 / 60;

class SplashTest : public boottest::BootTest {
protected:
    void SetUp() override {
        BootTest::SetUp();
        RegisterConsoleStandIn();
        player->Scenes().sceneLoaded.Add([this](const engine::Scene& s, engine::LoadMode) {
            loads.push_back({s.Name(), player->GetTime().frameCount, player->GetTime().time});
        });
    }
    // A first scene "Splash" with one splash object, and an empty "Login".
    void Scenes(float duration, float fadeDuration, bool canvasGroup) {
        player->Scenes().Register("Splash", [=, this](engine::Scene&) {
            engine::GameObject* go = engine::GameObject::Create("Splash");
            if (canvasGroup) group = go->AddComponent<engine::ui::CanvasGroup>();
            splash = go->AddComponent<Splash>();
            splash->duration = duration;
            splash->fadeDuration = fadeDuration;
        });
        player->Scenes().Register("Login", nullptr);
    }
    // Steps at 60 frames per second until "Login" has loaded (at most `limit` frames); the frames run.
    int RunUntilLogin(int limit = 600) {
        int frames = 0;
        while (!LoginLoad() && frames < limit) {
            player->Step(kFrame);
            ++frames;
            if (engine::ui::CanvasGroup* g = group.get()) alphas.push_back(g->alpha);
        }
        return frames;
    }
    struct Load {
        std::string scene;
        uint64_t frame;
        double time;
    };
    std::optional<Load> LoginLoad() const {
        for (const Load& l : loads)
            if (l.scene == "Login") return l;
        return std::nullopt;
    }

    std::vector<Load> loads;
    std::vector<float> alphas;
    engine::Ref<engine::ui::CanvasGroup> group;
    engine::Ref<Splash> splash;
};

TEST_F(SplashTest, LoginLoadsTwoSecondsOfGameTimeAfterTheSplashsFirstFrame) {
    Scenes(1.5f, 0.5f, true);
    player->Boot("Splash");
    player->Step(kFrame);  // the splash's first frame
    double firstFrame = player->GetTime().time;
    EXPECT_TRUE(splash->IsScheduled());
    RunUntilLogin();
    auto login = LoginLoad();
    ASSERT_TRUE(login);
    double after = login->time - firstFrame;
    EXPECT_GE(after, 2.0 - 1e-6);
    EXPECT_LE(after, 2.0 + kFrame + 1e-6);
    // The alpha held until the fade and then fell to 0.
    ASSERT_GE(alphas.size(), 100u);
    EXPECT_EQ(alphas[80], 1.0f);
    EXPECT_LT(alphas[alphas.size() - 10], 1.0f);
    for (size_t i = 1; i < alphas.size(); ++i)
        EXPECT_LE(alphas[i], alphas[i - 1]);
    // A single load: the splash scene is gone.
    EXPECT_EQ(player->Scenes().LoadedCount(), 1u);
    EXPECT_EQ(splash, nullptr);
}

TEST_F(SplashTest, TheWaitAndTheFadeFollowTheFields) {
    struct Case {
        float duration, fadeDuration;
        bool canvasGroup;
        double loginAfter;  // seconds after the first frame
        const char* what;
    };
    const Case cases[] = {
        {0, 0.5f, true, 0.5, "duration 0 fades at once"},
        {1.5f, 0.5f, false, 1.5, "no canvas group: Login right after the wait, no fade"},
        {0, 0.5f, false, 0, "no wait and no group: Login at the end of the first frame"},
        {1.0f, 0, true, 1.0, "fade of 0 completes at its start"},
        {-1.0f, -0.5f, true, 0, "negative durations count as 0"},
        {std::nanf(""), 0.25f, true, 0.25, "a duration that is not a number counts as 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        loads.clear();
        alphas.clear();
        NewPlayer();
        player->Scenes().sceneLoaded.Add([this](const engine::Scene& s, engine::LoadMode) {
            loads.push_back({s.Name(), player->GetTime().frameCount, player->GetTime().time});
        });
        Scenes(c.duration, c.fadeDuration, c.canvasGroup);
        player->Boot("Splash");
        player->Step(kFrame);
        double firstFrame = player->GetTime().time;
        if (!LoginLoad()) RunUntilLogin();
        auto login = LoginLoad();
        ASSERT_TRUE(login);
        double after = login->time - firstFrame;
        EXPECT_GE(after, c.loginAfter - 1e-6);
        EXPECT_LE(after, c.loginAfter + kFrame + 1e-6);
        if (!c.canvasGroup) {
            EXPECT_TRUE(alphas.empty());
        }
    }
}

TEST_F(SplashTest, ASplashDestroyedBeforeItsFadeEndsLoadsNothing) {
    for (int destroyAtFrame : {30, 100}) {  // during the wait, during the fade
        SCOPED_TRACE(destroyAtFrame);
        loads.clear();
        NewPlayer();
        player->Scenes().sceneLoaded.Add([this](const engine::Scene& s, engine::LoadMode) {
            loads.push_back({s.Name(), 0, 0});
        });
        Scenes(1.5f, 0.5f, true);
        player->Boot("Splash");
        for (int f = 1; f <= 200; ++f) {
            if (f == destroyAtFrame) engine::Destroy(&splash->Owner());
            player->Step(kFrame);
        }
        EXPECT_FALSE(LoginLoad());
    }
}

// The boot order: the initialisers make the tree before the first scene exists; the first scene loads; on its
// first frame the splash schedules its fade; 2 s later "Login" loads and the tree and the console live on.
// Everything comes from the package's own files: the "GameManager" template and the scenes of
// Scenes/scenes.json.
TEST_F(SplashTest, TheBootRunsInTheOrderOfThePackagesFiles) {
    std::vector<std::string> order;
    std::vector<std::string> registered = engine::resources::RegisterBuiltInScenes(player->Scenes());
    ASSERT_EQ(registered, (std::vector<std::string>{"Splash", "Login", "LevelEditor"}));
    player->BeforeFirstScene([&] {
        order.push_back(std::string("initialisers: game manager ") +
                        (VAvivozozo::GameManager::Instance() ? "made" : "missing") + ", console " +
                        (engine::scene::Find("CommandTool") ? "made" : "missing"));
    });
    player->Scenes().sceneLoaded.Add([&](const engine::Scene& s, engine::LoadMode) {
        order.push_back("loaded " + s.Name() + " (build index " + std::to_string(s.BuildIndex()) + ")");
    });
    player->Boot();  // the first scene of the list
    Splash* sp = engine::scene::FindFirst<Splash>();
    ASSERT_NE(sp, nullptr);
    EXPECT_FALSE(sp->IsScheduled());
    ASSERT_NE(sp->Owner().GetComponent<engine::ui::CanvasGroup>(), nullptr);
    player->Step(kFrame);
    EXPECT_TRUE(sp->IsScheduled());
    double firstFrame = player->GetTime().time;
    RunUntilLogin();
    auto login = LoginLoad();
    ASSERT_TRUE(login);
    EXPECT_NEAR(login->time - firstFrame, 2.0, kFrame + 1e-6);
    EXPECT_EQ(order,
              (std::vector<std::string>{"initialisers: game manager made, console made",
                                        "loaded Splash (build index 0)", "loaded Login (build index 1)"}));

    for (const char* path : {"Root/LoginCanvas", "Root/TipCanvas", "Root/EventSystem", "Root/Canvas",
                             "Root/Camera", "GameManager/Updater", "GameManager/LuaManager", "CommandTool"})
        EXPECT_NE(engine::scene::Find(path), nullptr) << path;
    auto* camera = engine::scene::Find("Root/Camera")->GetComponent<engine::Camera>();
    ASSERT_NE(camera, nullptr);
    EXPECT_TRUE(camera->orthographic);
    EXPECT_EQ(camera->orthographicSize, 3);
    EXPECT_EQ(engine::scene::FindFirst<Splash>(true), nullptr);
    EXPECT_FALSE(BootStatus::Failed());
}

}  // namespace
