// Purchases end to end: the game's shop script (payment/tests/lua/Shop.lua) run by the Lua host buys through
// each store binding, over a real game connection to the test payment server, with the desktop store
// stand-ins taking the money, and hears "PayManager.SDKBuyResult"; the server's ledger, the stand-ins'
// records and the call log are then judged by the money rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "payment/IAPBase.h"
#include "payment/java/StoreClasses.h"
#include "payment/mycard/LocalData.h"
#include "testkit/payment/ProbeArm.h"
#include "testkit/payment/PurchaseRoad.h"

namespace {

using testkit::PaymentServer;
using VAvivozozo::IAPBase;
using Strings = std::vector<std::string>;

// Renders a text id in the decimal form it has inside a recorded call, so the expected lists below
// can name the IAPBase constants instead of repeating their values.
std::string Text(int64_t id) {
    return std::to_string(id);
}

using PurchaseRoadTest = paymenttest::PurchaseRoad;

TEST_F(PurchaseRoadTest, AMyCardPurchaseIsPaidCreditedAndItsReceiptErasedAfterTheAcknowledgement) {
    channel = 7;
    WriteLists({}, "12,150\n");
    Start();
    // Made before Buy so that the recorded road starts at "mgr.purchase". No fault is armed on it;
    // it just collects the steps.
    paymenttest::ProbeArm probe;
    Buy(12);
    // This is the last of the five calls expected below, so the list is complete once it is heard.
    // It also comes before the receipt is sent ("mgr.online.asked" precedes
    // "pay.split.first.sent"), which is why one receipt must still be pending here.
    ASSERT_TRUE(Heard("IsOnlineLogin()"));
    EXPECT_EQ(Calls(),
              (Strings{"OpenLoadingUI()", "CloseLoadingUI()", "SDKBuyResult(true)",
                       "PopupCommonBubbleForm(" + Text(IAPBase::kSucceedText) + ")", "IsOnlineLogin()"}));
    EXPECT_EQ(KVPublic::Purchasing::MyCard::LocalData::Pending().size(), 1u);  // kept until acknowledged
    ASSERT_TRUE(StepUntil([&] { return pay->Acks() == 1; }));
    // Acks() is the server's count and can rise before the host has handled the reply; these
    // frames let the host receive it and erase the receipt.
    Frames(2);
    EXPECT_EQ(pay->Credits().size(), 1u);
    EXPECT_EQ(KVPublic::Purchasing::MyCard::LocalData::Pending().size(), 0u);
    EXPECT_EQ(pay->CheckInvariants(stores->Charges()), Strings{});
    // "pay.reply.received" stands here twice: first for the order, then for the acknowledgement of
    // the sent receipt. The erase must follow the second one, or a crash in between could lose a
    // paid purchase.
    EXPECT_EQ(Road(probe),
              (Strings{"mgr.purchase", "pay.req6.sent", "pay.reply.received", "mycard.start.called",
                       "mycard.receipt.saved", "mgr.outcome", "mgr.delay.frame1", "mgr.online.asked",
                       "pay.split.first.sent", "pay.split.chunk.sent", "pay.split.last.sent",
                       "pay.reply.received", "mycard.receipt.erased"}));
}

TEST_F(PurchaseRoadTest, EveryMyCardPurchaseGetsOneOutcomeAlsoWhenASecondOneOrAResetComesBetween) {
    channel = 7;
    WriteLists({}, "12,150\n");
    Start();
    // A second purchase while the first one runs fails at once; the first one is paid.
    Buy(12);
    Buy(12);
    // Checked without waiting, so the second purchase has to fail inside its own call. Two loading
    // screens are opened but one outcome is recorded, since the first purchase is still running.
    EXPECT_EQ(Calls(),
              (Strings{"OpenLoadingUI()", "OpenLoadingUI()", "CloseLoadingUI()", "SDKBuyResult(false)",
                       "PopupCommonConfirmForm(" + Text(IAPBase::kFailedText) + ")"}));
    ASSERT_TRUE(Heard("SDKBuyResult(true)"));
    // The first purchase must be through before `from` is taken below: its late calls, such as
    // IsOnlineLogin(), would otherwise land in the slice and break the count of four.
    ASSERT_TRUE(StepUntil([&] { return pay->Acks() == 1; }));
    // A reset while a purchase waits for its order ends it with a failure; nothing is charged for it.
    const size_t from = calls.size();
    Buy(12);
    L().DoString("Shop.CommitPending()");
    EXPECT_EQ(Calls(from), (Strings{"OpenLoadingUI()", "CloseLoadingUI()", "SDKBuyResult(false)",
                                    "PopupCommonConfirmForm(" + Text(IAPBase::kFailedText) + ")"}));
    // Time for a late order reply to the abandoned purchase to arrive. It must neither add a fifth
    // call nor open the store, so the single charge and credit are still those of the first
    // purchase.
    Frames(20);
    EXPECT_EQ(Calls(from).size(), 4u);
    EXPECT_EQ(stores->Charges().size(), 1u);
    EXPECT_EQ(pay->Credits().size(), 1u);
    EXPECT_EQ(pay->CheckInvariants(stores->Charges()), Strings{});
}

TEST_F(PurchaseRoadTest, AGooglePlayPurchaseIsPaidCreditedAndConsumedOnlyAfterItsAcknowledgement) {
    channel = 5;
    // The last number is the price in millionths: 30000000 gives the 30 that GetPrice returns
    // below, while GetCostString passes on the store's own text.
    desktop::Stores().skus = {{"coins_100", "100 Coins", "US$30.00", "USD", "A bag of coins", 30000000}};
    WriteLists("12,coins_100,Consumable\n", {});
    Start();
    ASSERT_TRUE(Heard("Dispatch(INIT_PRODUCT_SUCCESS)"));  // the store connected and priced the list
    EXPECT_EQ(manager->GetCostString(12), "US$30.00");
    EXPECT_EQ(manager->GetPrice(12), 30);
    EXPECT_EQ(manager->GetCurrencyCode(12), "USD");
    // Start has already recorded calls here, the product dispatch among them, so the comparison
    // begins at this index rather than at zero.
    const size_t from = calls.size();
    paymenttest::ProbeArm probe;
    Buy(12);
    ASSERT_TRUE(Heard("IsOnlineLogin()"));
    EXPECT_EQ(Calls(from),
              (Strings{"OpenLoadingUI()", "CloseLoadingUI()", "SDKBuyResult(true)",
                       "PopupCommonBubbleForm(" + Text(IAPBase::kSucceedText) + ")", "IsOnlineLogin()"}));
    // Both conditions are needed: the consume follows the acknowledgement, so at Acks() == 1 the
    // host may not have consumed yet.
    ASSERT_TRUE(StepUntil([&] { return pay->Acks() == 1 && GoogleConsumed() == 1; }));
    EXPECT_EQ(pay->Credits().size(), 1u);
    EXPECT_EQ(stores->Violations(), Strings{});
    EXPECT_EQ(pay->CheckInvariants(stores->Charges()), Strings{});
    // The store is queried for owned purchases after the outcome and before the first part is
    // sent. The consume stands last, behind "pay.ack.received"; consuming earlier would drop the
    // store's record of a purchase not yet credited.
    EXPECT_EQ(Road(probe),
              (Strings{"mgr.purchase", "pay.req6.sent", "pay.reply.received", "google.buy.called",
                       "mgr.outcome", "mgr.delay.frame1", "mgr.online.asked", "google.queryAll.called",
                       "pay.split.first.sent", "pay.split.chunk.sent", "pay.split.last.sent",
                       "pay.reply.received", "pay.ack.received", "google.consume.called"}));
}

TEST_F(PurchaseRoadTest, AGooglePlayRefusalShowsTheGenericFailure) {
    channel = 5;
    desktop::Stores().skus = {{"coins_100", "100 Coins", "US$30.00", "USD", "A bag of coins", 30000000}};
    WriteLists("12,coins_100,Consumable\n", {});
    Start();
    ASSERT_TRUE(Heard("Dispatch(INIT_PRODUCT_SUCCESS)"));
    // Injected before Buy so that it answers the order request. The code is the same 100 as in the
    // MyCard refusal below, yet Google shows kFailedText for it.
    pay->Inject(PaymentServer::Fault::Refuse, 100);
    const size_t from = calls.size();
    Buy(12);
    ASSERT_TRUE(Heard("SDKBuyResult(false)"));
    EXPECT_EQ(Calls(from), (Strings{"OpenLoadingUI()", "CloseLoadingUI()", "SDKBuyResult(false)",
                                    "PopupCommonConfirmForm(" + Text(IAPBase::kFailedText) + ")"}));
    // Some frames past the outcome, so that a store purchase wrongly started after the refusal
    // would show up as a charge.
    Frames(5);
    EXPECT_EQ(stores->Charges().size(), 0u);
    EXPECT_EQ(pay->CheckInvariants(stores->Charges()), Strings{});
}

TEST_F(PurchaseRoadTest, AMyCardRefusalShowsTheServersReason) {
    channel = 7;
    WriteLists({}, "12,150\n");
    Start();
    pay->Inject(PaymentServer::Fault::Refuse, 100);
    Buy(12);
    ASSERT_TRUE(Heard("SDKBuyResult(false)"));
    // For MyCard the code selects the message: 100 becomes kAccountNotBindText, still with one
    // closed loading screen and one failed result.
    EXPECT_EQ(Calls(), (Strings{"OpenLoadingUI()", "CloseLoadingUI()", "SDKBuyResult(false)",
                                "PopupCommonConfirmForm(" + Text(IAPBase::kAccountNotBindText) + ")"}));
    Frames(5);
    EXPECT_EQ(pay->Credits().size(), 0u);
    EXPECT_EQ(stores->Charges().size(), 0u);
    EXPECT_EQ(pay->CheckInvariants(stores->Charges()), Strings{});
}

}  // namespace
