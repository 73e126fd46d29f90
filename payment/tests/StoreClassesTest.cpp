// The stores' desktop stand-ins: every answer is an engine message of a later frame, every charge is on disk
// before its answer, and the scripted modes produce the answers (good and bad) the store bindings must
// survive.
#include <gtest/gtest.h>

#include <climits>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/io/Files.h"
#include "engine/java/Bridge.h"
#include "engine/text/Json.h"
#include "payment/java/StoreClasses.h"
#include "testkit/JavaDevice.h"

namespace {

using namespace engine;
using namespace engine::java;
using desktop::StoreScript;
using Strings = std::vector<std::string>;

// 1/64 second is exact in binary, so adding up frame times brings no rounding. The tests below
// count frames, not seconds.
constexpr double kDt = 1.0 / 64;

// Turns engine messages into text that can be compared: each one is kept as its method name, a
// space and its argument. An empty argument therefore leaves a trailing space, as in
// "OnInitSucceed ". A method that was not given to the constructor is not recorded.
class Recorder : public Component {
public:
    // In order of arrival, which the tests compare along with the contents.
    Strings got;
    explicit Recorder(std::initializer_list<const char*> methods) {
        // The handler keeps the pointer `m`, not a copy of the text, so the names must outlive the
        // component. The string literals passed by the two recorders below do.
        for (const char* m : methods)
            OnMessage(m, [this, m](const std::string& s) { got.push_back(std::string(m) + " " + s); });
    }
};

class GoogleRecorder : public Recorder {
public:
    // Successes, errors and cancels are all listed, so a wrong answer shows up as a mismatch and
    // does not go unnoticed.
    GoogleRecorder()
        : Recorder({"OnInitSucceed", "OnInitError", "OnQueryCallback", "OnQueryError", "OnConsumeResult",
                    "OnConsumeError", "OnBuyCanceled", "OnBuyError", "OnBuySucceed", "OnGetSkuDetailsSucceed",
                    "OnGetSkuDetailsError", "OnCloseBuyActivityFinish"}) {}
};

class MyCardRecorder : public Recorder {
public:
    MyCardRecorder() : Recorder({"PayCompleted", "PayCancel"}) {}
};

// The "list" of the one message `method` among `answers` (an empty list, and a failure, otherwise).
Json ListIn(const Strings& answers, const std::string& method) {
    // rfind with position 0 tests for a prefix, and the added space stops a longer method name
    // with the same beginning from matching.
    if (answers.size() != 1 || answers[0].rfind(method + " ", 0) != 0) {
        // ADD_FAILURE lets the function go on to return a value, which an ASSERT would not compile
        // with here. Callers then stop at their own size check before they index the empty list.
        ADD_FAILURE() << "not one " << method << " message";
        return Json::array();
    }
    // Skips the method name and the space that Recorder put after it; the rest is the message's
    // JSON.
    return json::Parse(answers[0].substr(method.size() + 1))["list"];
}

// Gives each test a booted player, a scripted store with default behaviour and one recorder per
// store. A test sets up desktop::Stores(), calls the Java class, and reads the answers by stepping
// frames.
class StoreStandIns : public testkit::JavaDeviceTest {
protected:
    void SetUp() override {
        JavaDeviceTest::SetUp();
        desktop::ResetStoreScript();
        player.Boot();
        // The object names are the addresses of the answers, so they must match exactly: the
        // MyCard tests pass theirs to StartPayment, while the Google one is never passed by a
        // test.
        google = GameObject::Create("GooglePlayIAPListener")->AddComponent<GoogleRecorder>();
        myCard = GameObject::Create("MyCardPay_GameObject")->AddComponent<MyCardRecorder>();
        player.Step(kDt);
    }
    void TearDown() override {
        // The script is shared by all tests in the process, so a mode left set here would leak
        // into the next one.
        desktop::ResetStoreScript();
        JavaDeviceTest::TearDown();
    }
    // The messages that arrived over `frames` frames, forgotten after.
    Strings Answers(Recorder* r, int frames = 2) {
        // Messages are delivered only while the player steps; two frames are enough for an answer
        // with no scripted delay.
        for (int i = 0; i < frames; ++i)
            player.Step(kDt);
        Strings out;
        // Swapping empties the recorder, so the next call returns only what came after this one.
        out.swap(r->got);
        return out;
    }
    // An Iap that is ready for use. Its OnInitSucceed is drained here, so a test's next Answers()
    // holds only the results of its own calls. The caller releases the reference.
    ObjectRef NewIap() {
        ObjectRef iap =
            ClassRef("com.kovalt.plinth.googleplay.Iap").CallStatic<ObjectRef>("New", std::string(392, 'K'));
        Answers(google);
        return iap;
    }
    Json GoogleState() { return json::Parse(files::ReadAllText(desktop::GoogleStoreFile())); }

