// The access-gateway records from Lua: the cases of net/tests/lua/KgwRecordsTest.lua, on the classes the
// game connection's install binds.
#include <gtest/gtest.h>

#include "net/tests/NetFixture.h"

namespace {

class KgwRecordsLua : public nettest::NetFixture {};

TEST_F(KgwRecordsLua, ScriptsBuildAndReadTheRecords) {
    StartLua();
    ExpectLuaCases("KgwRecordsTest");
}

}  // namespace
