// The WeChat Pay channel on the payment transport over an in-process game connection, with the desktop
// WeChat Java class: the order request and the worked order reply of command 209 byte for byte, the payment
// request Java is handed, every Java answer as the caller hears it (the unreadable ones never as a success),
// the order replies that never reach Java, the refusals, and the purchases that end before their answers.
#include "payment/wxpay/Store.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/io/Files.h"
#include "engine/java/ClassDef.h"
#include "engine/java/DesktopClasses.h"
#include "engine/text/Json.h"
#include "framework/Secrets.h"
#include "framework/sdk/cryptography/Des.h"
#include "payment/java/StoreClasses.h"
#include "payment/public/Define.h"
#include "payment/public/ErrorPrompt.h"
#include "payment/public/NetHelper.h"
#include "testkit/FakeJava.h"
#include "testkit/ShippedSettings.h"
#include "testkit/accounts/FakeGameNet.h"
#include "testkit/framework/PubInterfaceFixture.h"
#include "testkit/payment/PaymentTransport.h"
#include "testkit/payment/WireBytes.h"

namespace {

using engine::ToBytes;
using paymenttest::Cat;
using namespace KVPublic::Purchasing;
using namespace KVPublic::Purchasing::Public;
using desktop::StoreScript;
using engine::Bytes;
using paymenttest::WireBytes;
using WxPay::Code;
using WxPay::Store;
using WxPay::Typed;
using W = StoreScript::WxAnswer;
using Entries = std::vector<std::pair<std::string, std::string>>;

// The desktop class and the call log are looked up under this name, and the error test registers
// its own failing class under it as well.
constexpr const char* kWxClass = "com.kovalt.wxpay.WXActivity";
// "wxpartner01" DES-encrypted under the shipped order key, as OpenSSL's command-line tool computes it
// (des-ecb, PKCS#7 padding, upper-case hexadecimal).
constexpr const char* kPartnerCipher = "D6A5BB698D964332263B819D4C9E395A";

// Reply 10 of order "A1" for store 8: Stamp "1700000000", PrepayID "wx201", Sign "SIG", Nonce "N1", the
// partner cipher (or `partner`), WXAppID "wxapp".
Bytes WorkedReply(std::string_view partner = kPartnerCipher) {
    // Each text stands behind a one-byte length: 0A for the ten characters of Stamp, 05 for
    // "wx201", 02 before 41 31 for the order "A1". The partner's length is computed from the
    // argument and cast to one byte, so a partner of more than 255 characters would give a wrong
    // length.
    return Cat({WireBytes("0D 0A 08 02 41 31 00 00 00 00 0A"), ToBytes("1700000000"), WireBytes("05"),
                ToBytes("wx201"), WireBytes("03"), ToBytes("SIG"), WireBytes("02"), ToBytes("N1"),
                Bytes{static_cast<uint8_t>(partner.size())}, ToBytes(partner), WireBytes("05"),
                ToBytes("wxapp"), WireBytes("00")});
}

// The order of the entries counts, because the tables are compared as vectors and a later test
// reads AppID at index 5. Partner is the decrypted cipher, AppID is the id given to
// InitiatePurchase, and the reply's PrepayID goes out under the key PrePayID.
const Entries kWorkedRequest = {
    {"Stamp", "1700000000"},    {"PrePayID", "wx201"},     {"Sign", "SIG"},          {"Nonce", "N1"},
    {"Partner", "wxpartner01"}, {"AppID", "wxapp-client"}, {"Package", "Sign=WXPay"}};

// A reply dictionary as the transport hands it to the broker, all nine keys present.
Dict GoodReply() {
    return {{"Msg", std::string()},
            {"AliPay", std::string()},
            {"Stamp", std::string("1700000000")},
            {"PrepayID", std::string("wx201")},
            {"Sign", std::string("SIG")},
            {"Nonce", std::string("N1")},
            {"WXPartner", std::string(kPartnerCipher)},
            {"WXAppID", std::string("wxapp")},
            {"MyCardAutoCode", std::string()}};
}
// The dictionary is taken by value, so the caller's copy stays as it was. A value replaces the
// entry and nullopt removes it; a key that is not present is not added, and the dictionary comes
// back unchanged.
Dict With(Dict dict, const std::string& key, std::optional<DictValue> value) {
    for (auto it = dict.begin(); it != dict.end(); ++it)
        if (it->first == key) {
            if (value)
                it->second = *value;
            else
                dict.erase(it);
            // Leaving the loop here is required after the erase, since the erased iterator may not
            // be advanced.
            break;
        }
    return dict;
}

// Records what a purchase callback hears, in order. The callback holds a pointer to this object,
// so the object must neither move nor go away while a store can still call it.
struct Answers {
    std::vector<std::pair<TypedCode, std::string>> calls;
    Store::Callback Callback() {
        return [this](TypedCode code, const std::string& text) { calls.emplace_back(code, text); };
    }
};
using Heard = std::vector<std::pair<TypedCode, std::string>>;

// Tests run the store against two ends they control: the in-process connection `net`, which
// carries the orders, and the scripted desktop Java class, which answers the payments. An order
// reply takes effect at once, while Java answers need player frames to arrive.
class WxPayStoreTest : public nettest::NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        VAvivozozo::Secrets::FilePath(testkit::ShippedSettingsFile());
        engine::files::CreateFolder(engine::Device().persistentDataPath);
        // The script is global state, so it is reset here and again in TearDown; steps left by one
        // test would otherwise answer the purchases of the next.
        desktop::ResetStoreScript();
        transport = std::make_unique<paymenttest::PaymentTransport>(net);
    }
    void TearDown() override {
        // The transport goes first, in the reverse order of SetUp, while the connection and the
        // base fixture it was built on still exist.
        transport.reset();
        desktop::ResetStoreScript();
        NetTest::TearDown();
    }
    // Takes the whole way from bytes through the transport's decoding. Pump delivers the packet
    // before it returns, so the caller can check the outcome without stepping a frame. Order below
    // skips the decoding and calls NetHelper directly.
    void Reply(const Bytes& bytes) {
        net->Push(bytes);
        net->Pump();
    }
    // A step of 1/64 second is exact in binary floating point, so repeated steps add up without
    // rounding error.
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            player.Step(1.0 / 64);
    }
    // The order of the purchase in progress answered with `reply` (store 8, order "A1").
    static void Order(const Dict& reply = GoodReply()) { NetHelper::OnS2CGetOrderSucceed(8, "A1", reply); }
    // The tables initiatePay was handed, oldest first.
    static std::vector<Entries> Handed() {
        // The call log covers the whole test, not just the latest purchase, so the result grows
        // with each payment that reaches Java. Tests with several purchases have to count from the
        // start.
        std::vector<Entries> out;
        for (const auto& call : engine::java::CallLog(kWxClass))
            if (call.member == "initiatePay") out.push_back(call.args.at(0).Table());
        return out;
    }

    testkit::JavaBridgeScope bridge;
    std::shared_ptr<testkit::FakeGameNet> net = std::make_shared<testkit::FakeGameNet>();
    std::unique_ptr<paymenttest::PaymentTransport> transport;
};

