// The protocol-buffer payment transport between the order broker and its in-process channel with the test
// payment server at the far end: the messages it sends byte for byte, what each reply does at the broker,
// replies that are damaged or come under the wrong id, requests that cannot go out, its log lines, and whole
// purchases over a channel that drops, duplicates, delays and reorders replies.
#include "payment/proto/TKNetWrapper.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/text/Decimal.h"
#include "framework/Secrets.h"
#include "payment/public/Define.h"
#include "payment/public/NetHelper.h"
#include "testkit/ShippedSettings.h"
#include "testkit/payment/OrderOutcome.h"
#include "testkit/payment/ProtoPaymentServer.h"
#include "testkit/payment/WireBytes.h"

namespace {

using namespace KVPublic::Purchasing;
using namespace KVPublic::Purchasing::Public;
using Outcome = paymenttest::OrderOutcome;
using Fault = testkit::ProtoPaymentServer::Fault;

// The price must be a valid decimal, since the parse result is used unchecked. "30" goes out on
// the wire as "30.00", as the byte table below shows.
Product Priced(int32_t id, const char* price, const char* currency = "USD") {
    Product p(id);
    p.ISOCurrencyCode = currency;
    p.Price = *engine::text::Decimal::Parse(price);
    return p;
}

// Wire bytes from spaced hex pairs: "41 31" gives "A1", and an empty text gives an empty message.
// Building from iterators keeps zero bytes.
std::string Hex(std::string_view hex) {
    const engine::Bytes b = paymenttest::WireBytes(hex);
    return std::string(b.begin(), b.end());
}

// Wires broker, wrapper and test server into a loop: NetHelper sends through the wrapper, the
// wrapper through the server object, and the server replies into the wrapper when a test steps it.
// Nothing is answered until then, which lets a test arm a fault between a request and its reply.
class TKNetWrapperTest : public ::testing::Test {
protected:
    void SetUp() override {
        VAvivozozo::Secrets::FilePath(testkit::ShippedSettingsFile());
        Fresh();
    }
    // A new server and channel, the broker emptied.
    void Fresh() {
        // The wrapper outlives each server, so its NetObj must be pointed at the new one before
        // anything is sent.
        server = std::make_unique<testkit::ProtoPaymentServer>(
            testkit::ProtoPaymentServer::Settings{.encKey = Define::ENC_STR(), .decKey = Define::DEC_STR()});
        wrapper.NetObj = server.get();
        // The way back: replies of this server are delivered to the wrapper.
        server->Attach(&wrapper);
        // NetHelper's state is static, so requests and callbacks of an earlier round would
        // otherwise still be there.
        NetHelper::Release();
        NetHelper::SetNetObj(&wrapper);
        // Goes out as platform 3 in the orders below.
        NetHelper::SetDeviceType(DeviceType::AndroidPhone);
    }
    void TearDown() override {
        // Every test has to bring its orders to an end. Receipts that wait for an acknowledgement
        // are not counted.
        EXPECT_EQ(NetHelper::RequestsWaiting(), 0u);
        NetHelper::Release();
        // The broker outlives the fixture and must not keep a pointer to its wrapper.
        NetHelper::SetNetObj(nullptr);
    }

    // The callbacks write into `out`, so it has to live until the order has ended.
    void Order(KVStore store, Outcome& out, int32_t product = 12, const char* price = "30",
               const char* currency = "USD") {
        NetHelper::GetOrder(store, Priced(product, price, currency), out.Succeed(), out.Failed());
    }
    // Needs at least one message to have been sent since the last Fresh().
    const testkit::ProtoPaymentServer::Message& LastSent() const {
        EXPECT_FALSE(server->Received().empty());
        return server->Received().back();
    }

