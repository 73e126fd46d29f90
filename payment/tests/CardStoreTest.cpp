// The prepaid-card channel: its order through the broker (a transport that plays the payment server), its
// signed POST to the loopback stand-in of the card web interface, byte for byte, every way the answer
// reaches the caller, and the refusals that keep a card and an order together.
#include "payment/szfpay/Store.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "framework/Secrets.h"
#include "framework/sdk/webutil/HttpClient.h"
#include "payment/public/ErrorPrompt.h"
#include "payment/public/NetHelper.h"
#include "testkit/Child.h"
#include "testkit/HttpServer.h"
#include "testkit/framework/PubInterfaceFixture.h"
#include "testkit/payment/CardWebService.h"
#include "testkit/payment/ProbeArm.h"

namespace {

using namespace KVPublic::Purchasing;
using namespace KVPublic::Purchasing::Public;
using SzfPay::Code;
using SzfPay::ReqStruct;
using SzfPay::Store;
using SzfPay::Typed;
using Mode = testkit::CardWebService::Mode;

// A test key and salt (not the shipped ones), and the payload of order A1 for the card 50/SN1/PW1 under that
// key, as OpenSSL's command-line tool encrypts it (des-ecb, PKCS#7 padding).
constexpr const char* kKey = "cardkey8";
constexpr const char* kSalt = "SaltSalt1234";
// The payload has 47 characters, padded to 48 bytes and written as 96 hex digits, the length the
// log shows in its place. A change to card50, the order id A1 or the key calls for a new text
// here.
constexpr const char* kFixtureData =
    "3FE9C11E7AB5E76BA5B12CDEBA1353CB9FB1B9A2318F91E3ECC1A59EBE4DF4FF5F5CAA86FC225992E56EE28AD54C9A8A";
constexpr const char* kFixtureSign = "1c54e0fc6a88d6de63ef1c889a682b5e";

// Plays the payment server behind the broker: it records the order requests and, when told, answers the one
// on the wire with the next order id "A1", "A2", ..., which the card web interface may then ask about.
class OrderDesk : public PubInterface {
public:
    // Returns no error and answers nothing: the purchase then waits for its order until a test
    // calls Issue or reports a failure. That gap is where the tests start a second purchase, clear
    // the store or reply for another one.
    std::optional<BrokerError> C2SGetOrder(int32_t storeType, int32_t productID, const Dict& dict) override {
        requests.push_back({storeType, productID, dict});
        return std::nullopt;
    }
    bool C2SSendPayResult(int32_t, const std::string&, const std::string&) override { return false; }
    void C2SSendFailedLog(int32_t, const std::string&, int32_t, const std::string&) override {}
    void Release() override {}

    // Issues an order for the last request and answers it, as store `store`.
    std::string Issue(int32_t store = 3) {
        // Counts up from 1 and takes the product of the latest request, so a request must have
        // been made before.
        const std::string id = "A" + std::to_string(++issuedCount);
        {
            // The order is recorded before the store hears of it, because the store posts at once
            // and the card service then asks Issued. The lock ends with this block, so that
            // question cannot wait for a lock held across the call below.
            std::lock_guard lock(mutex);
            issued.emplace_back(id, requests.back().product);
        }
        NetHelper::OnS2CGetOrderSucceed(store, id, {});
        return id;
    }
    // Records the order the next Issue makes for `product` beforehand, for an Issue in a child process.
    void Foresee(int32_t product) {
        // Uses the next number without raising the count. With issuedCount 0 it records "A1"; a
        // child process starting from the same count issues "A1" too, but its change to the list
        // stays in the child. The parent must raise the count itself afterwards.
        std::lock_guard lock(mutex);
        issued.emplace_back("A" + std::to_string(issuedCount + 1), product);
    }
    // Id and product must both match: an order issued for face value 50 does not cover a card of
    // 100.
    bool Issued(const std::string& order, int32_t product) const {
        std::lock_guard lock(mutex);
        for (const auto& [id, p] : issued)
            if (id == order && p == product) return true;
        return false;
    }

