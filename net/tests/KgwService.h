#pragma once
// What the access-gateway tests share. The gateway's token service: the testkit HTTP server answering
// "/kgw/token" with one real game server at a refused port (so a speed test finds no answer) and recording
// "/kgw/result", and the library's settings file naming it at <persistent data folder>/PubData/kgw/kgw.ini.
#include <fstream>
#include <string>

#include "engine/device/Device.h"
#include "engine/io/Files.h"
#include "net/kgw/KGWController.h"
#include "testkit/HttpServer.h"

namespace nettest {

// The controller's static state as at start (the host interface reads the token in other tests).
inline void ResetKgwController() {
    KGWController::sToken.clear();
    KGWController::oKgwInfo.reset();
    KGWController::ChoiceTime = 0;
    KGWController::OnToKenSucceedCallback = nullptr;
    KGWController::OnToKenFailedCallback = nullptr;
}

struct KgwService {
    static constexpr const char* kToken = "0123456789abcdef0123456789abcdef";

    KgwService() {
        server.Start();
        testkit::Reply answer;
        answer.body =
            R"({"bsid":"8","desc":"","ip":"127.0.0.1","op":"","port":"9","result":"0","servers":[{"s":[)"
            R"({"normal":["127.0.0.1",")" +
            std::to_string(testkit::HttpServer::RefusedPort()) + R"(","7102","1"]}]}],"token":")" + kToken +
            R"("})";
        server.Answer("/kgw/token", answer);
        server.Answer("/kgw/result", testkit::Reply{});
        folder = engine::Device().persistentDataPath + "/PubData/kgw";
        engine::files::CreateFolder(folder);
        std::ofstream(folder + "/kgw.ini")
            << "[token]\nurl=" << server.Url("/kgw/token") << "\n[result]\nurl=" << server.Url("/kgw/result")
            << "\n[delay]\nround_timeout_ms=200\n";
    }

    testkit::HttpServer server;
    std::string folder;  // holds kgw.ini
};

}  // namespace nettest
