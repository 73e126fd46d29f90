// The MyCard store binding end to end on a real game connection: the network set-up's client on loopback,
// the test payment server answering orders and receipts with its ledger, and the desktop MyCard activity
// charging in its state file. Kills at the steps of a purchase (in a child host), lost acknowledgements and a
// connection closed after the credit all end, after a restart and a reset, with every charge credited once
// and the kept receipt erased only by its order's acknowledgement.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/io/Files.h"
#include "framework/Secrets.h"
#include "native/knet/Config.h"
#include "net/vl/NetClientMgr.h"
#include "payment/PaymentProbe.h"
#include "payment/java/StoreClasses.h"
#include "payment/mycard/Code.h"
#include "payment/mycard/LocalData.h"
#include "payment/mycard/Store.h"
#include "payment/public/NetHelper.h"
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
using desktop::StoreScript;
using KVPublic::Purchasing::MyCard::Code;
using KVPublic::Purchasing::MyCard::LocalData;
using KVPublic::Purchasing::MyCard::Store;
using paymenttest::ProbeArm;
using testkit::PaymentServer;
using Fault = PaymentServer::Fault;
using Strings = std::vector<std::string>;

// One run of the host: the game connection to the test server, the payment transport over it and the
// MyCard binding, as the purchase manager puts them together.
class Host {
public:
    Host(int port, const paymenttest::LoopbackConnection::StepUntil& stepUntil)
        : link(port, stepUntil), store(std::make_unique<Store>()), m_stepUntil(stepUntil) {}

    // One purchase of product 12 up to its outcome: the code heard, none when none came.
    std::optional<TypedCode> Buy() {
        std::optional<TypedCode> heard;
        store->InitiatePurchase(12, false, [&](TypedCode code, const std::string&) { heard = code; });
        m_stepUntil([&] { return heard.has_value(); });
        return heard;
    }
    // A reset's commit, until nothing is kept (false when something still is).
    bool Commit() {
        store->ToCosume();
        return m_stepUntil([] { return LocalData::Pending().empty(); });
    }

    paymenttest::LoopbackConnection link;
    std::unique_ptr<Store> store;  // made after the connection, gone before it

private:
    paymenttest::LoopbackConnection::StepUntil m_stepUntil;
};

class MyCardLoopbackTest : public nettest::NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        engine::files::CreateFolder(engine::Device().persistentDataPath);
        VAvivozozo::Secrets::FilePath(testkit::ShippedSettingsFile());
        desktop::ResetStoreScript();
        PaymentServer::Settings s;
        s.ledgerPath = root / "ledger.jsonl";
        s.encKey = VAvivozozo::Secrets::Get("PaymentEncryptKey");
        s.decKey = VAvivozozo::Secrets::Get("PaymentDecryptKey");
        s.catalogue = {{12, "points_150", "", ""}};
        pay = std::make_unique<PaymentServer>(game, s);
        pay->Install();
        port = game.Start();
    }
    void TearDown() override {
        game.Stop();
        player.Quit();
        KVPublic::VL::NetClientMgr::GetInstance().SetNetInstance(nullptr);
        knet::ResetSettings();
        desktop::ResetStoreScript();
        NetTest::TearDown();
    }
    std::unique_ptr<Host> Start() {
        auto host = std::make_unique<Host>(
            port, [this](const std::function<bool()>& done) { return StepUntil(done); });
        EXPECT_TRUE(host->link.connected);
        return host;
    }
    // Every broken money rule: charges without a credit (but `gaps`), two credits, a conflict, a malformed
    // transfer.
    Strings Broken(const testkit::StoreStandIns& stores, const Strings& gaps = {}) const {
        return pay->CheckInvariants(stores.Charges(), gaps);
    }
    size_t CreditsOf(const std::string& number) const {
        size_t n = 0;
        for (const auto& c : pay->Credits())
            n += c.number == number;
        return n;
    }

    testkit::JavaBridgeScope bridge;
    testkit::GameServer game;
    std::unique_ptr<PaymentServer> pay;
    int port = 0;
};

TEST_F(MyCardLoopbackTest, APurchaseIsPaidCommittedCreditedOnceAndErased) {
    testkit::StoreStandIns stores(*pay);
    auto host = Start();
    ASSERT_EQ(host->Buy(), MyCard::ToTypedCode(Code::Succeed));
    ASSERT_EQ(LocalData::Pending().size(), 1u);
    EXPECT_EQ(LocalData::Pending()[0].order, "A1");
    ASSERT_TRUE(host->Commit());
    EXPECT_EQ(CreditsOf("A1"), 1u);
    EXPECT_EQ(Broken(stores), Strings{});

    // A commit again changes nothing; a refusal with code 1 is never a success.
    host->store->ToCosume();
    pay->Inject(Fault::Refuse, 1);
    EXPECT_EQ(host->Buy(), (TypedCode{CodeType::OrderError, 1}));
    EXPECT_EQ(pay->Credits().size(), 1u);
    EXPECT_EQ(Broken(stores), Strings{});
}