TEST_F(WxPayStoreTest, TheWorkedOrderReplyHandsJavaTheSevenEntriesAndAPaidAnswerSucceeds) {
    // Ties the constant to the code: our own encryption has to give the same text as the
    // independent tool, otherwise the decrypted partner below would prove nothing.
    EXPECT_EQ(KVPublic::Cryptography::Des::Encrypt("wxpartner01", Define::DEC_STR()), kPartnerCipher);
    EXPECT_EQ(WorkedReply().size(), 74u);

    Store store;
    Answers out;
    bool chargedFirst = false;
    // A lambda of its own is used in place of Answers because the charge file must be read at the
    // very moment of the success callback. Read after the frames, it would hold the charge
    // whichever came first.
    store.InitiatePurchase(12, "wxapp-client", [&](TypedCode code, const std::string& text) {
        out.calls.emplace_back(code, text);
        if (code == Typed(Code::Succeed)) {
            const auto state = engine::json::Parse(engine::files::ReadAllText(desktop::WxPayStoreFile()));
            chargedFirst = state["charges"].size() == 1;
        }
    });
    // This has to be an ASSERT, since the next line indexes the first packet.
    ASSERT_EQ(net->SentPackets().size(), 1u);
    // In these bytes 08 is the store and 0C is product 12; the last four are the text "APP" behind
    // its length 3.
    EXPECT_EQ(net->SentPackets()[0].bytes, WireBytes("0D 06 08 0C 00 03 00 00 03 41 50 50"));
    EXPECT_TRUE(store.PurchaseInProgress());

    Reply(WorkedReply());
    EXPECT_EQ(Handed(), std::vector<Entries>{kWorkedRequest}) << "the reply's WXAppID is not used";
    std::vector<std::string> calls;
    for (const auto& call : engine::java::CallLog(kWxClass))
        calls.push_back(call.member);
    // The listener must be set before the payment starts, or the answers would have nowhere to go.
    // Comparing the full list also shows that one purchase makes no further calls.
    EXPECT_EQ(calls, (std::vector<std::string>{"getInstance", "setListener", "initiatePay"}));
    // These are the receiver and method names under which Java's answers come back; the next test
    // posts its own texts to the same pair.
    EXPECT_EQ(
        engine::java::CallLog(kWxClass)[1].args,
        (std::vector<engine::java::Value>{std::string("WxPay_NativeMessage"), std::string("OnGetMessage")}));

    // The opening notice and the final answer arrive on different frames: after two frames the
    // notice alone has been heard, after four both have. The notice carries an empty msg, which
    // the caller hears as "null".
    Frames(2);
    EXPECT_EQ(out.calls, (Heard{{Typed(Code::OpenSDK), "null"}}));
    EXPECT_TRUE(store.PurchaseInProgress()) << "WeChat is open, the final answer follows";
    Frames(2);
    EXPECT_EQ(out.calls, (Heard{{Typed(Code::OpenSDK), "null"}, {Typed(Code::Succeed), "ok"}}));
    EXPECT_TRUE(chargedFirst) << "the money was taken before the success was told";
    EXPECT_FALSE(store.PurchaseInProgress());
    // The final code also lets go of the callback, so what the caller captured is not kept past
    // the purchase.
    EXPECT_FALSE(store.CallFunc);

    // Order and payment values are logged by length only: "A1" as 2, "wxpartner01" as 11,
    // "Sign=WXPay" as 10. The Java answer itself is logged in full.
    for (const char* line : {"SetCallBack=function", "InitiatePurchase", "To GetOrder:productID=12",
                             "GetOrderSucceed OrderID=<len=2>", "dict key=Partner, value=<len=11>",
                             "dict key=Sign, value=<len=3>", "dict key=Package, value=<len=10>",
                             "Native initiatePay", "getStr={\"code\":10000,\"msg\":\"\"}",
                             "code=10000, msg=", "OnPurchaseResult errorCode=10000, errorMsg=null",
                             "OnPurchaseResult errorCode=0, errorMsg=ok"})
        EXPECT_TRUE(log.Contains(line)) << line;
    EXPECT_FALSE(log.Contains("wxpartner01")) << "the partner id is never logged";
    EXPECT_FALSE(log.Contains(kPartnerCipher));
}