    struct Request {
        int32_t store, product;
        Dict dict;
    };
    std::vector<Request> requests;
    int issuedCount = 0;
    // Guards `issued`, which the card service reads through its callback. Mutable because Issued
    // is const.
    mutable std::mutex mutex;
    std::vector<std::pair<std::string, int32_t>> issued;
};

// Collects the answers in a list, so one that comes twice or not at all shows in the size.
struct Answers {
    std::vector<std::pair<TypedCode, std::string>> calls;
    Store::Callback Callback() {
        return [this](TypedCode code, const std::string& text) { calls.emplace_back(code, text); };
    }
};

// Puts the Store between a scripted order broker and a loopback card service. `desk` stands behind
// NetHelper and issues orders; `web` checks the posted form and asks `desk` whether the order
// exists for that face value. The key, salt and addresses go in as settings, which the store reads
// for its purchases, so a test can change them between two of them.
class CardStoreTest : public nettest::NetTest {
protected:
    // The broker is process-wide, so it is released before `desk` is put behind it. Starting the
    // card service yields the address that becomes the test interface, since its port is known
    // only then.
    void SetUp() override {
        NetTest::SetUp();
        NetHelper::Release();
        NetHelper::SetNetObj(&desk);
        NetHelper::SetDeviceType(DeviceType::AndroidPhone);
        VAvivozozo::Secrets::Set("AccountSignatureSalt", kSalt);
        VAvivozozo::Secrets::Set(Store::kKeySetting, kKey);
        VAvivozozo::Secrets::Set(Store::kTestUrlSetting, web.Start());
        // The official interface: https, where nothing answers.
        VAvivozozo::Secrets::Set(Store::kUrlSetting, OfficialUrl());
    }
    // The card service stops first, so no more questions reach `desk`. Then the broker lets go of
    // `desk`, which is destroyed together with the fixture.
    void TearDown() override {
        web.Stop();
        NetHelper::Release();
        NetHelper::SetNetObj(nullptr);
        NetTest::TearDown();
    }
    // A port that refuses connections. A test calls this again to build the log line it expects,
    // so RefusedPort has to give the same port both times.
    static std::string OfficialUrl() {
        return "https://127.0.0.1:" + std::to_string(testkit::HttpServer::RefusedPort());
    }
    // A purchase of `card`, its order issued, stepped until its answer.
    Answers Pay(Store& store, const ReqStruct& card, double seconds = 5) {
        Answers out;
        store.InitiatePurchase(card, out.Callback());
        // A purchase refused at once has made no request, and Issue would have nothing to answer.
        if (out.calls.empty()) desk.Issue();
        StepUntil([&] { return !out.calls.empty(); }, seconds);
        return out;
    }

