// The Lua exposure of the SDK's host interface, exercised by the Lua test scripts of framework/tests/lua.
#include <gtest/gtest.h>

#include <string>

#include "engine/Log.h"
#include "framework/lua/PubInterfaceLua.h"
#include "framework/sdk/IPubInterface.h"
#include "lua/Lua.h"
#include "testkit/framework/PubInterfaceFixture.h"

namespace {

class PubInterfaceLua : public ::testing::Test {
protected:
    PubInterfaceLua() { reader.AddSearchPath(std::string(GH_SOURCE_DIR) + "/framework/tests/lua"); }
    engine::log::Capture log;
    lua::ScriptReader reader;
    // Declared after reader, because members are built in declaration order and the state takes
    // the reader when it is built.
    lua::State state{reader};
};

TEST_F(PubInterfaceLua, TheScriptsReachEveryOperationOfTheHostInterface) {
    BindPubInterface(state);
    nettest::StandInPub pub, noGate;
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