// Each row: the stand-in's script for the purchase, and a text posted to the receiver besides (none: only the
// stand-in answers). An answer without a code, or not readable, ends the purchase as a failure.
TEST_F(WxPayStoreTest, EveryJavaAnswerReachesTheCallerAndOnlyAFinalOneEndsThePurchase) {
    struct Case {
        StoreScript::WxPayStep step;
        const char* posted;
        Heard heard;
        bool ended;
    };
    const auto open = std::make_pair(Typed(Code::OpenSDK), std::string("null"));
    // The last field set to false suppresses the opening notice, so a silent step leaves the
    // posted text as the sole answer of its row.
    const StoreScript::WxPayStep silent{W::Nothing, 0, "", false};
    // The rows keep two failures apart. An object without a code keeps its msg, so "paid?" is
    // heard with Error_SDKError. A code of the wrong type makes the whole answer unreadable, so
    // the "ok" beside "zero" is dropped and "null" is heard. A code without a name, such as 7, is
    // passed on as it is and still ends the purchase.
    const Case cases[] = {
        {{W::Final, -2, "cancel"}, nullptr, {open, {Typed(Code::Error_SDKCancel), "cancel"}}, true},
        {{W::Final, -1, ""}, nullptr, {open, {Typed(Code::Error_SDKError), "null"}}, true},
        {{W::Final, 1, "old"}, nullptr, {open, {Typed(Code::Error_VersionLower), "old"}}, true},
        {{W::Final, 2, "bad"}, nullptr, {open, {Typed(Code::Error_Params), "bad"}}, true},
        {{W::Final, 7, "x"}, nullptr, {open, {Typed(7), "x"}}, true},
        {{W::EmptyObject}, nullptr, {open, {Typed(Code::Error_SDKError), "null"}}, true},
        {{W::Garbage}, nullptr, {open, {Typed(Code::Error_SDKError), "null"}}, true},
        {{W::Nothing}, nullptr, {open}, false},
        {{W::Paid, 0, "", false}, nullptr, {{Typed(Code::Succeed), "ok"}}, true},
        {{W::Nothing}, R"({"code":10000,"msg":""})", {open, open}, false},  // repeated: each passed on
        {silent, R"({"msg":"paid?"})", {{Typed(Code::Error_SDKError), "paid?"}}, true},
        {silent, R"({"code":"zero","msg":"ok"})", {{Typed(Code::Error_SDKError), "null"}}, true},
        {silent, R"([0])", {{Typed(Code::Error_SDKError), "null"}}, true},
        {silent, "", {{Typed(Code::Error_SDKError), "null"}}, true},
        {silent, R"({"code":0,"msg":null})", {{Typed(Code::Succeed), "null"}}, true},
        {silent, R"({"code":0,"msg":"ok","extra":1})", {{Typed(Code::Succeed), "ok"}}, true},
    };
    for (const Case& c : cases) {
        // Replaces the whole script, so a step left over from an earlier row cannot answer this
        // one.
        desktop::Stores().wxPays = {c.step};
        Store store;
        Answers out;
        store.InitiatePurchase(12, "wxapp-client", out.Callback());
        Order();
        // The test is for a null pointer, not for empty text: the row with "" does post an empty
        // answer and expects a failure from it.
        if (c.posted) engine::PostEngineMessage("WxPay_NativeMessage", "OnGetMessage", c.posted);
        Frames(4);
        const std::string row = c.posted ? c.posted : std::to_string(static_cast<int>(c.step.answer));
        EXPECT_EQ(out.calls, c.heard) << row << " " << c.step.code;
        EXPECT_EQ(store.PurchaseInProgress(), !c.ended) << row;
        // Some rows leave their purchase running. Clearing drops the callback before `out`, which
        // is declared after the store and therefore destroyed before it.
        store.Clear();
    }
    // None of the posted texts is 14 characters long, so this line belongs to an answer of the
    // desktop class. An unreadable answer is logged by its length, a readable one with its text.
    EXPECT_TRUE(log.Contains("WxPay answer not readable (length 14)"));
    EXPECT_TRUE(log.Contains("getStr={\"msg\":\"paid?\"}"));
}

