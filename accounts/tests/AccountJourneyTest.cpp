// A player's way through the account system with the shipped implementation and transport: the scripts set
// the facade up in its calling order, then the dialogs' calls (made here in their place) log in as a guest
// against the test account service, log in with an account through the test game server, bind one, switch
// and re-check a password; every request's loading indicator is closed again, and a refusal shows its code.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "accounts/lua/AccountsLua.h"
#include "accounts/plinth/Utilities.h"
#include "accounts/tests/AccountFlowFixture.h"
#include "framework/Secrets.h"
#include "lua/Lua.h"
#include "net/VLPublicProtocol.h"
#include "net/vl/NetClientMgr.h"
#include "testkit/ShippedSettings.h"
#include "testkit/accounts/AccountGameServer.h"
#include "testkit/accounts/AccountService.h"
#include "testkit/accounts/FakeGameNet.h"
#include "testkit/accounts/TestDomain.h"

namespace {

using namespace accountflowtest;
using Lines = std::vector<std::string>;

class AccountJourneyTest : public AccountFlowTest {
protected:
    void SetUp() override {
        AccountFlowTest::SetUp();
        OLImplGS::UseLoader<GameServer::GSOrlanLoader>();
        VAvivozozo::Secrets::FilePath(testkit::ShippedSettingsFile());
        VAvivozozo::Secrets::Set(Utilities::kSignatureSaltSetting, "SALT12345678");
        net = std::make_shared<testkit::FakeGameNet>(&model);
        KVPublic::VL::NetClientMgr::GetInstance().SetNetInstance(net);
        model.AddAccount({"a@b.cn", "123456", "m1@mobile", "p1", "a@b.cn", "138****5678"});
        model.AddAccount({"13800138000", "abc123", "m2@mobile", "p2", "", ""});
        BindAccounts(state);
    }
    void TearDown() override {
        VLPublicProtocol::GetInstance().UnRegisterMsgHandler(VLPublicMsgType::GS2C_SUB_MACCOUNT);
        KVPublic::VL::NetClientMgr::GetInstance().SetNetInstance(nullptr);
        AccountFlowTest::TearDown();
    }
    Lines Events() {
        Lines out;
        lua::Table events = state.GetTable("events");
        for (size_t i = 1; i <= events.Length(); ++i)
            out.push_back(events.Get<std::string>(static_cast<int>(i)).value_or("?"));
        return out;
    }

    testkit::AccountService service;
    testkit::AccountGameServer model;
    std::shared_ptr<testkit::FakeGameNet> net;
    lua::State state;
};

TEST_F(AccountJourneyTest, GuestLoginThenAccountLoginBindSwitchAndRecheck) {
    state.SetGlobal(
        "domain",
        std::shared_ptr<KVPublic::DataCenter::Domain::Domain>(std::make_shared<accountstest::TestDomain>(
            std::vector<std::string>{service.MainUrl()}, std::vector<std::string>{service.BackupUrl()})));
    state.DoString(R"(
        local A = KVPublic.OlSdk.OLAccountSystem
        events = {}
        local function note(text) events[#events + 1] = text end
        A.SetDomain(domain)
        A.Init("G01", function(user, pwd) note("login " .. user .. " " .. #pwd) end, A.MainlandReview)
        A.SetGameServer(KVPublic.OlSdk.VardelServerFactory():CreateGameServer())
        A.SetSwitchMobileAccountHandler(function(user, pwd) note("switch " .. user .. " " .. pwd) end)
        A.SetOnBindOrlanAccountDelegate(function() note("bound") end)
        A.EnableOfflineLogin(false)
    )");
    player.Step(1.0 / 64);  // the loader runs

    // Guest login against the account service.
    OLImplGS::ApplyNewIdentifier();
    ASSERT_TRUE(StepUntil([&] { return !Events().empty(); }, 20));
    EXPECT_EQ(Events(), Lines{"login abcd1234efgh@mobile 16"});

    // Log in with an account: the game server converts it to its mobile account.
    OLImplGS::LogInWithOrlan("a@b.cn", "123456");
    net->Pump();
    EXPECT_EQ(Events().back(), "login m1@mobile 2");
    model.SetCurrentMobile("m1@mobile");

    // Bind another account to it; the facade then reports it bound, masked.
    int boundCallbacks = 0;
    OLImplGS::BindOrlanToCurMoible("13800138000", "abc123", [&](auto&) { ++boundCallbacks; });
    net->Pump();
    EXPECT_EQ(boundCallbacks, 1);
    EXPECT_EQ(Events().back(), "bound");
    state.DoString(R"(
        local A = KVPublic.OlSdk.OLAccountSystem
        assert(A.IsBindingOrlanAccount(), "not bound")
        assert(A.GetAccount() == "******8000", A.GetAccount())
    )");

    // Switch to an account, then re-check a password, right and wrong.
    int switched = 0, rechecked = 0;
    OLImplGS::RequestSwitchAccount("a@b.cn", "123456", [&](auto&) { ++switched; });
    net->Pump();
    EXPECT_EQ(switched, 1);
    EXPECT_EQ(Events().back(), "switch m1@mobile p1");
    OLImplGS::RecheckOrlanPassword("a@b.cn", "123456", [&](auto&) { ++rechecked; });
    net->Pump();
    OLImplGS::LogInWithOrlan("a@b.cn", "wrong1");
    net->Pump();
    EXPECT_EQ(rechecked, 1);
    EXPECT_EQ(errors, Lines{"d1"});

    // Every request showed the indicator and none left it up.
    EXPECT_EQ(OLImplGS::PendingRequests(), 0);
    EXPECT_EQ(ui.lines.back(), "CloseLoading");
    EXPECT_EQ(std::count(ui.lines.begin(), ui.lines.end(), "OpenLoading"), 6);
}

}  // namespace
