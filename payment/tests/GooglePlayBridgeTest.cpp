// The Google Play bridge: the Java billing class's answers decoded into the receiver's calls with the codes
// mapped, a malformed payload or a refused Java call turned into a failure of its kind (never a wait without
// end), and late, early and repeated messages that never reach a receiver that is gone.
#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/Scene.h"
#include "engine/io/Files.h"
#include "engine/text/Format.h"
#include "payment/googleplay/CallbackObject.h"
#include "payment/googleplay/Native.h"
#include "payment/googleplay/RegisterErrorPrompt.h"
#include "payment/java/StoreClasses.h"
#include "payment/public/ErrorPrompt.h"
#include "testkit/FakeJava.h"
#include "testkit/JavaDevice.h"

namespace {

using namespace KVPublic::Purchasing::GooglePlay;
using engine::Json;
using Strings = std::vector<std::string>;

// One frame's length in seconds; 1/64 is exact in binary, so repeated steps add no rounding error.
constexpr double kDt = 1.0 / 64;

// Every call as one line: the operation, then its arguments.
class Recorder : public GameObjectListener {
public:
    // Filled in arrival order and emptied by Calls(), so a test can check the order and number of
    // calls as well as their content.
    Strings got;

    void OnInitSucceed() override { got.push_back("OnInitSucceed"); }
    void OnInitError(ResultCode c, const std::string& m) override { Coded("OnInitError", c, m); }
    // Fields are joined by "/" and items by a space, so a missing field shows as an empty place
    // between slashes and an empty list leaves the bare operation name.
    void OnQuerySucceed(const std::vector<QueryItem>& items) override {
        std::string line = "OnQuerySucceed";
        for (const auto& i : items)
            line += " " + i.sku + "/" + i.order + "/" + i.token + "/" + i.receipt;
        got.push_back(line);
    }
    void OnQueryError(ResultCode c, const std::string& m) override { Coded("OnQueryError", c, m); }
    void OnConsumeError(ResultCode c, const std::string& m) override { Coded("OnConsumeError", c, m); }
    // Both lists go into one line, failed first. With nothing failed the two words stand side by
    // side, as in "OnConsumeResult failed succeed coins_100/tok-1".
    void OnConsumeResult(const std::vector<ConsumeItem>& failed,
                         const std::vector<ConsumeItem>& succeed) override {
        std::string line = "OnConsumeResult failed";
        for (const auto& i : failed)
            line += " " + i.sku + "/" + i.token;
        line += " succeed";
        for (const auto& i : succeed)
            line += " " + i.sku + "/" + i.token;
        got.push_back(line);
    }
    void OnBuyCanceled() override { got.push_back("OnBuyCanceled"); }
    void OnBuyError(ResultCode c, const std::string& m) override { Coded("OnBuyError", c, m); }
    void OnBuySucceed(const BuyInfoItem& i) override {
        got.push_back("OnBuySucceed " + i.sku + "/" + i.order + "/" + i.token + "/" + i.receipt);
    }
    // Six fields give five slashes, so an item with only a sku and an amount reads
    // "gem/////30000000".
    void OnGetSkuDetailsSucceed(const std::vector<DetailItem>& items) override {
        std::string line = "OnGetSkuDetailsSucceed";
        for (const auto& i : items)
            line += " " + i.sku + "/" + i.title + "/" + i.price + "/" + i.price_currency_code + "/" +
                    i.description + "/" + i.price_amount_micros;
        got.push_back(line);
    }
    void OnGetSkuDetailsError(ResultCode c, const std::string& m) override {
        Coded("OnGetSkuDetailsError", c, m);
    }
    // The code is a plain integer here, not a ResultCode: it reaches the receiver as Java sent it,
    // with no mapping into a range.
    void OnCloseBuyActivityFinish(int32_t code) override {
        got.push_back("OnCloseBuyActivityFinish " + std::to_string(code));
    }

private:
    // Writes the mapped code as its number. An empty message still leaves the space before it,
    // which is why the malformed-payload cases expect strings such as "OnInitError 1999 " with a
    // trailing blank.
    void Coded(const char* op, ResultCode c, const std::string& m) {
        got.push_back(engine::text::Format("{0} {1} {2}", op, static_cast<int32_t>(c), m));
    }
};

// Messages are posted by object name and handed over only while the player steps, so each test
// alternates between posting or calling and running frames through Calls().
class GooglePlayBridge : public testkit::JavaDeviceTest {
protected:
    // The store script is shared state outside the fixture, so it is reset before the player boots
    // and again in TearDown, to keep one test's skus and scripted buys out of the next.
    void SetUp() override {
        JavaDeviceTest::SetUp();
        desktop::ResetStoreScript();
        player.Boot();
        player.Step(kDt);
    }
    // Release comes before the last step, so a message still queued finds no callback object and
    // cannot reach the receiver, which is destroyed with the fixture soon after. The player must
    // still be alive for that step, and the base class is torn down last.
    void TearDown() override {
        CallbackObject::Release();
        player.Step(kDt);
        desktop::ResetStoreScript();
        JavaDeviceTest::TearDown();
    }
    // The receiver's calls over the next frames, forgotten after.
    Strings Calls(int frames = 2) {
        // Stepping comes before the swap, so the result also holds what these frames deliver. A
        // test expecting silence calls this too, as an empty result means something only after
        // frames have run.
        for (int i = 0; i < frames; ++i)
            player.Step(kDt);
        Strings out;
        out.swap(receiver.got);
        return out;
    }
    // Goes through the engine's queue by object name rather than calling the callback object
    // directly, so it also works when no such object exists.
    static void Post(const std::string& method, const std::string& payload) {
        engine::PostEngineMessage(CallbackObject::kObjectName, method, payload);
    }
    // Each message posted on its own, and the one call it gives the receiver at a later frame.
    struct MessageCase {
        const char* method;
        std::string payload;
        std::string call;
    };
    void ExpectCalls(const std::vector<MessageCase>& cases) {
        for (const MessageCase& c : cases) {
            // Names the method and payload in a failure, since the cases share the same
            // assertions.
            SCOPED_TRACE(std::string(c.method) + " " + c.payload);
            Post(c.method, c.payload);
            EXPECT_TRUE(receiver.got.empty());  // never inside the post
            // Compares the whole list, so a second call or a call of another kind fails as well.
            // Calls() also empties the recorder, which the emptiness check of the next case relies
            // on.
            EXPECT_EQ(Calls(), Strings{c.call});
        }
    }