TEST_F(WxPayStoreTest, AnOrderReplyLackingAParameterEndsWithMissOrderInfoAndNeverReachesJava) {
    struct Case {
        const char* what;
        Dict reply;
        const char* line;
    };
    // An absent key, an empty text and a value that is not text all count as not found. The
    // partner has a second way to fail: the last row is proper hexadecimal made by the same
    // Encrypt, so it gets as far as the decryption and fails there.
    const Case cases[] = {
        {"no Nonce", With(GoodReply(), "Nonce", std::nullopt), "Not Find [Nonce] In OrderInfo"},
        {"no Stamp", With(GoodReply(), "Stamp", std::nullopt), "Not Find [Stamp] In OrderInfo"},
        {"empty PrepayID", With(GoodReply(), "PrepayID", std::string()), "Not Find [PrepayID] In OrderInfo"},
        {"Sign a number", With(GoodReply(), "Sign", 5), "Not Find [Sign] In OrderInfo"},
        {"empty WXPartner", With(GoodReply(), "WXPartner", std::string()),
         "Not Find [WXPartner] In OrderInfo"},
        {"WXPartner not hexadecimal", With(GoodReply(), "WXPartner", std::string("NOT-HEX!")),
         "Decrypt [WXPartner] failed"},
        {"WXPartner under another key",
         With(GoodReply(), "WXPartner", KVPublic::Cryptography::Des::Encrypt("wxpartner01", "0badc0de")),
         "Decrypt [WXPartner] failed"},
    };
    for (const Case& c : cases) {
        // Rows share expected lines, such as the AppID one and the two failed decryptions, so each
        // must start with an empty log for its check to mean anything.
        log.Clear();
        Store store;
        Answers out;
        store.InitiatePurchase(12, "wxapp-client", out.Callback());
        Order(c.reply);
        EXPECT_EQ(out.calls, (Heard{{Typed(Code::Error_MissOrderInfo), "MissOrderInfo"}})) << c.what;
        EXPECT_FALSE(store.PurchaseInProgress()) << c.what;
        EXPECT_TRUE(log.Contains(c.line)) << c.what;
        // The table is logged even when a parameter is missing, which shows in the log what the
        // order did contain.
        EXPECT_TRUE(log.Contains("dict key=AppID, value=<len=12>")) << c.what;
    }
    // On command 209 every key is present: an empty partner from the server is missing too.
    Store store;
    Answers out;
    store.InitiatePurchase(12, "wxapp-client", out.Callback());
    // An empty partner leaves the length byte 00 and no text, so the packet has 74 - 32 = 42 bytes
    // and is still well formed.
    Reply(WorkedReply(""));
    EXPECT_EQ(out.calls, (Heard{{Typed(Code::Error_MissOrderInfo), "MissOrderInfo"}}));
    // The log spans the test, so this covers the purchases of the loop above too. The frames that
    // follow show that no late answer adds a second callback.
    EXPECT_TRUE(Handed().empty());
    Frames(3);
    EXPECT_EQ(out.calls.size(), 1u);
}

