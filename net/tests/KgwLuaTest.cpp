// The access gateway from Lua: the cases of net/tests/lua/KgwRecordsTest.lua on the records, and of
// net/tests/lua/KgwClientTest.lua on the client, against our library and the testkit HTTP server as the token
// service.
#include <gtest/gtest.h>

#include <string>

#include "engine/device/Device.h"
#include "engine/io/Settings.h"
#include "lua/Lua.h"
#include "net/kgw/KGWController.h"
#include "net/kgw/KGWLib.h"
#include "net/kgw/KGWProxy.h"
#include "net/tests/KgwService.h"
#include "net/tests/NetFixture.h"
#include "testkit/HttpServer.h"

namespace {

class KgwLua : public nettest::NetFixture {
protected:
    void TearDown() override {
        KVPublic::KGW::KGWLib::AccessDestroy();
        nettest::ResetKgwController();
        NetFixture::TearDown();
    }
};

TEST_F(KgwLua, ScriptsBuildAndReadTheRecords) {
    StartLua();
    ExpectLuaCases("KgwRecordsTest");
}

TEST_F(KgwLua, ScriptsDriveTheClient) {
    engine::settings::Open(engine::Device().persistentDataPath);
    KVPublic::KGW::KGWProxy::DestroyInstance();
    nettest::ResetKgwController();
    nettest::KgwService kgw;

    lua::State& L = StartLua();
    std::string logFolder = engine::Device().temporaryCachePath;
    lua::GlobalFunction(L, "Test.LogFolder", [logFolder] { return logFolder; });
    lua::GlobalFunction(L, "Test.RefusedPort", [] { return testkit::HttpServer::RefusedPort(); });
    lua::GlobalFunction(L, "Test.IssuedToken", [&kgw] { return kgw.LastToken(); });
    ExpectLuaCases("KgwClientTest");
    EXPECT_EQ(kgw.service.Requests("/kgw/token").size(), 2u);
}

}  // namespace
