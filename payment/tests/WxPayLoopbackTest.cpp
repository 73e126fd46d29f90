// The WeChat Pay channel end to end on a real game connection: the network set-up's client on loopback, the
// test payment server issuing the WeChat order, the desktop WeChat Java class taking the money in its state
// file, and WeChat's own server telling the payment server of each payment (the paid notice), which credits
// the order once. Then every step of the road with the host killed there (in a child host) or the game
// connection dropped there: after the recovery no WeChat state is left, no order went to Java twice, the
// caller heard at most one final result, and every charge is credited exactly once.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/io/Files.h"
#include "framework/Secrets.h"
#include "native/knet/Config.h"
#include "net/vl/NetClientMgr.h"
#include "payment/java/StoreClasses.h"
#include "payment/public/NetHelper.h"
#include "payment/wxpay/Store.h"
#include "testkit/Child.h"
#include "testkit/FakeJava.h"
#include "testkit/ShippedSettings.h"
#include "testkit/framework/PubInterfaceFixture.h"
#include "testkit/net/GameServer.h"
#include "testkit/payment/LoopbackConnection.h"
#include "testkit/payment/PaymentServer.h"
#include "testkit/payment/ProbeArm.h"
#include "testkit/payment/StoreStandIns.h"

namespace {

using namespace KVPublic::Purchasing;
using namespace KVPublic::Purchasing::Public;
using KVPublic::Purchasing::WxPay::Code;
using KVPublic::Purchasing::WxPay::Typed;
using paymenttest::ProbeArm;
using testkit::PaymentServer;
using Strings = std::vector<std::string>;
using Heard = std::vector<std::pair<TypedCode, std::string>>;

// One run of the host: the game connection to the test server, the payment transport over it (a later
// network set-up re-points it, as the purchase manager's adapter does) and the WeChat store.
class Host {
public:
    Host(int port, const paymenttest::LoopbackConnection::StepUntil& stepUntil)
        : link(port, stepUntil), store(std::make_unique<WxPay::Store>()), m_stepUntil(stepUntil) {}

    // A purchase of product 12; every answer goes to `heard`.
    void Buy() {
        store->InitiatePurchase(12, "wxapp-client", [this](TypedCode code, const std::string& text) {
            heard.emplace_back(code, text);
        });
    }
    // The results other than the OpenSDK notice.
    size_t Finals() const {
        return static_cast<size_t>(std::count_if(
            heard.begin(), heard.end(), [](const auto& h) { return !(h.first == Typed(Code::OpenSDK)); }));
    }
    bool Settle() {
        return m_stepUntil([this] { return Finals() > 0; });
    }

    paymenttest::LoopbackConnection link;
    std::unique_ptr<WxPay::Store> store;  // made after the connection, gone before it
    Heard heard;

private:
    paymenttest::LoopbackConnection::StepUntil m_stepUntil;
};

class WxPayLoopbackTest : public nettest::NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        engine::files::CreateFolder(engine::Device().persistentDataPath);
        VAvivozozo::Secrets::FilePath(testkit::ShippedSettingsFile());
        PaymentServer::Settings s;
        s.ledgerPath = root / "ledger.jsonl";
        s.encKey = VAvivozozo::Secrets::Get("PaymentEncryptKey");
        s.decKey = VAvivozozo::Secrets::Get("PaymentDecryptKey");
        s.catalogue = {{12, "", "", ""}};
        s.wxPartner = "wxpartner01";
        pay = std::make_unique<PaymentServer>(game, s);
        pay->Install();
        port = game.Start();
        stores = std::make_unique<testkit::StoreStandIns>(*pay);
    }
    void TearDown() override {
        stores.reset();
        game.Stop();
        player.Quit();
        KVPublic::VL::NetClientMgr::GetInstance().SetNetInstance(nullptr);
        knet::ResetSettings();
        NetTest::TearDown();
    }
    std::unique_ptr<Host> Start() {
        auto host = std::make_unique<Host>(
            port, [this](const std::function<bool()>& done) { return StepUntil(done); });
        EXPECT_TRUE(host->link.connected);
        return host;
    }
    size_t CreditsOf(const std::string& number) const {
        size_t n = 0;
        for (const auto& c : pay->Credits())
            n += c.number == number;
        return n;
    }
    // The prepay ids Java was handed, each once (a repeat fails the test).
    std::set<std::string> PrepayIdsHanded() const {
        std::set<std::string> ids;
        for (const auto& request : stores->WeChatRequests())
            for (const auto& [key, value] : request)
                if (key == "PrePayID") {
                    EXPECT_TRUE(ids.insert(value).second) << value << " handed twice";
                }
        return ids;
    }

    testkit::JavaBridgeScope bridge;
    testkit::GameServer game;
    std::unique_ptr<PaymentServer> pay;
    std::unique_ptr<testkit::StoreStandIns> stores;
    int port = 0;
};