TEST_F(WxPayStoreTest, RefusalsAndRepliesOfAnotherStoreEndThePurchaseOnce) {
    struct Case {
        const char* what;
        std::function<void()> answer;
        Heard heard;
        const char* line;
    };
    // A reply or refusal for another store is not ignored: it ends the waiting purchase with
    // Error_MissOrderInfo. The MyCard row uses a complete reply, so the store number alone is what
    // rejects it. The server's 95 and the broker's 4 share one text form and are told apart by
    // their CodeType.
    const Case cases[] = {
        {"a refusal",
         [] { NetHelper::OnS2CGetOrderFailed(8, 95); },
         {{TypedCode{CodeType::OrderError, 95}, "server ErrorCode=95"}},
         "GetOrderFailed errorCode=95"},
        {"a reply of MyCard",
         [] { NetHelper::OnS2CGetOrderSucceed(7, "A1", GoodReply()); },
         {{Typed(Code::Error_MissOrderInfo), "StoreType match error"}},
         "GetOrderSucceed:StoreType match error, input storeType=MyCard"},
        {"a refusal of the card channel",
         [] { NetHelper::OnS2CGetOrderFailed(3, 95); },
         {{Typed(Code::Error_MissOrderInfo), "StoreType match error"}},
         "GetOrderFailed:StoreType match error, input storeType=SzfPay"},
        {"a refusal of an unnamed store",
         [] { NetHelper::OnS2CGetOrderFailed(42, 95); },
         {{Typed(Code::Error_MissOrderInfo), "StoreType match error"}},
         "GetOrderFailed:StoreType match error, input storeType=42"},
        {"the connection re-pointed",
         [] { NetHelper::OnConnectionChanged(); },
         {{TypedCode{CodeType::BrokerError, static_cast<int32_t>(BrokerError::Disconnected)},
           "server ErrorCode=4"}},
         "GetOrderFailed errorCode=4"},
    };
    for (const Case& c : cases) {
        Store store;
        Answers out;
        store.InitiatePurchase(12, "wxapp-client", out.Callback());
        c.answer();
        EXPECT_EQ(out.calls, c.heard) << c.what;
        EXPECT_FALSE(store.PurchaseInProgress()) << c.what;
        EXPECT_TRUE(log.Contains(c.line)) << c.what;
        // A second refusal, this time for the right store, must find no waiting purchase; the
        // count stays at one.
        NetHelper::OnS2CGetOrderFailed(8, 95);  // nothing waits any more
        EXPECT_EQ(out.calls.size(), 1u) << c.what;
    }
    EXPECT_TRUE(Handed().empty());
}

