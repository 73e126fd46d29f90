// The access gateway from Lua: the cases of net/tests/lua/KgwRecordsTest.lua on the records, and of
// net/tests/lua/KgwClientTest.lua on the client, against our library and the testkit HTTP server as the token
// service.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "engine/device/Device.h"
#include "engine/io/Files.h"
#include "engine/io/Settings.h"
#include "lua/Lua.h"
#include "net/kgw/KGWController.h"
#include "net/kgw/KGWLib.h"
#include "net/kgw/KGWProxy.h"
#include "net/tests/NetFixture.h"
#include "testkit/HttpServer.h"

namespace {

class KgwLua : public nettest::NetFixture {
protected:
    void TearDown() override {
        KVPublic::KGW::KGWLib::AccessDestroy();
        KGWController::OnToKenSucceedCallback = nullptr;
        KGWController::OnToKenFailedCallback = nullptr;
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
    testkit::HttpServer service;
    service.Start();
    testkit::Reply answer;
    // The one server is a refused port, so the speed test finds no answer.
    answer.body = R"({"bsid":"8","port":"9","result":"0","servers":[{"s":[{"normal":["127.0.0.1",")" +
                  std::to_string(testkit::HttpServer::RefusedPort()) + R"(","7102","1"]}]}],)"
                  R"("token":"0123456789abcdef0123456789abcdef"})";
    service.Answer("/kgw/token", answer);
    service.Answer("/kgw/result", testkit::Reply{});
    std::string folder = engine::Device().persistentDataPath + "/PubData/kgw";
    engine::files::CreateFolder(folder);
    std::ofstream(folder + "/kgw.ini") << "[token]\nurl=" << service.Url("/kgw/token") << "\n[result]\nurl="
                                       << service.Url("/kgw/result") << "\n[delay]\nround_timeout_ms=200\n";

    lua::State& L = StartLua();
    std::string logFolder = engine::Device().temporaryCachePath;
    lua::GlobalFunction(L, "Test.LogFolder", [logFolder] { return logFolder; });
    lua::GlobalFunction(L, "Test.RefusedPort", [] { return testkit::HttpServer::RefusedPort(); });
    ExpectLuaCases("KgwClientTest");
    EXPECT_EQ(service.Requests("/kgw/token").size(), 2u);
}

}  // namespace
