// The MyCard store binding over the payment protocol's bytes and the desktop MyCard activity: the road of a
// purchase, every answer of the activity and of the order broker, the receipts kept in the keychain until
// their own order is acknowledged, and the payments bound to the attempts that started them.
#include "payment/mycard/Store.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Player.h"
#include "engine/java/Bridge.h"
#include "engine/text/Json.h"
#include "framework/Secrets.h"
#include "framework/sdk/cryptography/Des.h"
#include "framework/sdk/keychain/Keychain.h"
#include "payment/PaymentProbe.h"
#include "payment/java/StoreClasses.h"
#include "payment/mycard/Code.h"
#include "payment/mycard/LocalData.h"
#include "payment/mycard/Native.h"
#include "payment/public/Define.h"
#include "payment/public/NetHelper.h"
#include "testkit/JavaDevice.h"
#include "testkit/ShippedSettings.h"
#include "testkit/accounts/FakeGameNet.h"
#include "testkit/payment/PaymentTransport.h"
#include "testkit/payment/ProbeArm.h"
#include "testkit/payment/WireBytes.h"

namespace {

using namespace KVPublic::Purchasing;
using namespace KVPublic::Purchasing::Public;
using desktop::StoreScript;
using engine::Bytes;
using KVPublic::Purchasing::MyCard::Code;
using KVPublic::Purchasing::MyCard::LocalData;
using KVPublic::Purchasing::MyCard::Store;
using paymenttest::WireBytes;
using Keychain = KVPublic::Keychain::Keychain;
using Entries = std::vector<LocalData::Entry>;
using Strings = std::vector<std::string>;

constexpr double kDt = 1.0 / 64;

// The order request for product 12 (0C) at store type 7, the type the log line of an answered
// order names.
const char* const kOrderRequest = "0D 06 07 0C 00 03 00 00 00";
// An answered order: after the store type 07 comes the order id with its length in front (02 41 31
// is "A1"), ten zero bytes, then the authorisation code in the same form (03 58 59 5A is "XYZ").
// The A2 order differs only in its id and its code, "UVW".
const char* const kOrderA1 = "0D 0A 07 02 41 31 00 00 00 00 00 00 00 00 00 00 03 58 59 5A";
const char* const kOrderA2 = "0D 0A 07 02 41 32 00 00 00 00 00 00 00 00 00 00 03 55 56 57";
// An acknowledgement carries the order id without a length: everything after the store type is the
// id, so one byte more names a different order.
const char* const kAckA1 = "0D 05 07 41 31";
const char* const kAckA2 = "0D 05 07 41 32";

TypedCode MyCardCode(Code c) {
    return MyCard::ToTypedCode(c);
}

// Every outcome the purchase callback heard, with the kept receipts at the moment it heard it.
struct Outcomes {
    // keptThen is a copy taken inside the callback. It lets a test tell a receipt kept before the
    // outcome was told from one kept just after it.
    struct One {
        TypedCode code;
        std::string message;
        Entries keptThen;
    };
    std::vector<One> heard;
    // The callback points at this object, so an Outcomes must stay in place until its attempt has
    // ended or was cleared. A copy would not hear anything.
    Store::Callback Callback() {
        return [this](TypedCode code, const std::string& message) {
            heard.push_back({code, message, LocalData::Pending()});
        };
    }
};

class MyCardStoreTest : public testkit::JavaDeviceTest {
protected:
    // The settings file is named before anything asks for a key, and the transport stands before
    // the store is made, because the store sends its requests over it.
    void SetUp() override {
        JavaDeviceTest::SetUp();
        VAvivozozo::Secrets::FilePath(testkit::ShippedSettingsFile());
        desktop::ResetStoreScript();
        player.Boot();
        transport = std::make_unique<paymenttest::PaymentTransport>(net);
        store = std::make_unique<Store>();
    }
    // The store goes first, while its transport still stands. The payment time-out is shared by
    // all stores, so it is put back to 15 minutes here for the tests that follow, and no request
    // may still be waiting for a reply once the store is gone.
    void TearDown() override {
        store.reset();
        Store::PaymentTimeoutForTest(std::chrono::minutes(15));
        EXPECT_EQ(NetHelper::RequestsWaiting(), 0u);
        transport.reset();
        desktop::ResetStoreScript();
        JavaDeviceTest::TearDown();
    }

