// The order broker against a recording transport: the order dictionaries, the order ids it hands the
// bindings, one request on the wire at a time, and every way a request fails exactly once.
#include "payment/public/NetHelper.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "framework/Secrets.h"
#include "framework/sdk/cryptography/Des.h"
#include "payment/public/Define.h"
#include "testkit/ShippedSettings.h"
#include "testkit/payment/OrderOutcome.h"

namespace {

using namespace KVPublic::Purchasing;
using namespace KVPublic::Purchasing::Public;
using namespace std::chrono_literals;

struct Sent {
    int32_t store, productId;
    Dict dict;
};

// Stands in for the game connection. It keeps what the broker hands over and answers nothing by
// itself, so a test plays the server by calling the OnS2C methods.
class RecordingTransport : public PubInterface {
public:
    std::optional<BrokerError> C2SGetOrder(int32_t storeType, int32_t productID, const Dict& dict) override {
        // A refused call returns before it is recorded, so orders holds accepted requests and
        // nothing else.
        if (refuse) return refuse;
        orders.push_back({storeType, productID, dict});
        return std::nullopt;
    }
    bool C2SSendPayResult(int32_t storeType, const std::string& receipt,
                          const std::string& orderID) override {
        receipts.push_back(receipt + "/" + orderID);
        return true;
    }
    void C2SSendFailedLog(int32_t, const std::string&, int32_t, const std::string&) override {}
    // Counts the call and deletes nothing: the object belongs to the fixture and is still read
    // after the release.
    void Release() override { ++released; }

    std::optional<BrokerError> refuse;
    std::vector<Sent> orders;
    std::vector<std::string> receipts;
    int released = 0;
};

using Outcome = paymenttest::OrderOutcome;

// NetHelper is static, so its queue, reply callbacks, transport and time-out outlive a test. SetUp
// and TearDown bring it back to a known state around each one.
class NetHelperTest : public ::testing::Test {
protected:
    void SetUp() override {
        VAvivozozo::Secrets::FilePath(testkit::ShippedSettingsFile());
        // Release comes before SetNetObj because it drops the current transport; the other way
        // round the test would start without one and with transport.released already at 1.
        NetHelper::Release();
        NetHelper::SetNetObj(&transport);
        NetHelper::SetDeviceType(DeviceType::AndroidPhone);
        NetHelper::OrderTimeoutForTest(30s);
    }
    void TearDown() override {
        // Each test's outcomes live in its body: no request may outlast it.
        EXPECT_EQ(NetHelper::RequestsWaiting(), 0u);
        // This has to follow the count above: Release fails what still waits and empties the
        // queue, so a request left over would go unnoticed.
        NetHelper::Release();
        NetHelper::SetNetObj(nullptr);
    }

    // Asks for product 12 and reports to out. The price must be text that Decimal::Parse accepts,
    // since the result is dereferenced at once; "-1" passes here, and it is the broker that
    // refuses it.
    static void Request(KVStore store, Outcome& out, const char* price = "30", const char* currency = "USD") {
        Product product(12);
        product.ISOCurrencyCode = currency;
        product.Price = *engine::text::Decimal::Parse(price);
        NetHelper::GetOrder(store, product, out.Succeed(), out.Failed());
    }

