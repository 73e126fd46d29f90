// The Google Play store binding against the desktop stand-in of the Java billing class, with a recording
// payment transport behind the real order broker: the products and their prices, the purchase road and every
// way a purchase ends (once, told as what it ends), and the commit state that consumes a purchase only after
// the server acknowledged the commit of that very order, whatever stops, resets and errors come between.
#include "payment/googleplay/Store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Player.h"
#include "engine/device/Device.h"
#include "engine/io/Files.h"
#include "engine/text/Format.h"
#include "engine/text/Json.h"
#include "framework/Secrets.h"
#include "framework/sdk/cryptography/Des.h"
#include "payment/googleplay/CallbackObject.h"
#include "payment/googleplay/ConsumeAll.h"
#include "payment/java/StoreClasses.h"
#include "payment/public/Define.h"
#include "payment/public/NetHelper.h"
#include "testkit/FakeJava.h"
#include "testkit/ShippedSettings.h"
#include "testkit/TempFolder.h"
#include "testkit/payment/ProbeArm.h"

namespace {

using namespace KVPublic::Purchasing;
using namespace KVPublic::Purchasing::GooglePlay;
using namespace KVPublic::Purchasing::Public;
using engine::Json;
using Strings = std::vector<std::string>;
using Buy = desktop::StoreScript::Buy;

constexpr double kDt = 1.0 / 64;
const std::string kKey(392, 'K');
// The order number "20190101000123" as the server sends it, and as the binding hands it to the store.
constexpr const char* kServerOrder = "701AC5BA9C20F6234E1E88895D1CE487";
constexpr const char* kStoreOrder = "F373D1FABACBD5A8CC59F9A391B30E65";

// What the broker sent, in order.
class RecordingTransport : public PubInterface {
public:
    Strings orders;  // "<store> <product> <dict>"
    struct Receipt {
        int32_t store;
        std::string receipt, order;
    };
    std::vector<Receipt> receipts;

    std::optional<BrokerError> C2SGetOrder(int32_t store, int32_t product, const Dict& dict) override {
        std::string line = engine::text::Format("{0} {1}", store, product);
        for (const auto& [k, v] : dict)
            line += " " + k + "=" +
                    (std::holds_alternative<int32_t>(v) ? std::to_string(std::get<int32_t>(v))
                                                        : std::get<std::string>(v));
        orders.push_back(line);
        return std::nullopt;
    }
    bool C2SSendPayResult(int32_t store, const std::string& receipt, const std::string& order) override {
        receipts.push_back({store, receipt, order});
        return true;
    }
    void C2SSendFailedLog(int32_t, const std::string&, int32_t, const std::string&) override {}
    void Release() override {}
};

// Every listener call as one line.
class RecordingListener : public Listener {
public:
    Strings got;
    void OnInitializeSucceed() override { got.push_back("InitializeSucceed"); }
    void OnInitProductSucceed(const std::vector<Product>& products) override {
        std::string line = "Products";
        for (const Product& p : products)
            line += engine::text::Format(" {0}:{1}:{2}:{3}:{4}:{5}:{6}", p.KVProductID, p.ProductID,
                                         p.Price.Text(), p.PriceString, p.ISOCurrencyCode, p.Title,
                                         p.Description);
        got.push_back(line);
    }
    void OnPurchaseSucceed(int32_t id) override { got.push_back("PurchaseSucceed " + std::to_string(id)); }
    void OnConsumeSucceed() override { got.push_back("ConsumeSucceed"); }
    void OnResultCode(TypedCode code, ResultOf of) override {
        const char* what = of == ResultOf::Purchase ? "Purchase" : of == ResultOf::Refused ? "Refused" : "Store";
        got.push_back(engine::text::Format("Result {0}:{1} {2}", TypeName(code.type), code.value, what));
    }
};

std::string GoogleResult(int32_t value, const char* of) {
    return engine::text::Format("Result KVPublic.Purchasing.GooglePlay.ResultCode:{0} {1}", value, of);
}

class GooglePlayStore : public ::testing::Test {
protected:
    void SetUp() override {
        engine::ResetDevice(dir.path());
        engine::files::CreateFolder(engine::Device().persistentDataPath);
        VAvivozozo::Secrets::FilePath(testkit::ShippedSettingsFile());
        desktop::ResetStoreScript();
        desktop::Stores().skus = {{"coins_100", "100 Coins", "US$30.00", "USD", "A bag of coins", 30000000},
                                  {"gem_5", "5 Gems", "US$4.99", "USD", "Gems", 4990000}};
        NetHelper::Release();
        NetHelper::SetNetObj(&transport);
        NetHelper::SetDeviceType(DeviceType::AndroidPhone);
        player.Boot();
        player.Step(kDt);
    }
    void TearDown() override {
        store.reset();
        player.Step(kDt);
        NetHelper::Release();
        NetHelper::SetNetObj(nullptr);
        desktop::ResetStoreScript();
        engine::ResetDevice();
    }