    OrderDesk desk;
    // Declared after `desk`, which its callback uses, so it is destroyed before it.
    testkit::CardWebService web{
        {.key = kKey, .salt = kSalt, .orderIssued = [this](const std::string& order, int32_t faceValue) {
             return desk.Issued(order, faceValue);
         }}};
    // Face value, serial, secret, gate and the mark for the official interface. The first three go
    // into the payload that kFixtureData holds encrypted.
    ReqStruct card50{50, "SN1", "PW1", "g1", false};
};

// The service's credit shows that the form is accepted; the comparison with the fixed body also
// pins the order of the fields and the spelling, which an accepting service need not notice.
TEST_F(CardStoreTest, ACardPaysEndToEndWithTheSignedFormByteForByte) {
    Store store;
    Answers out = Pay(store, card50);
    ASSERT_EQ(desk.requests.size(), 1u);
    EXPECT_EQ(desk.requests[0].store, 3);
    EXPECT_EQ(desk.requests[0].product, 50) << "the face value is the game product id";
    EXPECT_EQ(desk.requests[0].dict, (Dict{{"platform", 3}})) << "the device type alone";

    ASSERT_EQ(out.calls.size(), 1u);
    EXPECT_EQ(out.calls[0], std::make_pair(Typed(Code::Succeed), std::string()));
    ASSERT_EQ(web.Credits().size(), 1u);
    EXPECT_EQ(web.Credits()[0].order, "A1");
    EXPECT_EQ(web.Credits()[0].faceValue, 50);
    EXPECT_EQ(web.Violations(), 0u);

    const auto posts = web.Server().Requests("/dk/szfms_pay");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].body,
              std::string("data=") + kFixtureData + "&gate=g1&signmode=1&sign=" + kFixtureSign);
    // The text before encryption. The order comes first and the secret last, and the values are
    // not escaped, which is why card data with separators is refused.
    EXPECT_EQ(Store::Payload("A1", card50), "order=A1&cardmoney=50&cardsn=SN1&cardsecret=PW1");

    // An answered purchase keeps the store marked busy until Release, which also drops the
    // callback.
    EXPECT_TRUE(store.PurchaseInProgress()) << "the answer does not end the purchase";
    store.Release();
    EXPECT_FALSE(store.PurchaseInProgress());
    EXPECT_FALSE(store.CallFunc);

    EXPECT_TRUE(log.Contains("Url=" + web.Server().BaseUrl() + "/dk/szfms_pay"));
    EXPECT_TRUE(log.Contains("OnHttpCallback code=200, data={\"code\":0,\"msg\":\"200\"}"));
    EXPECT_TRUE(log.Contains("data=<len=96>"));
    EXPECT_TRUE(log.Contains("CardSn=***"));
    // Neither the card, the key and salt, nor the encrypted data and signature may appear in the
    // log; serial and data are replaced by a mask and a length.
    for (const char* secret : {"PW1", "SN1", kFixtureData, kFixtureSign, kSalt, kKey})
        EXPECT_FALSE(log.Contains(secret)) << "logged: " << secret;
}

// The official interface must be https, even on the loopback; the test interface may be plain http
// there but not on another host.
TEST_F(CardStoreTest, TheOfficialInterfaceIsHttpsAndTheTestOneMayBeTheLoopback) {
    Store store;
    Answers out;
    ReqStruct official = card50;
    official.IsOfficial = true;
    store.InitiatePurchase(official, out.Callback());
    // The post starts inside this call, so its address is in the log before a frame is stepped.
    desk.Issue();
    EXPECT_TRUE(log.Contains("Url=" + OfficialUrl() + "/dk/szfms_pay"));
    store.Clear();  // its answer calls nothing
    EXPECT_FALSE(store.PurchaseInProgress());
    // Waits for the refused connection to finish, so the check of `out` at the end proves that a
    // late answer was dropped and had not merely failed to come yet.
    ASSERT_TRUE(StepUntil([&] { return PendingRequests() == 0; }));
    EXPECT_EQ(web.Posts(), 0u);

    for (auto [setting, value] : {std::pair{Store::kUrlSetting, "http://127.0.0.1:1"},
                                  std::pair{Store::kTestUrlSetting, "http://cards-test.example.test"}}) {
        VAvivozozo::Secrets::Set(setting, value);
        ReqStruct c = card50;
        // Chooses the interface whose address this round made invalid; the other setting would not
        // be looked at for this card.
        c.IsOfficial = std::string(setting) == Store::kUrlSetting;
        Answers refused;
        const size_t before = desk.requests.size();
        store.InitiatePurchase(c, refused.Callback());
        ASSERT_EQ(refused.calls.size(), 1u) << value;
        EXPECT_EQ(refused.calls[0],
                  std::make_pair(Typed(Code::Error_HttpError), std::string("invalid web interface address")));
        // The address is checked ahead of the order request, so a card that cannot be posted uses
        // up no order.
        EXPECT_EQ(desk.requests.size(), before) << "no order for an unsafe address: " << value;
    }
    VAvivozozo::Secrets::Reset();  // no key, no address
    // The address is put back after the reset, so the missing key is the one thing left to refuse.
    VAvivozozo::Secrets::Set(Store::kTestUrlSetting, web.Server().BaseUrl());
    Answers noKey;
    store.InitiatePurchase(card50, noKey.Callback());
    ASSERT_EQ(noKey.calls.size(), 1u);
    EXPECT_EQ(noKey.calls[0], std::make_pair(Typed(Code::Error_HttpError), std::string("missing card key")));
    EXPECT_TRUE(out.calls.empty());
}