    RecordingTransport transport;
};

// Google and Apple orders carry currency and a price with two decimals: "0" becomes "0.00" and
// "1.005" becomes "1.01". The half is rounded up from the decimal value; the double nearest to
// 1.005 lies just below it and would give "1.00". The other stores leave both entries out although
// Request sets them on the product, and WxPay adds wxtype.
TEST_F(NetHelperTest, OrderDictionariesPerStore) {
    using Entries = Dict;
    struct Case {
        KVStore store;
        const char* price;
        Entries dict;
    };
    const Case cases[] = {
        {KVStore::GooglePlay,
         "30",
         {{"platform", 3}, {"currency", std::string("USD")}, {"price", std::string("30.00")}}},
        {KVStore::AppleAppStore,
         "0",
         {{"platform", 3}, {"currency", std::string("USD")}, {"price", std::string("0.00")}}},
        {KVStore::GooglePlay,
         "1.005",
         {{"platform", 3}, {"currency", std::string("USD")}, {"price", std::string("1.01")}}},
        {KVStore::MyCard, "150", {{"platform", 3}}},
        {KVStore::SzfPay, "50", {{"platform", 3}}},
        {KVStore::WxPay, "6", {{"platform", 3}, {"wxtype", std::string("APP")}}},
    };
    for (const Case& c : cases) {
        Outcome out;
        transport.orders.clear();
        Request(c.store, out, c.price);
        ASSERT_EQ(transport.orders.size(), 1u);
        EXPECT_EQ(transport.orders[0].store, static_cast<int32_t>(c.store));
        EXPECT_EQ(transport.orders[0].productId, 12);
        EXPECT_EQ(transport.orders[0].dict, c.dict) << static_cast<int>(c.store);
        NetHelper::OnS2CGetOrderFailed(0, 0);  // frees the wire for the next case
    }
}

// Google and Apple ids arrive encrypted under DEC_STR and must reach the binding encrypted under
// ENC_STR. MyCard and WxPay ids pass through untouched, even the WxPay one that has the same text
// as a Google case.
TEST_F(NetHelperTest, AppleAndGoogleOrderIdsReachTheBindingUnderThePaymentKey) {
    // The server's cipher under DEC_STR, made here from the order number; the binding's under ENC_STR.
    using KVPublic::Cryptography::Des;
    struct Case {
        KVStore store;
        std::string sent, expected;
    };
    const std::string number = "20190101000123";
    const std::string serverId = Des::Encrypt(number, Define::DEC_STR());
    // Pins cipher and key before the broker is tried: 14 digits are padded to two 8-byte blocks,
    // which print as 32 hexadecimal digits.
    ASSERT_EQ(serverId, "701AC5BA9C20F6234E1E88895D1CE487");
    std::string lower = serverId;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(c));
    const Case cases[] = {
        {KVStore::GooglePlay, serverId, "F373D1FABACBD5A8CC59F9A391B30E65"},
        {KVStore::AppleAppStore, lower, "F373D1FABACBD5A8CC59F9A391B30E65"},
        {KVStore::GooglePlay, "7E2341AC0D7234DC", "2EF5F8F018EB6C0B"},
        {KVStore::MyCard, "A1", "A1"},
        {KVStore::WxPay, "7E2341AC0D7234DC", "7E2341AC0D7234DC"},
    };
    for (const Case& c : cases) {
        Outcome out;
        Request(c.store, out);
        NetHelper::OnS2CGetOrderSucceed(static_cast<int32_t>(c.store), c.sent, {});
        EXPECT_EQ(out.successes, 1) << c.sent;
        EXPECT_EQ(out.orderId, c.expected) << c.sent;
        // The 32-digit results stand for number. The 16-digit one is a single block, too short to
        // hold those 14 characters, so it is compared by its text alone.
        if (c.expected.size() == 32u) {
            EXPECT_EQ(Des::Decrypt(c.expected, Define::ENC_STR()), number);
        }
    }
}

// The ids fail in different ways: empty, an odd count of digits, no hexadecimal digits at all, and
// well-formed hexadecimal made under ENC_STR where DEC_STR is expected. Each must end in one
// BadOrderId failure.
TEST_F(NetHelperTest, AnOrderIdThatDoesNotDecryptFailsTheRequestAndFreesTheWire) {
    const std::string otherKey = KVPublic::Cryptography::Des::Encrypt("20190101000123", Define::ENC_STR());
    for (std::string id : {std::string(), std::string("ABC"), std::string("ZZZZZZZZZZZZZZZZ"), otherKey}) {
        engine::log::Capture log;
        Outcome out, next;
        Request(KVStore::GooglePlay, out);
        Request(KVStore::GooglePlay, next);
        NetHelper::OnS2CGetOrderSucceed(5, id, {});
        EXPECT_EQ(out.failures, 1) << id;
        EXPECT_EQ(out.successes, 0);
        EXPECT_EQ(out.code,
                  (TypedCode{CodeType::BrokerError, static_cast<int32_t>(BrokerError::BadOrderId)}));
        // The empty id is left out because any log text contains the empty string.
        EXPECT_FALSE(!id.empty() && log.Contains(id)) << "the order id is not logged";
        EXPECT_EQ(NetHelper::RequestsWaiting(), 1u);  // the next request went out
        NetHelper::OnS2CGetOrderFailed(5, 1);
        EXPECT_EQ(next.failures, 1);
    }
}

