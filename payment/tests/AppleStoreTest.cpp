// The Apple store binding over the payment protocol's bytes and the desktop stand-in of the iOS store
// library: the details answer, the road of a purchase, every answer of the library and of the order broker,
// the receipts kept in the keychain (the settings store of an iPhone) until their own order is acknowledged.
#include "payment/apple/Store.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Player.h"
#include "engine/io/Settings.h"
#include "engine/text/Json.h"
#include "framework/Secrets.h"
#include "framework/sdk/cryptography/Des.h"
#include "framework/sdk/keychain/Keychain.h"
#include "payment/PaymentProbe.h"
#include "payment/apple/LocalData.h"
#include "payment/apple/NativeWarpper.h"
#include "payment/apple/ResultCode.h"
#include "payment/public/Define.h"
#include "payment/public/NetHelper.h"
#include "testkit/JavaDevice.h"
#include "testkit/ShippedSettings.h"
#include "testkit/accounts/FakeGameNet.h"
#include "testkit/payment/AppleStoreLibrary.h"
#include "testkit/payment/PaymentTransport.h"
#include "testkit/payment/ProbeArm.h"
#include "testkit/payment/WireBytes.h"

namespace {

using namespace KVPublic::Purchasing;
using namespace KVPublic::Purchasing::Public;
using engine::Bytes;
using KVPublic::Purchasing::Apple::InitProduct;
using KVPublic::Purchasing::Apple::LocalData;
using KVPublic::Purchasing::Apple::ResultCode;
using KVPublic::Purchasing::Apple::Store;
using paymenttest::WireBytes;
using testkit::AppleStoreLibrary;
using Keychain = KVPublic::Keychain::Keychain;
using Entries = std::vector<LocalData::Entry>;
using Strings = std::vector<std::string>;

// A power of two, so adding up steps of this length brings in no rounding error.
constexpr double kDt = 1.0 / 64;
const char* const kGems = "com.example.gems100";
const char* const kGemsRecord =
    R"({"productID":"com.example.gems100","title":"100 Gems","price":0.99,"currencyCode":"USD",)"
    R"("description":"A pile of gems","localizedCurrencyCode":"USD","countryCode":"US","currencySymbol":"$"})";
// Compared whole with what a purchase of product 12 sends, so a change in the encoding of the
// order request fails the first purchase test.
const char* const kOrderRequest = "0D 06 01 0C 00 02 04 30 2E 39 39 03 55 53 44 00";
// The server's order id under the order key; the binding's is F373D1FABACBD5A8CC59F9A391B30E65.
const std::string kOrder1 = "F373D1FABACBD5A8CC59F9A391B30E65";

// Gives two digits for each byte with a space before them, so the result can be appended straight
// to a header such as "0D 05 01". The text "A1" becomes " 41 31". An empty text adds nothing.
std::string Hex(const std::string& ascii) {
    std::string out;
    // Read as unsigned: a byte from 80 up would otherwise be negative where char is signed, and c
    // >> 4 would index before the digits.
    for (unsigned char c : ascii) {
        static const char* digits = "0123456789ABCDEF";
        out += ' ';
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// A fixed reply whose id, turned over by the binding, must come out as kOrder1. Being written out
// and not computed, it also catches an error that Des or the keys would bring equally into both
// sides of OrderReply and BindingOrder.
const std::string kReply1 =
    "0D 0A 01 20" + Hex("701AC5BA9C20F6234E1E88895D1CE487") + " 00 00 00 00 00 00 00 00 00 00 00";

using KVPublic::Cryptography::Des;

// Reply 10 for the order numbered `number`, and the order id the binding then holds.
std::string OrderReply(const std::string& number) {
    // Hex 20 is 32, the number of characters that follow. It is a constant, so `number` has to
    // encrypt to 32 characters, as the 14-digit numbers of these tests do; a much shorter or
    // longer one would make a malformed reply.
    return "0D 0A 01 20" + Hex(Des::Encrypt(number, Define::DEC_STR())) + " 00 00 00 00 00 00 00 00 00 00 00";
}
// The server sends the id under DEC_STR, while the binding keeps it, commits it and is
// acknowledged with it under ENC_STR. Hence the text in OrderReply differs from the one expected
// in the keychain, in Commit and in Ack, though both stand for the same number.
std::string BindingOrder(const std::string& number) {
    return Des::Encrypt(number, Define::ENC_STR());
}
// Receipts go under the same key as the binding's order ids and are kept and committed in this
// form. The 5 characters of "hello" become the 16 of "15E36283564DB0A3".
std::string Encrypted(const std::string& receipt) {
    return Des::Encrypt(receipt, Define::ENC_STR());
}

// Inside the body Apple:: still means the namespace, although this function has the same name: a
// name before :: is looked up without regard to functions.
TypedCode Apple(ResultCode c) {
    return Apple::ToTypedCode(c);
}

// Every outcome a purchase heard, with the kept pairs at the moment it heard it.
struct Outcomes {
    // For a success, code and message stay at their empty values, which is what the table of
    // EveryAnswerEndsThePurchaseOnce expects for the paid cases.
    struct One {
        bool succeeded = false;
        TypedCode code;
        std::string message;
        // A copy taken inside the callback. It shows that the receipt was already stored when the
        // game heard of the success; reading the keychain after the purchase could not tell the
        // two orders apart.
        Entries keptThen;
    };
    // A list and not a flag, so an outcome told twice shows as a size of 2, and a purchase that
    // was never answered as an empty list.
    std::vector<One> heard;
    // The callback holds this object's address, so the Outcomes has to stay in place until its
    // purchase can no longer be answered.
    Store::SucceedFunc Succeeded() {
        return [this] { heard.push_back({true, {}, "", LocalData::Pending()}); };
    }
    Store::FailedFunc Failed() {
        return [this](TypedCode code, const std::string& message) {
            heard.push_back({false, code, message, LocalData::Pending()});
        };
    }
};

// Runs the store binding between two scripted ends: `net` plays the server's side of the wire and
// `hehe` the iOS library. A test starts a purchase, feeds replies with Reply, lets the library
// answer with Frames, and then looks at the outcomes, the keychain and the packets from Sent. The
// Store is a process-wide instance, shared by all steps of one test and dropped in TearDown.
class AppleStoreTest : public testkit::JavaDeviceTest {
protected:
    // The order counts: the device has to be an iPhone with its application id before the settings
    // are opened as its keychain, and the player is booted before the transport is built. No Store
    // is made here, so a test can fill the keychain first and watch what construction does with
    // it.
    void SetUp() override {
        JavaDeviceTest::SetUp();
        engine::Device().platform = engine::PlatformKind::IPhonePlayer;
        engine::Device().deviceModel = "iPhone12,1";
        engine::Device().applicationIdentifier = "com.example.game";
        // The keychain of an iPhone is the settings store.
        engine::settings::Open(engine::Device().persistentDataPath);
        VAvivozozo::Secrets::FilePath(testkit::ShippedSettingsFile());
        player.Boot();
        transport = std::make_unique<paymenttest::PaymentTransport>(net);
        NetHelper::SetDeviceType(DeviceType::ApplePhone);
        // The default record of the product; the details tests override it through detailsText.
        hehe.script.catalogue[kGems] = kGemsRecord;
    }
    // The two instances go first, while the transport and the keychain they may use still exist.
    // Without their release the next test would get this test's Store and its construction step
    // would not run again.
    void TearDown() override {
        Store::ReleaseInstance();
        Apple::NativeWarpper::ReleaseInstance();
        // An order request left unanswered would stay in the process-wide broker and could take a
        // reply meant for the next test.
        EXPECT_EQ(NetHelper::RequestsWaiting(), 0u);
        transport.reset();
        engine::settings::Close();
        JavaDeviceTest::TearDown();
    }

    // Brings the shared store to the point where product 12 can be bought. It may be called again
    // in the same test, as the case loops do: the same instance is then initialized anew with the
    // one product.
    Store& Ready() {
        Store& store = Store::ShareInstance();
        store.Initialize({{12, kGems, ProductType::Consumable}}, nullptr, nullptr);
        // The product details arrive while the player steps; before that AllProducts would not
        // hold the product.
        Frames();
        EXPECT_EQ(store.AllProducts().size(), 1u);
        // Drops what construction and initialization sent, such as commits of kept pairs, so the
        // next Sent shows the purchase's own packets.
        Sent();
        return store;
    }
    // The reply is handled before this returns, so a test can check its effect without stepping a
    // frame.
    void Reply(const std::string& hex) {
        net->Push(WireBytes(hex));
        net->Pump();
    }
    // Answers of the library and posted engine messages need the player to step before the store
    // hears them. Replies from the server do not pass this way; see Reply.
    void Frames(int n = 2) {
        for (int i = 0; i < n; ++i)
            player.Step(kDt);
    }
    // Gives the packets sent since the last call and moves the mark `seen` to the end. With 3
    // packets on record and seen at 1, it returns the second and third and sets seen to 3. A call
    // whose result is ignored therefore discards what was sent so far.
    std::vector<Bytes> Sent() {
        std::vector<Bytes> out;
        const auto& packets = net->SentPackets();
        for (size_t i = seen; i < packets.size(); ++i)
            out.push_back(packets[i].bytes);
        seen = packets.size();
        return out;
    }
    // The inner messages of every split transfer among `packets`.
    static std::vector<Bytes> Commits(const std::vector<Bytes>& packets) {
        // Joins the parts of split transfers back into whole messages. A packet starting 05 00
        // opens a new message, 05 02 closes one and adds nothing, and another 05 packet continues
        // the message opened last, so a continuing part must come after an opening one. Other
        // packets, such as order requests, are passed over.
        std::vector<Bytes> out;
        for (const Bytes& p : packets) {
            if (p.size() < 2 || p[0] != 0x05 || p[1] == 2) continue;
            if (p[1] == 0) out.emplace_back();
            // The opening part carries one header byte more than a continuing one. With a wrong
            // length, header bytes would end up inside the joined message.
            const size_t header = p[1] == 0 ? 4 : 3;
            out.back().insert(out.back().end(), p.begin() + static_cast<long>(header), p.end());
        }
        return out;
    }
    // Builds the expected commit: the receipt's length in two bytes, low byte first, the receipt,
    // the order's length in one byte, the order. A receipt of 16 characters and an order of 32
    // give the lengths 10 00 and 20. The receipt must stay under 65536 characters and the order
    // under 256, or the casts cut the lengths.
    static Bytes Commit(const std::string& encrypted, const std::string& order) {
        Bytes b{0x0D, 0x03, 0x01, static_cast<uint8_t>(encrypted.size()),
                static_cast<uint8_t>(encrypted.size() >> 8)};
        b.insert(b.end(), encrypted.begin(), encrypted.end());
        b.push_back(static_cast<uint8_t>(order.size()));
        b.insert(b.end(), order.begin(), order.end());
        return b;
    }
    // Takes the order in the binding's form, so pass BindingOrder(number) and not the plain
    // number.
    static std::string Ack(const std::string& order) { return "0D 05 01" + Hex(order); }
    // The text the library posts for a paid purchase. Tests post it themselves when they need a
    // receipt of known content.
    static std::string Success(const std::string& product, const std::string& receipt) {
        return engine::json::Dump(engine::Json{{"productID", product}, {"receipt", receipt}});
    }

    engine::Player player;
    // Declared before the transport, which is built on it and so is destroyed first.
    std::shared_ptr<testkit::FakeGameNet> net = std::make_shared<testkit::FakeGameNet>();
    std::unique_ptr<paymenttest::PaymentTransport> transport;
    AppleStoreLibrary hehe;
    // Index of the first packet Sent has not handed out yet.
    size_t seen = 0;
};

// A price keeps the digits it was written with, behind the currency symbol: 0.990 stays "$0.990"
// and does not become "$0.99". Exponents are written out, so 1.5e2 gives "$150" and 5e-3 gives
// "$0.005". Going through a floating-point number would lose the trailing zero.
TEST_F(AppleStoreTest, DetailsBecomeProductsWithThePriceAsWritten) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> priceStrings;
    };
    // Ends one record, brace included; a case adds just the brace that closes the outer map. It
    // opens with a comma and so follows directly after the price.
    const std::string rest = R"(,"currencyCode":"USD","currencySymbol":"$","title":"T","description":"D"})";
    const Case cases[] = {
        {"a number",
         std::string("{\"a\":{\"productID\":\"") + kGems + R"(","price":0.99)" + rest + "}",
         {"$0.99"}},
        {"trailing zero kept",
         std::string("{\"a\":{\"productID\":\"") + kGems + R"(","price":0.990)" + rest + "}",
         {"$0.990"}},
        {"a text",
         std::string("{\"a\":{\"productID\":\"") + kGems + R"(","price":"4.99")" + rest + "}",
         {"$4.99"}},
        {"an exponent",
         std::string("{\"a\":{\"productID\":\"") + kGems + R"(","price":1.5e2)" + rest + "}",
         {"$150"}},
        {"a negative exponent",
         std::string("{\"a\":{\"productID\":\"") + kGems + R"(","price":5e-3)" + rest + "}",
         {"$0.005"}},
        {"an unknown id left out",
         std::string("{\"x\":{\"productID\":\"other\",\"price\":1" + rest + ",\"a\":{\"productID\":\"") +
             kGems + R"(","price":2)" + rest + "}",
         {"$2"}},
        {"empty text: none", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        hehe.script.detailsText = c.text;
        std::vector<Product> got;
        // Needed beside `got`: with the empty text the callback is still due but brings no
        // products, and an empty list alone would look like a callback that never came.
        bool called = false;
        Store& store = Store::ShareInstance();
        // Two lines name the same id on purpose. The later one wins, so the product found is
        // number 12 and NonConsumable.
        store.Initialize(
            {{11, kGems, ProductType::Consumable}, {12, kGems, ProductType::NonConsumable}},
            [&](const std::vector<Product>& p) {
                got = p;
                called = true;
            },
            nullptr);
        Frames();
        ASSERT_TRUE(called);
        std::vector<std::string> prices;
        for (const Product& p : got) {
            prices.push_back(p.PriceString);
            EXPECT_EQ(p.KVProductID, 12) << "the last line naming the id";
            EXPECT_EQ(p.Type, ProductType::NonConsumable);
        }
        EXPECT_EQ(prices, c.priceStrings);
    }
    // The manager is set up ahead of the first query. The query repeats the id because it lists
    // one per product line, duplicates included.
    EXPECT_EQ(hehe.Calls()[0], "initManager");
    EXPECT_EQ(hehe.Calls()[1], std::string("queryProductInfo [\"") + kGems + "\",\"" + kGems + "\"]");
}

