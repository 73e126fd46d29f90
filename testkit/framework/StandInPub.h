#pragma once
// A stand-in for the game's host-interface adapter, for the tests and the benchmarks that need a host
// interface before (or without) the game's own network set-up. It has no test framework in it, so benchmarks
// use it too; testkit/framework/PubInterfaceFixture.h includes it for the game-connection tests.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/sdk/IPubInterface.h"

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

}  // namespace nettest
