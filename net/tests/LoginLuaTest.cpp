// The login from Lua, end to end: the cases of net/tests/lua/LoginTest.lua log in against the test game
// server's login scenario and quick-reconnect after a dropped connection, with the shipped host interface.
#include <gtest/gtest.h>

#include "net/kgw/KGWController.h"
#include "net/tests/LoginFixture.h"
#include "testkit/net/LoginScenario.h"

namespace {

class LoginLua : public nettest::NetFixture {
protected:
    void SetUp() override {
        NetFixture::SetUp();
        nettest::ResetLogin();
    }
    void TearDown() override {
        nettest::ResetLogin();  // the callbacks hold Lua functions: gone before the state
        KGWController::sToken.clear();
        NetFixture::TearDown();
    }

    // Where the script logs in, all in one place: the token it presents, the account, and the address it
    // connects to with its goal. Today the game server itself (an entry with the real flag 1: no goal, no
    // preamble); a gateway hop changes only this.
    void StartLoginRoad(lua::State& L) {
        testkit::LoginScenario::Settings settings;
        settings.password = "s3cret-Pa55";
        settings.roles = {{101, "{\"lv\":7}"}, {102, "{\"lv\":3}"}};
        settings.quickKey = 55667788;
        scenario = std::make_unique<testkit::LoginScenario>(server, std::move(settings));
        scenario->AcceptToken("feedc0de0123456789abcdef01234567");
        scenario->Install();
        L.DoString("LoginRoad = {ip = '127.0.0.1', port = " + std::to_string(port) +
                   ", goalIp = '', goalPort = 0, token = 'feedc0de0123456789abcdef01234567',"
                   " account = 'alice', password = 's3cret-Pa55', quickKey = 55667788}");
    }

    std::unique_ptr<testkit::LoginScenario> scenario;
};

TEST_F(LoginLua, AScriptLogsInAndQuickReconnectsAfterADrop) {
    lua::State& L = StartLua();
    StartLoginRoad(L);
    ExpectLuaCases("LoginTest");
    ASSERT_EQ(scenario->Accounts().size(), 1u);
    EXPECT_TRUE(scenario->Accounts()[0].passwordMatched);
    EXPECT_EQ(scenario->RoleLogins(), std::vector<int32_t>{101});
    ASSERT_EQ(scenario->QuickMessages().size(), 1u);
    EXPECT_EQ(scenario->QuickMessages()[0].key, 55667788);
}

}  // namespace