// The service answers with a number as text. A known one becomes its code, an unknown one such as
// 999 is passed on as it is, and "abc" is a parse error carrying the text. A body that is not the
// expected JSON reports the body and the exception, and skips the usual log line.
TEST_F(CardStoreTest, EveryAnswerReachesTheCallerWithItsCodeAndText) {
    struct Case {
        Mode mode;
        std::string text;
        TypedCode code;
        std::string callText;
        bool finalLog;
    };
    const Case cases[] = {
        {Mode::Service, "107", Typed(Code::Error_107), "", true},
        {Mode::Service, "999", Typed(999), "", true},
        {Mode::Service, "abc", Typed(Code::Error_Parse), "abc", true},
        {Mode::Refuse, "", Typed(Code::Error_ResultCode), R"({"code":1,"msg":"bad sign"})", true},
        {Mode::Body, "{}", Typed(Code::Error_Parse), "", true},
        {Mode::Body, R"({"code":"x"})", Typed(Code::Error_JsonParse), "", false},
        {Mode::Body, "<html>", Typed(Code::Error_JsonParse), "", false},
        {Mode::NoContent, "", Typed(Code::Error_HttpError), "httpCode != 200", true},
        {Mode::ServerError, "", Typed(Code::Error_HttpError), "HTTP 500 Internal Server Error", true},
    };
    for (const Case& c : cases) {
        log.Clear();
        web.Script(c.mode, c.text);
        Store store;
        ReqStruct card = card50;
        // A new serial for each case, from the next order number: SN1, SN2 and so on. The service
        // refuses a card it has already charged, which would hide the answer the case is about.
        card.CardSn = "SN" + std::to_string(desk.issuedCount + 1);
        Answers out = Pay(store, card);
        ASSERT_EQ(out.calls.size(), 1u) << c.text;
        EXPECT_EQ(out.calls[0].first, c.code) << c.text;
        // The exception's wording belongs to the JSON library, so only the part before it is
        // compared, and the size check shows that some wording follows.
        if (c.code == Typed(Code::Error_JsonParse)) {
            EXPECT_TRUE(out.calls[0].second.starts_with("context=" + c.text + ", exception="))
                << out.calls[0].second;
            EXPECT_GT(out.calls[0].second.size(), ("context=" + c.text + ", exception=").size());
        } else {
            EXPECT_EQ(out.calls[0].second, c.callText);
        }
        EXPECT_EQ(log.Contains("OnHttpCallback code="), c.finalLog) << c.text;
        // A failure leaves the store marked busy just as a success does.
        EXPECT_TRUE(store.PurchaseInProgress());
    }

    // A connection that ends unanswered, and one refused: the transport's text, after the error line.
    web.Script(Mode::Close);
    Store store;
    Answers closed = Pay(store, {50, "SN90", "PW", "g1", false});
    ASSERT_EQ(closed.calls.size(), 1u);
    EXPECT_EQ(closed.calls[0].first, Typed(Code::Error_HttpError));
    EXPECT_FALSE(closed.calls[0].second.empty());
    // Set while the store lives: the address is read again for the next purchase.
    VAvivozozo::Secrets::Set(Store::kTestUrlSetting,
                             "http://127.0.0.1:" + std::to_string(testkit::HttpServer::RefusedPort()));
    log.Clear();
    Answers refused = Pay(store, {50, "SN91", "PW", "g1", false});
    ASSERT_EQ(refused.calls.size(), 1u);
    EXPECT_EQ(refused.calls[0].first, Typed(Code::Error_HttpError));
    // The caller gets the same text that the log holds, and the usual line follows with status 0
    // because no HTTP answer came.
    EXPECT_TRUE(log.Contains("OnHttpCallback Error:" + refused.calls[0].second));
    EXPECT_TRUE(log.Contains("OnHttpCallback code=0, data="));
}

