// The MyCard channel adapter: its product table from the list, the outcome judged by the code's type and
// value, the result's log line and the delayed commit after a success.
#include "payment/IAPMyCard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "payment/IAPMgr.h"
#include "payment/mycard/Code.h"
#include "testkit/payment/PurchaseHost.h"

namespace {

using namespace KVPublic::Purchasing;
using VAvivozozo::IAPBase;
using VAvivozozo::IAPMyCard;
using Strings = std::vector<std::string>;

// The record entry of a failure popup with the given text id; successes are compared with the
// bubble form instead.
std::string Confirm(int64_t text) {
    return "PopupCommonConfirmForm(" + std::to_string(text) + ")";
}

class IAPMyCardTest : public paymenttest::PurchaseHost {
protected:
    // Stops short of Init, because the tests need different lists and a list has to be written
    // before Init reads it. Start does both.
    void SetUp() override {
        channel = 7;
        PurchaseHost::SetUp();
    }
    // Writes the list, initialises the manager and returns the adapter, which the manager goes on
    // owning. It throws on a wrong adapter because a fatal assertion needs a function that returns
    // void.
    IAPMyCard& Start(std::string_view list) {
        WriteLists({}, list);
        manager->Init();
        auto* mycard = dynamic_cast<IAPMyCard*>(manager->iapInstance.get());
        if (!mycard) throw std::runtime_error("not the MyCard adapter");
        return *mycard;
    }
};

TEST_F(IAPMyCardTest, TheListGivesNewTaiwanDollarProductsWithThePriceAsWritten) {
    // Five lines, of which the third has a single field and the fourth a price with letters. Both
    // are skipped and named in the log by their line number, and reading goes on with the fifth.
    Start("12,150\n13,150.50\nbad line\n14,NT150\n15,30\n");
    EXPECT_EQ(manager->GetCostString(12), "NT$ 150");
    EXPECT_EQ(manager->GetPrice(12), 150);
    EXPECT_EQ(manager->GetCurrencyCode(12), "NT$");
    // The text keeps the digits of the list, trailing zero included: "150.50" does not become
    // "150.5".
    EXPECT_EQ(manager->GetCostString(13), "NT$ 150.50");
    EXPECT_EQ(manager->GetPrice(14), -1);             // its line was bad
    EXPECT_EQ(manager->GetCostString(15), "NT$ 30");  // read after the bad lines
    EXPECT_TRUE(log.Contains("\"mycard\": line 3: too few fields"));
    EXPECT_TRUE(log.Contains("\"mycard\": line 4: the price is not a number"));
    // Init completed: the outcome handler is there and the adapter follows the connection.
    manager->Purchase(99);
    EXPECT_EQ(Calls(), (Strings{"OpenLoadingUI()", "CloseLoadingUI()", "SDKBuyResult(false)",
                                Confirm(IAPBase::kProductNonExistText)}));
    EXPECT_EQ(VLNetObj::Followed(), manager->vLNetObj.get());
}

TEST_F(IAPMyCardTest, WithoutAListInitStillCompletes) {
    IAPMyCard& mycard = Start("");
    // An empty table differs from an absent one: Init has run and found no products. The missing
    // list is logged and does not stop Init from attaching the connection adapter.
    ASSERT_TRUE(mycard.products.has_value());
    EXPECT_TRUE(mycard.products->empty());
    EXPECT_TRUE(log.Contains("\"mycard\" of the bundle \"IAP\" is missing"));
    EXPECT_EQ(VLNetObj::Followed(), manager->vLNetObj.get());
}

TEST_F(IAPMyCardTest, OnlyTheMyCardSuccessCodeIsASuccess) {
    IAPMyCard& mycard = Start("12,150\n");
    // A success needs both the type and the value of the MyCard code. The rows with the value 1
    // under OrderError and BrokerError would slip through as paid if the value alone were
    // compared.
    struct Case {
        TypedCode code;
        bool succeed;
        int64_t text;
    } cases[] = {
        {MyCard::ToTypedCode(MyCard::Code::Succeed), true, IAPBase::kSucceedText},
        {MyCard::ToTypedCode(MyCard::Code::Failed), false, IAPBase::kFailedText},
        {MyCard::ToTypedCode(MyCard::Code::Cancel), false, IAPBase::kFailedText},
        {{CodeType::OrderError, 1}, false, IAPBase::kFailedText},  // a refusal with code 1 is no payment
        {{CodeType::OrderError, 100}, false, IAPBase::kAccountNotBindText},
        {{CodeType::OrderError, 95}, false, IAPBase::kMaintenanceText},
        {{CodeType::OrderError, 101}, false, IAPBase::kAuthenticationText},
        {{CodeType::BrokerError, 1}, false, IAPBase::kFailedText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const size_t from = calls.size();
        // Called directly, as no purchase is under way. The message is the same for the rows, so
        // the log lines checked at the end differ by code and prompt alone.
        mycard.OnPurchaseResult(c.code, "msg");
        EXPECT_EQ(
            Calls(from),
            (Strings{"CloseLoadingUI()", std::string("SDKBuyResult(") + (c.succeed ? "true" : "false") + ")",
                     c.succeed ? "PopupCommonBubbleForm(" + std::to_string(c.text) + ")" : Confirm(c.text)}));
        Frames(3);
        // An outcome makes three calls, so the commit's question can only stand at from + 3.
        // Failed rows must leave that place empty even after three frames.
        EXPECT_EQ(Calls(from + 3), c.succeed ? Strings{"IsOnlineLogin()"} : Strings{});
    }
    // The result's line: the prompt of a refusal, else the message.
    EXPECT_TRUE(log.Contains("----[MyCard] OnPurchaseResult resultCode=100, msg=msg, prompt=账号未绑定----"));
    // This code has no prompt of its own, so the message appears twice in the line.
    EXPECT_TRUE(log.Contains("----[MyCard] OnPurchaseResult resultCode=2, msg=msg, prompt=msg----"));
}

TEST_F(IAPMyCardTest, APurchaseLogsTheSandboxSwitch) {
    // Set before Start, so that the switch is already in place when Init and the purchase run. The
    // log writes it as True, with a capital letter.
    sandbox = true;
    Start("12,150\n");
    manager->Purchase(12);
    EXPECT_TRUE(log.Contains("MyCard Pay SandBoxMode: True"));
}

}  // namespace