    engine::Player player;
    // The callback object holds a plain pointer to this, so it must be released, as TearDown does,
    // before the fixture's members go.
    Recorder receiver;
};

TEST(GooglePlayResultCode, JavaCodesMapIntoTheirOperationsRange) {
    struct Case {
        Operation op;
        // Kept as Json rather than an integer, so that null, text and a floating-point number can
        // be passed just as a payload might carry them.
        Json code;
        int32_t want;
    };
    // A known code -n becomes the operation's base plus n: Init -2 gives 1002, Buy -8 gives 4008.
    // Anything else ends in 999, and the known range differs by operation: -4 is known to Query
    // (2004) but not to Init (1999) or Consume (3999). Text "-2" and -2.0 are not accepted as
    // integers. The last row is -2^32 - 2, which cut to 32 bits would be -2 and pass for a known
    // code, so the range must be checked at full width.
    const std::vector<Case> cases = {
        {Operation::Init, -1, 1001},
        {Operation::Init, -2, 1002},
        {Operation::Init, -3, 1003},
        {Operation::Init, -4, 1999},
        {Operation::Init, 0, 1999},
        {Operation::Init, 5, 1999},
        {Operation::Init, nullptr, 1999},
        {Operation::Init, "-2", 1999},
        {Operation::Init, -2.0, 1999},
        {Operation::Query, -4, 2004},
        {Operation::Query, -5, 2999},
        {Operation::Consume, -3, 3003},
        {Operation::Consume, -4, 3999},
        {Operation::Buy, -8, 4008},
        {Operation::Buy, -9, 4999},
        {Operation::Buy, -1, 4001},
        {Operation::Buy, int64_t{-4294967298}, 4999},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code.dump());
        EXPECT_EQ(static_cast<int32_t>(MapJavaCode(c.op, c.code)), c.want);
    }
    EXPECT_EQ(Name(ResultCode::CODE_ERROR_BUY_CANCLED), "CODE_ERROR_BUY_CANCLED");
    // A value with no enumerator is named by its digits, so an unexpected code can still be
    // printed.
    EXPECT_EQ(Name(static_cast<ResultCode>(4010)), "4010");
}