    // Pump hands the packet over before this returns, so a test can check what the reply caused on
    // its very next line.
    void Reply(const char* hex) {
        net->Push(WireBytes(hex));
        net->Pump();
    }
    // The activity's results and posted engine messages reach the store only when the player
    // steps, so a test has to run frames before it looks for an outcome.
    void Frames(int n = 2) {
        for (int i = 0; i < n; ++i)
            player.Step(kDt);
    }
    // The fields of every command-209 packet sent since the last call.
    std::vector<Bytes> Sent() {
        std::vector<Bytes> out;
        const auto& packets = net->SentPackets();
        // Reading starts at the packet after the last one returned. A bare Sent() call therefore
        // skips what was sent so far, and a later check sees new packets only.
        for (size_t i = seen; i < packets.size(); ++i)
            out.push_back(packets[i].bytes);
        seen = packets.size();
        return out;
    }
    // The inner message of split transfer number `which` among `packets`.
    static Bytes Inner(const std::vector<Bytes>& packets, int which = 0) {
        // A split packet starts with 05 and a kind: 0 opens a transfer, 2 closes it, any other
        // kind carries a further chunk. The opening packet has 4 bytes before its data, a chunk
        // has 3, and the closing one adds nothing.
        Bytes inner;
        // Starts at -1 so that the first opening packet makes it 0. With two receipts committed in
        // one go, which = 1 skips everything up to the second opening.
        int transfer = -1;
        for (const Bytes& p : packets) {
            if (p.size() < 2 || p[0] != 0x05) continue;
            if (p[1] == 0) ++transfer;
            if (transfer != which || p[1] == 2) continue;
            const size_t header = p[1] == 0 ? 4 : 3;
            inner.insert(inner.end(), p.begin() + static_cast<long>(header), p.end());
        }
        return inner;
    }
    // The expected commit message, built independently of the store: the encrypted receipt with a
    // two-byte length, low byte first (300 would be 2C 01), then the order id with a one-byte
    // length, so A1 ends the message as 02 41 31.
    static Bytes Commit(const std::string& receipt, const std::string& order) {
        const std::string cipher = KVPublic::Cryptography::Des::Encrypt(receipt, Define::ENC_STR());
        Bytes b{0x0D, 0x03, 0x07, static_cast<uint8_t>(cipher.size()),
                static_cast<uint8_t>(cipher.size() >> 8)};
        b.insert(b.end(), cipher.begin(), cipher.end());
        b.push_back(static_cast<uint8_t>(order.size()));
        b.insert(b.end(), order.begin(), order.end());
        return b;
    }
    // One attempt up to its answered order (reply `orderHex`), the activity scripted with `step`.
    void Buy(Outcomes& out, const char* orderHex = kOrderA1, StoreScript::PayStep step = {}) {
        // The step is queued before the purchase because the answered order starts the activity
        // within Reply. Each call queues one step for one payment.
        desktop::Stores().pays.push_back(step);
        store->InitiatePurchase(12, false, out.Callback());
        // The comparison is with the whole list, so packets a test left unread before calling Buy
        // would fail here.
        EXPECT_EQ(Sent(), std::vector<Bytes>{WireBytes(kOrderRequest)});
        Reply(orderHex);
    }
    // The text the desktop activity sends for a paid purchase, down to the order of its fields,
    // since tests compare kept receipts as text. FacTradeSeq is empty, so such a result names no
    // order and has to be matched to a payment by the store.
    static std::string PaidText(const std::string& trade) {
        return R"({"ReturnCode":"1","ReturnMsg":"","PayResult":"3","FacTradeSeq":"","Amount":"150","MyCardTradeNo":")" +
               trade + R"("})";
    }

    engine::Player player;
    std::shared_ptr<testkit::FakeGameNet> net = std::make_shared<testkit::FakeGameNet>();
    std::unique_ptr<paymenttest::PaymentTransport> transport;
    std::unique_ptr<Store> store;
    // How many of the net's packets Sent has already returned.
    size_t seen = 0;
};

