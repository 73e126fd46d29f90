// The Apple store binding end to end on a real game connection: the network set-up's client on loopback, the
// test payment server answering orders and receipts with its ledger, and the desktop stand-in of the iOS
// store library charging in its state file. Lost acknowledgements, a library that delivers a purchase only at
// its next start and a host started again all end with every charge credited once and each kept receipt
// erased only by its own order's acknowledgement.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/io/Files.h"
#include "engine/io/Settings.h"
#include "framework/Secrets.h"
#include "native/knet/Config.h"
#include "net/vl/NetClientMgr.h"
#include "payment/apple/LocalData.h"
#include "payment/apple/NativeWarpper.h"
#include "payment/apple/Store.h"
#include "payment/public/NetHelper.h"
#include "testkit/ShippedSettings.h"
#include "testkit/framework/PubInterfaceFixture.h"
#include "testkit/net/GameServer.h"
#include "testkit/payment/AppleStoreLibrary.h"
#include "testkit/payment/LoopbackConnection.h"
#include "testkit/payment/PaymentServer.h"

namespace {

using namespace KVPublic::Purchasing;
using namespace KVPublic::Purchasing::Public;
using KVPublic::Purchasing::Apple::LocalData;
using KVPublic::Purchasing::Apple::Store;
using testkit::AppleStoreLibrary;
using testkit::PaymentServer;
using Fault = PaymentServer::Fault;

const char* const kGems = "com.example.gems100";

// One run of the host: the game connection to the test server, the payment transport over it and the Apple
// binding with its products, as the purchase manager puts them together.
class Host {
public:
    Host(int port, const paymenttest::LoopbackConnection::StepUntil& stepUntil)
        : link(port, stepUntil), m_stepUntil(stepUntil) {
        NetHelper::SetDeviceType(DeviceType::ApplePhone);
        Store& store = Store::ShareInstance();
        store.Initialize({{12, kGems, ProductType::Consumable}}, nullptr, nullptr);
        ready = m_stepUntil([&] { return !store.AllProducts().empty(); });
    }
    // Gone as a killed host is: the store, the library's wrapper and the connection, nothing said.
    ~Host() {
        Store::ReleaseInstance();
        Apple::NativeWarpper::ReleaseInstance();
    }

    // One purchase of product 12 up to its outcome: true when it succeeded, none when none came.
    std::optional<bool> Buy() {
        std::optional<bool> heard;
        Store::ShareInstance().InitiatePurchase(
            12, [&] { heard = true; }, [&](TypedCode, const std::string&) { heard = false; });
        m_stepUntil([&] { return heard.has_value(); });
        return heard;
    }
    // Steps until nothing is kept (false when something still is).
    bool Settled() {
        return m_stepUntil([] { return LocalData::Pending().empty(); });
    }

    paymenttest::LoopbackConnection link;
    bool ready = false;

private:
    paymenttest::LoopbackConnection::StepUntil m_stepUntil;
};

class AppleLoopbackTest : public nettest::NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        engine::Device().platform = engine::PlatformKind::IPhonePlayer;
        engine::Device().deviceModel = "iPhone12,1";
        engine::Device().applicationIdentifier = "com.example.game";
        engine::files::CreateFolder(engine::Device().persistentDataPath);
        // The keychain of an iPhone is the settings store.
        engine::settings::Open(engine::Device().persistentDataPath);
        VAvivozozo::Secrets::FilePath(testkit::ShippedSettingsFile());
        hehe = std::make_unique<AppleStoreLibrary>(root / "hehe.json");
        hehe->script.catalogue[kGems] =
            R"({"productID":"com.example.gems100","title":"100 Gems","price":0.99,"currencyCode":"USD",)"
            R"("description":"","localizedCurrencyCode":"USD","countryCode":"US","currencySymbol":"$"})";
        PaymentServer::Settings s;
        s.ledgerPath = root / "ledger.jsonl";
        s.encKey = VAvivozozo::Secrets::Get("PaymentEncryptKey");
        s.decKey = VAvivozozo::Secrets::Get("PaymentDecryptKey");
        s.catalogue = {{12, kGems, "0.99", "USD"}};
        s.check = [this](const PaymentServer::Receipt& r) { return hehe->Verify(r); };
        pay = std::make_unique<PaymentServer>(game, s);
        pay->Install();
        port = game.Start();
    }
    void TearDown() override {
        game.Stop();
        player.Quit();
        KVPublic::VL::NetClientMgr::GetInstance().SetNetInstance(nullptr);
        knet::ResetSettings();
        hehe.reset();
        engine::settings::Close();
        NetTest::TearDown();
    }
    std::unique_ptr<Host> Start() {
        auto host = std::make_unique<Host>(
            port, [this](const std::function<bool()>& done) { return StepUntil(done); });
        EXPECT_TRUE(host->link.connected);
        EXPECT_TRUE(host->ready);
        return host;
    }
    // Each charge of the stand-in credited exactly once, and nothing else credited.
    void ExpectEachChargeCreditedOnce() const {
        std::vector<std::string> charged, credited;
        for (const auto& c : hehe->Charges())
            charged.push_back(c.transaction);
        for (const auto& c : pay->Credits())
            credited.push_back(c.token);
        std::sort(charged.begin(), charged.end());
        std::sort(credited.begin(), credited.end());
        EXPECT_EQ(credited, charged);
    }

    testkit::GameServer game;
    std::unique_ptr<PaymentServer> pay;
    std::unique_ptr<AppleStoreLibrary> hehe;
    int port = 0;
};

TEST_F(AppleLoopbackTest, APurchaseIsPaidCommittedCreditedOnceAndErased) {
    auto host = Start();
    ASSERT_EQ(host->Buy(), true);
    ASSERT_TRUE(host->Settled());
    ExpectEachChargeCreditedOnce();
    // A refused order is never a success, and credits nothing.
    pay->Inject(Fault::Refuse, 95);
    EXPECT_EQ(host->Buy(), false);
    ExpectEachChargeCreditedOnce();
}

// Faults between the charge and the erase; the host then starts again (its construction commits what is
// kept), and each charge ends credited once.
TEST_F(AppleLoopbackTest, EveryChargeIsCreditedOnceAfterAFaultAndARestart) {
    using B = AppleStoreLibrary::Buy;
    struct Case {
        const char* what;
        B mode;
        std::optional<Fault> fault;
        bool outcome;  // the purchase heard of its success before the restart
    };
    const Case cases[] = {
        {"acknowledgement lost", B::Succeed, Fault::DropAck, true},
        {"acknowledgement twice", B::Succeed, Fault::DuplicateAck, true},
        {"closed after the credit", B::Succeed, Fault::CloseAfterCredit, true},
        {"paid, delivered at the library's next start", B::RedeliverAtInit, std::nullopt, false},
        {"answered twice", B::DoubleAnswer, std::nullopt, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto host = Start();
        hehe->script.buys = {{c.mode}};
        if (c.fault) pay->Inject(*c.fault);
        if (c.outcome) {
            EXPECT_EQ(host->Buy(), true);
            EXPECT_TRUE(StepUntil([&] { return pay->Credits().size() == hehe->Charges().size(); }));
        } else {
            Store::ShareInstance().InitiatePurchase(12, nullptr, nullptr);
            EXPECT_TRUE(StepUntil([&] { return hehe->Charges().size() > pay->Credits().size(); }));
        }
        host.reset();
        player.Step(1.0 / 64);
        host = Start();
        EXPECT_TRUE(host->Settled());
        ExpectEachChargeCreditedOnce();
        host.reset();
        player.Step(1.0 / 64);
    }
}

}  // namespace