TEST_F(WxPayLoopbackTest, APurchaseIsPaidInWeChatAndTheServerCreditsItOnceOnItsNotice) {
    auto host = Start();
    host->Buy();
    ASSERT_TRUE(host->Settle());
    EXPECT_EQ(host->heard, (Heard{{Typed(Code::OpenSDK), "null"}, {Typed(Code::Succeed), "ok"}}));
    EXPECT_FALSE(host->store->PurchaseInProgress());

    const auto requests = stores->WeChatRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0], (std::vector<std::pair<std::string, std::string>>{{"Stamp", "1546300800"},
                                                                             {"PrePayID", "wxA1"},
                                                                             {"Sign", "SA1"},
                                                                             {"Nonce", "NA1"},
                                                                             {"Partner", "wxpartner01"},
                                                                             {"AppID", "wxapp-client"},
                                                                             {"Package", "Sign=WXPay"}}));
    ASSERT_EQ(stores->Charges().size(), 1u);
    EXPECT_EQ(stores->Charges()[0].number, "A1");
    EXPECT_TRUE(pay->Credits().empty()) << "no receipt travels: the server waits for WeChat's notice";
    EXPECT_EQ(pay->CheckInvariants(stores->Charges()).size(), 1u) << "the charge not yet credited";

    stores->NoticeWeChatPayments(*pay);
    stores->NoticeWeChatPayments(*pay);  // WeChat's server tells again: no second credit
    EXPECT_EQ(CreditsOf("A1"), 1u);
    EXPECT_EQ(pay->Duplicates(), 1u);
    EXPECT_EQ(pay->CheckInvariants(stores->Charges()), Strings{});

    // A cancelled one takes no money and is never credited; a notice of no order is refused.
    desktop::Stores().wxPays = {{desktop::StoreScript::WxAnswer::Final, -2, "cancel"}};
    host->heard.clear();
    host->Buy();
    ASSERT_TRUE(host->Settle());
    EXPECT_EQ(host->heard.back(), std::make_pair(Typed(Code::Error_SDKCancel), std::string("cancel")));
    pay->WeChatPaid("wxA9", "WX0000009");
    stores->NoticeWeChatPayments(*pay);
    EXPECT_EQ(pay->Credits().size(), 1u);
    EXPECT_EQ(pay->Rejections(), 1u);
    EXPECT_EQ(pay->CheckInvariants(stores->Charges()), Strings{});

    // A reply whose partner id is empty ends the purchase at once; Java is never called.
    pay->Inject(PaymentServer::Fault::EmptyWxPartner);
    host->heard.clear();
    ProbeArm arm;
    host->Buy();
    ASSERT_TRUE(host->Settle());
    EXPECT_EQ(host->heard, (Heard{{Typed(Code::Error_MissOrderInfo), "MissOrderInfo"}}));
    EXPECT_EQ(arm.Hits(), (Strings{"pay.req6.sent", "pay.reply.received"}));
    EXPECT_EQ(stores->WeChatRequests().size(), 2u);
    EXPECT_FALSE(host->store->PurchaseInProgress());
}

enum class Fault { Kill, Disconnect };
struct Case {
    Fault fault;
    std::string step;
    bool charged;  // the stand-in took the money before the fault
};

std::vector<Case> Matrix() {
    std::vector<Case> cases;
    for (Fault fault : {Fault::Kill, Fault::Disconnect}) {
        const bool kill = fault == Fault::Kill;
        cases.push_back({fault, "pay.req6.sent", false});
        cases.push_back({fault, "pay.reply.received", false});
        cases.push_back({fault, "wx.initiatePay.called", !kill});
        cases.push_back({fault, "wx.opensdk.posted", !kill});
        cases.push_back({fault, "wx.final.posted", true});
    }
    return cases;
}

class WxPayFaultMatrix : public WxPayLoopbackTest, public ::testing::WithParamInterface<Case> {};