    Player player;
    GoogleRecorder* google = nullptr;
    MyCardRecorder* myCard = nullptr;
};

TEST_F(StoreStandIns, NewChecksTheKeyAndAnswersAsScripted) {
    struct Case {
        const char* what;
        size_t keyLength;
        // Without a value the key length alone decides. A number becomes the "code" of the error,
        // and INT_MIN yields a message with no "code" field.
        std::optional<int32_t> initError;
        std::string answer;
    };
    const std::vector<Case> cases = {
        {"a good key", 392, std::nullopt, "OnInitSucceed "},
        {"a short key", 391, std::nullopt, R"(OnInitError {"code":-1,"msg":"billing unavailable"})"},
        {"billing unavailable", 392, -2, R"(OnInitError {"code":-2,"msg":"billing unavailable"})"},
        {"no code at all", 392, INT_MIN, R"(OnInitError {"msg":"billing unavailable"})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        desktop::Stores().initError = c.initError;
        ObjectRef iap = ClassRef("com.kovalt.plinth.googleplay.Iap")
                            .CallStatic<ObjectRef>("New", std::string(c.keyLength, 'K'));
        // New hands back an object even when initialisation fails; the failure is known only from
        // the message.
        EXPECT_TRUE(iap);
        EXPECT_TRUE(google->got.empty());  // never inside the call
        EXPECT_EQ(Answers(google), Strings{c.answer});
        iap.Release();
    }
}

TEST_F(StoreStandIns, EachBuyModeChargesAndAnswersAsAStoreWould) {
    using B = StoreScript::Buy;
    // The receipt is JSON text inside a JSON string, hence the escaped quotes. The comparison is
    // by text, so the order of the fields matters too. "tok-1" holds for every case because each
    // starts without a store file.
    const std::string item =
        R"({"sku":"coins_100","order":"O1","token":"tok-1","receipt":"{\"orderId\":\"GPA.0001\",\"productId\":\"coins_100\",\"purchaseToken\":\"tok-1\",\"developerPayload\":\"O1\"}"})";
    struct Case {
        const char* what;
        StoreScript::BuyStep step;
        Strings answers;
        // Charges in the store file right after Buy returns, before any frame has run.
        size_t charges;
    };
    const std::vector<Case> cases = {
        {"succeed", {B::Succeed}, {"OnBuySucceed " + item}, 1},
        {"cancel", {B::Cancel}, {"OnBuyCanceled "}, 0},
        {"error", {B::Error, -8}, {R"(OnBuyError {"code":-8,"msg":"buy failed"})"}, 0},
        {"window closed", {B::Close, 1}, {R"(OnCloseBuyActivityFinish {"code":1,"msg":""})"}, 0},
        {"charge without answer", {B::ChargeOnly}, {}, 1},
        {"double answer", {B::DoubleAnswer}, {"OnBuySucceed " + item, "OnBuySucceed " + item}, 1},
        {"empty receipt",
         {B::EmptyReceipt},
         {R"(OnBuySucceed {"sku":"coins_100","order":"O1","token":"tok-1","receipt":""})"},
         1},
        {"another sku",
         {B::OtherSku, 0, "coins_500"},
         {"OnBuySucceed " +
          [&] {
              // The sku stands in two places, the item and its receipt, and both must change. The
              // loop ends because the new text does not contain the old one; 9 is the length of
              // "coins_100".
              std::string s = item;
              for (size_t at; (at = s.find("coins_100")) != std::string::npos;)
                  s.replace(at, 9, "coins_500");
              return s;
          }()},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this, coins_100 would still be owned from the first case and later purchases
        // would be refused, and the token numbers would run on.
        files::DeleteFile(desktop::GoogleStoreFile());
        ObjectRef iap = NewIap();
        desktop::Stores().buys = {c.step};
        iap.Call("Buy", std::string("coins_100"), std::string("O1"));
        // The charge is on disk before the answer arrives.
        const size_t onDisk =
            files::FileExists(desktop::GoogleStoreFile()) ? GoogleState()["charges"].size() : 0;
        EXPECT_EQ(onDisk, c.charges);
        EXPECT_EQ(Answers(google), c.answers);
        iap.Release();
    }
    // A sku owned and not consumed cannot be bought again.
    ObjectRef iap = NewIap();
    // This relies on the last row of the table: "another sku" charged coins_500 and the file was
    // not deleted since. A row added after it would change what is owned here.
    iap.Call("Buy", std::string("coins_500"), std::string("O2"));
    EXPECT_EQ(Answers(google), Strings{R"(OnBuyError {"code":-5,"msg":"item already owned"})"});
    iap.Release();
}

TEST_F(StoreStandIns, ConsumingRemovesOwnedPairsAndJudgesEachByTheServersCredit) {
    // Only O1 counts as credited, so consuming the purchase of O2 must be noted as a violation.
    desktop::Stores().creditSeen = [](const std::string& order) { return order == "O1"; };
    ObjectRef iap = NewIap();
    // No buy steps are scripted, and a purchase then succeeds.
    iap.Call("Buy", std::string("coins_100"), std::string("O1"));
    iap.Call("Buy", std::string("coins_500"), std::string("O2"));
    Answers(google);
    // What a store keeps outlives the bridge (a restarted host).
    iap.Release();
    // The old reference is released before the bridge it came from is reset; the new Iap can know
    // the two purchases only from the file.
    engine::java::ResetBridge();
    iap = NewIap();
    iap.Call("QueryAll");
    const Json list = ListIn(Answers(google), "OnQueryCallback");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]["token"], "tok-1");
    EXPECT_EQ(list[1]["order"], "O2");

