// The real store bindings buying through the order broker on the protocol-buffer transport, over its
// in-process channel with the test payment server at the far end, the frame loop and the channel stepped
// together: the Google Play binding with the stand-in of its Java billing class taking the money, through a
// channel that drops, duplicates, delays and reorders replies, a refused order and declined receipts, each
// followed by the commit runs the scripts make at every reset; then the money rules on what is left. And the
// MyCard binding, which cannot pay over this transport: the order reply carries no authorisation code. And
// the Apple binding with the stand-in of the iOS store library, its receipts kept until acknowledged.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Player.h"
#include "engine/io/Files.h"
#include "engine/io/Settings.h"
#include "engine/java/Bridge.h"
#include "engine/text/Json.h"
#include "framework/Secrets.h"
#include "payment/PaymentProbe.h"
#include "payment/apple/LocalData.h"
#include "payment/apple/NativeWarpper.h"
#include "payment/apple/ResultCode.h"
#include "payment/apple/Store.h"
#include "payment/googleplay/Store.h"
#include "payment/java/StoreClasses.h"
#include "payment/mycard/Code.h"
#include "payment/mycard/LocalData.h"
#include "payment/mycard/Native.h"
#include "payment/mycard/Store.h"
#include "payment/proto/TKNetWrapper.h"
#include "payment/public/Define.h"
#include "payment/public/NetHelper.h"
#include "testkit/JavaDevice.h"
#include "testkit/ShippedSettings.h"
#include "testkit/payment/AppleStoreLibrary.h"
#include "testkit/payment/ProbeArm.h"
#include "testkit/payment/ProtoPaymentServer.h"

namespace {

using namespace KVPublic::Purchasing;
using namespace KVPublic::Purchasing::Public;
using engine::Json;
using Fault = testkit::ProtoPaymentServer::Fault;
using Strings = std::vector<std::string>;

constexpr double kDt = 1.0 / 64;
const std::string kKey(392, 'K');

// How the Google binding reported to the game.
struct GoogleOutcomes : GooglePlay::Listener {
    bool connected = false;
    size_t batches = 0;
    std::vector<int32_t> bought;
    std::vector<TypedCode> failed;  // failures that end a purchase
    void OnInitializeSucceed() override { connected = true; }
    void OnInitProductSucceed(const std::vector<Product>&) override { ++batches; }
    void OnPurchaseSucceed(int32_t id) override { bought.push_back(id); }
    void OnConsumeSucceed() override {}
    void OnResultCode(TypedCode code, GooglePlay::ResultOf of) override {
        if (of == GooglePlay::ResultOf::Purchase) failed.push_back(code);
    }
    size_t Count() const { return bought.size() + failed.size(); }
};

Json GoogleState() {
    if (!engine::files::FileExists(desktop::GoogleStoreFile())) return Json::object();
    return Json::parse(engine::files::ReadAllText(desktop::GoogleStoreFile()));
}

Strings Tokens(const char* list) {
    Strings out;
    const Json state = GoogleState();
    if (state.contains(list))
        for (const Json& item : state[list])
            out.push_back(item.value("token", ""));
    return out;
}

class ProtoStoreFaults : public testkit::JavaDeviceTest {
protected:
    void SetUp() override {
        JavaDeviceTest::SetUp();
        Device();
        VAvivozozo::Secrets::FilePath(testkit::ShippedSettingsFile());
        desktop::ResetStoreScript();
        player.Boot();
        player.Step(kDt);
    }
    void TearDown() override {
        google.reset();
        myCard.reset();
        player.Step(kDt);
        EXPECT_EQ(NetHelper::RequestsWaiting(), 0u);
        NetHelper::Release();
        NetHelper::SetNetObj(nullptr);
        desktop::ResetStoreScript();
        JavaDeviceTest::TearDown();
    }

    // The device facts before the player boots.
    virtual void Device() {}