TEST_P(WxPayFaultMatrix, AfterRecoveryNoWeChatStateIsLeftAndEveryChargeIsCreditedOnce) {
    const Case& c = GetParam();
    if (c.fault == Fault::Kill) {
#if defined(__SANITIZE_ADDRESS__)
        GTEST_SKIP() << "a kill run forks a threaded process, which the address sanitizer's allocator does "
                        "not survive";
#endif
        const int code = testkit::InChild([&] {
            auto host = Start();
            ProbeArm arm;
            arm.Kill(c.step);
            host->Buy();
            host->Settle();
            ::_exit(5);  // not killed
        });
        ASSERT_EQ(code, ProbeArm::kKilledExit) << "the step was never reached";
        // The restarted host: nothing of the purchase survives in it, and nothing goes to Java by itself.
        auto host = Start();
        const size_t handed = stores->WeChatRequests().size();
        StepUntil([] { return false; }, 0.3);
        EXPECT_FALSE(host->store->PurchaseInProgress());
        EXPECT_TRUE(host->heard.empty());
        EXPECT_EQ(stores->WeChatRequests().size(), handed);
        EXPECT_EQ(stores->Charges().size(), c.charged ? 1u : 0u);
        // A new purchase goes its whole way.
        host->Buy();
        ASSERT_TRUE(host->Settle());
        EXPECT_EQ(host->heard.back(), std::make_pair(Typed(Code::Succeed), std::string("ok")));
    } else {
        auto host = Start();
        {
            ProbeArm arm;
            arm.Disconnect(c.step);
            host->Buy();
            ASSERT_TRUE(StepUntil([&] {
                return std::find(arm.Hits().begin(), arm.Hits().end(), c.step) != arm.Hits().end();
            })) << "the step was never reached";
            StepUntil([] { return false; }, 0.3);  // what the purchase does without the connection
        }
        ASSERT_TRUE(host->link.Reconnect());
        ASSERT_TRUE(host->Settle());
        StepUntil([] { return false; }, 0.3);
        EXPECT_EQ(host->Finals(), 1u) << "one final result";
        const TypedCode final = host->heard.back().first;
        if (c.step == "pay.req6.sent") {
            // The request never had its answer: the broker ends it once.
            const TypedCode disconnected{CodeType::BrokerError,
                                         static_cast<int32_t>(BrokerError::Disconnected)};
            const TypedCode timeout{CodeType::BrokerError, static_cast<int32_t>(BrokerError::Timeout)};
            EXPECT_TRUE(final == disconnected || final == timeout) << final.value;
            EXPECT_TRUE(stores->WeChatRequests().empty());
        } else if (c.step == "pay.reply.received") {
            // The reply is read from a dropped connection, whose reads are all zero and empty: a refusal for
            // store 0, which ends the purchase as another store's answer does.
            EXPECT_EQ(host->heard.back(),
                      std::make_pair(Typed(Code::Error_MissOrderInfo), std::string("StoreType match error")));
            EXPECT_TRUE(stores->WeChatRequests().empty()) << "Java not called";
        } else {
            EXPECT_EQ(final, Typed(Code::Succeed)) << "the order was answered before the drop";
        }
        EXPECT_FALSE(host->store->PurchaseInProgress());
        EXPECT_EQ(stores->Charges().size(), c.charged ? 1u : 0u);
        // A late answer after Clear calls nothing.
        host->store->Clear();
        engine::PostEngineMessage("WxPay_NativeMessage", "OnGetMessage", R"({"code":0,"msg":"late"})");
        StepUntil([] { return false; }, 0.1);
        EXPECT_EQ(host->Finals(), 1u);
    }
    EXPECT_LE(PrepayIdsHanded().size(), 2u);
    stores->NoticeWeChatPayments(*pay);
    EXPECT_EQ(pay->CheckInvariants(stores->Charges()), Strings{});
    for (const auto& credit : pay->Credits())
        EXPECT_EQ(CreditsOf(credit.number), 1u);
}

INSTANTIATE_TEST_SUITE_P(EveryStep, WxPayFaultMatrix, ::testing::ValuesIn(Matrix()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             std::string name =
                                 std::string(info.param.fault == Fault::Kill ? "KillAt_" : "DisconnectAt_") +
                                 info.param.step;
                             for (char& ch : name)
                                 if (ch == '.') ch = '_';
                             return name;
                         });

}  // namespace