// Follows one receipt through its whole life: order answered, activity paid, text kept, success
// told, committed twice, acknowledged, erased. The probe hits at the end pin that order of steps,
// so moving the save behind the callback or the erase before the reply shows up here.
TEST_F(MyCardStoreTest, APaidPurchaseIsKeptBeforeItsSuccessAndErasedByItsAcknowledgement) {
    // No kill is set on it, so it only records the steps passed.
    paymenttest::ProbeArm arm;
    engine::log::Capture log;
    Outcomes out;
    Buy(out);
    // The activity was started with the current activity, the receiver, the sandbox flag and the code.
    const auto calls = engine::java::CallLog(MyCard::Native::kJavaClass);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].member, "StartPayment");
    ASSERT_EQ(calls[0].args.size(), 4u);
    EXPECT_EQ(calls[0].args[1].String(), "MyCardPay_GameObject");
    EXPECT_FALSE(calls[0].args[2].Bool());
    EXPECT_EQ(calls[0].args[3].String(), "XYZ");
    EXPECT_TRUE(out.heard.empty()) << "the result comes at a later frame";
    EXPECT_EQ(store->OrderID(), "A1");

    Frames();
    ASSERT_EQ(out.heard.size(), 1u);
    EXPECT_EQ(out.heard[0].code, MyCardCode(Code::Succeed));
    const Entries kept = {{"A1", PaidText("MC0000001")}};
    EXPECT_EQ(out.heard[0].keptThen, kept) << "kept before the success was told";
    EXPECT_FALSE(store->PurchaseInProgress());

    // The commit: the kept text under the receipt key, for its own order; nothing erased before reply 5.
    store->ToCosume();
    const std::vector<Bytes> commit = Sent();
    EXPECT_EQ(Inner(commit), Commit(PaidText("MC0000001"), "A1"));
    EXPECT_EQ(commit.back(), WireBytes("05 02"));
    store->ToCosume();  // again, as every reset does
    // An unacknowledged receipt is sent again in full by each commit, and sending leaves the kept
    // list as it was.
    EXPECT_EQ(Inner(Sent()), Commit(PaidText("MC0000001"), "A1"));
    EXPECT_EQ(LocalData::Pending(), kept);

    Reply(kAckA1);
    EXPECT_EQ(LocalData::Pending(), Entries{});
    EXPECT_EQ(Keychain::LoadUserData(LocalData::PENDING_KEY()), "[]") << "an empty list, never an erase";
    Reply(kAckA1);  // a repeated acknowledgement finds nothing to erase
    store->ToCosume();
    // An empty list sends nothing. The hits below therefore show two split transfers for the two
    // earlier commits, three replies (the order and both acknowledgements) and a single erase.
    EXPECT_TRUE(Sent().empty());
    // The receipt's cipher is longer than one chunk.
    EXPECT_EQ(arm.Hits(),
              (Strings{"pay.req6.sent", "pay.reply.received", "mycard.start.called", "mycard.receipt.saved",
                       "pay.split.first.sent", "pay.split.chunk.sent", "pay.split.last.sent",
                       "pay.split.first.sent", "pay.split.chunk.sent", "pay.split.last.sent",
                       "pay.reply.received", "mycard.receipt.erased", "pay.reply.received"}));
    // Neither the order id, the code nor the receipt is logged.
    EXPECT_FALSE(log.Contains("XYZ"));
    EXPECT_FALSE(log.Contains("MC0000001"));
    EXPECT_FALSE(log.Contains("orderID=A1"));
    EXPECT_TRUE(log.Contains("GetOrderSucceed storeType=7, orderID=<len=2>"));
}