// A host killed at a step of the purchase, started again and reset: what was paid is credited exactly once,
// what was not is never credited, and nothing kept is lost or erased early.
TEST_F(MyCardLoopbackTest, AKillAtAnyStepEndsWithEachChargeCreditedOnce) {
    struct Case {
        const char* step;
        bool paid;           // the activity charged before the kill
        bool keptAfterKill;  // the receipt was in the keychain when the host died
        bool commitFirst;    // the kill comes during the commit, after the outcome
    };
    const Case cases[] = {
        {"pay.req6.sent", false, false, false},
        {"mycard.start.called", false, false, false},
        {"mycard.receipt.saved", true, true, false},
        {"pay.split.first.sent", true, true, true},
        {"pay.split.last.sent", true, true, true},
        {"pay.reply.received", true, true, true},  // reply 5 read, not yet handled
        {"mycard.receipt.erased", true, false, true},
    };
    int orders = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        testkit::StoreStandIns stores(*pay);
        const int code = testkit::InChild([&] {
            auto host = Start();
            std::optional<ProbeArm> arm;
            if (!c.commitFirst) arm.emplace().Kill(c.step);
            host->Buy();
            arm.emplace().Kill(c.step);
            host->Commit();
        });
        ASSERT_EQ(code, ProbeArm::kKilledExit);
        const std::string number = "A" + std::to_string(++orders);
        EXPECT_EQ(LocalData::Pending().size(), c.keptAfterKill ? 1u : 0u);

        // The restart: a new host, the reset's commit.
        auto host = Start();
        EXPECT_TRUE(host->Commit());
        EXPECT_EQ(CreditsOf(number), c.paid ? 1u : 0u);
        EXPECT_EQ(Broken(stores), Strings{});
        EXPECT_EQ(LocalData::Pending().size(), 0u);
        host.reset();
        player.Step(1.0 / 64);
    }
}

// The charge whose result never reached the host is the one gap: no receipt, no credit, no false success.
TEST_F(MyCardLoopbackTest, AChargeWhoseResultNeverCameIsTheKnownGap) {
    testkit::StoreStandIns stores(*pay);
    desktop::Stores().pays = {{StoreScript::Pay::ChargeOnly}};
    const int code = testkit::InChild([&] {
        auto host = Start();
        host->store->InitiatePurchase(12, false, [](TypedCode, const std::string&) { ::_exit(1); });
        StepUntil([] { return engine::files::FileExists(desktop::MyCardStoreFile()); });
        player.Step(1.0 / 64);
        ::_exit(ProbeArm::kKilledExit);
    });
    ASSERT_EQ(code, ProbeArm::kKilledExit);
    auto host = Start();
    EXPECT_TRUE(host->Commit());
    EXPECT_EQ(LocalData::Pending().size(), 0u);
    EXPECT_TRUE(pay->Credits().empty());
    ASSERT_EQ(stores.Charges().size(), 1u);
    EXPECT_EQ(Broken(stores).size(), 1u) << "the charge without a credit";
    EXPECT_EQ(Broken(stores, {"A1"}), Strings{});
}

// Acknowledgements lost, a connection closed after the credit or a server restarted with its ledger: the
// receipt stays until a later commit is acknowledged as a duplicate, and the order is credited once.
TEST_F(MyCardLoopbackTest, ALostAcknowledgementLeavesTheReceiptForTheNextCommit) {
    struct Case {
        const char* what;
        Fault fault;
        bool serverRestart;
    };
    const Case cases[] = {
        {"reply 5 lost", Fault::DropAck, false},
        {"closed after the credit", Fault::CloseAfterCredit, false},
        {"reply 5 lost, the server restarted", Fault::DropAck, true},
        {"reply 5 twice", Fault::DuplicateAck, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testkit::StoreStandIns stores(*pay);
        auto host = Start();
        ASSERT_EQ(host->Buy(), MyCard::ToTypedCode(Code::Succeed));
        const std::string number = LocalData::Pending().at(0).order;
        pay->Inject(c.fault);
        host->store->ToCosume();
        const bool erased = StepUntil([] { return LocalData::Pending().empty(); }, 1);
        EXPECT_EQ(erased, c.fault == Fault::DuplicateAck);
        EXPECT_EQ(CreditsOf(number), 1u);
        if (c.serverRestart) pay->Restart();
        if (!erased) {
            host.reset();
            player.Step(1.0 / 64);
            host = Start();  // the network set-up again, then the reset
            EXPECT_TRUE(host->Commit());
        }
        EXPECT_EQ(CreditsOf(number), 1u);
        EXPECT_EQ(Broken(stores), Strings{});
        host.reset();
        player.Step(1.0 / 64);
    }
}

}  // namespace
