#pragma once
// Shared set-up of the game-connection tests: a fresh device root and player per test, a stand-in for the
// game's host-interface adapter (the game's own comes with the network set-up), and frame stepping until a
// loopback answer has arrived.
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
#include "framework/sdk/IPubInterface.h"
#include "framework/sdk/PubInterfaceMgr.h"
#include "framework/sdk/webutil/HttpClient.h"
#include "testkit/StepUntil.h"
#include "testkit/TempFolder.h"

namespace nettest {

// Answers with settable values; records what it was asked to show.
class StandInPub : public KVPublic::IPubInterface {
public:
    std::optional<std::string> gate = "gate-27";
    bool inner = false;
    bool outTest = false;
    int32_t roleId = 4242;
    int32_t gsid = 1;
    std::vector<std::string> prompts;

    std::optional<std::string> GetGameGate() override { return gate; }
    std::string GetRoleName() override { return "DefaultRoleName"; }
    int32_t GetRoleID() override { return roleId; }
    int32_t GetAccountID() override { return roleId; }
    bool IsInnerNet() override { return inner; }
    bool IsOutTest() override { return outTest; }
    void SetOutTest(bool b) override { outTest = b; }
    bool IsOverseas() override { return true; }
    std::string GetLanguage() override { return "zh_CN"; }
    void ShowPrompt(std::string_view msg) override { prompts.emplace_back(msg); }
    std::string GetServerName() override { return "4540914"; }
    int32_t GetPlatForm() override { return 2; }
    std::string GetAppVersion() override { return "1.4.2"; }
    std::string GetScriptVersion() override { return "1.0.0"; }
    std::string GetPatchVersion() override { return "0.0.17"; }
    std::string GetClientName() override { return "Quillby"; }
    std::string GetJQID() override { return "1"; }
    int32_t GetGSID() override { return gsid; }
    std::string GetKGWToken() override { return ""; }
    std::string GetUID() override { return "device-uid"; }
    std::string GetLan(std::string_view key) override { return "[" + std::string(key) + "]"; }
    void ChangeGSID(int32_t id) override { gsid = id; }
};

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