TEST_F(NetHelperTest, RefusalsCarryTheServersCodeAsAnOrderError) {
    for (int32_t code : {95, 100, 101, 7, 255}) {
        Outcome out;
        Request(KVStore::MyCard, out);
        NetHelper::OnS2CGetOrderFailed(7, code);
        EXPECT_EQ(out.failures, 1);
        EXPECT_EQ(out.code, (TypedCode{CodeType::OrderError, code}));
        EXPECT_EQ(out.store, 7);
        NetHelper::OnS2CGetOrderFailed(7, code);  // nothing waits: dropped
        NetHelper::OnS2CGetOrderSucceed(7, "A1", {});
        EXPECT_EQ(out.failures, 1);
        EXPECT_EQ(out.successes, 0);
    }
}

// A second request waits until the first has its answer, so no answer completes another product's request.
TEST_F(NetHelperTest, OneRequestOnTheWireAndEachAnswerToItsOwn) {
    Outcome a, b;
    Request(KVStore::MyCard, a);
    Product other(13);
    NetHelper::GetOrder(KVStore::MyCard, other, b.Succeed(), b.Failed());
    ASSERT_EQ(transport.orders.size(), 1u);
    // The count includes the request on the wire: one sent and one queued make 2.
    EXPECT_EQ(NetHelper::RequestsWaiting(), 2u);
    NetHelper::OnS2CGetOrderSucceed(7, "A1", {});
    EXPECT_EQ(a.orderId, "A1");
    ASSERT_EQ(transport.orders.size(), 2u);
    EXPECT_EQ(transport.orders[1].productId, 13);
    NetHelper::OnS2CGetOrderSucceed(7, "B2", {});
    EXPECT_EQ(b.orderId, "B2");
    EXPECT_EQ(a.successes + b.successes, 2);
    EXPECT_EQ(a.failures + b.failures, 0);
}

// A binding that retries inside its failure action gets its new request sent.
TEST_F(NetHelperTest, AFailureActionMayRequestAgainAtOnce) {
    Outcome retried;
    int failures = 0;
    Product product(12);
    NetHelper::GetOrder(
        KVStore::MyCard, product, [](int32_t, const std::string&, const Dict&) {},
        [&](int32_t, TypedCode) {
            ++failures;
            // Runs inside OnS2CGetOrderFailed. The broker must be done with the failed request by
            // then; failures staying at 1 shows that it is not failed a second time.
            Request(KVStore::MyCard, retried);
        });
    NetHelper::OnS2CGetOrderFailed(7, 100);
    EXPECT_EQ(failures, 1);
    ASSERT_EQ(transport.orders.size(), 2u);
    NetHelper::OnS2CGetOrderSucceed(7, "A1", {});
    EXPECT_EQ(retried.successes, 1);
}

TEST_F(NetHelperTest, ATimedOutRequestFailsOnceAndItsLateAnswerIsDiscarded) {
    Outcome a, b;
    Request(KVStore::MyCard, a);
    Request(KVStore::MyCard, b);
    const auto start = NetHelper::Clock::now();
    NetHelper::Tick(start + 10s);
    EXPECT_EQ(a.failures, 0);
    // b has been queued just as long but does not fail with a: the time-out concerns the request
    // on the wire, and b still gets its answer below.
    NetHelper::Tick(start + 31s);
    EXPECT_EQ(a.failures, 1);
    EXPECT_EQ(a.code, (TypedCode{CodeType::BrokerError, static_cast<int32_t>(BrokerError::Timeout)}));
    // b waits for a's late answer: it names no request, and would be taken for b's.
    ASSERT_EQ(transport.orders.size(), 1u);
    engine::log::Capture log;
    NetHelper::OnS2CGetOrderSucceed(7, "late", {});  // a's answer
    EXPECT_TRUE(log.Contains("after its time-out discarded"));
    EXPECT_EQ(b.successes, 0);
    ASSERT_EQ(transport.orders.size(), 2u);
    NetHelper::OnS2CGetOrderSucceed(7, "B2", {});
    EXPECT_EQ(b.orderId, "B2");
    EXPECT_EQ(a.successes, 0);
}