    // A new payment server on a new channel, the broker on the transport over it, the stores' state files
    // gone, and every Google consume judged by whether the server credited the order it paid; receipts
    // checked by `check` (none: the built-in reading).
    void FreshServer(testkit::PaymentServer::ReceiptCheck check = {}) {
        google.reset();
        myCard.reset();
        player.Step(kDt);  // the receivers of the stores just gone are destroyed at the frame's end
        outcomes = GoogleOutcomes{};
        server = std::make_unique<testkit::ProtoPaymentServer>(
            testkit::ProtoPaymentServer::Settings{.encKey = Define::ENC_STR(),
                                                  .decKey = Define::DEC_STR(),
                                                  .checkReceipts = true,
                                                  .check = std::move(check),
                                                  .catalogue = {{12, "coins_100", "30.00", "USD"},
                                                                {13, "gem_5", "4.99", "USD"},
                                                                {14, "com.example.gems100", "0.99", "USD"}}});
        wrapper.NetObj = server.get();
        server->Attach(&wrapper);
        NetHelper::Release();
        NetHelper::SetNetObj(&wrapper);
        NetHelper::SetDeviceType(DeviceType::AndroidPhone);
        engine::files::DeleteFile(desktop::GoogleStoreFile());
        engine::files::DeleteFile(desktop::MyCardStoreFile());
        desktop::ResetStoreScript();
        desktop::Stores().skus = {{"coins_100", "100 Coins", "US$30.00", "USD", "A bag of coins", 30000000},
                                  {"gem_5", "5 Gems", "US$4.99", "USD", "Gems", 4990000}};
        desktop::Stores().creditSeen = [this](const std::string& order) {
            return server->Credited(server->NumberOf(5, order));
        };
    }
    // A connected Google binding holding the products 12 and 13.
    void GoogleStore() {
        google = std::make_unique<GooglePlay::Store>(kKey, &outcomes);
        ASSERT_TRUE(FramesUntil([&] { return outcomes.connected; }));
        google->Initialize({{12, "coins_100"}, {13, "gem_5"}});
        ASSERT_TRUE(FramesUntil([&] { return outcomes.batches == 1; }));
    }

    // One frame: the server answers and the due replies reach the transport, then the engine's frame.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            server->Step();
            player.Step(kDt);
        }
    }
    bool FramesUntil(const std::function<bool()>& done, int limit = 120) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            Frames(1);
        }
        return done();
    }
    // A commit run as the game's reset asks for one, stepped until the channel and the store are quiet.
    void CommitRun() {
        google->ResetPurchase();
        google->InitiateConsumeAll({});
        Frames(24);
    }
    // The order time-out passes (an hour later than the last time it passed).
    void TimeOut() {
        later += std::chrono::hours(1);
        NetHelper::Tick(later);
    }

    // Every charge of the Google stand-in, as the server numbers its orders.
    std::vector<testkit::PaymentServer::Charge> GoogleCharges() const {
        std::vector<testkit::PaymentServer::Charge> out;
        const Json state = GoogleState();
        if (state.contains("charges"))
            for (const Json& c : state["charges"])
                out.push_back({5, server->NumberOf(5, c.value("order", "")), c.value("token", "")});
        return out;
    }
    size_t OrderRequests() const {
        return std::count_if(server->Received().begin(), server->Received().end(),
                             [](const auto& m) { return m.id == Payment::msg_GetOrderID; });
    }
    static Strings Violations() {
        Strings out;
        const Json state = GoogleState();
        if (state.contains("violations"))
            for (const Json& v : state["violations"])
                out.push_back(v.get<std::string>());
        return out;
    }

    engine::Player player;
    NetHelper::Clock::time_point later = NetHelper::Clock::now();
    std::unique_ptr<testkit::ProtoPaymentServer> server;
    TKNetWrapper wrapper;
    GoogleOutcomes outcomes;
    std::unique_ptr<GooglePlay::Store> google;
    std::unique_ptr<MyCard::Store> myCard;
};