TEST_F(WxPayStoreTest, StartsThatCannotProceedAndPurchasesThatEndedCallNothingMore) {
    Store store;
    // Without an application id the Java table could not be built: refused before any order.
    for (const std::optional<std::string>& appID :
         {std::optional<std::string>(), std::optional<std::string>("")}) {
        Answers refused;
        store.InitiatePurchase(12, appID, refused.Callback());
        // A missing id and an empty id are treated alike. The refusal comes within
        // InitiatePurchase itself, and the store can be used again straight away.
        EXPECT_EQ(refused.calls, (Heard{{Typed(Code::Error_Params), "appID missing"}}));
        EXPECT_FALSE(store.PurchaseInProgress());
    }
    EXPECT_TRUE(net->SentPackets().empty());

    // A second start while one runs: logged, no order, no callback; the first keeps its callback.
    Answers first, second;
    store.InitiatePurchase(12, "wxapp-client", first.Callback());
    // A different product and id are used so that a mix-up would show: the table checked below
    // must still carry the first purchase's "wxapp-client".
    store.InitiatePurchase(13, "wxapp-other", second.Callback());
    EXPECT_TRUE(log.Contains("purchasing in progress, please wait"));
    EXPECT_EQ(net->SentPackets().size(), 1u);
    Order();
    ASSERT_EQ(Handed().size(), 1u);
    EXPECT_EQ(Handed()[0][5], (std::pair<std::string, std::string>{"AppID", "wxapp-client"}));
    Frames(3);
    // The two calls are the opening notice and the success, after which the store is free for the
    // next purchase.
    EXPECT_EQ(first.calls.size(), 2u);
    EXPECT_TRUE(second.calls.empty());

    // Cleared while ordering: the late reply calls nothing and Java is not called.
    Answers cleared;
    store.InitiatePurchase(12, "wxapp-client", cleared.Callback());
    store.Clear();
    EXPECT_FALSE(store.PurchaseInProgress());
    Order();
    EXPECT_TRUE(log.Contains("GetOrderSucceed, but the purchase has ended"));
    // The one table is that of the first purchase; the late reply has added none.
    EXPECT_EQ(Handed().size(), 1u);

    // Cleared while paying: the late answers are logged and call nothing.
    log.Clear();
    // The log was emptied just before because the first purchase had already written the success
    // line that is looked for below.
    store.InitiatePurchase(12, "wxapp-client", cleared.Callback());
    Order();
    // Clear does not stop the payment in Java. Its answers still arrive and are logged, but there
    // is no callback left to tell.
    store.Clear();
    Frames(3);
    EXPECT_TRUE(cleared.calls.empty());
    EXPECT_TRUE(log.Contains("OnPurchaseResult errorCode=0, errorMsg=ok"));

    // A purchase without a callback ends without a crash, and a store gone is never called.
    store.InitiatePurchase(12, "wxapp-client", nullptr);
    // Ending through a missing Nonce runs the failure path with a null callback, which has to be
    // checked before it is called.
    Order(With(GoodReply(), "Nonce", std::nullopt));
    EXPECT_FALSE(store.PurchaseInProgress());
    auto gone = std::make_unique<Store>();
    Answers never;
    gone->InitiatePurchase(12, "wxapp-client", never.Callback());
    Order();
    // The store is destroyed after Java was handed the payment but before a frame could deliver
    // the answer; the frames that follow must not reach the dead object.
    gone.reset();
    Frames(3);
    EXPECT_TRUE(never.calls.empty());
}

