#pragma once
// What the access-gateway tests share: testkit's token service with one real game server at a refused port
// (so a speed test finds no answer), and the library's settings file naming it at <persistent data
// folder>/PubData/kgw/kgw.ini.
#include <fstream>
#include <string>

#include "engine/device/Device.h"
#include "engine/io/Files.h"
#include "net/kgw/KGWController.h"
#include "testkit/HttpServer.h"
#include "testkit/net/TokenService.h"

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
    KgwService() {
        service.SetServers(
            {testkit::TokenService::Point("127.0.0.1", testkit::HttpServer::RefusedPort(), 7102, 1)});
        service.Start();
        folder = engine::Device().persistentDataPath + "/PubData/kgw";
        engine::files::CreateFolder(folder);
        std::ofstream(folder + "/kgw.ini") << service.SettingsText(200);
    }
    // The token of the last answer (none before it: "").
    std::string LastToken() const {
        const auto tokens = service.Tokens();
        return tokens.empty() ? "" : tokens.back().token;
    }

    testkit::TokenService service;
    std::string folder;  // holds kgw.ini
};

}  // namespace nettest