    // Declared before the wrapper and so destroyed after it: the wrapper's NetObj stays valid for
    // the wrapper's whole life.
    std::unique_ptr<testkit::ProtoPaymentServer> server;
    TKNetWrapper wrapper;
};

TEST_F(TKNetWrapperTest, RequestsByteForByte) {
    struct Case {
        const char* what;
        std::function<void()> send;
        uint16_t id;
        std::string bytes;
        // True for the orders and false for the receipts and failure reports.
        bool reclaim;
    };
    Outcome out;
    // Each field is a tag, which is the field number times 8 plus the wire type, then its value.
    // In the first row 08 08 is store 8, 10 0C product 12, 18 03 platform 3, and 32 03 starts the
    // three letters "APP". Numbers of 128 and more take several bytes, low seven bits first: AC 02
    // is 44 + 2 * 128 = 300. The code -1 goes out as a 32-bit value in five bytes, and empty
    // strings are left out.
    const Case cases[] = {
        {"WeChat order", [this, &out] { Order(KVStore::WxPay, out, 12, "6"); }, 221,
         Hex("08 08 10 0C 18 03 32 03 41 50 50"), true},
        {"Google order, priced 30 in USD", [this, &out] { Order(KVStore::GooglePlay, out); }, 221,
         Hex("08 05 10 0C 18 03 22 05 33 30 2E 30 30 2A 03 55 53 44"), true},
        {"Apple order on a pad",
         [this, &out] {
             // Changes the broker's setting for this row only; the loop sets it back to the phone
             // after each case. On a pad the platform field is missing from the bytes.
             NetHelper::SetDeviceType(DeviceType::ApplePad);
             Order(KVStore::AppleAppStore, out, 300, "0.99");
         },
         221, Hex("08 01 10 AC 02 22 04 30 2E 39 39 2A 03 55 53 44"), true},
        {"receipt", [this] { EXPECT_TRUE(wrapper.C2SSendPayResult(5, "15E36283564DB0A3", "A1")); }, 223,
         Hex("08 05 12 10") + "15E36283564DB0A3" + Hex("1A 02 41 31"), false},
        {"failure report", [this] { wrapper.C2SSendFailedLog(5, "A1", 4009, "cancel"); }, 224,
         Hex("08 05 12 02 41 31 18 A9 1F 22 06 63 61 6E 63 65 6C"), false},
        {"failure report with a negative code", [this] { wrapper.C2SSendFailedLog(7, "", -1, ""); }, 224,
         Hex("08 07 18 FF FF FF FF 0F"), false},
    };
    for (const Case& c : cases) {
        const size_t before = server->Received().size();
        c.send();
        // Exactly one message per call, so LastSent() is surely the one under test.
        ASSERT_EQ(server->Received().size(), before + 1) << c.what;
        EXPECT_EQ(LastSent().id, c.id) << c.what;
        EXPECT_EQ(LastSent().bytes, c.bytes) << c.what;
        EXPECT_EQ(LastSent().reclaim, c.reclaim) << c.what;
        server->StepUntilQuiet();  // the server answers the orders, which frees the wire
        NetHelper::SetDeviceType(DeviceType::AndroidPhone);
    }
}

TEST_F(TKNetWrapperTest, OrderRepliesAndRefusalsReachTheWaitingRequest) {
    const std::string mch = "D6A5BB698D964332263B819D4C9E395A";
    Outcome wx;
    Order(KVStore::WxPay, wx, 12, "6");
    server->StepUntilQuiet();  // an order the server answers itself
    // This order also counts as issued in the last check of the test.
    ASSERT_EQ(wx.successes, 1);

    Outcome order;
    Order(KVStore::WxPay, order, 12, "6");
    // The order is already sent but not yet answered, so the fault hits the server's own reply and
    // leaves the request waiting for the handmade one.
    server->Inject(Fault::DropReply);
    server->Step();
    // Store 8 and order "A1", then fields 5 to 10: stamp, prepay id, signature, nonce, partner and
    // app id. The byte after each tag is the length, so 2A 0A announces the ten digits of the
    // stamp and 4A 20 the 32 characters of the partner.
    server->PushReply(221, Hex("08 08 12 02 41 31 2A 0A") + "1700000000" + Hex("32 05") + "wx201" +
                               Hex("3A 03") + "SIG" + Hex("42 02") + "N1" + Hex("4A 20") + mch +
                               Hex("52 05") + "wxapp");
    server->Step();
    ASSERT_EQ(order.successes, 1);
    EXPECT_EQ(order.store, 8);
    EXPECT_EQ(order.orderId, "A1");
    // Fields that the reply leaves out still appear in the dictionary, as empty strings: here Msg
    // and AliPay.
    const Dict expected = {{"Msg", ""},     {"Stamp", "1700000000"}, {"PrepayID", "wx201"}, {"Sign", "SIG"},
                           {"Nonce", "N1"}, {"WXPartner", mch},      {"WXAppID", "wxapp"},  {"AliPay", ""}};
    EXPECT_EQ(order.reply, expected);

    Outcome refused;
    Order(KVStore::GooglePlay, refused);
    server->Inject(Fault::RefuseOrder, 95);
    server->StepUntilQuiet();
    EXPECT_EQ(refused.successes, 0);
    ASSERT_EQ(refused.failures, 1);
    EXPECT_EQ(refused.store, 5);
    EXPECT_EQ(refused.code, (TypedCode{CodeType::OrderError, 95}));
    // The order is still the last message, so a refusal sends neither a receipt nor a failure
    // report.
    EXPECT_EQ(LastSent().id, 221);
    // The two are the first order and the one whose reply was dropped: the server had issued it
    // all the same.
    EXPECT_EQ(server->OrdersIssued().size(), 2u) << "the refused order was never issued";
}

// Only a receipt the server took (ret 0) is acknowledged: a declined one stays with its binding.
TEST_F(TKNetWrapperTest, OnlyAnAcknowledgementWithRetZeroReachesTheReplyTable) {
    std::vector<std::pair<int32_t, std::string>> acks;
    // Sends the receipt and registers the callback, which stays registered after it is called;
    // that is why one registration serves all the cases. The server is never stepped here, so the
    // acknowledgements are only those fed in by hand.
    NetHelper::SendPayResult(KVStore::GooglePlay, "R", "A1", ValidateFuncID::Normal,
                             [&acks](int32_t store, const std::string& id) { acks.emplace_back(store, id); });
    struct Case {
        const char* bytes;
        bool acknowledged;
    };
    // Field 2 is ret. It is absent in the first row and so 0, then 1, then -1. The last row is an
    // empty message, which is valid and has every field at its default, so ret is 0 again.
    for (const Case& c : {Case{"08 05 1A 02 41 31", true}, Case{"08 05 10 01 1A 02 41 31", false},
                          Case{"08 05 10 FF FF FF FF 0F 1A 02 41 31", false}, Case{"", true}}) {
        acks.clear();
        engine::log::Capture log;
        wrapper.OnMessage(223, Hex(c.bytes));
        EXPECT_EQ(acks.size(), c.acknowledged ? 1u : 0u) << c.bytes;
        // A declined receipt produces no callback, so the log line is its only trace.
        if (!c.acknowledged) {
            EXPECT_TRUE(log.Contains("not taken by the server")) << c.bytes;
        }
    }
    acks.clear();
    wrapper.OnMessage(223, Hex("08 05 1A 02 41 31"));
    ASSERT_EQ(acks.size(), 1u);
    EXPECT_EQ(acks[0], (std::pair<int32_t, std::string>{5, "A1"}));
    // The callback refers to the local `acks` and must be gone before the test returns.
    NetHelper::ReleaseRepayFunc(ValidateFuncID::Normal);
}

TEST_F(TKNetWrapperTest, DamagedRepliesAndRepliesUnderOtherIdsAreDroppedWithALogLine) {
    int acks = 0;
    // Counts acknowledgements, to show that none of the damaged messages gets through as one.
    NetHelper::SendPayResult(KVStore::MyCard, "R", "A1", ValidateFuncID::Normal,
                             [&acks](int32_t, const std::string&) { ++acks; });
    Outcome order;
    Order(KVStore::MyCard, order);
    server->Inject(Fault::DropReply, 0, 2);  // the order and the receipt wait unanswered
    server->StepUntilQuiet();
    struct Case {
        uint16_t id;
        const char* bytes;
        const char* log;
    };
    // The damaged rows in turn: a number that stops after a byte announcing more, a text of five
    // bytes with one present, a text that is not UTF-8, a tag with wire type 7, which does not
    // exist, and a tag without a value. In the other rows the id alone decides, whatever the
    // bytes; 224 is an id the client sends under.
    const Case cases[] = {
        {221, "08 80", "does not decode"},
        {221, "12 05 41", "does not decode"},
        {223, "08 07 1A 01 FF", "does not decode"},
        {225, "0F", "does not decode"},
        {222, "08", "does not decode"},
        {224, "08 07 10 5F", "carries no reply"},
        {0, "", "carries no reply"},
        {230, "08 07 10 5F", "carries no reply"},
        {65535, "08 07 1A 02 41 31", "carries no reply"},
    };
    for (const Case& c : cases) {
        engine::log::Capture log;
        wrapper.OnMessage(c.id, Hex(c.bytes));
        EXPECT_TRUE(log.Contains(c.log)) << c.id << " " << c.bytes;
        // One error line per message, neither silence nor a repeat.
        EXPECT_EQ(log.Count(engine::log::Type::Error), 1u) << c.id << " " << c.bytes;
    }
    // A dropped message must not fail the order either: it goes on waiting for a proper reply.
    EXPECT_EQ(order.successes + order.failures, 0);
    EXPECT_EQ(acks, 0);
    EXPECT_EQ(NetHelper::RequestsWaiting(), 1u);

    // A prepaid-card result is only logged.
    engine::log::Capture log;
    wrapper.OnMessage(222, Hex("08 07"));
    EXPECT_TRUE(log.Contains("OnS2CCommitSZFPay:Ret = 7"));
    EXPECT_EQ(order.successes + order.failures, 0);

    // 0x65 is 101, the code the order fails with. This also ends the waiting order, as TearDown
    // requires.
    wrapper.OnMessage(225, Hex("08 07 10 65"));
    EXPECT_EQ(order.code, (TypedCode{CodeType::OrderError, 101}));
    NetHelper::ReleaseRepayFunc(ValidateFuncID::Normal);
}

TEST_F(TKNetWrapperTest, RequestsThatCannotGoOutSendNothing) {
    // C3 opens a two-byte character, but "(" cannot be its second byte.
    const std::string notUtf8 = "\xC3(";
    struct Case {
        const char* what;
        int32_t store, product;
        Dict dict;
        bool connected;
        // No value means that the order goes out; otherwise it is the error returned, with nothing
        // sent.
        std::optional<BrokerError> expected;
    };
    // The rows call the wrapper directly and pass the dictionary the broker would build, so no
    // request waits at the broker. The values are typed: a platform given as text is refused even
    // though it reads "3".
    const Case cases[] = {
        {"no platform: device type 0", 7, 12, {}, true, std::nullopt},
        {"negative store", -1, 12, {{"platform", 3}}, true, BrokerError::BadRequest},
        {"negative product", 7, -5, {{"platform", 3}}, true, BrokerError::BadRequest},
        {"negative platform", 7, 12, {{"platform", -1}}, true, BrokerError::BadRequest},
        {"platform as text", 7, 12, {{"platform", std::string("3")}}, true, BrokerError::BadRequest},
        {"price not UTF-8", 5, 12, {{"platform", 3}, {"price", notUtf8}}, true, BrokerError::BadRequest},
        {"channel not connected", 7, 12, {{"platform", 3}}, false, BrokerError::NoConnection},
    };
    for (const Case& c : cases) {
        server->SetConnected(c.connected);
        const size_t before = server->Received().size();
        EXPECT_EQ(wrapper.C2SGetOrder(c.store, c.product, c.dict), c.expected) << c.what;
        EXPECT_EQ(server->Received().size(), before + (c.expected ? 0 : 1)) << c.what;
    }
    // The first row is the only one that sent anything, so its message is still the last. It holds
    // store 7 and product 12 and no platform field.
    EXPECT_EQ(LastSent().bytes, Hex("08 07 10 0C")) << "an absent platform is device type 0";

    // The last row left the channel disconnected. Connecting again makes sure that the next
    // refusals come from the arguments.
    server->SetConnected(true);
    const size_t before = server->Received().size();
    EXPECT_FALSE(wrapper.C2SSendPayResult(5, notUtf8, "A1"));
    EXPECT_FALSE(wrapper.C2SSendPayResult(-5, "R", "A1"));
    // Nothing is returned to check here, so the count of received messages below has to show that
    // no report went out.
    wrapper.C2SSendFailedLog(5, "A1", 1, notUtf8);
    server->SetConnected(false);
    EXPECT_FALSE(wrapper.C2SSendPayResult(5, "R", "A1"));
    wrapper.C2SSendFailedLog(5, "A1", 1, "x");
    EXPECT_EQ(server->Received().size(), before);

    // A wrapper that was never given a NetObj answers as one whose channel is not connected.
    TKNetWrapper unattached;
    EXPECT_EQ(unattached.C2SGetOrder(7, 12, {{"platform", 3}}), BrokerError::NoConnection);
    EXPECT_FALSE(unattached.C2SSendPayResult(7, "R", "A1"));
}

TEST_F(TKNetWrapperTest, LogLinesCarryTheFieldsButNoSecret) {
    // Starts before the order, so that the lines of the request are searched too.
    engine::log::Capture log;
    Outcome order;
    Order(KVStore::WxPay, order, 12, "6");
    server->StepUntilQuiet();
    ASSERT_EQ(order.successes, 1);
    // 13 characters, which is all the log may tell about this receipt.
    wrapper.C2SSendPayResult(8, "SECRETRECEIPT", order.orderId);
    wrapper.C2SSendFailedLog(8, order.orderId, 4009, "cancel");
    server->StepUntilQuiet();
    EXPECT_TRUE(
        log.Contains("[Tolvik NetWrapper] C2SGetOrder: StoreType=8,ProductID=12,Platform=3,Price=,"
                     "Currency=,TradeType=APP"));
    EXPECT_TRUE(log.Contains("C2SSendPayResult: StoreType=8, Receipt=<len=13>, OrderID=<len=2>"));
    EXPECT_TRUE(
        log.Contains("C2SSendFailedLog: StoreType=8, OrderID=<len=2>, ErrorCode=4009, ErrorMsg=cancel"));
    EXPECT_TRUE(
        log.Contains("S2CGetOrderInfoNew: payType=8,orderID=<len=2>,msg=,stamp=1700000000,prePayID=wx1,"
                     "signIn=<len=3>,noonceSter=<len=2>,alipay=<len=0>,wxPartner=<len=32>,wxAppID=wxapp"));
    EXPECT_TRUE(log.Contains("OnS2CCommitPay:StoreType = 8, ret=0, orderID=<len=2>"));
    // Taken from the reply, since the server chose it; the log shows only its length of 32.
    const std::string partner = std::get<std::string>(*Find(order.reply, "WXPartner"));
    // Every secret is searched for in every line, not just in those expected above. The search is
    // case-sensitive, so the label "signIn" does not count as "SIG".
    for (const std::string& secret :
         {std::string("SECRETRECEIPT"), std::string("A1"), std::string("SIG"), std::string("N1"), partner})
        for (const std::string& line : log.Messages())
            EXPECT_EQ(line.find(secret), std::string::npos) << secret << " in " << line;
}

// A binding as the Google and MyCard ones use the broker: an order, the store's charge, a receipt kept until
// the acknowledgement of its own order, committed again at every retry.
struct Buyer {
    KVStore store;
    testkit::ProtoPaymentServer& server;
    // `outcomes` counts every end of an order, good or bad, and `successes` only those for this
    // store. A reply handled twice would raise `outcomes` above the number of purchases.
    int outcomes = 0, successes = 0;
    std::map<std::string, std::string> kept;  // order id -> receipt
    // Filled in the order of the acknowledgements, so it can be compared with the server's credits
    // directly.
    std::vector<std::string> consumed;        // order numbers
    std::vector<std::string> violations;

