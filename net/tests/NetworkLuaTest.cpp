// The game connection from Lua: the cases of net/tests/lua/NetworkTest.lua, run by the Lua host against the
// test game server.
#include <gtest/gtest.h>

#include "net/tests/NetFixture.h"

namespace {

class NetworkLua : public nettest::NetFixture {};

TEST_F(NetworkLua, AScriptConnectsExchangesEveryFieldKindAndHearsEveryCallback) {
    StartLua();
    ExpectLuaCases("NetworkTest");
}

}  // namespace
