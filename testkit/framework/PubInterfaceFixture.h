#pragma once
// Shared set-up of the game-connection tests: a fresh device root and player per test, the stand-in for the
// game's host-interface adapter (testkit/framework/StandInPub.h; the game's own comes with the network
// set-up), and frame stepping until a loopback answer has arrived.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/Log.h"
#include "engine/Player.h"
#include "engine/device/Device.h"
#include "framework/Secrets.h"
#include "framework/log/DefaultLogHelper.h"
#include "framework/log/Log.h"
#include "framework/sdk/PubInterfaceMgr.h"
#include "framework/sdk/webutil/HttpClient.h"
#include "testkit/StepUntil.h"
#include "testkit/TempFolder.h"
#include "testkit/framework/StandInPub.h"

namespace nettest {

class NetTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::ResetDevice(root.path());
        VAvivozozo::Secrets::Reset();
        VAvivozozo::Log::SetLogHelperForTest(std::make_shared<VAvivozozo::DefaultLogHelper>());
        player.Scenes().Register("Main", nullptr);
        player.Scenes().Register("Other", nullptr);
        player.Boot();
    }
    void TearDown() override {
        KVPublic::PubInterfaceMgr::GetInstance().SetPubInterface(nullptr);
        KVPublic::WebUtil::HttpClient::DefaultTimeout = 60;
        VAvivozozo::Log::SetLogHelperForTest();
        VAvivozozo::Secrets::Reset();
        engine::ResetDevice();
    }
    // Steps frames (sleeping a little between them) until the predicate holds; false after 5 s.
    bool StepUntil(const std::function<bool()>& done, double seconds = 5) {
        return testkit::StepUntil(player, done, std::chrono::duration<double>(seconds));
    }
    // Request components alive on "HttpRoot".
    static size_t PendingRequests() {
        auto* root = KVPublic::WebUtil::HttpClient::HttpRoot.get();
        return root ? root->GetComponents<KVPublic::WebUtil::HttpClient>().size() : 0;
    }

    testkit::TempFolder root;
    engine::log::Capture log;
    engine::Player player;
};

}  // namespace nettest
