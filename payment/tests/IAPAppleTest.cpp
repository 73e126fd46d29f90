// The Apple channel adapter through the purchase manager: the game's shop script buys on an iPhone host, over
// a real game connection to the test payment server, with the desktop stand-in of the iOS store library
// taking the money. A paid purchase is reported at once and its receipt committed by the binding itself (no
// delayed commit, no question whether the player is online); a refused or reset purchase ends in one failure.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "payment/IAPBase.h"
#include "payment/apple/LocalData.h"
#include "payment/tests/AppleShop.h"
#include "testkit/payment/AppleStoreLibrary.h"

namespace {

using KVPublic::Purchasing::Apple::LocalData;
using testkit::AppleStoreLibrary;
using VAvivozozo::IAPBase;
using Strings = std::vector<std::string>;

std::string Text(int64_t id) {
    return std::to_string(id);
}

class IAPAppleTest : public paymenttest::AppleShop {
protected:
    void SetUp() override {
        AppleShop::SetUp();
        StartShop();
    }
};

TEST_F(IAPAppleTest, APaidPurchaseIsReportedAtOnceAndCommittedWithoutAskingWhetherOnline) {
    Buy(12);
    ASSERT_TRUE(Heard("SDKBuyResult(true)"));
    ASSERT_TRUE(StepUntil([&] { return pay->Acks() == 1 && LocalData::Pending().empty(); }));
    Frames(5);
    EXPECT_EQ(Calls(), (Strings{"OpenLoadingUI()", "CloseLoadingUI()", "SDKBuyResult(true)",
                                "PopupCommonBubbleForm(" + Text(IAPBase::kSucceedText) + ")"}));
    EXPECT_EQ(hehe->Charges().size(), 1u);
    EXPECT_EQ(pay->Credits().size(), 1u);
}

TEST_F(IAPAppleTest, ARefusedOrResetPurchaseEndsInOneFailureAndNothingIsCredited) {
    struct Case {
        const char* name;
        AppleStoreLibrary::Buy mode;
        bool reset;  // the scripts commit what is pending while the purchase waits
        size_t charges;
    };
    const Case cases[] = {
        {"the library refuses", AppleStoreLibrary::Buy::Fail, false, 0},
        {"reset while the library has not answered", AppleStoreLibrary::Buy::ChargeOnly, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t from = calls.size();
        hehe->script.buys.push_back({c.mode});
        Buy(12);
        if (c.reset) {
            ASSERT_TRUE(StepUntil([&] { return hehe->Charges().size() == c.charges; }));
            L().DoString("Shop.CommitPending()");
        }
        ASSERT_TRUE(Heard("SDKBuyResult(false)"));
        Frames(10);
        EXPECT_EQ(Calls(from), (Strings{"OpenLoadingUI()", "CloseLoadingUI()", "SDKBuyResult(false)",
                                        "PopupCommonConfirmForm(" + Text(IAPBase::kFailedText) + ")"}));
        EXPECT_EQ(hehe->Charges().size(), c.charges);
        EXPECT_EQ(pay->Credits().size(), 0u);
        calls.clear();
    }
}

// Two purchases asked for in one frame: the second is refused at once, the first goes on to its own success
// (its callbacks are not taken over by the refused one), and only one is charged and credited.
TEST_F(IAPAppleTest, ASecondPurchaseWhileOneRunsIsRefusedAndTheFirstSucceedsOnItsOwn) {
    Buy(12);
    Buy(12);
    ASSERT_TRUE(Heard("SDKBuyResult(true)"));
    ASSERT_TRUE(StepUntil([&] { return pay->Acks() == 1 && LocalData::Pending().empty(); }));
    Frames(5);
    EXPECT_EQ(Calls(),
              (Strings{"OpenLoadingUI()", "OpenLoadingUI()", "CloseLoadingUI()", "SDKBuyResult(false)",
                       "PopupCommonConfirmForm(" + Text(IAPBase::kFailedText) + ")", "CloseLoadingUI()",
                       "SDKBuyResult(true)", "PopupCommonBubbleForm(" + Text(IAPBase::kSucceedText) + ")"}));
    EXPECT_EQ(hehe->Charges().size(), 1u);
    EXPECT_EQ(pay->Credits().size(), 1u);
}

}  // namespace