// One store runs all the modes in turn, so each case also shows that the attempt before it left
// nothing behind that blocks the next.
TEST_F(MyCardStoreTest, EveryAnswerOfTheActivityEndsTheAttemptOnce) {
    using P = StoreScript::Pay;
    struct Case {
        const char* what;
        P mode;
        TypedCode code;
        const char* message;
        bool kept;
    };
    const Case cases[] = {
        {"paid", P::Pay, MyCardCode(Code::Succeed), "", true},
        {"paid, answered twice", P::DoubleAnswer, MyCardCode(Code::Succeed), "", true},
        {"refused by MyCard", P::FailResult, MyCardCode(Code::Failed), "", false},
        {"failed return code", P::FailReturn, MyCardCode(Code::Failed), "", false},
        {"cancelled", P::Cancel, MyCardCode(Code::Cancel), "PayCancel", false},
        {"not JSON", P::Garbage, MyCardCode(Code::Failed), "sdkOBJ is Null", false},
    };
    int order = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string id = "B" + std::to_string(++order);
        // The case number becomes the last digit of the order id in hex: case 1 gives 42 31, which
        // is "B1". This holds for up to nine cases.
        const std::string reply =
            "0D 0A 07 02 42 3" + std::to_string(order) + " 00 00 00 00 00 00 00 00 00 00 03 58 59 5A";
        Outcomes out;
        Buy(out, reply.c_str(), {c.mode});
        Frames(3);
        // Exactly one outcome, also when the activity answers twice: the second answer is neither
        // told nor kept as another receipt.
        ASSERT_EQ(out.heard.size(), 1u);
        EXPECT_EQ(out.heard[0].code, c.code);
        EXPECT_EQ(out.heard[0].message, c.message);
        const Entries kept = LocalData::Pending();
        EXPECT_EQ(!kept.empty() && kept.back().order == id, c.kept);
        if (c.kept) {
            EXPECT_EQ(kept.size(), 1u);
            // Erased by hand, as no commit runs here. Otherwise the next paid case would find two
            // receipts and fail its size check.
            LocalData::Erase(id);
        }
        EXPECT_FALSE(store->PurchaseInProgress());
    }
}

// The result texts the activity may send, judged by their text values alone.
TEST_F(MyCardStoreTest, ResultTextsArePaidOnlyWithReturnCodeOneAndPayResultThreeAsText) {
    struct Case {
        const char* text;
        Code code;
        const char* message;
        const char* logged;
    };
    // Both values must be the texts "1" and "3". A ReturnCode given as the number 1 reads as
    // missing, and a PayResult given as the number 3 fails although the return code passed.
    // ReturnMsg reaches the callback whenever the text is a JSON object, and is empty when absent;
    // anything else is told as "sdkOBJ is Null".
    const Case cases[] = {
        {R"({"ReturnCode":"1","ReturnMsg":"ok","PayResult":"3"})", Code::Succeed, "ok",
         "sdkOBJ.ReturnCode = 1"},
        {R"({"ReturnCode":1,"ReturnMsg":"ok","PayResult":"3"})", Code::Failed, "ok",
         "sdkOBJ.ReturnCode is Null"},
        {R"({"ReturnCode":"1","PayResult":3})", Code::Failed, "", "sdkOBJ.ReturnCode = 1"},
        {R"({"ReturnMsg":"no code","PayResult":"3"})", Code::Failed, "no code", "sdkOBJ.ReturnCode is Null"},
        {R"({"ReturnCode":"0","ReturnMsg":"declined","PayResult":"3"})", Code::Failed, "declined",
         "sdkOBJ.ReturnCode=0"},
        {"", Code::Failed, "sdkOBJ is Null", "sdkOBJ is Null"},
        {"[1]", Code::Failed, "sdkOBJ is Null", "sdkOBJ is Null"},
    };
    int order = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string id = "C" + std::to_string(++order);
        const std::string reply =
            "0D 0A 07 02 43 3" + std::to_string(order) + " 00 00 00 00 00 00 00 00 00 00 03 58 59 5A";
        Outcomes out;
        // ChargeOnly keeps the activity from answering, so the text posted below is the only
        // result this payment gets.
        Buy(out, reply.c_str(), {StoreScript::Pay::ChargeOnly});
        engine::log::Capture log;
        engine::PostEngineMessage("MyCardPay_GameObject", "PayCompleted", c.text);
        Frames();
        ASSERT_EQ(out.heard.size(), 1u);
        EXPECT_EQ(out.heard[0].code, MyCardCode(c.code));
        EXPECT_EQ(out.heard[0].message, c.message);
        EXPECT_TRUE(log.Contains(c.logged));
        // The receipt is kept exactly as it was received, not written anew from the parsed fields.
        const bool kept = LocalData::Pending() == Entries{{id, c.text}};
        EXPECT_EQ(kept, c.code == Code::Succeed);
        if (kept) LocalData::Erase(id);
    }
}

