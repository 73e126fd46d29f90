// The fault runs of a purchase through each store binding, end to end as in PurchaseRoadTest: at every probe
// step of the road, the host process killed there (in a child process; the restarted host is this one, with
// the child's persistent folder) or the game connection dropped there; then the recovery the scripts make
// (after a kill: the payment's Init, the network set-up and the connection, ResetPay; after a drop: the
// network set-up and the connection, ResetPay), stepped until quiet. Then the money rules: every charge the
// stand-ins recorded credited exactly once (the server's ledger, CheckInvariants), nothing consumed before
// the server credited it (the Google stand-in's judge), no kept MyCard receipt left once acknowledged, and in
// the runs without a kill one outcome for the purchase, a success only after the store took the money. A kill
// after the MyCard activity took the money and before its result reached the host is the one loss the road
// allows (the activity keeps nothing the host could find again): it is named as a gap, never passed silently.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "payment/java/StoreClasses.h"
#include "payment/mycard/LocalData.h"
#include "payment/tests/PurchaseFaults.h"
#include "testkit/Child.h"
#include "testkit/payment/ProbeArm.h"

namespace {

using paymenttest::ProbeArm;
using testkit::PaymentServer;
using Strings = std::vector<std::string>;

enum class Store { Google, MyCard };
enum class Fault { Kill, Disconnect };

const Strings kGoogleRoad = {
    "mgr.purchase",         "pay.req6.sent",        "pay.reply.received",  "google.buy.called",
    "mgr.outcome",          "mgr.delay.frame1",     "mgr.online.asked",    "google.queryAll.called",
    "pay.split.first.sent", "pay.split.chunk.sent", "pay.split.last.sent", "pay.ack.received",
    "google.consume.called"};
const Strings kMyCardRoad = {"mgr.purchase",         "pay.req6.sent",        "pay.reply.received",
                             "mycard.start.called",  "mycard.receipt.saved", "mgr.outcome",
                             "mgr.delay.frame1",     "mgr.online.asked",     "pay.split.first.sent",
                             "pay.split.chunk.sent", "pay.split.last.sent",  "mycard.receipt.erased"};

class PurchaseFaultsTest : public paymenttest::PurchaseFaults {
protected:
    void Prepare(Store store) {
        channel = store == Store::Google ? 5 : 7;
        if (store == Store::Google) {
            desktop::Stores().skus = {
                {"coins_100", "100 Coins", "US$30.00", "USD", "A bag of coins", 30000000}};
            WriteLists("12,coins_100,Consumable\n", {});
        } else {
            WriteLists({}, "12,150\n");
        }
    }
    // The purchase up to its end (outcome, credit, consume or erase), or until the fault's step ends the
    // process.
    void BuyAndSettle(Store store) {
        if (store == Store::Google) {
            ASSERT_TRUE(Heard("Dispatch(INIT_PRODUCT_SUCCESS)"));
        }
        Buy(12);
        Settle(store, true);
    }
    // Steps until every charge is credited and, for Google, consumed, no MyCard receipt is kept, and (with
    // `outcome`) the purchase had its outcome (or 5 s), then some frames more.
    void Settle(Store store, bool outcome) {
        StepUntil([&] {
            const size_t charges = stores->Charges().size();
            if (pay->Credits().size() < charges) return false;
            if (outcome && Count("SDKBuyResult") == 0) return false;
            if (store == Store::Google) return GoogleConsumed() >= charges;
            return KVPublic::Purchasing::MyCard::LocalData::Pending().empty();
        });
        Frames(20);
    }
    // The money rules on what the run left; `gaps` are the order numbers whose loss the road allows.
    void ExpectMoneyRules(const Strings& gaps = {}) {
        EXPECT_EQ(pay->CheckInvariants(stores->Charges(), gaps), Strings{});
        EXPECT_EQ(stores->Violations(), Strings{});
        EXPECT_EQ(KVPublic::Purchasing::MyCard::LocalData::Pending().size(), 0u);
        for (const auto& credit : pay->Credits())
            EXPECT_TRUE(pay->Credited(credit.number));
    }
};

struct Case {
    Store store;
    Fault fault;
    std::string step;
};

std::vector<Case> Matrix() {
    std::vector<Case> cases;
    for (Fault fault : {Fault::Kill, Fault::Disconnect}) {
        for (const std::string& step : kGoogleRoad)
            cases.push_back({Store::Google, fault, step});
        for (const std::string& step : kMyCardRoad)
            cases.push_back({Store::MyCard, fault, step});
    }
    return cases;
}

class PurchaseFaultMatrix : public PurchaseFaultsTest, public ::testing::WithParamInterface<Case> {};

TEST_P(PurchaseFaultMatrix, AfterRecoveryEveryChargeIsCreditedOnceAndNothingConsumedTooEarly) {
    const Case& c = GetParam();
    Prepare(c.store);
    if (c.fault == Fault::Kill) {
        if (paymenttest::kKillRunsUnsafe) GTEST_SKIP() << paymenttest::kKillRunsUnsafeWhy;
        const int code = testkit::InChild([&] {
            // The server lives in this test's process: the child judges its consumes by the ledger on disk.
            desktop::Stores().creditSeen = [this](const std::string& order) { return CreditOnDisk(order); };
            ProbeArm arm;
            arm.Kill(c.step);
            Start();
            BuyAndSettle(c.store);
        });
        ASSERT_EQ(code, ProbeArm::kKilledExit) << "the step was never reached";
        // The restarted host: this process's fresh host on the child's persistent folder.
        const size_t chargedBefore = stores->Charges().size();
        Start();
        Frames(10);  // the store connected (Google commits what it owns then)
        L().DoString("Shop.CommitPending()");
        Settle(c.store, false);
        EXPECT_EQ(Count("SDKBuyResult(true)"), 0u);  // no success shown after the restart
        Strings gaps;
        if (c.store == Store::MyCard && chargedBefore == 1 && pay->Credits().empty()) {
            // Charged by the activity, its result never reached the host: the road's one known loss.
            EXPECT_EQ(c.step, "mycard.start.called") << "a MyCard loss outside the known window";
            RecordProperty("KnownGap",
                           "MyCard: charged by the activity, killed before its result reached the host");
            for (const auto& charge : stores->Charges())
                gaps.push_back(charge.number);
        }
        ExpectMoneyRules(gaps);
        return;
    }
    Start();
    {
        ProbeArm arm;
        arm.Disconnect(c.step);
        if (c.store == Store::Google) {
            ASSERT_TRUE(Heard("Dispatch(INIT_PRODUCT_SUCCESS)"));
        }
        Buy(12);
        const auto reached = [&] {
            return std::find(arm.Hits().begin(), arm.Hits().end(), c.step) != arm.Hits().end();
        };
        EXPECT_TRUE(StepUntil(reached)) << "the step was never reached";
        StepUntil([] { return false; }, std::chrono::milliseconds(300));  // what the purchase does without it
    }
    L().DoString("Shop.Connect(" + std::to_string(port) + ")");
    ASSERT_TRUE(StepUntil([&] { return L().GetFunction("Shop.Connected").Invoke<bool>().value_or(false); }));
    L().DoString("Shop.CommitPending()");
    Settle(c.store, true);
    ExpectOneOutcome(stores->Charges().size());
    ExpectMoneyRules();
}

INSTANTIATE_TEST_SUITE_P(EveryStep, PurchaseFaultMatrix, ::testing::ValuesIn(Matrix()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.store == Store::Google ? "Google" : "MyCard") +
                                    (info.param.fault == Fault::Kill ? "_KillAt_" : "_DisconnectAt_") +
                                    paymenttest::StepName(info.param.step);
                         });