    // The callbacks hold `this`, so the buyer must outlive its orders and receipts.
    void Buy(int32_t product) {
        auto paid = [this](int32_t s, const std::string& id, const Dict&) {
            ++outcomes;
            if (s != static_cast<int32_t>(store)) return;
            ++successes;
            kept[id] = "receipt of " + id;  // the store charged
            // Sends every kept receipt, not just the new one, so a second purchase also repeats a
            // first that is still unacknowledged.
            Commit();
        };
        NetHelper::GetOrder(store, Priced(product, "30"), paid, [this](int32_t, TypedCode) { ++outcomes; });
    }
    void Commit() {
        // OnAck erases from `kept`, so this loop relies on acknowledgements coming in a later
        // server step and not from inside SendPayResult.
        for (const auto& [id, receipt] : kept)
            NetHelper::SendPayResult(store, receipt, id, ValidateFuncID::Normal,
                                     [this](int32_t s, const std::string& orderId) { OnAck(s, orderId); });
    }
    void OnAck(int32_t s, const std::string& orderId) {
        // A repeated acknowledgement finds its order gone and is ignored, which keeps each
        // purchase consumed once.
        if (s != static_cast<int32_t>(store) || !kept.count(orderId)) return;
        const std::string number = server.NumberOf(s, orderId);
        // The credit must already exist when the acknowledgement arrives; consuming first could
        // lose a paid purchase.
        const auto credits = server.Credits();
        if (std::find(credits.begin(), credits.end(), number) == credits.end())
            violations.push_back("consumed before its credit: " + number);
        kept.erase(orderId);
        consumed.push_back(number);
    }
};

TEST_F(TKNetWrapperTest, PurchasesHoldTheMoneyRulesOverAFaultyChannel) {
    struct Case {
        const char* what;
        Fault fault;
        // A refusal or decline code, or the length of a delay; `count` is how many replies the
        // fault hits.
        int32_t value;
        int count;
        bool beforeOrder;  // else armed after the order reply, before the receipt
        bool paid;
    };
    const Case cases[] = {
        {"order reply dropped", Fault::DropReply, 0, 1, true, false},
        {"order reply twice", Fault::DuplicateReply, 0, 1, true, true},
        {"order reply late", Fault::DelayReply, 3, 1, true, true},
        {"order refused", Fault::RefuseOrder, 95, 1, true, false},
        {"acknowledgement dropped", Fault::DropReply, 0, 1, false, true},
        {"acknowledgement twice", Fault::DuplicateReply, 0, 1, false, true},
        {"acknowledgement late", Fault::DelayReply, 4, 1, false, true},
        {"acknowledgement after the next reply", Fault::ReorderReply, 0, 1, false, true},
        {"receipt declined", Fault::DeclineReceipt, 1, 1, false, true},
        {"receipt declined twice", Fault::DeclineReceipt, 7, 2, false, true},
    };
    for (KVStore store : {KVStore::GooglePlay, KVStore::MyCard}) {
        for (const Case& c : cases) {
            Fresh();
            const std::string what = std::string(c.what) + " (store " + std::to_string(int(store)) + ")";
            // Made after Fresh(), because it keeps a reference to the server that Fresh()
            // replaces.
            Buyer buyer{store, *server};
            if (c.beforeOrder) server->Inject(c.fault, c.value, c.count);
            buyer.Buy(12);
            server->Step();  // the order is answered (or not)
            // By now the buyer has answered the order reply with its receipt, so the fault falls
            // on the acknowledgement.
            if (!c.beforeOrder) server->Inject(c.fault, c.value, c.count);
            server->StepUntilQuiet();
            if (c.fault == Fault::DeclineReceipt) {
                EXPECT_TRUE(buyer.consumed.empty()) << what << ": a declined receipt is kept";
            }
            // Only a dropped order reply leaves a request waiting here; the timeout turns it into
            // the one failure that the `outcomes` check expects.
            NetHelper::Tick(NetHelper::Clock::now() + std::chrono::hours(1));  // a lost order reply times out
            // Every reset and restart commits the kept receipts again, until each is acknowledged.
            for (int retry = 0; retry < 4 && !buyer.kept.empty(); ++retry) {
                buyer.Commit();
                server->StepUntilQuiet();
            }
            EXPECT_EQ(buyer.outcomes, 1) << what;
            EXPECT_EQ(buyer.successes, c.paid ? 1 : 0) << what;
            EXPECT_TRUE(buyer.kept.empty()) << what;
            EXPECT_EQ(buyer.consumed.size(), c.paid ? 1u : 0u) << what;
            // After a dropped acknowledgement the server gets the same receipt again although it
            // has credited it; the lists match only if it does not credit twice. For unpaid orders
            // both are empty.
            EXPECT_EQ(server->Credits(), buyer.consumed) << what << ": each paid order credited once";
            EXPECT_EQ(buyer.violations, std::vector<std::string>{}) << what;
            EXPECT_EQ(server->Malformed(), 0u) << what;
            EXPECT_EQ(NetHelper::RequestsWaiting(), 0u) << what;
        }
    }
}

// A receipt's acknowledgement overtaken by the reply to the next order: both purchases end once, each
// credited once, each receipt kept until its own order's acknowledgement.
TEST_F(TKNetWrapperTest, AnAcknowledgementOvertakenByTheNextOrderReply) {
    // The buyer commits all kept receipts at each paid order, so the first receipt goes out twice
    // here. That makes this a test of repeated receipts as well as of the order of replies.
    Buyer buyer{KVStore::GooglePlay, *server};
    buyer.Buy(12);
    server->Step();  // the first order is paid; its receipt is on its way
    ASSERT_EQ(buyer.kept.size(), 1u);
    buyer.Buy(13);
    // Armed while the first receipt and the second order are both unanswered, so there are two
    // replies to swap.
    server->Inject(Fault::ReorderReply);
    server->Step();  // the receipt's acknowledgement is held behind the second order's reply
    EXPECT_EQ(buyer.successes, 2);
    // The second order was paid while the first receipt was still kept; the held acknowledgement
    // then consumed the first purchase alone.
    EXPECT_EQ(buyer.consumed.size(), 1u);
    // Brings the acknowledgement of the second receipt and that of the repeated first, which finds
    // nothing left to consume.
    server->StepUntilQuiet();
    EXPECT_EQ(buyer.outcomes, 2);
    EXPECT_TRUE(buyer.kept.empty());
    EXPECT_EQ(server->Credits(), (std::vector<std::string>{"A1", "A2"}));
    EXPECT_EQ(buyer.consumed, server->Credits());
    EXPECT_EQ(buyer.violations, std::vector<std::string>{});
}

}  // namespace