// An answer that never comes holds the next request for one more time-out only.
TEST_F(NetHelperTest, ALostAnswerOfATimedOutRequestHoldsTheNextForOneMoreTimeOut) {
    // In seconds from start: a times out at 31, b is then requested and held, 50 is still within
    // the second wait, and 62 is past it, since 31 + 30 = 61. The broker then gives up on a's
    // answer and sends b.
    Outcome a, b;
    Request(KVStore::MyCard, a);
    const auto start = NetHelper::Clock::now();
    NetHelper::Tick(start + 31s);
    EXPECT_EQ(a.failures, 1);
    Request(KVStore::MyCard, b);
    NetHelper::Tick(start + 50s);
    EXPECT_EQ(transport.orders.size(), 1u);
    engine::log::Capture log;
    NetHelper::Tick(start + 62s);
    EXPECT_TRUE(log.Contains("Payment order answer lost"));
    ASSERT_EQ(transport.orders.size(), 2u);
    NetHelper::OnS2CGetOrderSucceed(7, "B2", {});
    EXPECT_EQ(b.orderId, "B2");
    EXPECT_EQ(b.failures, 0);
}

TEST_F(NetHelperTest, AChangedConnectionFailsEveryWaitingRequestOnce) {
    Outcome a, b, c;
    Request(KVStore::MyCard, a);
    NetHelper::Tick(NetHelper::Clock::now() + 31s);  // a timed out: a late answer was expected
    Request(KVStore::MyCard, b);
    Request(KVStore::MyCard, c);
    NetHelper::OnConnectionChanged();
    // b and c were held back by a's expected answer and had not been sent; they fail all the same,
    // with Disconnected. a keeps its one failure from the time-out.
    for (Outcome* o : {&b, &c}) {
        EXPECT_EQ(o->failures, 1);
        EXPECT_EQ(o->code,
                  (TypedCode{CodeType::BrokerError, static_cast<int32_t>(BrokerError::Disconnected)}));
    }
    EXPECT_EQ(a.failures, 1);
    EXPECT_EQ(NetHelper::RequestsWaiting(), 0u);
    // No late answer is expected on the new connection: the next answer is the next request's.
    Outcome d;
    Request(KVStore::MyCard, d);
    NetHelper::OnS2CGetOrderSucceed(7, "D4", {});
    EXPECT_EQ(d.orderId, "D4");
}

// GetOrder itself reports these failures: the counts are read right after the call, with no answer
// and no tick between. A failed request is not kept in the queue, so it cannot hold up the next.
TEST_F(NetHelperTest, RequestsThatCannotGoOutFailAtOnce) {
    struct Case {
        const char* what;
        bool transport;
        // What the transport answers. The negative price leaves it without a value, so that
        // BadRequest comes from the broker before the transport is asked.
        std::optional<BrokerError> refuse;
        const char* price;
        BrokerError expected;
    };
    const Case cases[] = {
        {"no transport", false, std::nullopt, "30", BrokerError::NoTransport},
        {"no connection", true, BrokerError::NoConnection, "30", BrokerError::NoConnection},
        {"out of limits", true, BrokerError::BadRequest, "30", BrokerError::BadRequest},
        {"negative price", true, std::nullopt, "-1", BrokerError::BadRequest},
    };
    for (const Case& c : cases) {
        NetHelper::SetNetObj(c.transport ? &transport : nullptr);
        transport.refuse = c.refuse;
        transport.orders.clear();
        Outcome out;
        Request(KVStore::GooglePlay, out, c.price);
        EXPECT_EQ(out.failures, 1) << c.what;
        EXPECT_EQ(out.code, (TypedCode{CodeType::BrokerError, static_cast<int32_t>(c.expected)})) << c.what;
        EXPECT_TRUE(transport.orders.empty()) << c.what;
        EXPECT_EQ(NetHelper::RequestsWaiting(), 0u) << c.what;
    }
}