class PurchaseFaultsByStore : public PurchaseFaultsTest, public ::testing::WithParamInterface<Store> {};

TEST_P(PurchaseFaultsByStore, ARepeatedAcknowledgementAndARefusalChangeNothingWrongly) {
    {
        const Store store = GetParam();
        Prepare(store);
        Start();
        pay->Inject(PaymentServer::Fault::DuplicateAck);
        BuyAndSettle(store);
        ExpectOneOutcome(stores->Charges().size());
        EXPECT_EQ(Count("SDKBuyResult(true)"), 1u);
        EXPECT_EQ(pay->Credits().size(), 1u);
        // A second commit run sends again; the server credits nothing twice.
        L().DoString("Shop.CommitPending()");
        Settle(store, true);
        ExpectMoneyRules();

        pay->Inject(PaymentServer::Fault::Refuse, 1);  // a refusal whose code reads as a MyCard success
        const size_t before = calls.size();
        Buy(12);
        ASSERT_TRUE(Heard("SDKBuyResult(false)"));
        EXPECT_EQ(Calls(before).size(), 4u);
        EXPECT_EQ(pay->Credits().size(), 1u);
        ExpectMoneyRules();
    }
}

INSTANTIATE_TEST_SUITE_P(BothStores, PurchaseFaultsByStore, ::testing::Values(Store::Google, Store::MyCard),
                         [](const ::testing::TestParamInfo<Store>& info) {
                             return std::string(info.param == Store::Google ? "Google" : "MyCard");
                         });

}  // namespace