// The payload joins its fields with & and =. A secret of "x&cardmoney=1000" would read as a second
// cardmoney field, turning a card of 50 into one that claims 1000. Blanks, other scripts and empty
// fields are refused too. The face value travels as the product id and has to lie within 0 to
// 65535, so 65536 and -1 are the nearest values outside.
TEST_F(CardStoreTest, CardDataThatCouldChangeTheRequestIsRefusedBeforeAnyOrder) {
    struct Case {
        ReqStruct card;
        Code code;
        const char* text;
    };
    const Case cases[] = {
        {{50, "SN1", "x&cardmoney=1000", "g1", false}, Code::Error_917, "invalid card data"},
        {{50, "SN 1", "PW1", "g1", false}, Code::Error_917, "invalid card data"},
        {{50, "SN1", "a=b", "g1", false}, Code::Error_917, "invalid card data"},
        {{50, "序列1", "PW1", "g1", false}, Code::Error_917, "invalid card data"},
        {{50, "", "PW1", "g1", false}, Code::Error_917, "invalid card data"},
        {{50, "SN1", "", "g1", false}, Code::Error_917, "invalid card data"},
        {{65536, "SN1", "PW1", "g1", false}, Code::Error_915, "invalid face value"},
        {{-1, "SN1", "PW1", "g1", false}, Code::Error_915, "invalid face value"},
    };
    // One store for all cases: a refusal must leave it free, or the next case would be told that a
    // purchase is in progress.
    Store store;
    for (const Case& c : cases) {
        Answers out;
        store.InitiatePurchase(c.card, out.Callback());
        ASSERT_EQ(out.calls.size(), 1u) << c.card.CardSecret;
        EXPECT_EQ(out.calls[0], std::make_pair(Typed(c.code), std::string(c.text)));
        EXPECT_FALSE(store.PurchaseInProgress());
    }
    EXPECT_TRUE(desk.requests.empty());
    store.InitiatePurchase({50, "x&y", "p", "g", false}, nullptr);  // refused without a callback: no crash
}

TEST_F(CardStoreTest, AStartWhileOrderingOrPostingIsRefusedAndTheFirstKeepsItsCard) {
    // The delay holds the first post open long enough for the third start to meet it.
    web.Script(Mode::Stall, "", std::chrono::milliseconds(300));
    Store store;
    Answers first, second, third;
    store.InitiatePurchase(card50, first.Callback());
    // Refused while the first purchase still waits for its order. Taking the new card here would
    // tie SN2 to the order asked for SN1's face value.
    store.InitiatePurchase({100, "SN2", "PW2", "g1", false}, second.Callback());
    ASSERT_EQ(second.calls.size(), 1u);
    EXPECT_EQ(second.calls[0], std::make_pair(Typed(Code::Error_106), std::string("purchasing in progress")));
    EXPECT_EQ(desk.requests.size(), 1u);
    desk.Issue();
    store.InitiatePurchase({100, "SN2", "PW2", "g1", false}, third.Callback());  // while posting
    ASSERT_EQ(third.calls.size(), 1u);
    EXPECT_EQ(third.calls[0].first, Typed(Code::Error_106));
    ASSERT_TRUE(StepUntil([&] { return !first.calls.empty(); }));
    // The refused starts must have left the first callback in place as well as the first card.
    EXPECT_EQ(first.calls[0].first, Typed(Code::Succeed));
    ASSERT_EQ(web.Credits().size(), 1u);
    EXPECT_EQ(web.Credits()[0].serial, "SN1") << "the first order served the first card";

    // Once answered, the store takes a new card (the busy mark stays until Release).
    Answers fourth = Pay(store, {100, "SN2", "PW2", "g1", false});
    ASSERT_EQ(fourth.calls.size(), 1u);
    EXPECT_EQ(fourth.calls[0].first, Typed(Code::Succeed));
    // The new purchase is answered through its own callback; the old one is not called again.
    EXPECT_EQ(first.calls.size(), 1u);
}