    // The lists are parallel: each sku goes with the token at the same index. The third pair has a
    // known sku but a token that was never issued, so it alone fails.
    iap.Call("Consume", Strings{"coins_100", "coins_500", "coins_100"}, Strings{"tok-1", "tok-2", "tok-9"});
    EXPECT_EQ(
        Answers(google),
        Strings{
            R"(OnConsumeResult {"failed":[{"sku":"coins_100","token":"tok-9"}],"succeed":[{"sku":"coins_100","token":"tok-1"},{"sku":"coins_500","token":"tok-2"}]})"});
    const Json state = GoogleState();
    // Consuming tok-2 succeeds although O2 was not credited; the early consume is reported only in
    // "violations".
    EXPECT_TRUE(state["owned"].empty());
    EXPECT_EQ(state["violations"], Json::array({"consumed tok-2 before the server credited O2"}));
    // Consumed once: a second consume of the same pair fails.
    iap.Call("Consume", Strings{"coins_100"}, Strings{"tok-1"});
    EXPECT_EQ(Answers(google),
              Strings{R"(OnConsumeResult {"failed":[{"sku":"coins_100","token":"tok-1"}],"succeed":[]})"});
    iap.Release();
}

TEST_F(StoreStandIns, DetailsListTheKnownSkusInRequestOrderAndErrorsAreScripted) {
    // The last number is the price in millionths: 4.99 becomes 4990000. The answer carries it as
    // text.
    desktop::Stores().skus = {{"coins_100", "100 Coins", "US$4.99", "USD", "A bag of coins", 4990000},
                              {"coins_500", "500 Coins", "US$19.99", "USD", "A chest", 19990000}};
    ObjectRef iap = NewIap();
    // An unknown sku is left out without an error, and the answer follows the request, not the
    // order of the table above.
    iap.Call("GetSkuDetails", Strings{"coins_500", "nope", "coins_100"});
    const Json list = ListIn(Answers(google), "OnGetSkuDetailsSucceed");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]["sku"], "coins_500");
    EXPECT_EQ(list[1]["price_amount_micros"], "4990000");
    desktop::Stores().detailsError = -1;
    desktop::Stores().queryError = -3;
    desktop::Stores().consumeError = -2;
    // Three calls without a frame between them: their answers queue up and arrive in call order.
    // The scripted error comes even for a consume of empty lists.
    iap.Call("GetSkuDetails", Strings{"coins_100"});
    iap.Call("QueryAll");
    iap.Call("Consume", Strings{}, Strings{});
    EXPECT_EQ(Answers(google), (Strings{R"(OnGetSkuDetailsError {"code":-1,"msg":"details failed"})",
                                        R"(OnQueryError {"code":-3,"msg":"query failed"})",
                                        R"(OnConsumeError {"code":-2,"msg":"consume failed"})"}));
    iap.Release();
}

