// The Google Play store binding end to end on a real game connection: the network set-up's client on
// loopback TCP, the payment transport and the order broker over it, the test payment server on the test game
// server, and the desktop stand-in of the Java billing class, whose consumptions are judged by the server's
// credits. A purchase is bought, committed, credited once and consumed only after its acknowledgement, also
// when an acknowledgement is lost or repeated.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/io/Files.h"
#include "engine/text/Json.h"
#include "native/knet/Config.h"
#include "net/vl/NetClientMgr.h"
#include "payment/googleplay/Store.h"
#include "payment/java/StoreClasses.h"
#include "payment/public/NetHelper.h"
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
using namespace KVPublic::Purchasing::GooglePlay;
using namespace KVPublic::Purchasing::Public;
using Fault = testkit::PaymentServer::Fault;

struct Outcomes : Listener {
    std::vector<int32_t> bought;
    std::vector<TypedCode> failed;
    bool connected = false;
    size_t productBatches = 0;
    void OnInitializeSucceed() override { connected = true; }
    void OnInitProductSucceed(const std::vector<Product>&) override { ++productBatches; }
    void OnPurchaseSucceed(int32_t id) override { bought.push_back(id); }
    void OnConsumeSucceed() override {}
    void OnResultCode(TypedCode code, ResultOf) override { failed.push_back(code); }
};

class GooglePlayLoopback : public nettest::NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        VAvivozozo::Secrets::FilePath(testkit::ShippedSettingsFile());
        engine::files::CreateFolder(engine::Device().persistentDataPath);
        pay.Install();
        const int port = game.Start();
        link = std::make_unique<paymenttest::LoopbackConnection>(
            port, [this](const std::function<bool()>& done) { return StepUntil(done); });
        ASSERT_TRUE(link->connected);
        desktop::Stores().skus = {{"coins_100", "100 Coins", "US$30.00", "USD", "A bag of coins", 30000000}};

        store = std::make_unique<Store>(std::string(392, 'K'), &outcomes);
        ASSERT_TRUE(StepUntil([&] { return outcomes.connected; }));
        store->Initialize({{12, "coins_100"}});
        ASSERT_TRUE(StepUntil([&] { return outcomes.productBatches == 1; }));
    }
    void TearDown() override {
        store.reset();
        link.reset();
        game.Stop();
        player.Quit();
        KVPublic::VL::NetClientMgr::GetInstance().SetNetInstance(nullptr);
        knet::ResetSettings();
        NetTest::TearDown();
    }

    // Buys product 12 and waits for the store's confirmation.
    void Buy() {
        store->InitiatePurchase(12);
        ASSERT_TRUE(StepUntil([&] { return !outcomes.bought.empty() || !outcomes.failed.empty(); }));
        EXPECT_EQ(outcomes.bought, std::vector<int32_t>{12});
    }
    // A commit run, as the game's reset asks for one, stepped until `done`.
    bool Commit(const std::function<bool()>& done) {
        store->ResetPurchase();
        store->InitiateConsumeAll({});
        return StepUntil(done);
    }
    static size_t Owned() {
        const auto j = engine::json::TryParse(engine::files::ReadAllText(desktop::GoogleStoreFile()));
        return j ? (*j)["owned"].size() : 0;
    }

    testkit::GameServer game;
    testkit::PaymentServer pay{game,
                               {.ledgerPath = root / "ledger.jsonl",
                                .encKey = testkit::ShippedSettings().at("PaymentEncryptKey"),
                                .decKey = testkit::ShippedSettings().at("PaymentDecryptKey"),
                                .catalogue = {{12, "coins_100", "30.00", "USD"}}}};
    testkit::StoreStandIns stores{pay};
    testkit::JavaBridgeScope bridge;
    std::unique_ptr<paymenttest::LoopbackConnection> link;
    Outcomes outcomes;
    std::unique_ptr<Store> store;
};

TEST_F(GooglePlayLoopback, APurchaseIsCreditedOnceAndConsumedAfterItsAcknowledgement) {
    Buy();
    EXPECT_EQ(pay.OrdersIssued(), std::vector<std::string>{"20190101000123"});
    EXPECT_TRUE(pay.Credits().empty());  // the buy commits nothing
    ASSERT_TRUE(Commit([&] { return Owned() == 0; }));
    ASSERT_EQ(pay.Credits().size(), 1u);
    EXPECT_EQ(pay.Credits()[0].number, "20190101000123");
    EXPECT_EQ(pay.Credits()[0].token, "tok-1");
    EXPECT_EQ(stores.Violations(), std::vector<std::string>{});
    EXPECT_EQ(pay.CheckInvariants(stores.Charges()), std::vector<std::string>{});
}

TEST_F(GooglePlayLoopback, ALostAcknowledgementKeepsThePurchaseUntilARepeatedCommitIsAcknowledged) {
    Buy();
    pay.Inject(Fault::DropAck);
    ASSERT_TRUE(Commit([&] { return pay.Credits().size() == 1; }));
    // Credited but never acknowledged: nothing is consumed however long it waits.
    StepUntil([] { return false; }, 0.3);
    EXPECT_EQ(Owned(), 1u);

    // A repeated acknowledgement consumes once; the next run's commit is a duplicate, never a second credit.
    pay.Inject(Fault::DuplicateAck);
    paymenttest::ProbeArm arm;
    ASSERT_TRUE(Commit([&] { return Owned() == 0; }));
    ASSERT_TRUE(StepUntil([&] { return pay.Acks() == 1; }));
    StepUntil([] { return false; }, 0.3);  // the repeated acknowledgement arrives meanwhile
    EXPECT_EQ(std::count(arm.Hits().begin(), arm.Hits().end(), "google.consume.called"), 1);
    EXPECT_EQ(pay.Credits().size(), 1u);
    EXPECT_EQ(pay.Duplicates(), 1u);
    EXPECT_EQ(stores.Violations(), std::vector<std::string>{});
    EXPECT_EQ(pay.CheckInvariants(stores.Charges()), std::vector<std::string>{});
}

}  // namespace