TEST_F(GooglePlayBridge, EachMessageReachesTheReceiverDecoded) {
    CallbackObject::Init(&receiver);
    // Keys are read by name, so their order and the unknown "extra" do not matter.
    // price_amount_micros may be text or a number and arrives as text either way. A sku details
    // error has the one code 5999, with Java's own code moved into the message: -1 with "x" gives
    // "GP_Code=-1, Msg=x".
    const std::vector<MessageCase> cases = {
        {"OnInitSucceed", "whatever", "OnInitSucceed"},
        {"OnInitError", R"({"code":-2,"msg":"billing unavailable"})", "OnInitError 1002 billing unavailable"},
        {"OnInitError", R"({"code":"-2","msg":"text code"})", "OnInitError 1999 text code"},
        {"OnQueryCallback",
         R"({"list":[{"sku":"coins_100","order":"F373D1FABACBD5A8CC59F9A391B30E65","token":"tok-1","receipt":"hello","extra":1}]})",
         "OnQuerySucceed coins_100/F373D1FABACBD5A8CC59F9A391B30E65/tok-1/hello"},
        {"OnQueryCallback", R"({"list":[]})", "OnQuerySucceed"},
        {"OnQueryError", R"({"code":-3,"msg":"later"})", "OnQueryError 2003 later"},
        {"OnConsumeResult", R"({"failed":[],"succeed":[{"sku":"coins_100","token":"tok-1"}]})",
         "OnConsumeResult failed succeed coins_100/tok-1"},
        {"OnConsumeError", R"({"code":-1,"msg":"x"})", "OnConsumeError 3001 x"},
        {"OnBuyCanceled", "", "OnBuyCanceled"},
        {"OnBuyError", R"({"code":-8,"msg":"refunded"})", "OnBuyError 4008 refunded"},
        {"OnBuyError", R"({"code":-9,"msg":"odd"})", "OnBuyError 4999 odd"},
        {"OnBuySucceed",
         R"({"sku":"coins_100","token":"tok-1","receipt":"hello","order":"F373D1FABACBD5A8CC59F9A391B30E65"})",
         "OnBuySucceed coins_100/F373D1FABACBD5A8CC59F9A391B30E65/tok-1/hello"},
        {"OnGetSkuDetailsSucceed",
         R"({"list":[{"sku":"coins_100","title":"100 Coins","price":"US$4.99","price_currency_code":"USD","description":"A bag of coins","price_amount_micros":"4990000"},{"sku":"gem","price_amount_micros":30000000}]})",
         "OnGetSkuDetailsSucceed coins_100/100 Coins/US$4.99/USD/A bag of coins/4990000 gem/////30000000"},
        {"OnGetSkuDetailsError", R"({"code":-1,"msg":"x"})", "OnGetSkuDetailsError 5999 GP_Code=-1, Msg=x"},
        {"OnCloseBuyActivityFinish", R"({"code":1,"msg":""})", "OnCloseBuyActivityFinish 1"},
        {"OnCloseBuyActivityFinish", R"({"code":-7})", "OnCloseBuyActivityFinish -7"},
    };
    ExpectCalls(cases);
}

TEST_F(GooglePlayBridge, AMalformedPayloadEndsItsOperationWithTheUnknownCode) {
    CallbackObject::Init(&receiver);
    // A success payload that cannot be decoded becomes the error call of the same operation, so
    // the receiver still gets an end to its wait. One bad field spoils the whole payload: code -8
    // beside an object as msg gives 4999, not 4008. Valid JSON of the wrong shape, such as "[]",
    // counts as malformed too. Closing the buy activity has no error call, so it reports 0.
    const std::vector<MessageCase> cases = {
        {"OnInitError", "not json", "OnInitError 1999 "},
        {"OnQueryCallback", R"({"list":[{"sku":"a"})", "OnQueryError 2999 "},
        {"OnQueryCallback", R"({"list":{"sku":"a"}})", "OnQueryError 2999 "},
        {"OnConsumeResult", "[]", "OnConsumeError 3999 "},
        {"OnConsumeError", "", "OnConsumeError 3999 "},
        {"OnBuySucceed", "", "OnBuyError 4999 "},
        {"OnBuySucceed", R"({"sku":["coins_100"]})", "OnBuyError 4999 "},
        {"OnBuyError", R"({"code":-8,"msg":{}})", "OnBuyError 4999 "},
        {"OnGetSkuDetailsSucceed", "<html>", "OnGetSkuDetailsError 5999 "},
        {"OnGetSkuDetailsError", "nope", "OnGetSkuDetailsError 5999 GP_Code=0, Msg="},
        {"OnCloseBuyActivityFinish", "nope", "OnCloseBuyActivityFinish 0"},
    };
    ExpectCalls(cases);
}