TEST_F(StoreStandIns, MyCardPaymentsChargeBeforeTheyAnswer) {
    using P = StoreScript::Pay;
    // The trade number ends in 1 for every paid case because the store file is deleted before
    // each.
    const std::string paid =
        R"(PayCompleted {"ReturnCode":"1","ReturnMsg":"","PayResult":"3","FacTradeSeq":"","Amount":"150","MyCardTradeNo":"MC0000001"})";
    struct Case {
        const char* what;
        P mode;
        // An empty code gives the same answer as a failed result, even in Pay mode, and charges
        // nothing.
        std::string auth;
        Strings answers;
        size_t charges;
    };
    const std::vector<Case> cases = {
        {"pay", P::Pay, "XYZ", {paid}, 1},
        {"a failed result",
         P::FailResult,
         "XYZ",
         {R"(PayCompleted {"ReturnCode":"1","ReturnMsg":"","PayResult":"1","FacTradeSeq":"","Amount":"","MyCardTradeNo":""})"},
         0},
        {"a failed return",
         P::FailReturn,
         "XYZ",
         {R"(PayCompleted {"ReturnCode":"0","ReturnMsg":"","PayResult":"","FacTradeSeq":"","Amount":"","MyCardTradeNo":""})"},
         0},
        {"no authorisation code",
         P::Pay,
         "",
         {R"(PayCompleted {"ReturnCode":"1","ReturnMsg":"","PayResult":"1","FacTradeSeq":"","Amount":"","MyCardTradeNo":""})"},
         0},
        {"cancel", P::Cancel, "XYZ", {"PayCancel cancelled"}, 0},
        {"garbage", P::Garbage, "XYZ", {"PayCompleted <html>not json"}, 0},
        {"charge without answer", P::ChargeOnly, "XYZ", {}, 1},
        {"double answer", P::DoubleAnswer, "XYZ", {paid, paid}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        files::DeleteFile(desktop::MyCardStoreFile());
        desktop::Stores().pays = {{c.mode}};
        ObjectRef activity = CurrentActivity();
        ClassRef("com.kovalt.mycard.MyCardActivity")
            .CallStatic("StartPayment", activity, std::string("MyCardPay_GameObject"), false, c.auth);
        // Taken before any frame runs, so it shows whether the charge was written inside
        // StartPayment.
        const size_t onDisk =
            files::FileExists(desktop::MyCardStoreFile())
                ? json::Parse(files::ReadAllText(desktop::MyCardStoreFile()))["charges"].size()
                : 0;
        EXPECT_EQ(onDisk, c.charges);
        EXPECT_EQ(Answers(myCard), c.answers);
        activity.Release();
    }
    // A late answer arrives only after the frames it waits; a wrong receiver name gets none.
    desktop::Stores().pays = {{P::Pay, 3}};
    ObjectRef activity = CurrentActivity();
    ClassRef my("com.kovalt.mycard.MyCardActivity");
    my.CallStatic("StartPayment", activity, std::string("MyCardPay_GameObject"), true, std::string("XYZ"));
    // With a delay of 3, frames one to three bring nothing and the fourth brings the answer.
    EXPECT_TRUE(Answers(myCard, 3).empty());
    EXPECT_EQ(Answers(myCard, 1).size(), 1u);
    my.CallStatic("StartPayment", activity, std::string("Other"), true, std::string("XYZ"));
    // Four frames would be enough even for an answer delayed like the one before.
    EXPECT_TRUE(Answers(myCard, 4).empty());
    activity.Release();
}

}  // namespace
