// What the scripts can ask of the application: a clean quit.
#include <gtest/gtest.h>

#include "engine/Player.h"
#include "lua/EngineLua.h"
#include "lua/tests/LuaTestHelpers.h"

namespace {

class ApplicationLua : public lua_test::LuaFixture {
protected:
    void SetUp() override {
        lua::BindEngine(state);
        player.Boot();
    }
    engine::Player player;
};

// Quit from a script is a request: the frame that asked runs to its end, the next one does not start, and
// the player's quit hooks run once.
TEST_F(ApplicationLua, QuitFromAScriptStopsThePlayerAtTheNextFrame) {
    ASSERT_TRUE(player.Step(1.0 / 64));
    Run("engine.Application.Quit()");
    EXPECT_TRUE(player.QuitRequested());
    EXPECT_FALSE(player.Quitted());
    EXPECT_FALSE(player.Step(1.0 / 64));
    EXPECT_TRUE(player.Quitted());
    EXPECT_EQ(player.RunFrames(5, 1.0 / 64), 0u);
}

}  // namespace