TEST_F(GooglePlayBridge, OneReceiverObjectAndNothingReachesAReceiverThatIsGone) {
    // Before any Init there is no object: the message is dropped.
    Post("OnBuySucceed", R"({"sku":"coins_100"})");
    EXPECT_TRUE(Calls().empty());

    Recorder first;
    CallbackObject* c = CallbackObject::Init(&first);
    EXPECT_EQ(CallbackObject::Init(&receiver), c);  // re-pointed, not made again
    EXPECT_EQ(engine::scene::FindAll<CallbackObject>(true).size(), 1u);
    // The scene is empty, so a callback object found after the load can only be one that survived
    // it.
    player.Scenes().Register("Other", [](engine::Scene&) {});
    engine::scene::Manager().Load("Other");
    // Runs the scene load before the message is posted, so delivery is tested in the new scene.
    player.Step(kDt);
    Post("OnBuyCanceled", "");
    EXPECT_EQ(Calls(), Strings{"OnBuyCanceled"});  // kept across the scene load
    EXPECT_TRUE(first.got.empty());

    // A detached receiver gets nothing, and a released object neither.
    c->FuncObj = nullptr;
    Post("OnBuyCanceled", "");
    EXPECT_TRUE(Calls().empty());
    CallbackObject::Init(&receiver);
    // Posted while the object is attached but released before a frame runs, so the queued message
    // has no one left to deliver to.
    Post("OnBuySucceed", R"({"sku":"coins_100"})");
    CallbackObject::Release();
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(engine::scene::Find(CallbackObject::kObjectName, true), nullptr);
    CallbackObject::Release();  // again: nothing to do
}

TEST_F(GooglePlayBridge, TheStoreStandInsAnswersArriveDecoded) {
    desktop::Stores().skus = {{"coins_100", "100 Coins", "US$4.99", "USD", "A bag of coins", 4990000}};
    // The receiver is set before any Native is made, because the constructor itself starts billing
    // and its answer would be dropped without a callback object.
    CallbackObject::Init(&receiver);
    {
        Native shortKey(std::string(391, 'K'));
        EXPECT_EQ(Calls(), Strings{"OnInitError 1001 billing unavailable"});
    }
    Native native(std::string(392, 'K'));
    EXPECT_EQ(Calls(), Strings{"OnInitSucceed"});
    // A sku the store does not know is left out of the answer rather than failing the request, and
    // an empty request still gets an empty success.
    native.GetSkuDetails({"coins_100", "unknown"});
    EXPECT_EQ(Calls(),
              Strings{"OnGetSkuDetailsSucceed coins_100/100 Coins/US$4.99/USD/A bag of coins/4990000"});
    native.GetSkuDetails({});
    EXPECT_EQ(Calls(), Strings{"OnGetSkuDetailsSucceed"});

    native.Buy("coins_100", "O1");
    const Strings bought = Calls();
    ASSERT_EQ(bought.size(), 1u);
    // rfind from position 0 is a prefix test: sku, order and token are pinned, while the receipt
    // after the last slash is left open.
    EXPECT_EQ(bought[0].rfind("OnBuySucceed coins_100/O1/tok-1/", 0), 0u) << bought[0];
    // Scripted outcomes are used up one per Buy, in order: O2 is closed with code 1, O3 fails with
    // -5, which maps to 4005. With no script, as for O1, the purchase succeeds.
    desktop::Stores().buys = {{desktop::StoreScript::Buy::Close, 1}, {desktop::StoreScript::Buy::Error, -5}};
    native.Buy("coins_500", "O2");
    native.Buy("coins_500", "O3");
    EXPECT_EQ(Calls(), (Strings{"OnCloseBuyActivityFinish 1", "OnBuyError 4005 buy failed"}));

    // Only O1 is owned, since the closed and the failed purchase leave nothing behind.
    native.QueryAll();
    const Strings owned = Calls();
    ASSERT_EQ(owned.size(), 1u);
    EXPECT_EQ(owned[0].rfind("OnQuerySucceed coins_100/O1/tok-1/", 0), 0u) << owned[0];
    // Skus and tokens are paired by index. The same sku appears twice, so the token decides: tok-1
    // is owned and consumed, tok-9 is not and is listed as failed, both in one answer.
    native.Consume({"coins_100", "coins_100"}, {"tok-1", "tok-9"});
    EXPECT_EQ(Calls(), Strings{"OnConsumeResult failed coins_100/tok-9 succeed coins_100/tok-1"});
    native.QueryAll();
    EXPECT_EQ(Calls(), Strings{"OnQuerySucceed"});
}