TEST_F(MyCardStoreTest, OrderAnswersThatCannotBePaidFailTheAttemptWithoutAPayment) {
    struct Case {
        const char* what;
        const char* reply;
        TypedCode code;
        const char* message;
    };
    // A refusal keeps the broker's number under its own code type: 64 is 100, and 01 stays an
    // OrderError although a paid result's ReturnCode is also 1. A reply for another store ends the
    // attempt too, whatever it carries, and so does an order lacking its id or its authorisation
    // code.
    const Case cases[] = {
        {"refused, account not bound", "0D 02 07 64", {CodeType::OrderError, 100}, "GetOrderFailed"},
        {"refused with code 1, never a success", "0D 02 07 01", {CodeType::OrderError, 1}, "GetOrderFailed"},
        {"an unknown index read as a refusal", "0D 07 07 01", {CodeType::OrderError, 1}, "GetOrderFailed"},
        {"refused for another store", "0D 02 05 64", MyCardCode(Code::Failed), "Store Type not Match"},
        {"an order of another store", "0D 0A 08 02 41 31 00 00 00 00 00 00 00 00 00 00 03 58 59 5A",
         MyCardCode(Code::Failed), "Store Type not Match"},
        {"no authorisation code", "0D 0A 07 02 41 31 00 00 00 00 00 00 00 00 00 00 00",
         MyCardCode(Code::Failed), "GetOrderFailed"},
        {"an empty order id", "0D 0A 07 00 00 00 00 00 00 00 00 00 00 00 03 58 59 5A",
         MyCardCode(Code::Failed), "GetOrderFailed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Outcomes out;
        store->InitiatePurchase(12, true, out.Callback());
        // Moves past this case's order request, which is not checked here.
        Sent();
        Reply(c.reply);
        Frames();
        ASSERT_EQ(out.heard.size(), 1u);
        EXPECT_EQ(out.heard[0].code, c.code);
        EXPECT_EQ(out.heard[0].message, c.message);
        EXPECT_FALSE(store->PurchaseInProgress());
    }
    // The call log gathers over all the cases, so this one check covers each of them.
    EXPECT_TRUE(engine::java::CallLog(MyCard::Native::kJavaClass).empty()) << "nothing was paid";
    EXPECT_EQ(LocalData::Pending(), Entries{});

    // Without a game connection the broker's failure reaches the attempt.
    net->SetConnected(false);
    Outcomes offline;
    store->InitiatePurchase(12, true, offline.Callback());
    // Heard without a frame or a reply: the failure comes back while InitiatePurchase is still
    // running, so the callback must be ready before the call.
    ASSERT_EQ(offline.heard.size(), 1u);
    EXPECT_EQ(offline.heard[0].code,
              (TypedCode{CodeType::BrokerError, static_cast<int32_t>(BrokerError::NoConnection)}));
}

TEST_F(MyCardStoreTest, AnAttemptWhileOneRunsIsOnlyLoggedAndClearEndsOneWithoutACallback) {
    engine::log::Capture log;
    Outcomes first, second;
    store->InitiatePurchase(12, true, first.Callback());
    // While an attempt runs, a second one is dropped without its callback being called. This
    // differs from a payment left open after Clear, where the new attempt is told that it failed.
    store->InitiatePurchase(13, true, second.Callback());
    EXPECT_TRUE(log.Contains("Purchase In Progress"));
    EXPECT_EQ(Sent().size(), 1u) << "one order asked";
    store->Clear();
    EXPECT_FALSE(store->PurchaseInProgress());
    Reply(kOrderA1);  // the order of the cleared attempt starts nothing
    Frames();
    EXPECT_TRUE(first.heard.empty());
    EXPECT_TRUE(second.heard.empty());
    EXPECT_TRUE(engine::java::CallLog(MyCard::Native::kJavaClass).empty());
}

// A payment's result belongs to the attempt that started it, and is kept under its own order.
TEST_F(MyCardStoreTest, ALateResultIsKeptUnderItsOwnOrderAndToldToNoOtherAttempt) {
    Outcomes first;
    // The scripted delay of 10 holds the answer back past Clear and the second attempt; it comes
    // in during the 12 frames below.
    Buy(first, kOrderA1, {StoreScript::Pay::Pay, 10});
    store->Clear();  // a reset while the activity is still open

    Outcomes second;
    store->InitiatePurchase(12, false, second.Callback());
    // Clear ended the attempt but not the payment in the activity. The next attempt is refused at
    // once, before any order is asked, so two payments are not open together.
    ASSERT_EQ(second.heard.size(), 1u);
    EXPECT_EQ(second.heard[0].code, MyCardCode(Code::Failed));
    EXPECT_EQ(second.heard[0].message, "Payment In Progress");
    EXPECT_TRUE(Sent().empty()) << "no order asked while a payment is open";

    Frames(12);
    EXPECT_TRUE(first.heard.empty());
    EXPECT_EQ(second.heard.size(), 1u);
    // Kept although its attempt was cleared: the charge was made, and without the receipt it could
    // not be committed for A1.
    EXPECT_EQ(LocalData::Pending(), (Entries{{"A1", PaidText("MC0000001")}}));

    // Its result in, the next attempt pays; both receipts are committed, each erased by its own reply.
    Outcomes third;
    Buy(third, kOrderA2);
    Frames();
    ASSERT_EQ(third.heard.size(), 1u);
    EXPECT_EQ(third.heard[0].code, MyCardCode(Code::Succeed));
    EXPECT_EQ(LocalData::Pending(), (Entries{{"A1", PaidText("MC0000001")}, {"A2", PaidText("MC0000002")}}));
    store->ToCosume();
    const std::vector<Bytes> commits = Sent();
    // Receipts are committed in the order they were kept, each in a transfer of its own with its
    // own order id.
    EXPECT_EQ(Inner(commits), Commit(PaidText("MC0000001"), "A1"));
    EXPECT_EQ(Inner(commits, 1), Commit(PaidText("MC0000002"), "A2"));
    for (const char* other : {"0D 05 07 42 39", "0D 05 05 41 32", "0D 05 07 41 32 00"})
        Reply(other);  // another order, another store, a trailing byte: nothing erased
    EXPECT_EQ(LocalData::Pending().size(), 2u);
    // Acknowledged in the reverse order on purpose: the reply's id picks the entry to erase, not
    // its place in the list.
    Reply(kAckA2);
    EXPECT_EQ(LocalData::Pending(), (Entries{{"A1", PaidText("MC0000001")}}));
    Reply(kAckA1);
    EXPECT_EQ(LocalData::Pending(), Entries{});
}

TEST_F(MyCardStoreTest, APaymentThatNeverAnswersHoldsBackNewOnesOnlyUntilItsTimeOut) {
    Outcomes first;
    Buy(first, kOrderA1, {StoreScript::Pay::ChargeOnly});
    Frames();
    EXPECT_TRUE(first.heard.empty()) << "the activity never answered";
    store->Clear();
    // With no time allowed, the open payment counts as timed out at once, so the next attempt may
    // ask for an order although the first payment never answered.
    Store::PaymentTimeoutForTest(std::chrono::seconds(0));
    Outcomes second;
    // The delay of 5 keeps the second payment unanswered while the first one's late result is
    // handled in the next two frames.
    Buy(second, kOrderA2, {StoreScript::Pay::Pay, 5});

    // The first payment's late result names its order: kept under it, told to nobody.
    const std::string late =
        R"({"ReturnCode":"1","ReturnMsg":"","PayResult":"3","FacTradeSeq":"A1","MyCardTradeNo":"MC0000001"})";
    // FacTradeSeq holds A1, so the result goes to that order even though A2 is the latest payment.
    // Matching by the latest alone would keep it under A2 and tell the second attempt a success
    // that is not its own.
    engine::PostEngineMessage("MyCardPay_GameObject", "PayCompleted", late);
    Frames();
    EXPECT_TRUE(second.heard.empty());
    EXPECT_EQ(LocalData::Pending(), (Entries{{"A1", late}}));

    // The second one's result, naming no order, answers the latest payment.
    Frames(6);
    ASSERT_EQ(second.heard.size(), 1u);
    EXPECT_EQ(second.heard[0].code, MyCardCode(Code::Succeed));
    EXPECT_EQ(LocalData::Pending(), (Entries{{"A1", late}, {"A2", PaidText("MC0000002")}}));
    EXPECT_TRUE(first.heard.empty());
}

TEST_F(MyCardStoreTest, KeptReceiptsSurviveAnOlderFormAndADamagedList) {
    // A pair under the two single keys moves into the list at construction; a lone entry stays where it is.
    store.reset();
    // Written while no store exists, because the move into the list happens in the constructor.
    Keychain::SaveUserData(LocalData::ORDER_KEY(), std::string("A7"));
    Keychain::SaveUserData(LocalData::RECEIPT_KEY(), PaidText("MC7"));
    store = std::make_unique<Store>();
    EXPECT_EQ(LocalData::Pending(), (Entries{{"A7", PaidText("MC7")}}));
    // Both single keys are emptied after the move, so the next start does not find the same pair
    // again.
    EXPECT_EQ(Keychain::LoadUserData(LocalData::ORDER_KEY()), "");
    EXPECT_EQ(Keychain::LoadUserData(LocalData::RECEIPT_KEY()), "");
    store.reset();
    // An order id without its receipt is no pair: nothing is added, the list keeps its one entry
    // A7, and the id is left under its key.
    Keychain::SaveUserData(LocalData::ORDER_KEY(), std::string("A8"));
    store = std::make_unique<Store>();
    EXPECT_EQ(LocalData::Pending().size(), 1u);
    EXPECT_EQ(Keychain::LoadUserData(LocalData::ORDER_KEY()), "A8");
    Keychain::SaveUserData(LocalData::ORDER_KEY(), std::string());

    // A list that does not read is put aside before the next receipt is kept.
    Keychain::SaveUserData(LocalData::PENDING_KEY(), std::string("[{\"order\":"));
    engine::log::Capture log;
    Outcomes out;
    Buy(out);
    Frames();
    // Only the new receipt is in the list: A7 went when the damaged text was written over it. That
    // text itself is kept unchanged under the damaged key and not thrown away.
    EXPECT_EQ(LocalData::Pending(), (Entries{{"A1", PaidText("MC0000001")}}));
    EXPECT_EQ(Keychain::LoadUserData(LocalData::DAMAGED_KEY()), "[{\"order\":");
    EXPECT_TRUE(log.Contains("MyCard kept receipts: the list is not readable"));
}

TEST_F(MyCardStoreTest, MessagesWithoutAPaymentAreDropped) {
    engine::log::Capture log;
    // A paid text alone is not enough. With no payment started there is no order to keep it under,
    // so it is logged as dropped and the list stays empty.
    engine::PostEngineMessage("MyCardPay_GameObject", "PayCompleted", PaidText("MC1"));
    engine::PostEngineMessage("MyCardPay_GameObject", "PayCancel", "x");
    // Lines from the Java side come through the same receiver object as the results, but only
    // reach the log.
    engine::PostEngineMessage("MyCardPay_GameObject", "AndroidCallLog", "hello from java");
    Frames();
    EXPECT_EQ(LocalData::Pending(), Entries{});
    EXPECT_TRUE(log.Contains("PayCompleted dropped, no payment was started"));
    EXPECT_TRUE(log.Contains("Mycard SDK PayCancel ret=x"));
    EXPECT_TRUE(log.Contains("java log: hello from java"));
}

}  // namespace
