// The Google Play channel adapter against the store binding's listener calls: what ends a purchase the
// game waits for, at most one outcome each, the delayed commit after a confirmation, the products of the
// detail replies, and the product list handed to the store in batches.
#include "payment/IAPGoogle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/java/Bridge.h"
#include "payment/IAPMgr.h"
#include "payment/googleplay/Store.h"
#include "testkit/payment/PurchaseHost.h"

namespace {

using namespace KVPublic::Purchasing;
using KVPublic::Purchasing::GooglePlay::ResultOf;
using VAvivozozo::IAPBase;
using VAvivozozo::IAPGoogle;
using Strings = std::vector<std::string>;

// The expected record entries are built from the adapter's own text constants, so a changed text
// id does not break the comparisons. A failure ends in the confirm form, a success in the bubble
// form.
const std::string kFailed = "PopupCommonConfirmForm(" + std::to_string(IAPBase::kFailedText) + ")";
const std::string kBubble = "PopupCommonBubbleForm(" + std::to_string(IAPBase::kSucceedText) + ")";

// The adapter is reached through the manager that created it, so an outcome is observed as the
// script calls it ends in. A test either calls the listener methods directly or lets frames run
// until the store binding connects.
class IAPGoogleTest : public paymenttest::PurchaseHost {
protected:
    // The order counts: the channel is set before the host's set-up, and the lists are written
    // before Init creates the adapter that reads them.
    void SetUp() override {
        channel = 5;
        PurchaseHost::SetUp();
        // 22 is a multiple of the batch size 11, which gives batches of 11, 11 and 0. The bad line
        // is the 23rd and must not change these sizes.
        std::string list;  // 22 lines and a bad one
        for (int i = 1; i <= 22; ++i)
            list += std::to_string(i) + ",sku" + std::to_string(i) + ",Consumable\n";
        WriteLists(list + "bad,line,0\n", {});
        manager->Init();
        // The cast gives null if the manager created another adapter; the assertion then fails the
        // set-up, and the test body does not run.
        google = dynamic_cast<IAPGoogle*>(manager->iapInstance.get());
        ASSERT_NE(google, nullptr);
        ASSERT_NE(google->m_IAPCore, nullptr);
    }
    static Public::Product Item(int32_t id, const char* sku) {
        Public::Product p(id);
        p.ProductID = sku;
        return p;
    }
    // Borrowed: the manager's iapInstance owns the adapter, so the pointer is invalid once the
    // manager is destroyed.
    IAPGoogle* google = nullptr;
};

TEST_F(IAPGoogleTest, OnlyTheFailuresOfTheWaitedPurchaseEndItAndEachGetsOneOutcome) {
    const TypedCode cancelled{CodeType::GoogleResultCode, 4009};
    const TypedCode later{CodeType::GoogleResultCode, 4003};
    const TypedCode details{CodeType::GoogleResultCode, 5999};
    Frames(5);  // the store connected and the list priced: nothing of that below
    calls.clear();
    // A row sets the waiting flag, raises one event and names the calls and the flag expected
    // afterwards. The refused second purchase is the odd one: it reports a failure but leaves the
    // flag set, as the first purchase is still awaited.
    struct Case {
        const char* name;
        bool waiting;
        std::function<void(IAPGoogle&)> event;
        Strings calls;
        bool waitingAfter;
    } cases[] = {
        {"purchase failed",
         true,
         [&](IAPGoogle& g) { g.OnResultCode(cancelled, ResultOf::Purchase); },
         {"CloseLoadingUI()", "SDKBuyResult(false)", kFailed},
         false},
        {"a detail batch failed",
         true,
         [&](IAPGoogle& g) { g.OnResultCode(details, ResultOf::Store); },
         {},
         true},
        {"a second purchase refused",
         true,
         [&](IAPGoogle& g) { g.OnResultCode(later, ResultOf::Refused); },
         {"CloseLoadingUI()", "SDKBuyResult(false)", kFailed},
         true},
        {"a late failure",
         false,
         [&](IAPGoogle& g) { g.OnResultCode(cancelled, ResultOf::Purchase); },
         {},
         false},
        {"confirmed",
         true,
         [](IAPGoogle& g) { g.OnPurchaseSucceed(12); },
         {"CloseLoadingUI()", "SDKBuyResult(true)", kBubble},
         false},
        {"confirmed after the purchase was dropped",
         false,
         [](IAPGoogle& g) { g.OnPurchaseSucceed(12); },
         {},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        google->isWaitPurchaseCallback = c.waiting;
        // The rows share one adapter and one record, so this mark separates the calls of a row
        // from those before it.
        const size_t from = calls.size();
        c.event(*google);
        EXPECT_EQ(Calls(from), c.calls);
        EXPECT_EQ(google->isWaitPurchaseCallback, c.waitingAfter);
        Frames(3);  // a confirmation, waited for or not, starts the delayed commit
        // The row's name decides here. rfind at position 0 matches a prefix only, so the two rows
        // that begin with "confirmed" expect the commit and the other four expect silence;
        // renaming a row changes what it checks.
        const bool confirmed = std::string(c.name).rfind("confirmed", 0) == 0;
        // Skips the calls already compared. In the last row that is none, so IsOnlineLogin stands
        // alone: the commit runs although no outcome was reported.
        EXPECT_EQ(Calls(from + c.calls.size()), confirmed ? Strings{"IsOnlineLogin()"} : Strings{});
    }
}

TEST_F(IAPGoogleTest, WithoutTheStoreConnectedAPurchaseFailsWithNoCodeAndResetEndsAWaitingOne) {
    // No frame has run since Init, so the store is not connected yet. Running frames before this
    // line could void the precondition.
    ASSERT_FALSE(google->m_IAPCore->IsInitFinished());
    google->SDKPurchase(12);
    EXPECT_EQ(Calls(), (Strings{"CloseLoadingUI()", "SDKBuyResult(false)", kFailed}));
    EXPECT_FALSE(google->isWaitPurchaseCallback);

    // Set by hand, since a purchase cannot get under way without the store. ResetPay must then
    // report it as failed and clear the flag, which leaves the second ResetPay nothing to report.
    google->isWaitPurchaseCallback = true;
    const size_t from = calls.size();
    manager->ResetPay();
    EXPECT_EQ(Calls(from), (Strings{"CloseLoadingUI()", "SDKBuyResult(false)", kFailed}));
    EXPECT_FALSE(google->isWaitPurchaseCallback);
    manager->ResetPay();
    EXPECT_EQ(calls.size(), from + 3);  // nothing waits any more
}

TEST_F(IAPGoogleTest, EveryDetailReplyAddsItsNewProductsAndTellsTheScripts) {
    google->OnInitProductSucceed({Item(3, "coins_100"), Item(4, "coins_500")});
    // Repeats id 3 with another sku and id 4 unchanged, and brings id 5: two products plus one new
    // one make three.
    google->OnInitProductSucceed({Item(3, "other"), Item(4, "coins_500"), Item(5, "vip")});
    ASSERT_TRUE(google->products.has_value());
    EXPECT_EQ(google->products->size(), 3u);
    EXPECT_EQ(google->GetProduct(3)->ProductID, "coins_100");  // the first product of an id stays
    // One dispatch for a reply, not for a product: five items in two replies give two entries.
    EXPECT_EQ(Calls(), (Strings{"Dispatch(INIT_PRODUCT_SUCCESS)", "Dispatch(INIT_PRODUCT_SUCCESS)"}));
}

TEST_F(IAPGoogleTest, OnceTheStoreConnectsTheListGoesToItInBatchesOfElevenOneAFrame) {
    // Counts the batches that really reached the Java side. The log is not emptied in between, so
    // the numbers below are running totals.
    const auto details = [] {
        size_t n = 0;
        for (const auto& call : engine::java::CallLog("com.kovalt.plinth.googleplay.Iap"))
            n += call.member == "GetSkuDetails";
        return n;
    };
    // The frame the store's connection arrives in is the routine's first step: the first batch goes then.
    int frames = 0;
    // The limit of ten frames keeps the test from hanging when the connection does not come; the
    // assertion after the loop fails instead.
    while (!google->m_IAPCore->IsInitFinished() && frames++ < 10)
        Frames(1);
    ASSERT_TRUE(google->m_IAPCore->IsInitFinished());
    EXPECT_TRUE(log.Contains("Google Pay InitializedSucced"));
    EXPECT_EQ(details(), 1u);
    EXPECT_EQ(google->m_IAPCore->InitProducts().size(), 11u);
    Frames(1);
    EXPECT_EQ(details(), 2u);
    EXPECT_EQ(google->m_IAPCore->InitProducts().size(), 22u);
    Frames(1);
    EXPECT_EQ(details(), 3u);  // the empty last batch
    EXPECT_EQ(google->m_IAPCore->InitProducts().size(), 22u);
    // Further frames send nothing more: the empty batch was the end of the routine.
    Frames(3);
    EXPECT_EQ(details(), 3u);
    EXPECT_TRUE(log.Contains("\"google\": line 23: the game product id is not a number"));
}

}  // namespace