TEST_F(WxPayStoreTest, JavaErrorsEndThePurchaseWithTheirTextOrReachTheMakerOfTheStore) {
    // Registers a replacement for the desktop class. With false, getInstance works and initiatePay
    // throws; with true, getInstance itself throws.
    auto Install = [](bool failGetInstance) {
        auto wx = engine::java::ClassDef::Make(kWxClass);
        // The definition owns the lambda that refers to it, so a shared pointer in the capture
        // would form a cycle and the definition would never be freed.
        std::weak_ptr<engine::java::ClassDef> weak = wx;
        wx->Static("WXActivity getInstance(Activity)",
                   [weak, failGetInstance](engine::java::Invocation&) {
                       if (failGetInstance)
                           engine::java::ThrowJava("java.lang.IllegalStateException", "no activity");
                       return engine::java::Value(engine::java::NewRef(engine::java::Lock(weak)->Create()));
                   })
            .Method("void setListener(String, String)")
            .Method("void initiatePay(Hashtable)",
                    [](engine::java::Instance&, engine::java::Invocation&) -> engine::java::Value {
                        // The body only throws, so the return type is spelled out on the lambda;
                        // deduction would give void.
                        engine::java::ThrowJava("java.lang.IllegalStateException", "WeChat is not installed");
                    });
        engine::java::Register(wx);
    };
    // Taken before a store exists, so both later comparisons show whether a store left a Java
    // object alive.
    const size_t live = engine::java::LiveObjectCount();
    Install(false);
    {
        Store store;
        Answers out;
        store.InitiatePurchase(12, "wxapp-client", out.Callback());
        Order();
        // The exception is caught inside the order reply and turned into a final code, with the
        // Java class name and message as text. No frame is needed.
        EXPECT_EQ(out.calls, (Heard{{Typed(Code::Error_SDKError),
                                     "java.lang.IllegalStateException: WeChat is not installed"}}));
        EXPECT_FALSE(store.PurchaseInProgress());
    }
    EXPECT_EQ(engine::java::LiveObjectCount(), live) << "the store released its Java object";
    Install(true);
    // getInstance is called while the store is constructed, when there is no callback to tell, so
    // the exception goes to whoever creates the store. The half-built store must not leave an
    // object behind either.
    EXPECT_THROW({ Store store; }, engine::java::Exception);
    EXPECT_EQ(engine::java::LiveObjectCount(), live);
}

TEST_F(WxPayStoreTest, PromptTextsAreTheChannelsOwnAndTheCallbackProxyAnswersOnTheMainThread) {
    Store first, second;  // the second registration keeps the texts
    auto& prompts = ErrorPrompt::GetInstance();
    EXPECT_EQ(prompts.Get(Typed(Code::Succeed)), "订单支付成功，请稍候");
    EXPECT_EQ(prompts.Get(Typed(Code::Error_SDKCancel)), "用户中途取消，请重试");
    EXPECT_EQ(prompts.Get(Typed(Code::Error_Params)), "参数异常，请重试");
    // Codes without a registered text give an empty prompt instead of an error.
    EXPECT_EQ(prompts.Get(Typed(Code::Error_MissOrderInfo)), "");
    EXPECT_EQ(prompts.Get(Typed(Code::OpenSDK)), "");

    std::vector<std::pair<int32_t, std::string>> got;
    WxPay::Native::PlinthCallBack callback(
        [&](int32_t code, const std::string& msg) { got.emplace_back(code, msg); });
    engine::java::ObjectRef proxy = callback.MakeProxy();
    auto object = engine::java::Resolve(proxy);
    // The lambda copies the resolved object, so it does not depend on this function's locals while
    // it runs on the other thread.
    engine::java::RunOnJavaThread([object] {
        object->Invoke("payResult", {engine::java::Value(-2), std::string("cancel")});
    });
    // Waiting makes the next check meaningful: payResult has finished by then, so an empty `got`
    // means the answer was queued and not merely late. It also keeps the two threads from touching
    // `got` at the same time.
    engine::java::WaitForJavaThread();
    EXPECT_TRUE(got.empty()) << "handed to the main thread";
    // A single frame is enough for the main thread to run the queued answer, with code and text
    // unchanged.
    Frames(1);
    EXPECT_EQ(got, (std::vector<std::pair<int32_t, std::string>>{{-2, "cancel"}}));
    proxy.Release();
}

}  // namespace