    // Steps `frames` frames and returns the listener's calls made meanwhile.
    Strings Calls(int frames = 3) {
        for (int i = 0; i < frames; ++i)
            player.Step(kDt);
        Strings out;
        out.swap(listener.got);
        return out;
    }
    // A connected store holding the products 12 (coins_100, 30) and 13 (gem_5, 4.99).
    void Connected() {
        store = std::make_unique<Store>(kKey, &listener);
        EXPECT_EQ(Calls(), Strings{"InitializeSucceed"});
        store->Initialize({{12, "coins_100"}, {13, "gem_5"}});
        EXPECT_EQ(Calls().size(), 1u);
    }
    static Json StoreState() { return Json::parse(engine::files::ReadAllText(desktop::GoogleStoreFile())); }
    static Strings Owned() {
        Strings out;
        if (!engine::files::FileExists(desktop::GoogleStoreFile())) return out;
        const Json state = StoreState();
        for (const Json& o : state["owned"])
            out.push_back(o["token"].get<std::string>());
        return out;
    }
    static Strings Consumed() {
        Strings out;
        const Json state = StoreState();
        for (const Json& c : state["consumed"])
            out.push_back(c["token"].get<std::string>());
        return out;
    }
    // Owned purchases the store already holds when the binding connects.
    static void OwnedAtStart(const std::vector<QueryItem>& items) {
        Json owned = Json::array();
        for (const QueryItem& i : items)
            owned.push_back(Json{{"sku", i.sku}, {"order", i.order}, {"token", i.token}, {"receipt", i.receipt}});
        engine::files::WriteAllText(desktop::GoogleStoreFile(),
                                    Json{{"owned", owned}, {"charges", owned}}.dump());
    }
    static std::string Plain(const RecordingTransport::Receipt& r) {
        return KVPublic::Cryptography::Des::Decrypt(r.receipt, Define::ENC_STR());
    }

