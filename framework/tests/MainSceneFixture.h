#pragma once
// The framework's set-up with a player booted into an empty scene "Main", for the tests of what lives on
// scene objects (the event manager, the scene singletons, the timers). At the end the log helper is back to
// its default and the player goes before the framework's state.
#include <memory>

#include "engine/Player.h"
#include "framework/log/Log.h"
#include "testkit/framework/FrameworkFixture.h"

namespace fwtest {

class MainSceneTest : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        player = std::make_unique<engine::Player>();
        player->Scenes().Register("Main", nullptr);
        player->Boot();
    }
    void TearDown() override {
        VAvivozozo::Log::SetLogHelperForTest();
        player.reset();
        FrameworkTest::TearDown();
    }

    std::unique_ptr<engine::Player> player;
};

}  // namespace fwtest