TEST_F(ProtoStoreFaults, GooglePurchasesHoldTheMoneyRulesWhateverTheChannelAndTheServerDo) {
    enum class At { OrderReply, Acknowledgement };
    struct Case {
        const char* what;
        Fault fault;
        int32_t value;
        int count;
        At at;
        bool paid;
        bool creditedInTheEnd;  // false: the server declines the receipt at every commit
    };
    const Case cases[] = {
        {"order reply dropped", Fault::DropReply, 0, 1, At::OrderReply, false, false},
        {"order reply twice", Fault::DuplicateReply, 0, 1, At::OrderReply, true, true},
        {"order reply late", Fault::DelayReply, 5, 1, At::OrderReply, true, true},
        {"order reply after the next reply", Fault::ReorderReply, 0, 1, At::OrderReply, true, true},
        {"order refused", Fault::RefuseOrder, 95, 1, At::OrderReply, false, false},
        {"acknowledgement dropped", Fault::DropReply, 0, 1, At::Acknowledgement, true, true},
        {"acknowledgement twice", Fault::DuplicateReply, 0, 1, At::Acknowledgement, true, true},
        {"acknowledgement late", Fault::DelayReply, 30, 1, At::Acknowledgement, true, true},
        {"acknowledgement after the next reply", Fault::ReorderReply, 0, 1, At::Acknowledgement, true, true},
        {"receipt declined", Fault::DeclineReceipt, 1, 1, At::Acknowledgement, true, true},
        {"receipt declined twice", Fault::DeclineReceipt, 7, 2, At::Acknowledgement, true, true},
        {"receipt declined at every commit", Fault::DeclineReceipt, 3, 100, At::Acknowledgement, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FreshServer();
        GoogleStore();
        if (c.at == At::OrderReply) server->Inject(c.fault, c.value, c.count);
        google->InitiatePurchase(12);
        if (!FramesUntil([&] { return outcomes.Count() > 0; }, 60)) {
            TimeOut();
            Frames(2);
        }
        // One outcome, a success exactly when the store took the money.
        ASSERT_EQ(outcomes.Count(), 1u);
        EXPECT_EQ(outcomes.bought, c.paid ? std::vector<int32_t>{12} : std::vector<int32_t>{});
        EXPECT_EQ(GoogleCharges().size(), c.paid ? 1u : 0u);
        if (!c.paid) {
            EXPECT_EQ(outcomes.failed[0], Typed(GooglePlay::ResultCode::CODE_ERROR_GETORDER_FAILED));
        }
        EXPECT_TRUE(server->Credits().empty()) << "the buy commits nothing";

        if (c.at == At::Acknowledgement) server->Inject(c.fault, c.value, c.count);
        CommitRun();
        if (c.fault == Fault::DeclineReceipt) {
            EXPECT_TRUE(Tokens("consumed").empty()) << "a declined receipt is never consumed";
            EXPECT_EQ(Tokens("owned"), Strings{"tok-1"});
            EXPECT_TRUE(server->Credits().empty());
        }
        // Every reset commits what is still owned, until it is acknowledged.
        for (int reset = 0; reset < 4 && !Tokens("owned").empty(); ++reset)
            CommitRun();

        EXPECT_EQ(outcomes.Count(), 1u) << "the commits tell the game nothing more";
        const bool settled = c.paid && c.creditedInTheEnd;
        EXPECT_EQ(Tokens("consumed"), settled ? Strings{"tok-1"} : Strings{});
        EXPECT_EQ(Tokens("owned"), c.paid && !settled ? Strings{"tok-1"} : Strings{});
        EXPECT_EQ(server->Credits(), settled ? Strings{"A1"} : Strings{});
        EXPECT_EQ(Violations(), Strings{});
        EXPECT_EQ(server->Rejections(), 0u);
        const Strings broken = server->CheckInvariants(GoogleCharges());
        if (c.paid && !settled) {
            // Declined for good: the money stays with a receipt the binding keeps, never consumed.
            EXPECT_EQ(broken, Strings{"charge tok-1 of order A1 never credited"});
            EXPECT_GT(server->Declines(), 4u);
        } else {
            EXPECT_EQ(broken, Strings{});
        }
    }
}

// The acknowledgement of one purchase arrives after the reply to the next purchase's order: the next one
// buys under its own order, the first is consumed by its own acknowledgement, each is credited once.
TEST_F(ProtoStoreFaults, AnAcknowledgementOvertakenByTheNextOrderReplyConsumesItsOwnPurchase) {
    FreshServer();
    GoogleStore();
    google->InitiatePurchase(12);
    ASSERT_TRUE(FramesUntil([&] { return outcomes.Count() == 1; }));
    const size_t sent = server->Received().size();
    google->ResetPurchase();
    google->InitiateConsumeAll({});
    ASSERT_TRUE(FramesUntil([&] { return server->Received().size() == sent + 1; }));
    ASSERT_EQ(server->Received().back().id, Payment::msg_CommitPay);
    google->InitiatePurchase(13);  // its order request goes out behind the receipt
    server->Inject(Fault::ReorderReply);
    engine::java::ClearCallLog();
    ASSERT_TRUE(FramesUntil([&] { return outcomes.Count() == 2; }));
    Frames(8);
    // The second purchase was bought before the first one's acknowledgement consumed it.
    Strings calls;
    for (const auto& call : engine::java::CallLog())
        if (call.member == "Buy" || call.member == "Consume") calls.push_back(call.member);
    EXPECT_EQ(calls, (Strings{"Buy", "Consume"}));
    EXPECT_EQ(outcomes.bought, (std::vector<int32_t>{12, 13}));
    EXPECT_EQ(Tokens("consumed"), Strings{"tok-1"});
    EXPECT_EQ(server->Credits(), Strings{"A1"});

    CommitRun();
    EXPECT_EQ(Tokens("consumed"), (Strings{"tok-1", "tok-2"}));
    EXPECT_EQ(Tokens("owned"), Strings{});
    EXPECT_EQ(server->Credits(), (Strings{"A1", "A2"}));
    EXPECT_EQ(server->CheckInvariants(GoogleCharges()), Strings{});
    EXPECT_EQ(Violations(), Strings{});
}

// An order reply that comes after its request timed out, or never comes, is never taken for the next
// purchase's: the next order request waits for it, or for one more time-out, and then buys under its own
// order.
TEST_F(ProtoStoreFaults, AnOrderReplyAfterItsTimeOutIsNeverTakenForTheNextPurchases) {
    struct Case {
        const char* what;
        Fault fault;
        int32_t value;
    };
    for (const Case& c : {Case{"late", Fault::DelayReply, 40}, Case{"lost", Fault::DropReply, 0}}) {
        SCOPED_TRACE(c.what);
        FreshServer();
        GoogleStore();
        server->Inject(c.fault, c.value);
        google->InitiatePurchase(12);
        Frames(4);
        TimeOut();
        ASSERT_EQ(outcomes.failed.size(), 1u);
        google->InitiatePurchase(13);
        EXPECT_EQ(OrderRequests(), 1u) << "the next request waits";
        if (c.fault == Fault::DropReply) {
            Frames(50);
            EXPECT_EQ(OrderRequests(), 1u);
            TimeOut();  // no late answer within a second time-out: it was lost
        }
        ASSERT_TRUE(FramesUntil([&] { return outcomes.Count() == 2; }));
        EXPECT_EQ(outcomes.bought, std::vector<int32_t>{13});
        EXPECT_EQ(server->OrdersIssued(), (Strings{"A1", "A2"}));
        CommitRun();
        EXPECT_EQ(Tokens("consumed"), Strings{"tok-1"});
        EXPECT_EQ(server->Credits(), Strings{"A2"}) << "bought under its own order";
        EXPECT_EQ(server->CheckInvariants(GoogleCharges()), Strings{});
        EXPECT_EQ(Violations(), Strings{});
    }
}

// A receipt the store never issued, or one of another purchase, is never credited, and an acknowledgement
// that declines it never consumes anything.
TEST_F(ProtoStoreFaults, ReceiptsTheStoreNeverIssuedAreDeclinedAndNeverConsumed) {
    struct Case {
        const char* what;
        std::function<void()> tamper;  // the owned purchase's receipt rewritten before the commit
    };
    auto rewrite = [](const std::function<void(Json&)>& change) {
        return [change] {
            Json state = GoogleState();
            change(state["owned"][0]);
            engine::files::WriteAllText(desktop::GoogleStoreFile(), state.dump());
        };
    };
    auto receiptField = [](const char* key, const char* value) {
        return [key, value](Json& owned) {
            Json receipt = Json::parse(owned["receipt"].get<std::string>());
            receipt[key] = value;
            owned["receipt"] = receipt.dump();
        };
    };
    const Case cases[] = {
        {"another sku", rewrite(receiptField("productId", "gem_5"))},
        {"another order", rewrite(receiptField("developerPayload", "F373D1FABACBD5A8CC59F9A391B30E65"))},
        {"no purchase token", rewrite(receiptField("purchaseToken", ""))},
        {"not JSON", rewrite([](Json& owned) { owned["receipt"] = "paid, honestly"; })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FreshServer();
        GoogleStore();
        google->InitiatePurchase(12);
        ASSERT_TRUE(FramesUntil([&] { return outcomes.Count() == 1; }));
        c.tamper();
        CommitRun();
        CommitRun();
        EXPECT_EQ(server->Rejections(), 2u);
        EXPECT_TRUE(server->Credits().empty());
        EXPECT_EQ(Tokens("consumed"), Strings{});
        EXPECT_EQ(Tokens("owned"), Strings{"tok-1"});
        EXPECT_EQ(Violations(), Strings{});
    }
}

// MyCard over this transport: the order reply has no authorisation code, so every attempt ends with one
// failure at the order reply, whatever the channel does to it; the activity is never started, nothing is
// charged, kept or committed.
TEST_F(ProtoStoreFaults, MyCardEndsWithOneFailureAtTheOrderReplyAndChargesNothing) {
    struct Case {
        const char* what;
        std::optional<Fault> fault;
        int32_t value;
        TypedCode code;
        const char* message;
    };
    const TypedCode failed = MyCard::ToTypedCode(MyCard::Code::Failed);
    const Case cases[] = {
        {"answered", std::nullopt, 0, failed, "GetOrderFailed"},
        {"answered twice", Fault::DuplicateReply, 0, failed, "GetOrderFailed"},
        {"answered late", Fault::DelayReply, 5, failed, "GetOrderFailed"},
        {"answered after the next reply", Fault::ReorderReply, 0, failed, "GetOrderFailed"},
        {"refused", Fault::RefuseOrder, 95, {CodeType::OrderError, 95}, "GetOrderFailed"},
        {"never answered",
         Fault::DropReply,
         0,
         {CodeType::BrokerError, static_cast<int32_t>(BrokerError::Timeout)},
         "GetOrderFailed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FreshServer();
        myCard = std::make_unique<MyCard::Store>();
        engine::java::ClearCallLog();
        engine::log::Capture log;
        paymenttest::ProbeArm arm;
        if (c.fault) server->Inject(*c.fault, c.value);
        std::vector<std::pair<TypedCode, std::string>> heard;
        myCard->InitiatePurchase(12, false, [&heard](TypedCode code, const std::string& message) {
            heard.emplace_back(code, message);
        });
        if (!FramesUntil([&] { return !heard.empty(); }, 30)) TimeOut();
        Frames(8);
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_EQ(heard[0].first, c.code);
        EXPECT_EQ(heard[0].second, c.message);
        EXPECT_EQ(log.Contains("---- Not Find Purchase Param in Dict----"), c.code == failed);
        EXPECT_FALSE(myCard->PurchaseInProgress());
        EXPECT_TRUE(engine::java::CallLog(MyCard::Native::kJavaClass).empty()) << "no activity started";
        EXPECT_EQ(std::count(arm.Hits().begin(), arm.Hits().end(), "mycard.start.called"), 0);
        EXPECT_FALSE(engine::files::FileExists(desktop::MyCardStoreFile())) << "nothing charged";
        EXPECT_TRUE(MyCard::LocalData::Pending().empty());
        myCard->ToCosume();
        Frames(2);
        for (const auto& m : server->Received())
            EXPECT_EQ(m.id, Payment::msg_GetOrderID) << "nothing but the order request went out";
        EXPECT_EQ(server->OrdersIssued().size(), c.code.type == CodeType::OrderError ? 0u : 1u);
        EXPECT_TRUE(server->Credits().empty());
        EXPECT_EQ(server->CheckInvariants(), Strings{});
    }
}

// The Apple binding on an iPhone, whose keychain is the settings store.
class ProtoAppleStore : public ProtoStoreFaults {
protected:
    void Device() override {
        engine::Device().platform = engine::PlatformKind::IPhonePlayer;
        engine::Device().deviceModel = "iPhone12,1";
        engine::Device().applicationIdentifier = "com.example.game";
        engine::settings::Open(engine::Device().persistentDataPath);
        hehe.script.catalogue["com.example.gems100"] =
            R"({"productID":"com.example.gems100","title":"100 Gems","price":0.99,"currencyCode":"USD",)"
            R"("description":"","localizedCurrencyCode":"USD","countryCode":"US","currencySymbol":"$"})";
    }
    void TearDown() override {
        Apple::Store::ReleaseInstance();
        Apple::NativeWarpper::ReleaseInstance();
        ProtoStoreFaults::TearDown();
        engine::settings::Close();
    }
    // A new server, nothing kept from an earlier run.
    void FreshAppleServer() {
        FreshServer([this](const testkit::PaymentServer::Receipt& r) { return hehe.Verify(r); });
        NetHelper::SetDeviceType(DeviceType::ApplePhone);
        for (const Apple::LocalData::Entry& kept : Apple::LocalData::Pending())
            Apple::LocalData::Erase(kept.order);
    }
    // A fresh Apple store with product 14; its construction commits what is kept.
    Apple::Store& AppleStore() {
        Apple::Store::ReleaseInstance();
        Apple::Store& store = Apple::Store::ShareInstance();
        store.Initialize({{14, "com.example.gems100", ProductType::Consumable}}, nullptr, nullptr);
        Frames(4);
        EXPECT_EQ(store.AllProducts().size(), 1u);
        return store;
    }
    // Each charge of the library's stand-in credited, and nothing else.
    Strings Charged() const {
        Strings out;
        for (const auto& c : hehe.Charges())
            out.push_back(c.transaction);
        return out;
    }
    Strings CreditedPurchases() const {
        Strings out;
        for (const std::string& number : server->Credits())
            out.push_back(server->CreditedAs(number));
        return out;
    }

    testkit::AppleStoreLibrary hehe;
};

// A paid purchase succeeds at once and its receipt is kept until the server acknowledged its own order; a
// receipt the server declines stays kept, and the binding's next construction commits it again.
TEST_F(ProtoAppleStore, APaidReceiptIsKeptUntilItsOwnOrderIsAcknowledged) {
    struct Case {
        const char* what;
        std::optional<Fault> fault;
        int32_t value;
        int count;
        bool keptAfterThePurchase;
        bool keptInTheEnd;
    };
    const Case cases[] = {
        {"paid", std::nullopt, 0, 1, false, false},
        {"receipt declined", Fault::DeclineReceipt, 3, 1, true, false},
        {"receipt declined at every commit", Fault::DeclineReceipt, 3, 100, true, true},
        {"acknowledgement dropped", Fault::DropReply, 0, 1, true, false},
        {"acknowledgement twice", Fault::DuplicateReply, 0, 1, false, false},
        {"acknowledgement late", Fault::DelayReply, 6, 1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FreshAppleServer();
        Apple::Store& store = AppleStore();
        const size_t chargesBefore = hehe.Charges().size();
        paymenttest::ProbeArm arm;
        std::vector<std::optional<TypedCode>> heard;  // none: success
        store.InitiatePurchase(
            14, [&heard] { heard.emplace_back(); },
            [&heard](TypedCode code, const std::string&) { heard.emplace_back(code); });
        ASSERT_EQ(server->Received().back().id, Payment::msg_GetOrderID);
        Frames(1);  // the order
        if (c.fault) server->Inject(*c.fault, c.value, c.count);
        Frames(12);
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_EQ(heard[0], std::nullopt) << "paid: a success at once";
        EXPECT_EQ(hehe.Charges().size(), chargesBefore + 1);
        EXPECT_EQ(Apple::LocalData::Pending().size(), c.keptAfterThePurchase ? 1u : 0u);

        AppleStore();  // the recovery: the next construction commits what is kept
        Frames(12);
        EXPECT_EQ(Apple::LocalData::Pending().size(), c.keptInTheEnd ? 1u : 0u);
        EXPECT_EQ(std::count(arm.Hits().begin(), arm.Hits().end(), "apple.receipt.erased"),
                  c.keptInTheEnd ? 0 : 1);
        EXPECT_EQ(heard.size(), 1u);
        const Strings charged = {Charged().back()};
        EXPECT_EQ(CreditedPurchases(), c.keptInTheEnd ? Strings{} : charged);
        EXPECT_EQ(server->Rejections(), 0u);
        EXPECT_EQ(server->CheckInvariants(), Strings{});
    }

    // A refused order charges nothing and fails once.
    FreshAppleServer();
    Apple::Store& store = AppleStore();
    const size_t charges = hehe.Charges().size();
    server->Inject(Fault::RefuseOrder, 95);
    std::vector<TypedCode> failed;
    store.InitiatePurchase(
        14, [] { ADD_FAILURE() << "a refused order succeeded"; },
        [&failed](TypedCode code, const std::string&) { failed.push_back(code); });
    Frames(8);
    EXPECT_EQ(failed,
              std::vector<TypedCode>{Apple::ToTypedCode(Apple::ResultCode::CODE_ERROR_GETORDER_FAILED)});
    EXPECT_EQ(hehe.Charges().size(), charges);
}

}  // namespace
