// The game connection from Lua: the cases of net/tests/lua/NetworkTest.lua, run by the Lua host against the
// test game server.
#include <gtest/gtest.h>

#include "net/tests/NetFixture.h"

namespace {

class NetworkLua : public nettest::NetFixture {
protected:
    // A connection set up from Lua whose disconnect callback calls back into the host.
    void ConnectFromLua(lua::State& L) {
        lua::GlobalFunction(L, "Record", [this](std::string text) { events.push_back(std::move(text)); });
        L.DoString(
            "local m = VAvivozozo.NetworkMgr.Instance\n"
            "m.onDisconnectCallback = function() Record('disconnect heard by Lua') end\n"
            "m:GetNetClient():Connect('127.0.0.1', " +
            std::to_string(port) + ")");
        ASSERT_TRUE(StepUntil([&] { return Connection()->IsConnected(); }));
    }
};

TEST_F(NetworkLua, AScriptConnectsExchangesEveryFieldKindAndHearsEveryCallback) {
    StartLua();
    ExpectLuaCases("NetworkTest");
}

TEST_F(NetworkLua, AtQuitAClientMadeByTheScriptsDropsItsConnectionIntoLiveLua) {
    lua::State& L = StartLua();
    L.DoString("VAvivozozo.NetworkMgr.Instance:Init()");
    ConnectFromLua(L);
    player->Quit();
    player->Step(nettest::kDt);  // quit hooks: the client's (made later) before the Lua host's
    EXPECT_EQ(events, std::vector<std::string>{"disconnect heard by Lua"});
}

TEST_F(NetworkLua, AClientOlderThanTheLuaHostMeetsADisposedStateAtQuit) {
    manager->Init();  // before the Lua host: its quit hook runs after the host has disposed its state
    lua::State& L = StartLua();
    ConnectFromLua(L);
    player->Quit();
    player->Step(nettest::kDt);
    EXPECT_TRUE(events.empty());  // no call into the disposed state, one line instead
    EXPECT_TRUE(log.Contains("the Lua state has been disposed"));
}

}  // namespace