TEST_F(AppleStoreTest, DetailsFailuresReachTheFailureCallback) {
    struct Case {
        const char* what;
        std::optional<std::string> error;
        std::optional<std::string> text;
        std::string message;
    };
    const Case cases[] = {
        {"the library's failure", "network down", std::nullopt, "OnGetDetailInfoFailed:  msg=network down"},
        {"not JSON", std::nullopt, "{oops", "OnGetDetailInfoFailed:  msg=bad answer"},
        {"records not objects", std::nullopt, R"({"a":1})", "OnGetDetailInfoFailed:  msg=bad answer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both fields are set for each case, the unused one to nullopt; otherwise the failure
        // scripted in the first case would still hide the malformed texts of the next two.
        hehe.script.queryError = c.error;
        hehe.script.detailsText = c.text;
        std::vector<std::pair<TypedCode, std::string>> heard;
        Store::ShareInstance().Initialize({{12, kGems, ProductType::Consumable}}, nullptr,
                                          [&](TypedCode code, const std::string& m) {
                                              heard.push_back({code, m});
                                          });
        Frames();
        // One failure per Initialize. A bad answer has to end in the callback like the library's
        // own error, with the same code and a message that tells them apart.
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_EQ(heard[0].first, Apple(ResultCode::CODE_QUREY_ERROR));
        EXPECT_EQ(heard[0].second, c.message);
    }
}

// Follows one purchase through all its steps: order asked, order kept, library charged, receipt
// kept, success told, commit sent in parts, acknowledgement, pair erased.
TEST_F(AppleStoreTest, APaidPurchaseIsKeptCommittedAndErasedByItsOwnAcknowledgement) {
    // Armed before the store exists, since the first step expected in the list below is passed
    // during construction.
    paymenttest::ProbeArm arm;
    engine::log::Capture log;
    Store& store = Ready();
    // The library charges but posts no answer, so the test can post one with the receipt "hello",
    // whose encrypted form is a fixed text.
    hehe.script.buys.push_back({AppleStoreLibrary::Buy::ChargeOnly});
    Outcomes out;
    store.InitiatePurchase(12, out.Succeeded(), out.Failed());
    EXPECT_EQ(Sent(), std::vector<Bytes>{WireBytes(kOrderRequest)});
    Reply(kReply1);
    // The order is stored under the application's own key before the library is asked to charge,
    // so a host that dies after the charge still knows which order the money belongs to.
    EXPECT_EQ(Keychain::LoadUserData("com.example.game_AppleApp_orderID"), kOrder1);
    EXPECT_EQ(hehe.Calls().back(), std::string("purchaseProductID ") + kGems);

    engine::PostEngineMessage("AppleStoreIAPListener", "OnDidPurchaseSucceedCallFunc",
                              Success(kGems, "hello"));
    Frames();
    ASSERT_EQ(out.heard.size(), 1u);
    EXPECT_TRUE(out.heard[0].succeeded);
    const Entries kept = {{kOrder1, "15E36283564DB0A3"}};
    EXPECT_EQ(out.heard[0].keptThen, kept) << "kept before the success was told";
    EXPECT_TRUE(log.Contains("ToConsume len=5, finalLen=16"));
    const std::vector<Bytes> commit = Sent();
    ASSERT_FALSE(commit.empty());
    EXPECT_EQ(Bytes(commit[0].begin(), commit[0].begin() + 4), WireBytes("05 00 D1 36"));
    EXPECT_EQ(Commits(commit), std::vector<Bytes>{Commit("15E36283564DB0A3", kOrder1)});
    EXPECT_EQ(commit.back(), WireBytes("05 02"));

    Reply(Ack("0123456789ABCDEF0123456789ABCDEF"));  // another order's acknowledgement erases nothing
    EXPECT_EQ(LocalData::Pending(), kept);
    Reply(Ack(kOrder1));
    EXPECT_EQ(LocalData::Pending(), Entries{});
    EXPECT_EQ(Keychain::LoadUserData(LocalData::PENDING_KEY()), "[]");
    // The sequence is the point: the receipt is saved before the first part of the commit goes
    // out, and erased only after the second of the two acknowledgements, the first being for a
    // foreign order. A kill between saving and erasing leaves the pair in the keychain, to be
    // committed again later.
    EXPECT_EQ(arm.Hits(), (Strings{"apple.construct.commitLocal", "apple.purchase.commitLocal",
                                   "pay.req6.sent", "pay.reply.received", "apple.purchase.called",
                                   "hehe.charged", "apple.receipt.saved", "pay.split.first.sent",
                                   "pay.split.last.sent", "pay.reply.received", "pay.ack.received",
                                   "pay.reply.received", "pay.ack.received", "apple.receipt.erased"}));
    // Neither the order id nor the receipt may reach the log, even encrypted; the log line checked
    // above gives their lengths instead.
    EXPECT_FALSE(log.Contains(kOrder1));
    EXPECT_FALSE(log.Contains("15E36283564DB0A3"));
}

// Whatever the library answers, the game hears one outcome and the store is free again. Whether a
// pair is kept depends on whether a receipt came and not on success: a receipt for the wrong
// product fails the purchase but is still committed, because it was paid.
TEST_F(AppleStoreTest, EveryAnswerEndsThePurchaseOnce) {
    using B = AppleStoreLibrary::Buy;
    struct Case {
        const char* what;
        AppleStoreLibrary::Step step;
        bool succeeded;
        TypedCode code;
        const char* message;
        bool kept;
    };
    const Case cases[] = {
        {"paid", {B::Succeed}, true, {}, "", true},
        {"paid, answered twice", {B::DoubleAnswer}, true, {}, "", true},
        {"cancelled in the store",
         {B::Fail, "cancelled"},
         false,
         Apple(ResultCode::CODE_PRODUCT_ERROR),
         "cancelled",
         false},
        {"an answer not JSON",
         {B::Malformed},
         false,
         Apple(ResultCode::CODE_PRODUCT_ERROR),
         "bad answer",
         false},
        {"paid for another product: kept all the same",
         {B::Succeed, "", "com.example.other"},
         false,
         Apple(ResultCode::CODE_PRODUCT_ERROR),
         "product mismatch",
         true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Store& store = Ready();
        hehe.script.buys = {c.step};
        Outcomes out;
        // A 14-digit number of its own for each case, from 20190101000121 on, so an
        // acknowledgement cannot match the pair of an earlier case.
        const std::string number = "2019010100012" + std::to_string(++n);
        store.InitiatePurchase(12, out.Succeeded(), out.Failed());
        Reply(OrderReply(number));
        // More frames than usual, to give the second answer of the DoubleAnswer case time to
        // arrive and be ignored.
        Frames(4);
        ASSERT_EQ(out.heard.size(), 1u);
        EXPECT_EQ(out.heard[0].succeeded, c.succeeded);
        EXPECT_EQ(out.heard[0].code, c.code);
        EXPECT_EQ(out.heard[0].message, c.message);
        EXPECT_FALSE(store.IsRunning());
        const Entries pending = LocalData::Pending();
        EXPECT_EQ(pending.size(), c.kept ? 1u : 0u);
        if (c.kept) {
            EXPECT_EQ(pending[0].order, BindingOrder(number));
            EXPECT_FALSE(Commits(Sent()).empty()) << "committed at once";
            Reply(Ack(BindingOrder(number)));
        }
        // Holds for both kinds of case: a kept pair was just acknowledged, and a failed purchase
        // must have left none.
        EXPECT_EQ(LocalData::Pending(), Entries{});
        Sent();
    }
}

TEST_F(AppleStoreTest, PurchasesThatNeverStartFailWithTheirCodes) {
    struct Case {
        const char* what;
        int32_t product;
        const char* reply;  // none: no order asked
        TypedCode code;
        std::string message;
    };
    const Case cases[] = {
        {"no such product", 13, nullptr, Apple(ResultCode::CODE_PRODUCT_NOTFOUND),
         "not found the kvproductID=13"},
        {"order refused", 12, "0D 02 01 64", Apple(ResultCode::CODE_ERROR_GETORDER_FAILED),
         "Get order failed when purchasing"},
        {"refused for another store", 12, "0D 02 05 64", Apple(ResultCode::CODE_ERROR_GETORDER_FAILED),
         "Get order failed when purchasing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Store& store = Ready();
        Outcomes out;
        store.InitiatePurchase(c.product, out.Succeeded(), out.Failed());
        // An unknown product fails before anything is sent; the other cases must have asked for an
        // order.
        EXPECT_EQ(Sent().empty(), c.reply == nullptr);
        if (c.reply) Reply(c.reply);
        ASSERT_EQ(out.heard.size(), 1u);
        EXPECT_EQ(out.heard[0].code, c.code);
        EXPECT_EQ(out.heard[0].message, c.message);
        EXPECT_FALSE(store.IsRunning());
        // The search is pinned to position 0, so this says that the last library call does not
        // begin with the purchase call: without an order the player is not charged.
        EXPECT_EQ(hehe.Calls().back().rfind("purchaseProductID", 0), std::string::npos);
    }
}

// The refusal is silent: neither callback of the second purchase is called. The first one's
// callbacks and order must not be replaced by it.
TEST_F(AppleStoreTest, ASecondPurchaseWhileOneRunsIsRefusedAndTheFirstKeepsItsOutcome) {
    Store& store = Ready();
    Outcomes first, second;
    store.InitiatePurchase(12, first.Succeeded(), first.Failed());
    store.InitiatePurchase(12, second.Succeeded(), second.Failed());
    EXPECT_EQ(Sent().size(), 1u) << "one order asked";
    Reply(OrderReply("20190101000131"));
    Frames();
    ASSERT_EQ(first.heard.size(), 1u);
    EXPECT_TRUE(first.heard[0].succeeded);
    EXPECT_TRUE(second.heard.empty());
    Reply(Ack(BindingOrder("20190101000131")));
}

// Receipt 1 waits for its acknowledgement while purchase 2 runs; the late acknowledgement of order 1 must
// erase its pair only, and purchase 2's receipt must travel with order 2.
TEST_F(AppleStoreTest, AnAcknowledgementErasesOnlyItsOwnOrdersPair) {
    Store& store = Ready();
    const std::string order1 = BindingOrder("20190101000141"), order2 = BindingOrder("20190101000142");
    Outcomes out;
    store.InitiatePurchase(12, out.Succeeded(), out.Failed());
    Reply(OrderReply("20190101000141"));
    Frames();
    // The library's receipt for its first charge, in the form in which the binding keeps it.
    const std::string receipt1 = Encrypted(AppleStoreLibrary::ReceiptOf(kGems, "T1"));
    EXPECT_EQ(LocalData::Pending(), (Entries{{order1, receipt1}}));
    Sent();  // its acknowledgement is lost

    // From here the library stays silent after charging, so the acknowledgement of order 1 can
    // arrive while purchase 2 has an order but no receipt yet.
    hehe.script.buys = {{AppleStoreLibrary::Buy::ChargeOnly}};
    store.InitiatePurchase(12, out.Succeeded(), out.Failed());
    // Starting a purchase sends the pairs still waiting once more. Commits skips the order request
    // that travels with them.
    EXPECT_EQ(Commits(Sent()), std::vector<Bytes>{Commit(receipt1, order1)}) << "sent again before the order";
    Reply(OrderReply("20190101000142"));
    Reply(Ack(order1));
    EXPECT_EQ(LocalData::Pending(), Entries{});
    // The running order has a place apart from the kept pairs. If the late acknowledgement cleared
    // it, the receipt that follows would have no order to travel with.
    EXPECT_EQ(LocalData::LoadOrder(), order2) << "the running purchase's order stays";
    engine::PostEngineMessage("AppleStoreIAPListener", "OnDidPurchaseSucceedCallFunc",
                              Success(kGems, "second"));
    Frames();
    ASSERT_EQ(out.heard.size(), 2u);
    EXPECT_TRUE(out.heard[1].succeeded);
    EXPECT_EQ(Commits(Sent()), std::vector<Bytes>{Commit(Encrypted("second"), order2)});
    EXPECT_EQ(LocalData::Pending(), (Entries{{order2, Encrypted("second")}}));
    Reply(Ack(order2));
    EXPECT_EQ(LocalData::Pending(), Entries{});
}

// The two single keys are an older form of storage, holding one order and one receipt.
// Construction moves them behind the pairs of the list and commits all of them, without Initialize
// being called.
TEST_F(AppleStoreTest, ConstructionCommitsEveryKeptPairAndTakesInAnOldOne) {
    Keychain::SaveUserData(LocalData::ORDER_KEY(), "OLD");
    Keychain::SaveUserData(LocalData::RECEIPT_KEY(), "CIPHER0");
    LocalData::Keep("NEW", "CIPHER1");
    Store::ShareInstance();
    EXPECT_EQ(Commits(Sent()), (std::vector<Bytes>{Commit("CIPHER1", "NEW"), Commit("CIPHER0", "OLD")}));
    // The old key is emptied once its pair is in the list, or the next construction would take the
    // same receipt in again.
    EXPECT_EQ(Keychain::LoadUserData(LocalData::RECEIPT_KEY()), "");
    // Acknowledged in the reverse of the sending order: pairs are found by their order id and not
    // by position.
    Reply(Ack("OLD"));
    EXPECT_EQ(LocalData::Pending(), (Entries{{"NEW", "CIPHER1"}}));
    Reply(Ack("NEW"));
    EXPECT_EQ(LocalData::Pending(), Entries{});
}

TEST_F(AppleStoreTest, RestoreHandsOnTheMapOrFails) {
    // Not Ready(): restoring needs no product list.
    Store& store = Store::ShareInstance();
    hehe.script.restored = {{kGems, "hello"}};
    std::map<std::string, std::string> got;
    std::vector<TypedCode> failed;
    auto onFail = [&](TypedCode code, const std::string&) { failed.push_back(code); };
    store.InitiateRestore([&](const std::map<std::string, std::string>& m) { got = m; }, onFail);
    Frames();
    EXPECT_EQ(got, (std::map<std::string, std::string>{{kGems, "hello"}}));
    hehe.script.restoreError = "restore failed";
    // No success callback is given, as this restore is scripted to fail; the failure callback must
    // still be called.
    store.InitiateRestore(nullptr, onFail);
    Frames();
    EXPECT_EQ(failed, std::vector<TypedCode>{Apple(ResultCode::CODE_QUREY_ERROR)});
    EXPECT_EQ(hehe.Calls().back(), "restoreCompletedProducts");
}

TEST_F(AppleStoreTest, AProductIdWithANulIsRefusedBeforeTheLibrary) {
    Store& store = Store::ShareInstance();
    std::vector<TypedCode> failed;
    // The length 6 is needed, since a string made from the bare literal would end at the NUL and
    // be the valid id "bad".
    store.Initialize({{12, std::string("bad\0id", 6), ProductType::Consumable}}, nullptr,
                     [&](TypedCode code, const std::string&) { failed.push_back(code); });
    // Checked without stepping a frame: the refusal comes from inside Initialize, and no query
    // follows.
    EXPECT_EQ(failed, std::vector<TypedCode>{Apple(ResultCode::CODE_QUREY_ERROR)});
    EXPECT_EQ(hehe.Calls(), Strings{"initManager"});
}

}  // namespace