    testkit::TempFolder dir;
    testkit::JavaBridgeScope bridge;
    engine::log::Capture log;
    engine::Player player;
    RecordingTransport transport;
    RecordingListener listener;
    std::unique_ptr<Store> store;
};

TEST_F(GooglePlayStore, DetailsBecomeProductsWithTheStoresPricesAccumulatedOverBatches) {
    desktop::Stores().skus.push_back({"zero", "Zero", "US$1.00", "USD", "", 1000000});
    desktop::Stores().skus.push_back({"twice", "Twice", "NT$33", "TWD", "", 33000000});
    desktop::Stores().skus.push_back({"negative", "Neg", "US$-1", "USD", "", -1});
    store = std::make_unique<Store>(kKey, &listener);
    EXPECT_FALSE(store->IsInitFinished());
    EXPECT_EQ(Calls(), Strings{"InitializeSucceed"});
    EXPECT_TRUE(store->IsInitFinished());

    // The sku named by two lines takes the later line's id (and, answered twice, gives two products); id 0
    // never names a product; a detail whose price is not a price is left out; the batch still answers once.
    store->Initialize({{12, "coins_100"},
                       {0, "zero"},
                       {14, "twice"},
                       {15, "twice"},
                       {16, "negative"},
                       {17, "unknown"}});
    const std::string first =
        "Products 12:coins_100:30:US$30.00:USD:100 Coins:A bag of coins 15:twice:33:NT$33:TWD:Twice: "
        "15:twice:33:NT$33:TWD:Twice:";
    EXPECT_EQ(Calls(), Strings{first});
    EXPECT_TRUE(log.Contains("OnGetSkuDetailsSucceed but not find the productID(0) in InitProducts"));
    EXPECT_TRUE(log.Contains("sku=negative skipped"));
    EXPECT_TRUE(log.Contains("detail: sku=coins_100, title=100 Coins, priceString=US$30.00, Des=A bag of coins, "
                             "currencyCode=USD"));

    // A batch whose skus the store does not know gives the earlier products again; an empty batch still asks.
    store->Initialize({{20, "missing"}});
    EXPECT_EQ(Calls(), Strings{first});
    store->Initialize({});
    EXPECT_EQ(Calls(), Strings{first});
    store->Initialize({{13, "gem_5"}});
    EXPECT_EQ(Calls(), Strings{first + " 13:gem_5:4.99:US$4.99:USD:5 Gems:Gems"});
    engine::PostEngineMessage(CallbackObject::kObjectName, "OnGetSkuDetailsSucceed",
                              R"({"list":[{"sku":"gem_5","price_amount_micros":"4.99"}]})");
    EXPECT_EQ(Calls(), Strings{first + " 13:gem_5:4.99:US$4.99:USD:5 Gems:Gems"});
    EXPECT_EQ(store->InitProducts().size(), 8u);

    desktop::Stores().detailsError = -1;
    store->Initialize({{21, "coins_100"}});
    EXPECT_EQ(Calls(), Strings{GoogleResult(5999, "Store")});
    store->ClearCacheProduct();
    EXPECT_TRUE(store->InitProducts().empty());
    EXPECT_TRUE(store->AllProducts().empty());
}

TEST_F(GooglePlayStore, AStoreThatDidNotConnectRefusesEverything) {
    desktop::Stores().initError = -2;
    store = std::make_unique<Store>(kKey, &listener);
    EXPECT_EQ(Calls(), Strings{GoogleResult(1002, "Store")});
    EXPECT_FALSE(store->IsInitFinished());
    EXPECT_TRUE(log.Contains("OnInitError: code=CODE_ERROR_INIT_V3_NOT_SUPPORT"));

    store->Initialize({{12, "coins_100"}});
    store->InitiatePurchase(12);
    EXPECT_EQ(listener.got, Strings{GoogleResult(4001, "Refused")});  // inside the call
    listener.got.clear();
    bool called = false;
    store->InitiateConsumeAll([&](bool, TypedCode) { called = true; });
    EXPECT_EQ(Calls(), Strings{});
    EXPECT_FALSE(called);
    EXPECT_TRUE(store->InitProducts().empty());
    EXPECT_TRUE(transport.orders.empty());
    EXPECT_TRUE(log.Contains("Initialize in failed!!!"));
}

TEST_F(GooglePlayStore, APurchaseBuysUnderTheServersOrderAndReportsTheGameProduct) {
    Connected();
    paymenttest::ProbeArm arm;
    store->InitiatePurchase(12);
    EXPECT_EQ(transport.orders, Strings{"5 12 platform=3 currency=USD price=30.00"});
    NetHelper::OnS2CGetOrderSucceed(5, kServerOrder, {});
    // The stand-in charged the sku under the order id the broker turned into the bindings' cipher.
    const Json charges = StoreState()["charges"];
    ASSERT_EQ(charges.size(), 1u);
    EXPECT_EQ(charges[0]["sku"], "coins_100");
    EXPECT_EQ(charges[0]["order"], kStoreOrder);
    EXPECT_EQ(arm.Hits(), Strings{"google.buy.called"});
    EXPECT_EQ(Calls(), Strings{"PurchaseSucceed 12"});
    // Nothing of the purchase is committed or consumed by the buy itself.
    EXPECT_TRUE(transport.receipts.empty());
    EXPECT_EQ(Owned(), Strings{"tok-1"});
}

TEST_F(GooglePlayStore, EveryWayAPurchaseEndsGivesOneOutcome) {
    Connected();
    struct Case {
        const char* name;
        desktop::StoreScript::BuyStep step;
        Strings calls;
        bool queriesAtOnce = false;
    };
    const std::vector<Case> cases = {
        {"succeed", {Buy::Succeed}, {"PurchaseSucceed 12"}},
        {"answered twice", {Buy::DoubleAnswer}, {"PurchaseSucceed 12"}},
        {"cancelled", {Buy::Cancel}, {GoogleResult(4009, "Purchase")}},
        {"refunded", {Buy::Error, -8}, {GoogleResult(4008, "Purchase")}},
        {"odd error", {Buy::Error, -9}, {GoogleResult(4999, "Purchase")}},
        {"window closed", {Buy::Close, 1}, {GoogleResult(4009, "Purchase")}},
        {"another sku bought", {Buy::OtherSku, 0, "gem_5"}, {GoogleResult(4999, "Purchase")}, true},
        {"owned already", {Buy::Error, -5}, {GoogleResult(4005, "Purchase")}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::files::DeleteFile(desktop::GoogleStoreFile());
        transport.receipts.clear();
        desktop::Stores().buys = {c.step};
        paymenttest::ProbeArm arm;
        store->InitiatePurchase(12);
        NetHelper::OnS2CGetOrderSucceed(5, kServerOrder, {});
        EXPECT_EQ(Calls(), c.calls);
        // Over: the next purchase is taken at once.
        store->InitiatePurchase(13);
        EXPECT_EQ(listener.got, Strings{});
        store->ResetPurchase();
        NetHelper::OnS2CGetOrderSucceed(5, kServerOrder, {});
        // A paid purchase the game was not told of, or one in the way, is committed now, not at the next reset.
        const bool queried = std::count(arm.Hits().begin(), arm.Hits().end(), "google.queryAll.called") > 0;
        EXPECT_EQ(queried, c.queriesAtOnce);
        EXPECT_EQ(transport.receipts.size(), c.step.mode == Buy::OtherSku ? 1u : 0u);
        EXPECT_EQ(Calls(), Strings{});
    }

    // A window closed with another code ends nothing; the purchase waits on.
    desktop::Stores().buys = {{Buy::Close, 0}};
    store->InitiatePurchase(12);
    NetHelper::OnS2CGetOrderSucceed(5, kServerOrder, {});
    EXPECT_EQ(Calls(), Strings{});
    store->InitiatePurchase(13);
    EXPECT_EQ(listener.got, Strings{GoogleResult(4003, "Refused")});
    listener.got.clear();
    engine::PostEngineMessage(CallbackObject::kObjectName, "OnBuyCanceled", "");
    EXPECT_EQ(Calls(), Strings{GoogleResult(4009, "Purchase")});
    // Buy answers while no purchase runs are dropped.
    engine::PostEngineMessage(CallbackObject::kObjectName, "OnBuySucceed", R"({"sku":"coins_100"})");
    engine::PostEngineMessage(CallbackObject::kObjectName, "OnBuyError", R"({"code":-1})");
    EXPECT_EQ(Calls(), Strings{});
}

TEST_F(GooglePlayStore, OrderFailuresEndThePurchaseAndALateOrderOpensNothing) {
    Connected();
    struct Case {
        const char* name;
        int32_t store, code;
    };
    // The server's refusal, one naming another store (still the answer to this request), and the broker's own
    // failure: each ends the purchase with the order failure.
    for (const Case& c : {Case{"refused", 5, 100}, Case{"other store", 7, 1}}) {
        SCOPED_TRACE(c.name);
        store->InitiatePurchase(12);
        NetHelper::OnS2CGetOrderFailed(c.store, c.code);
        EXPECT_EQ(listener.got, Strings{GoogleResult(4103, "Purchase")});
        listener.got.clear();
    }
    store->InitiatePurchase(12);
    NetHelper::OnS2CGetOrderSucceed(5, "not hex", {});
    EXPECT_EQ(listener.got, Strings{GoogleResult(4103, "Purchase")});
    listener.got.clear();

    // A reset purchase's order answer reaches no later purchase: product 13 is bought under its own order.
    store->InitiatePurchase(12);
    store->ResetPurchase();
    store->InitiatePurchase(13);
    EXPECT_EQ(transport.orders.size(), 4u);  // 13's request waits behind 12's, still on the wire
    NetHelper::OnS2CGetOrderSucceed(5, kServerOrder, {});
    EXPECT_FALSE(engine::files::FileExists(desktop::GoogleStoreFile()));  // no buy
    ASSERT_EQ(transport.orders.size(), 5u);
    EXPECT_EQ(transport.orders.back(), "5 13 platform=3 currency=USD price=4.99");
    NetHelper::OnS2CGetOrderSucceed(5, KVPublic::Cryptography::Des::Encrypt("20190101000124", Define::DEC_STR()),
                                    {});
    EXPECT_EQ(Calls(), Strings{"PurchaseSucceed 13"});
    ASSERT_EQ(StoreState()["charges"].size(), 1u);
    EXPECT_EQ(StoreState()["charges"][0]["sku"], "gem_5");

    // Refused inside the call: an unknown product, after a running commit run was stopped first.
    store->InitiateConsumeAll({});
    store->InitiatePurchase(99);
    EXPECT_EQ(listener.got, Strings{GoogleResult(4002, "Refused")});
    listener.got.clear();
    EXPECT_EQ(Calls(), Strings{});
    EXPECT_TRUE(transport.receipts.empty());  // the stopped run's owned list was dropped
    EXPECT_TRUE(log.Contains("invalid productID=99,Invoke Initialize first"));
}

TEST_F(GooglePlayStore, APurchaseIsConsumedOnlyAfterTheServerAcknowledgedItsOwnOrder) {
    OwnedAtStart({{"coins_100", "OA", "tok-1", "receipt P"},
                  {"gem_5", "OE", "tok-2", ""},
                  {"coins_100", "OQ", "tok-3", "receipt Q"}});
    paymenttest::ProbeArm arm;
    Connected();  // the connection's own run commits what is owned
    ASSERT_EQ(transport.receipts.size(), 2u);  // the item without a receipt is skipped, the next one still sent
    EXPECT_EQ(transport.receipts[0].order, "OA");
    EXPECT_EQ(Plain(transport.receipts[0]), "receipt P");
    EXPECT_EQ(transport.receipts[1].order, "OQ");
    EXPECT_EQ(Plain(transport.receipts[1]), "receipt Q");
    EXPECT_TRUE(log.Contains("has an empty receipt: not committed"));

    // A new run and a purchase that stops it come before the acknowledgements: neither changes what is owed.
    store->InitiateConsumeAll({});
    store->InitiatePurchase(12);
    NetHelper::OnS2CGetReply(5, "OA");
    Calls();
    EXPECT_EQ(Consumed(), Strings{"tok-1"});
    // Repeated, for another store, for an order nobody committed: nothing is consumed.
    NetHelper::OnS2CGetReply(5, "OA");
    NetHelper::OnS2CGetReply(7, "OQ");
    NetHelper::OnS2CGetReply(5, "B9");
    NetHelper::OnS2CGetReply(5, "");
    Calls();
    EXPECT_EQ(Consumed(), Strings{"tok-1"});
    NetHelper::OnS2CGetReply(5, "OQ");
    Calls();
    EXPECT_EQ(Consumed(), (Strings{"tok-1", "tok-3"}));
    EXPECT_EQ(Owned(), Strings{"tok-2"});
    EXPECT_TRUE(store->ConsumeHandle().Commits().empty());
    const Strings wanted = {"google.queryAll.called", "google.queryAll.called", "pay.ack.received",
                            "google.consume.called", "pay.ack.received", "pay.ack.received", "pay.ack.received",
                            "pay.ack.received", "pay.ack.received", "google.consume.called"};
    EXPECT_EQ(arm.Hits(), wanted);
}

TEST_F(GooglePlayStore, AnAcknowledgedPurchaseTheStoreDidNotConsumeIsConsumedWithTheNextList) {
    OwnedAtStart({{"coins_100", "OA", "tok-1", "receipt P"}});
    Connected();
    ASSERT_EQ(transport.receipts.size(), 1u);
    desktop::Stores().consumeError = -3;
    NetHelper::OnS2CGetReply(5, "OA");
    Calls();
    EXPECT_EQ(Owned(), Strings{"tok-1"});
    ASSERT_EQ(store->ConsumeHandle().Commits().size(), 1u);
    EXPECT_TRUE(store->ConsumeHandle().Commits()[0].acked);

    desktop::Stores().consumeError.reset();
    store->InitiateConsumeAll({});
    Calls();
    EXPECT_EQ(Owned(), Strings{});
    EXPECT_EQ(transport.receipts.size(), 1u);  // consumed, not committed again
    // Not yet acknowledged: committed again at every run (the server credits an order once).
    OwnedAtStart({{"gem_5", "OB", "tok-9", "receipt B"}});
    store->InitiateConsumeAll({});
    Calls();
    store->InitiateConsumeAll({});
    Calls();
    EXPECT_EQ(transport.receipts.size(), 3u);
    EXPECT_EQ(Owned(), Strings{"tok-9"});
}

TEST_F(GooglePlayStore, ARunsCallbackHearsAnEmptyListAndAQueryFailure) {
    Connected();
    std::vector<std::pair<bool, TypedCode>> heard;
    auto callback = [&](bool ok, TypedCode code) { heard.emplace_back(ok, code); };
    store->InitiateConsumeAll(callback);
    store->InitiateConsumeAll(callback);  // one run at a time
    Calls();
    desktop::Stores().queryError = -3;
    store->InitiateConsumeAll(callback);
    Calls();
    using P = std::pair<bool, TypedCode>;
    EXPECT_EQ(heard, (std::vector<P>{{true, {CodeType::PlainInt, 0}}, {false, {CodeType::GoogleResultCode, 2003}}}));
    EXPECT_TRUE(log.Contains("InitiateConsumeAll Error: Consuming now,please wait"));

    store->InitiatePurchase(12);
    store->InitiateConsumeAll(callback);
    EXPECT_TRUE(log.Contains("InitiateConsumeAll Error: Purchasing now,please wait"));
    store->ResetPurchase();
}

}  // namespace