// The table has one entry per ValidateFuncID: "second" replaces "first" under Normal, and it is
// called before "v" although registered later. An acknowledgement is not matched by store or order
// id: "v" was registered for Google's O2 and still hears of store 7 and A1.
TEST_F(NetHelperTest, AcknowledgementsReachEveryReplyCallbackInTableOrder) {
    std::vector<std::string> calls;
    auto record = [&calls](const char* who) {
        return [&calls, who](int32_t store, const std::string& id) {
            calls.push_back(who + (":" + std::to_string(store)) + id);
        };
    };
    NetHelper::OnS2CGetReply(7, "A1");  // an empty table: nothing
    EXPECT_TRUE(
        NetHelper::SendPayResult(KVStore::GooglePlay, "R1", "O1", ValidateFuncID::Normal, record("first")));
    EXPECT_TRUE(
        NetHelper::SendPayResult(KVStore::GooglePlay, "R2", "O2", ValidateFuncID::Validate, record("v")));
    EXPECT_TRUE(
        NetHelper::SendPayResult(KVStore::MyCard, "R3", "A1", ValidateFuncID::Normal, record("second")));
    EXPECT_EQ(transport.receipts, (std::vector<std::string>{"R1/O1", "R2/O2", "R3/A1"}));
    NetHelper::OnS2CGetReply(7, "A1");
    NetHelper::OnS2CGetReply(7, "A1");  // a repeated acknowledgement reaches them again
    EXPECT_EQ(calls, (std::vector<std::string>{"second:7A1", "v:7A1", "second:7A1", "v:7A1"}));

    // A callback that changes the table while the acknowledgement walks it.
    calls.clear();
    NetHelper::SendPayResult(KVStore::MyCard, "R4", "A1", ValidateFuncID::Normal,
                             [&](int32_t, const std::string&) {
                                 calls.push_back("releasing");
                                 // Removes the entry due next, then the very one that is running.
                                 // The walk under way still calls "v", so it goes by the callbacks
                                 // the table held at its start; the second acknowledgement finds
                                 // none left.
                                 NetHelper::ReleaseRepayFunc(ValidateFuncID::Validate);
                                 NetHelper::ReleaseRepayFunc(ValidateFuncID::Normal);
                             });
    NetHelper::OnS2CGetReply(7, "A1");
    NetHelper::OnS2CGetReply(7, "A1");
    EXPECT_EQ(calls, (std::vector<std::string>{"releasing", "v:7A1"}));
}

// The caller learns of the unsent receipt from the false result and a single error line, which
// leaves the order id out.
TEST_F(NetHelperTest, AReceiptWithoutTransportIsNotSentAndSaysSo) {
    NetHelper::SetNetObj(nullptr);
    engine::log::Capture log;
    EXPECT_FALSE(NetHelper::SendPayResult(KVStore::MyCard, "R", "A1", ValidateFuncID::Normal, {}));
    EXPECT_EQ(log.Count(engine::log::Type::Error), 1u);
    EXPECT_FALSE(log.Contains("A1"));
}

// The request already sent and the one still queued both fail during Release, and the reply
// callbacks go too. Server messages that come afterwards find nothing to call.
TEST_F(NetHelperTest, ReleaseFailsTheWaitingRequestsAndDropsTheTransport) {
    Outcome a, b;
    Request(KVStore::MyCard, a);
    Request(KVStore::MyCard, b);
    int acknowledged = 0;
    NetHelper::SendPayResult(KVStore::MyCard, "R", "A1", ValidateFuncID::Normal,
                             [&](int32_t, const std::string&) { ++acknowledged; });
    NetHelper::Release();
    EXPECT_EQ(transport.released, 1);
    EXPECT_EQ(NetHelper::GetNetObj(), nullptr);
    EXPECT_EQ(a.failures + b.failures, 2);
    NetHelper::OnS2CGetReply(7, "A1");
    NetHelper::OnS2CGetOrderSucceed(7, "A1", {});
    EXPECT_EQ(acknowledged, 0);
    EXPECT_EQ(a.successes + b.successes, 0);
}

// The exception must stop inside the broker: if it left OnS2CGetOrderSucceed, the test would fail
// there and next would not get its turn.
TEST_F(NetHelperTest, AnActionThatThrowsLeavesTheBrokerWorking) {
    Product product(12);
    NetHelper::GetOrder(
        KVStore::MyCard, product,
        [](int32_t, const std::string&, const Dict&) { throw std::runtime_error("binding fault"); },
        [](int32_t, TypedCode) {});
    Outcome next;
    Request(KVStore::MyCard, next);
    engine::log::Capture log;
    NetHelper::OnS2CGetOrderSucceed(7, "A1", {});
    EXPECT_EQ(log.Count(engine::log::Type::Exception), 1u);
    // B2 reaches next only if the throwing request was taken off the queue; left at the head, it
    // would receive this answer too.
    NetHelper::OnS2CGetOrderSucceed(7, "B2", {});
    EXPECT_EQ(next.orderId, "B2");
}

}  // namespace