TEST_F(CardStoreTest, RefusalsAndRepliesOfAnotherStoreEndThePurchaseOnce) {
    Store store;
    Answers refused;
    store.InitiatePurchase(card50, refused.Callback());
    // The server's number 95 is passed on unchanged, but with the type OrderError, so it cannot be
    // taken for a code of the card service.
    NetHelper::OnS2CGetOrderFailed(3, 95);
    ASSERT_EQ(refused.calls.size(), 1u);
    EXPECT_EQ(refused.calls[0],
              std::make_pair(TypedCode{CodeType::OrderError, 95}, std::string("GetOrderFailed")));
    EXPECT_FALSE(store.PurchaseInProgress());
    // The purchase has already ended, so a repeated refusal finds nobody to tell.
    NetHelper::OnS2CGetOrderFailed(3, 95);
    EXPECT_EQ(refused.calls.size(), 1u);

    // Store 7 stands for some other channel. An order or a refusal in its name ends the purchase
    // with the same error, and the card is not posted.
    for (bool reply : {true, false}) {
        Answers other;
        store.InitiatePurchase(card50, other.Callback());
        if (reply)
            desk.Issue(7);
        else
            NetHelper::OnS2CGetOrderFailed(7, 95);
        ASSERT_EQ(other.calls.size(), 1u);
        EXPECT_EQ(other.calls[0],
                  std::make_pair(Typed(Code::Error_ResultCode), std::string("store not same")));
        EXPECT_FALSE(store.PurchaseInProgress());
    }
    EXPECT_TRUE(log.Contains("GetOrderSucceed, but store not same"));
    EXPECT_TRUE(log.Contains("---- GetOrderFailed, but store not same ---"));
    EXPECT_EQ(web.Posts(), 0u);
}

TEST_F(CardStoreTest, AStalledInterfaceTimesOutOnceAndTheCardIsNeverCreditedTwice) {
    // Shorter than the service's stall of 2500 ms, so the client gives up first; the 4 seconds
    // given to Pay leave room for both.
    KVPublic::WebUtil::HttpClient::DefaultTimeout = 1;
    web.Script(Mode::Stall, "", std::chrono::milliseconds(2500));
    Store store;
    Answers out = Pay(store, card50, 4);
    ASSERT_EQ(out.calls.size(), 1u);
    EXPECT_EQ(out.calls[0], std::make_pair(Typed(Code::Error_HttpError), std::string("timeout")));
    // Steps on for a while after the timeout, to catch a second call of the callback.
    StepUntil([] { return false; }, 0.3);
    EXPECT_EQ(out.calls.size(), 1u);
    EXPECT_EQ(web.Credits().size(), 1u) << "the interface charged the card before it stalled";

    // The player tries the same card again: a new order, and the interface's refusal.
    store.Release();
    Answers again = Pay(store, card50);
    // The timeout told the player nothing about the charge, which had in fact been made. The retry
    // runs under a new order, and it is the service that recognises the serial and refuses it.
    ASSERT_EQ(again.calls.size(), 1u);
    EXPECT_EQ(again.calls[0].first, Typed(Code::Error_104));
    EXPECT_EQ(desk.requests.size(), 2u);
    EXPECT_EQ(web.Credits().size(), 1u);
    EXPECT_EQ(web.Posts(), 2u) << "the client never posts twice for one order by itself";
}

