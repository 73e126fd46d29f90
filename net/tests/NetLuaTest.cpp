// The Lua exposure of the game connection's classes, exercised by the Lua test scripts of net/tests/lua.
#include <gtest/gtest.h>

#include <string>

#include "engine/Log.h"
#include "lua/Lua.h"
#include "net/lua/NetLua.h"
#include "net/sdk/IPubInterface.h"
#include "net/tests/NetFixture.h"

namespace {

class NetLua : public ::testing::Test {
protected:
    NetLua() { reader.AddSearchPath(std::string(GH_SOURCE_DIR) + "/net/tests/lua"); }
    engine::log::Capture log;
    lua::ScriptReader reader;
    lua::State state{reader};
};

TEST_F(NetLua, TheScriptsReachEveryOperationOfTheHostInterface) {
    BindNet(state);
    nettest::StandInPub pub, noGate;
    // noGate differs from pub in its emptied gate, so one script can meet both cases.
    noGate.gate.reset();
    state.SetGlobal("pub", static_cast<KVPublic::IPubInterface*>(&pub));
    state.SetGlobal("noGate", static_cast<KVPublic::IPubInterface*>(&noGate));
    try {
        state.DoFile("PubInterface");
    } catch (const std::exception& e) {
        FAIL() << e.what();
    }
    EXPECT_EQ(pub.prompts, (std::vector<std::string>{"from Lua"}));
    EXPECT_TRUE(pub.outTest);
    EXPECT_EQ(pub.gsid, 9);
}

}  // namespace
