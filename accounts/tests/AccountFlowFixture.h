#pragma once
// Shared set-up of the account facade and flow tests: a fresh player and device per test, the account
// system's static state cleared, a loader of the test's own that installs a RecordingOrlan
// (testkit/accounts/RecordingOrlan.h), a recorder registered as the account UI, and the raised account
// errors collected.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "accounts/domain/DomainManager.h"
#include "accounts/olsdk/IAccountUi.h"
#include "accounts/olsdk/OLAccountSystem.h"
#include "accounts/olsdk/OLConfig.h"
#include "accounts/olsdk/OLDelegate.h"
#include "accounts/plinth/AccessAuthentication.h"
#include "accounts/plinth/BindResult.h"
#include "accounts/plinth/CallbackManager.h"
#include "accounts/plinth/ComponentFactory.h"
#include "accounts/plinth/ConversionResult.h"
#include "accounts/plinth/GetMailInfoResult.h"
#include "accounts/plinth/OL.h"
#include "accounts/plinth/OLImplGS.h"
#include "accounts/plinth/OLResult.h"
#include "accounts/plinth/OrlanBase.h"
#include "accounts/plinth/OrlanGameObject.h"
#include "accounts/plinth/gameserver/GSOrlanLoader.h"
#include "accounts/plinth/gameserver/GameServerFactory.h"
#include "accounts/plinth/gameserver/IGameServerAPI.h"
#include "engine/device/Device.h"
#include "engine/io/Settings.h"
#include "engine/text/Json.h"
#include "testkit/accounts/RecordingOrlan.h"
#include "testkit/framework/PubInterfaceFixture.h"

namespace accountflowtest {

using namespace KVPublic::OlSdk;
using namespace KVPublic::OlSdk::Plinth;
using GameServer::GameServerFactory;
using GameServer::IGameServerAPI;

// A transport that keeps its hooks and records the requests.
class HookTransport : public IGameServerAPI {
public:
    void Init(Hook request, Hook response) override {
        onRequest = std::move(request);
        onResponse = std::move(response);
    }
    void RequestMailInfo(const std::string& json, int64_t id) override { sent.push_back({json, id}); }
    void ConvertOrlanToMobile(const std::string& json, int64_t id) override { sent.push_back({json, id}); }
    void BindOrlanToCurMobile(const std::string& json, int64_t id) override { sent.push_back({json, id}); }
    void SwitchOrlan(const std::string& json, int64_t id) override { sent.push_back({json, id}); }
    void RecheckOrlanPassword(const std::string& json, int64_t id) override { sent.push_back({json, id}); }
    void SignUpAndBindMailToCurMobile(const std::string& json, int64_t id) override {
        sent.push_back({json, id});
    }
    Hook onRequest, onResponse;
    std::vector<std::pair<std::string, int64_t>> sent;
};

// The account UI as a recorder: every call as a line; the service-terms choice kept for the test.
class RecordingUi : public IAccountUi {
public:
    void OpenLoading() override { lines.push_back("OpenLoading"); }
    void CloseLoading() override { lines.push_back("CloseLoading"); }
    void OpenServiceTerms(std::function<void(bool)> c) override {
        lines.push_back("OpenServiceTerms");
        choice = std::move(c);
    }
    void OpenRecheck(const std::string& account) override { lines.push_back("OpenRecheck " + account); }
    void OpenWelcome() override { lines.push_back("OpenWelcome"); }
    void OpenManage() override { lines.push_back("OpenManage"); }
    void OpenSignInReview() override { lines.push_back("OpenSignInReview"); }
    void OpenSwitchReview() override { lines.push_back("OpenSwitchReview"); }
    void CloseAll() override { lines.push_back("CloseAll"); }
    void SetChangeAccountTipActive(bool a) override {
        lines.push_back(std::string("SetChangeAccountTipActive ") + (a ? "true" : "false"));
    }
    void SetChangeAccountTipContent(const std::string& c) override {
        lines.push_back("SetChangeAccountTipContent " + c);
    }
    std::vector<std::string> lines;
    std::function<void(bool)> choice;
};

class AccountFlowTest : public nettest::NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        // The permission key is made from the identifier at its first use in the run.
        engine::Device().applicationIdentifier = "com.example.match3";
        engine::settings::Open(root.path());
        Clear();
        OLImplGS::UseLoader<TestLoader>();
        IAccountUi::Register(&ui);
        errorToken = OLImplGS::ErrorOccuredHandler().Add(
            [this](const ErrorEventArgs& e) { errors.push_back(e.errorCode); });
    }
    void TearDown() override {
        OLImplGS::ErrorOccuredHandler().Remove(errorToken);
        IAccountUi::Register(nullptr);
        OLImplGS::UseLoader<GameServer::GSOrlanLoader>();  // the install's
        Clear();
        engine::settings::Close();
        NetTest::TearDown();
    }
    static void Clear() {
        OL::ResetForTest();
        OLImplGS::ResetForTest();
        OLAccountSystem::ResetForTest();
        OLDelegate::ResetForTest();
        OLConfig::EnableOLAuth = OLConfig::EnableOLServicePermission = OLConfig::IsReviewVersion = false;
        OLConfig::EnableOfflineLogin = OLConfig::IsOverseaVersion = OLConfig::EnableFindGuestAccount = false;
        AccessAuthentication::SetCurrent(nullptr);
        GameServerFactory::SetGameServer(nullptr);
        KVPublic::DataCenter::Domain::DomainManager::currentDomain.reset();
        CallbackManager::ResetForTest();
        TestLoader::built = 0;
    }
    // Facade set up as the scripts do (domain, Init with a login recorder) and the loader run.
    void StartAccountSystem(std::shared_ptr<InitHelper> profile = OLAccountSystem::MainlandReview()) {
        OLAccountSystem::SetDomain(nullptr);
        OLAccountSystem::Init(
            "G01", [this](const std::string& u, const std::string& p) { logins.push_back(u + " " + p); },
            profile);
        player.Step(1.0f / 60);
    }
    static RecordingOrlan& Impl() { return dynamic_cast<RecordingOrlan&>(OL::OrlanImpl()); }

    RecordingUi ui;
    std::vector<std::string> errors;
    std::vector<std::string> logins;  // "user password" per call of the login handler

private:
    engine::Event<const ErrorEventArgs&>::Token errorToken{};
};

}  // namespace accountflowtest