// Each round kills a child at one step and then tries the same card again here. Killed before the
// post, the credits go from 0 to 0 and the retry pays, making 1. Killed after the answer, they go
// from 1 to 2 and the retry is refused. Either way the card adds one credit.
TEST_F(CardStoreTest, AHostKilledAfterTheCardWasChargedResendsNothingAndTheCardPaysOnce) {
    for (const char* step : {"szf.post.sent", "szf.answer.received"}) {
        const size_t creditsBefore = web.Credits().size();
        // The credit count tells the rounds apart: 0 in the first gives SNK1, 1 in the second
        // gives SNK2. A shared serial would be refused in the second round as already charged.
        const std::string serial = std::string("SN") + (creditsBefore == 0 ? "K1" : "K2");
        desk.Foresee(50);  // the child's order, known to the web interface here
        const int code = testkit::InChild([&] {
            paymenttest::ProbeArm arm;
            arm.Kill(step);
            Store store;
            Answers out;
            store.InitiatePurchase({50, serial, "PW", "g1", false}, out.Callback());
            desk.Issue();
            StepUntil([&] { return !out.calls.empty(); });
            ::_exit(5);  // not killed
        });
        // Proves that the child died at the probe; reaching the end of its code would give 5
        // instead.
        ASSERT_EQ(code, paymenttest::ProbeArm::kKilledExit) << step;
        ++desk.issuedCount;  // the server issued that order: a new purchase gets a new one
        // Killed before the POST went out nothing is charged; after, the interface has charged the card.
        const bool charged = std::string(step) == "szf.answer.received";
        EXPECT_EQ(web.Credits().size(), creditsBefore + (charged ? 1 : 0)) << step;

        // The host again: nothing is sent by itself; the player tries the same card.
        const size_t posts = web.Posts();
        Store store;
        // Gives the new store time to send something on its own, which it must not do: the killed
        // purchase is not taken up again.
        StepUntil([] { return false; }, 0.1);
        EXPECT_EQ(web.Posts(), posts) << step;
        Answers again = Pay(store, {50, serial, "PW", "g1", false});
        ASSERT_EQ(again.calls.size(), 1u) << step;
        EXPECT_EQ(again.calls[0].first, Typed(charged ? Code::Error_104 : Code::Succeed)) << step;
        EXPECT_EQ(web.Credits().size(), creditsBefore + 1) << "the card paid once: " << step;
    }
}

// Three endings: cleared while waiting for the order, destroyed while the post is out, and
// answered without a callback. In the first the late order must not lead to a post, and in the
// second the answer must not reach a store that is gone.
TEST_F(CardStoreTest, APurchaseEndedOrAStoreGoneIsNeverAnswered) {
    {
        Store store;
        Answers out;
        store.InitiatePurchase(card50, out.Callback());
        store.Clear();
        desk.Issue();  // the order of the ended purchase
        EXPECT_TRUE(out.calls.empty());
    }
    Answers gone;
    {
        Store store;
        store.InitiatePurchase({50, "SN7", "PW7", "g1", false}, gone.Callback());
        desk.Issue();
    }
    // Waits until nothing is pending, so the empty list below means the answer was dropped and not
    // that it is still to come.
    ASSERT_TRUE(StepUntil([&] { return web.Posts() == 1 && PendingRequests() == 0; }));
    EXPECT_TRUE(gone.calls.empty());
    EXPECT_EQ(web.Posts(), 1u) << "only the store that was still there posted";

    Store store;
    // An unreadable body sends the answer down the error path, which has to cope with the empty
    // callback too.
    web.Script(Mode::Body, "<html>");
    store.InitiatePurchase({50, "SN8", "PW8", "g1", false}, nullptr);
    desk.Issue();
    ASSERT_TRUE(StepUntil([&] { return web.Posts() == 2 && PendingRequests() == 0; }));
    EXPECT_TRUE(store.PurchaseInProgress()) << "answered without a callback, still busy";
}

TEST_F(CardStoreTest, ThePromptTextsOfTheServiceCodes) {
    Store store;
    // Two stores exist before the texts are read: making a second one must leave the table as the
    // first needs it.
    Store again;
    auto& prompts = ErrorPrompt::GetInstance();
    struct Case {
        Code code;
        const char* text;
    };
    const Case cases[] = {
        {Code::Succeed, "神舟付收单状态，请稍候"},
        {Code::Error_902, "商户参数不全，请重新确"},
        {Code::Error_904, "商会没有激活，请重新确认"},
        {Code::Error_906, "商户暂未设置密钥(privateKey)，请重新确认"},
        {Code::Error_0, "网络连接失败，请重试"},
        {Code::Error_HttpError, "网络连接失败，请重试"},
        {Code::Error_JsonParse, ""},
        {Code::Error_ResultCode, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(prompts.Get(Typed(c.code)), c.text) << static_cast<int>(c.code);
    // Texts are looked up by type and number together. The number 200 is the one the service sends
    // for success, but under another channel's type it finds nothing, and a missing text is empty.
    EXPECT_EQ(prompts.Get({CodeType::BigPayCode, 200}), "") << "another channel's table";
}

}  // namespace