TEST_F(GooglePlayBridge, ARefusedJavaCallIsAFailureOfItsKindAtTheNextFrame) {
    // The fake must be in place before Native is built, because the constructor already calls New
    // on this class.
    auto iap = testkit::FakeJavaClass::Install(Native::kJavaClass);
    iap->On("New", iap->NewObject())
        .On("QueryAll", testkit::FakeJavaClass::Value())
        .Throws("Buy", "java.lang.IllegalStateException", "no activity")
        .Throws("GetSkuDetails", "java.lang.IllegalStateException", "no activity")
        .On("Consume", testkit::FakeJavaClass::Value());
    CallbackObject::Init(&receiver);
    Native native("key");
    // The fake accepts this call and posts no answer, so QueryAll adds nothing to the expected
    // list below; only the refused calls do.
    native.QueryAll();
    native.Buy("coins_100", "O1");
    native.GetSkuDetails({"coins_100"});
    native.Consume({"coins_100", "coins_500"}, {"tok-1"});  // not a pair each: never sent
    EXPECT_TRUE(receiver.got.empty());
    // Failures arrive in the order of the calls. An exception carries no billing code, so Buy
    // falls back to 4999 and sku details report GP_Code=0, with the exception text as message. The
    // unpaired Consume gets 3002 and the two counts.
    EXPECT_EQ(
        Calls(),
        (Strings{"OnBuyError 4999 java.lang.IllegalStateException: no activity",
                 "OnGetSkuDetailsError 5999 GP_Code=0, Msg=java.lang.IllegalStateException: no activity",
                 "OnConsumeError 3002 2 skus and 1 tokens"}));
    // Proves that the count check comes before the Java call, whereas GetSkuDetails did reach Java
    // with its skus as a string array and was refused there.
    EXPECT_EQ(iap->Calls("Consume").size(), 0u);
    ASSERT_EQ(iap->Calls("GetSkuDetails").size(), 1u);
    EXPECT_EQ(iap->Calls("GetSkuDetails")[0].args[0].StringArray(), Strings{"coins_100"});

    // New refused: no billing instance, and every later call fails in its kind rather than waiting.
    iap->Throws("New", "java.lang.RuntimeException", "no billing");
    // The Java exception does not escape the constructor; it becomes OnInitError, and the object
    // can still be called.
    Native none("key");
    none.QueryAll();
    const Strings calls = Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0], "OnInitError 1999 java.lang.RuntimeException: no billing");
    // Only the exception's class is pinned, by prefix, as the text after it is not part of the
    // contract.
    EXPECT_EQ(calls[1].rfind("OnQueryError 2999 java.lang.NullPointerException", 0), 0u) << calls[1];
}

TEST(GooglePlayPrompts, TheChannelsTextsAreRegisteredOnceAndKept) {
    using KVPublic::Purchasing::Public::ErrorPrompt;
    RegisterErrorPrompt::Init();
    RegisterErrorPrompt::Init();  // a second store binding
    auto& prompts = ErrorPrompt::GetInstance();
    EXPECT_EQ(prompts.Get(Typed(ResultCode::CODE_ERROR_INIT_V3_NOT_SUPPORT)),
              "未安装或未登录google play商店，请安装并登录google play商店重试");
    EXPECT_EQ(prompts.Get(Typed(ResultCode::CODE_ERROR_INIT_CLIENT_NOT_SUPPORT)),
              "未安装google play服务或google play商店，请安装后重试");
    // A cancelled purchase has no prompt text, so the lookup gives an empty string.
    EXPECT_EQ(prompts.Get(Typed(ResultCode::CODE_ERROR_BUY_CANCLED)), "");
    // The Google texts are registered under their own type, so an Apple code finds none of them.
    EXPECT_EQ(prompts.Get({KVPublic::Purchasing::CodeType::AppleResultCode, 1002}), "");
}

}  // namespace
