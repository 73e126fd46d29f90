// The payment messages on the game connection, byte for byte: the transport over the purchase manager's
// connection adapter, on the in-process game connection of the test kit (packets built as the transport
// library builds them), with the server's replies handed through the public command's dispatch.
#include "payment/public/VLNetWrapper.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/text/Text.h"
#include "framework/Secrets.h"
#include "framework/sdk/cryptography/Des.h"
#include "net/VLPublicProtocol.h"
#include "net/vl/VLNetObj.h"
#include "payment/public/Define.h"
#include "payment/public/NetHelper.h"
#include "testkit/ShippedSettings.h"
#include "testkit/accounts/FakeGameNet.h"
#include "testkit/payment/OrderOutcome.h"
#include "testkit/payment/ProbeArm.h"
#include "testkit/payment/WireBytes.h"

namespace {

using engine::ToBytes;
using paymenttest::Cat;
using namespace KVPublic::Purchasing;
using namespace KVPublic::Purchasing::Public;
using engine::Bytes;
using paymenttest::WireBytes;

// Runs the payment transport over a fake game connection and compares its packets with written-out
// bytes. Requests go from NetHelper, or straight from a test, through the wrapper and its adapter
// into the fake connection, which keeps them for inspection. Replies are pushed into that
// connection and pumped; the dispatch for message type 13, the leading 0D of the packets, then
// calls the wrapper, which passes the outcome to the waiting caller. NetHelper and the protocol
// registry outlive a single test, so the fixture sets them up before each one and resets them
// after it.
constexpr auto kPurchasing = static_cast<VLPublicMsgType>(13);

using Outcome = paymenttest::OrderOutcome;

class VLNetWrapperTest : public ::testing::Test {
protected:
    void SetUp() override {
        VAvivozozo::Secrets::FilePath(testkit::ShippedSettingsFile());
        adapter.SetNetObj(net);
        NetHelper::Release();
        NetHelper::SetNetObj(&wrapper);
        NetHelper::SetDeviceType(DeviceType::AndroidPhone);
        // The handler ignores its argument because the wrapper reads the message from the
        // connection through its adapter. It captures the fixture, so TearDown has to unregister
        // it before the fixture is gone.
        VLPublicProtocol::Instance().RegisterMsgHandler(kPurchasing,
                                                        [this](auto*) { wrapper.S2CGamePublic(); });
    }
    void TearDown() override {
        // Each test's outcomes live in its body: no request may outlast it.
        EXPECT_EQ(NetHelper::RequestsWaiting(), 0u);
        VLPublicProtocol::Instance().UnRegisterMsgHandler(kPurchasing);
        NetHelper::Release();
        NetHelper::SetNetObj(nullptr);
    }

    // The price must be a text Decimal can parse, as the result is dereferenced unchecked. The
    // outcome is bound to the request's callbacks and must live until a reply has ended that
    // request.
    void Order(KVStore store, Outcome& out, int32_t product = 12, const char* price = "30",
               const char* currency = "USD") {
        Product p(product);
        p.ISOCurrencyCode = currency;
        p.Price = *engine::text::Decimal::Parse(price);
        NetHelper::GetOrder(store, p, out.Succeed(), out.Failed());
    }
    // Push only queues the bytes and Pump delivers them, so the handler has run by the time this
    // returns and a test can check the outcome on its next line.
    void Reply(const Bytes& bytes) {
        net->Push(bytes);
        net->Pump();
    }
    std::vector<Bytes> Sent() const {
        std::vector<Bytes> out;
        for (const auto& p : net->SentPackets()) {
            // Both plain and split messages travel under command 209. In a split transfer the same
            // number appears again as D1 in the first packet's header.
            EXPECT_EQ(p.cmd, 209);
            out.push_back(p.bytes);
        }
        return out;
    }
    // The inner message a split transfer carried, checking its packets' form.
    Bytes Reassembled(size_t from = 0) const {
        // Takes everything from packet `from` to the newest one as a single transfer, so it has to
        // be called before another transfer is sent. At least two packets are needed: one with
        // data and the closing one.
        std::vector<Bytes> packets = Sent();
        Bytes inner;
        EXPECT_GE(packets.size(), from + 2);
        for (size_t i = from; i < packets.size(); ++i) {
            const Bytes& p = packets[i];
            const bool last = i + 1 == packets.size();
            EXPECT_EQ(p[0], 0x05);
            // The second byte is the position flag: 0 opens the transfer, 1 continues it and 2
            // closes it without data.
            EXPECT_EQ(p[1], i == from ? 0 : last ? 2 : 1) << "packet " << i;
            if (last) {
                EXPECT_EQ(p.size(), 2u);
                break;
            }
            // The first header is 05 00 D1 and a length, four bytes; later ones drop the command
            // and are 05 01 and a length, three bytes.
            const size_t header = i == from ? 4 : 3;
            if (i == from) {
                EXPECT_EQ(p[2], 0xD1);
            }
            // The length is one byte and counts only the data after the header, which the limit of
            // 200 keeps within its range.
            EXPECT_EQ(p[header - 1], p.size() - header);
            EXPECT_LE(p.size() - header, 200u);
            inner.insert(inner.end(), p.begin() + header, p.end());
        }
        return inner;
    }

    std::shared_ptr<testkit::FakeGameNet> net = std::make_shared<testkit::FakeGameNet>();
    VLNetObj adapter;
    // Declared after the adapter because it holds the adapter's address: it is built later and
    // destroyed earlier.
    VLNetWrapper wrapper{&adapter};
};

TEST_F(VLNetWrapperTest, OrderRequestsByteForByte) {
    struct Case {
        KVStore store;
        int32_t product;
        DeviceType device;
        const char* price;
        const char* bytes;
    };
    // The bytes are 0D, 06, the store, the product in two bytes with the low one first, the
    // platform, then three texts with a length byte each. Product 12 is 0C 00 and 65535 is FF FF.
    // Google and Apple carry price and currency, so "30" goes out as 05 and "30.00"; the other
    // stores leave both empty, and WxPay fills the third text with "APP". The platform is 3 for an
    // Android phone, 2 for an Apple phone and 1 for an Android pad.
    const Case cases[] = {
        {KVStore::MyCard, 12, DeviceType::AndroidPhone, "150", "0D 06 07 0C 00 03 00 00 00"},
        {KVStore::GooglePlay, 12, DeviceType::AndroidPhone, "30",
         "0D 06 05 0C 00 03 05 33 30 2E 30 30 03 55 53 44 00"},
        {KVStore::WxPay, 12, DeviceType::AndroidPhone, "6", "0D 06 08 0C 00 03 00 00 03 41 50 50"},
        {KVStore::AppleAppStore, 12, DeviceType::ApplePhone, "0.99",
         "0D 06 01 0C 00 02 04 30 2E 39 39 03 55 53 44 00"},
        {KVStore::SzfPay, 50, DeviceType::AndroidPhone, "50", "0D 06 03 32 00 03 00 00 00"},
        {KVStore::MyCard, 65535, DeviceType::AndroidPad, "1", "0D 06 07 FF FF 01 00 00 00"},
    };
    for (const Case& c : cases) {
        NetHelper::SetDeviceType(c.device);
        // Lives for one case only, so the reply at the end of the loop body must end the request
        // before this goes out of scope.
        Outcome out;
        const size_t before = net->SentPackets().size();
        Order(c.store, out, c.product, c.price);
        ASSERT_EQ(net->SentPackets().size(), before + 1);
        EXPECT_EQ(Sent().back(), WireBytes(c.bytes)) << c.bytes;
        Reply(WireBytes("0D 02 00 00"));  // frees the wire
    }
}

TEST_F(VLNetWrapperTest, LengthPrefixesCountUtf8Bytes) {
    Outcome out;
    // The euro sign is one character but three bytes in UTF-8, E2 82 AC, so its prefix is 03.
    Order(KVStore::GooglePlay, out, 12, "1", "€");
    EXPECT_EQ(Sent().back(), WireBytes("0D 06 05 0C 00 03 04 31 2E 30 30 03 E2 82 AC 00"));
    Reply(WireBytes("0D 02 05 00"));  // the request ends before its outcome does
    EXPECT_EQ(out.failures, 1);
}

// Calls the wrapper directly, because these dictionaries and numbers could not be made through
// Order, and because the error is its return value.
TEST_F(VLNetWrapperTest, OrderRequestsThatCannotGoOutFailBeforeAnythingIsWritten) {
    struct Case {
        const char* what;
        Dict dict;
        int32_t store, product;
        bool connected;
        BrokerError expected;
    };
    // One more than a one-byte length prefix can count.
    const std::string longText(256, 'x');
    // Each case breaks one limit: 256 does not fit the store's byte, 65536 does not fit the
    // product's two. The long currency is tried on store 5, since store 7 sends no currency and
    // would not run into it.
    const Case cases[] = {
        {"no platform", {{"price", std::string("1.00")}}, 5, 12, true, BrokerError::BadRequest},
        {"platform as text", {{"platform", std::string("3")}}, 7, 12, true, BrokerError::BadRequest},
        {"store above a byte", {{"platform", 3}}, 256, 12, true, BrokerError::BadRequest},
        {"product above two bytes", {{"platform", 3}}, 7, 65536, true, BrokerError::BadRequest},
        {"negative product", {{"platform", 3}}, 7, -1, true, BrokerError::BadRequest},
        {"text above 255 bytes",
         {{"platform", 3}, {"currency", longText}},
         5,
         12,
         true,
         BrokerError::BadRequest},
        {"no connection", {{"platform", 3}}, 7, 12, false, BrokerError::NoConnection},
    };
    for (const Case& c : cases) {
        net->SetConnected(c.connected);
        EXPECT_EQ(wrapper.C2SGetOrder(c.store, c.product, c.dict), c.expected) << c.what;
        EXPECT_TRUE(net->SentPackets().empty()) << c.what;
        // Nothing begun is left behind: the next packet is whole.
        net->SetConnected(true);
        // This message is just 0D 02, so any byte left over from the refused order would show up
        // in front of it.
        wrapper.C2SFinishTransaction();
        ASSERT_EQ(net->SentPackets().size(), 1u);
        EXPECT_EQ(Sent()[0], WireBytes("0D 02")) << c.what;
        // A new connection starts with no sent packets, which the counts in the next case rely on.
        net = std::make_shared<testkit::FakeGameNet>();
        adapter.SetNetObj(net);
    }
    adapter.SetNetObj(nullptr);  // no connection at all
    EXPECT_EQ(wrapper.C2SGetOrder(7, 12, {{"platform", 3}}), BrokerError::NoConnection);
}

TEST_F(VLNetWrapperTest, SplitTransfersChunkTheInnerMessage) {
    struct Case {
        size_t bytes, packets;
    };
    // The count is one packet for each 200 bytes begun, at least one even for an empty message,
    // plus the closing one: 201 bytes need 2 + 1, and 65796 need 329 + 1. That last size is the
    // largest payment result: 5 + 65535 + 1 + 255.
    for (const Case& c :
         {Case{0, 2}, Case{1, 2}, Case{200, 2}, Case{201, 3}, Case{450, 4}, Case{65796, 330}}) {
        net = std::make_shared<testkit::FakeGameNet>();
        adapter.SetNetObj(net);
        Bytes inner(c.bytes);
        // Multiplying by 7 gives neighbouring chunks of 200 bytes different contents, so swapped
        // or repeated chunks would not compare equal.
        for (size_t i = 0; i < inner.size(); ++i)
            inner[i] = static_cast<uint8_t>(i * 7);
        wrapper.SplitPacketBegin();
        wrapper.SplitPacketAddBinaryS(inner, 0);
        EXPECT_TRUE(wrapper.SplitPacketSend(209));
        EXPECT_EQ(net->SentPackets().size(), c.packets) << c.bytes;
        EXPECT_EQ(Reassembled(), inner) << c.bytes;
        // Sending empties the buffer; otherwise the next message would begin with this one.
        EXPECT_TRUE(wrapper.GetPacketData().empty());
    }
    EXPECT_EQ(Sent()[0].size(), 204u);
    // 450 bytes: flag 0 with 200, flag 1 with 200, flag 1 with 50, flag 2.
    net = std::make_shared<testkit::FakeGameNet>();
    adapter.SetNetObj(net);
    // No SplitPacketBegin is needed here, because the last send left the buffer empty.
    wrapper.SplitPacketAddBinaryS(Bytes(450, 0xAB), 0);
    wrapper.SplitPacketSend(209);
    std::vector<size_t> sizes;
    for (const Bytes& p : Sent())
        sizes.push_back(p.size());
    // The sizes include the headers: 4 + 200, 3 + 200, 3 + 50, and the two bytes of the closing
    // packet.
    EXPECT_EQ(sizes, (std::vector<size_t>{204, 203, 53, 2}));
}

// Integers go low byte first and are cut to the given width, so 0x11223344 in two bytes is 44 33.
// The text is added as its bare UTF-8 bytes, without a length.
TEST_F(VLNetWrapperTest, SplitBufferIntegers) {
    wrapper.SplitPacketAddI(0x11223344, 1);
    wrapper.SplitPacketAddI(0x11223344, 2);
    wrapper.SplitPacketAddI(0x11223344, 4);
    wrapper.SplitPacketAddI(0x11223344, 3);  // no such width: nothing
    wrapper.SplitPacketAddS("é", 0);
    EXPECT_EQ(wrapper.GetPacketData(), WireBytes("44 44 33 44 33 22 11 C3 A9"));
}

TEST_F(VLNetWrapperTest, ReceiptsByteForByte) {
    using KVPublic::Cryptography::Des;
    // Google: the cipher of "hello" as receipt, the order id as the binding holds it.
    const std::string receipt = Des::Encrypt("hello", Define::ENC_STR());
    // Checked before anything is sent, so a change of cipher or key fails here and not as a
    // difference in the packet layout.
    ASSERT_EQ(receipt, "15E36283564DB0A3");
    const std::string googleId = "F373D1FABACBD5A8CC59F9A391B30E65";
    EXPECT_TRUE(wrapper.C2SSendPayResult(5, receipt, googleId));
    const Bytes google =
        Cat({WireBytes("0D 03 05 10 00"), ToBytes(receipt), WireBytes("20"), ToBytes(googleId)});
    // The message is 0D 03, the store, a two-byte receipt length, the receipt, a one-byte id
    // length and the id: 5 + 16 + 1 + 32 = 54, which is the 36 in the packet header below.
    ASSERT_EQ(google.size(), 54u);
    EXPECT_EQ(Sent()[0], Cat({WireBytes("05 00 D1 36"), google}));
    EXPECT_EQ(Sent()[1], WireBytes("05 02"));

    // MyCard: its payment result under ENC_STR, order id "A1".
    const std::string myCard = Des::Encrypt(R"({"ReturnCode":"1","PayResult":"3"})", Define::ENC_STR());
    ASSERT_EQ(myCard, "68163F096CA16209F988DEE4A0EE856137B89D07E13CAB91ABAA3911707A4B3007D935EE7580370C");
    EXPECT_TRUE(wrapper.C2SSendPayResult(7, myCard, "A1"));
    // Packets 0 and 1 belong to the Google receipt, so this transfer starts at 2 and the next one
    // at 4.
    EXPECT_EQ(Reassembled(2), Cat({WireBytes("0D 03 07 50 00"), ToBytes(myCard), WireBytes("02 41 31")}));
    // 5 + 80 + 1 + 2 bytes, all in one data packet.
    EXPECT_EQ(Sent()[2][3], 88);

    // Text outside ASCII goes as "?", one byte a character.
    EXPECT_TRUE(wrapper.C2SSendPayResult(7, "aé", ""));
    // The length is 2, although the text takes three bytes in UTF-8: it counts what is sent after
    // the replacement.
    EXPECT_EQ(Reassembled(4), WireBytes("0D 03 07 02 00 61 3F 00"));
}

TEST_F(VLNetWrapperTest, AReceiptOutOfLimitsOrWithoutConnectionIsNotSentAndLeavesNothingBehind) {
    struct Case {
        const char* what;
        size_t receipt, orderId;
        bool connected, sent;
    };
    // The limits come from the length fields: two bytes for the receipt allow 65535, one byte for
    // the order id allows 255.
    for (const Case& c :
         {Case{"largest receipt", 65535, 255, true, true},
          Case{"receipt one byte over", 65536, 2, true, false},
          Case{"order id one byte over", 16, 256, true, false}, Case{"no connection", 16, 2, false, false}}) {
        net = std::make_shared<testkit::FakeGameNet>();
        net->SetConnected(c.connected);
        adapter.SetNetObj(net);
        wrapper.SplitPacketAddBinaryS(WireBytes("EE EE"), 0);  // a stale message from a stopped transfer
        engine::log::Capture log;
        EXPECT_EQ(wrapper.C2SSendPayResult(5, std::string(c.receipt, 'R'), std::string(c.orderId, 'O')),
                  c.sent)
            << c.what;
        EXPECT_EQ(net->SentPackets().empty(), !c.sent) << c.what;
        if (c.sent) {
            // Adding 199 before dividing rounds up: 65796 bytes give 329 data packets, and the
            // closing one makes 330.
            EXPECT_EQ(net->SentPackets().size(), (5 + c.receipt + 1 + c.orderId + 199) / 200 + 1);
            EXPECT_EQ(Reassembled().size(), 5 + c.receipt + 1 + c.orderId);
            EXPECT_EQ(Reassembled()[0], 0x0D) << "no stale bytes in front";
        }
        // Holds for refused receipts too, so the stale bytes put in above are gone even when
        // nothing was sent.
        EXPECT_TRUE(wrapper.GetPacketData().empty()) << c.what;
        EXPECT_FALSE(log.Contains("RRRR")) << "the receipt is not logged";
    }
}

// A transfer cut by a lost connection leaves nothing for the next commit, which starts with a fresh first
// packet.
TEST_F(VLNetWrapperTest, ACommitAfterAnInterruptedTransferStartsAfresh) {
    paymenttest::ProbeArm arm;
    // The connection drops right after the first packet, while the rest of the message is still to
    // be sent.
    arm.OnHit("pay.split.first.sent", [this] { net->SetConnected(false); });
    // The result is true although only one packet got out, so it does not tell whether the whole
    // message was delivered.
    EXPECT_TRUE(wrapper.C2SSendPayResult(5, std::string(300, 'R'), "ID"));
    EXPECT_EQ(net->SentPackets().size(), 1u);  // the rest went nowhere
    net->SetConnected(true);
    EXPECT_TRUE(wrapper.C2SSendPayResult(5, "R2", "ID"));
    // Packet 0 is the lone opening packet of the cut transfer; the new one begins at 1.
    EXPECT_EQ(Reassembled(1), WireBytes("0D 03 05 02 00 52 32 02 49 44"));
    // The steps are reported even without a connection. The first message has 5 + 300 + 1 + 2 =
    // 308 bytes and takes two data packets, the second has 10 and takes one.
    EXPECT_EQ(arm.Hits(),
              (std::vector<std::string>{"pay.split.first.sent", "pay.split.chunk.sent", "pay.split.last.sent",
                                        "pay.split.first.sent", "pay.split.last.sent"}));
}

TEST_F(VLNetWrapperTest, OrderRepliesReachTheBroker) {
    using KVPublic::Cryptography::Des;
    struct Case {
        const char* what;
        KVStore store;
        Bytes reply;
        std::string orderId;
        const char* autoCode;
    };
    const std::string serverId = Des::Encrypt("20190101000123", Define::DEC_STR());
    // After 0D 0A and the store comes the order id with its length byte, then the remaining
    // fields, with MyCard's auth code last. Google's id arrives encrypted as 32 characters (hex
    // 20) and reaches the caller as the different text that its receipts carry. Fields cut off the
    // end read as empty, so even the shortest reply counts as a success.
    const Case cases[] = {
        {"MyCard with auth code", KVStore::MyCard,
         WireBytes("0D 0A 07 02 41 31 00 00 00 00 00 00 00 00 00 00 03 58 59 5A"), "A1", "XYZ"},
        {"Google order number", KVStore::GooglePlay,
         Cat({WireBytes("0D 0A 05 20"), ToBytes(serverId), Bytes(11, 0)}), "F373D1FABACBD5A8CC59F9A391B30E65",
         ""},
        {"every string empty", KVStore::MyCard, Cat({WireBytes("0D 0A 07 00"), Bytes(11, 0)}), "", ""},
        {"cut after the store", KVStore::MyCard, WireBytes("0D 0A 07"), "", ""},
    };
    for (const Case& c : cases) {
        Outcome out;
        Order(c.store, out);
        // Opened after the order, so it holds only what handling the reply has logged.
        engine::log::Capture log;
        Reply(c.reply);
        EXPECT_EQ(out.successes, 1) << c.what;
        EXPECT_EQ(out.orderId, c.orderId) << c.what;
        // Has to stop the test on failure, because the loop indexes nine entries.
        ASSERT_EQ(out.reply.size(), 9u) << c.what;
        const char* keys[] = {"Msg",   "AliPay",    "Stamp",   "PrepayID",      "Sign",
                              "Nonce", "WXPartner", "WXAppID", "MyCardAutoCode"};
        for (size_t i = 0; i < 9; ++i) {
            EXPECT_EQ(out.reply[i].first, keys[i]);
            EXPECT_EQ(std::get<std::string>(out.reply[i].second), i == 8 ? c.autoCode : "") << c.what;
        }
        EXPECT_TRUE(log.Contains("S2CGamePublic: SubIndex=10"));
        EXPECT_TRUE(log.Contains("S2CGetOrderInfoNew: payType="));
        if (*c.autoCode) {
            EXPECT_FALSE(log.Contains(c.autoCode)) << "the auth code is not logged";
        }
        if (!c.orderId.empty()) {
            EXPECT_FALSE(log.Contains(c.orderId)) << "the order id is not logged";
        }
    }
}

TEST_F(VLNetWrapperTest, RefusalsAndUnknownIndicesEndTheWaitingRequest) {
    struct Case {
        const char* bytes;
        int32_t store, code;
        bool unknown;
    };
    // Sub-index 2 is a refusal with store and code, so hex 64 gives 100. The unknown sub-index 7
    // is read the same way and also logged. A missing code byte reads as 0.
    for (const Case& c : {Case{"0D 02 07 64", 7, 100, false}, Case{"0D 07 07 05", 7, 5, true},
                          Case{"0D 02 05", 5, 0, false}}) {
        Outcome out;
        Order(KVStore::MyCard, out);
        engine::log::Capture log;
        Reply(WireBytes(c.bytes));
        EXPECT_EQ(out.failures, 1) << c.bytes;
        // The store is taken from the reply and not from the request: the last case orders for
        // MyCard, which is 7, and hears 5.
        EXPECT_EQ(out.store, c.store);
        EXPECT_EQ(out.code, (TypedCode{CodeType::OrderError, c.code})) << c.bytes;
        EXPECT_EQ(log.Contains("SubIndex = 7 is unknow"), c.unknown) << c.bytes;
    }
}

TEST_F(VLNetWrapperTest, AcknowledgementsAndLoggedRepliesReachTheReplyTable) {
    std::vector<std::string> acks;
    NetHelper::SendPayResult(
        KVStore::MyCard, "R", "A1", ValidateFuncID::Normal,
        [&](int32_t store, const std::string& id) { acks.push_back(std::to_string(store) + id); });
    const std::string googleId = "F373D1FABACBD5A8CC59F9A391B30E65";
    engine::log::Capture log;
    // The id in an acknowledgement has no length byte; it is whatever follows the store.
    Reply(WireBytes("0D 05 07 41 31"));
    Reply(Cat({WireBytes("0D 05 05"), ToBytes(googleId)}));
    Reply(WireBytes("0D 05 07 41 31 00"));  // a trailing byte belongs to the id, which then matches nothing
    Reply(WireBytes("0D 05 07"));
    // Sub-indices mean different things in each direction: 03 goes out as a payment result but
    // comes in as a two-byte code, low byte first, so 01 02 is 2 * 256 + 1 = 513.
    Reply(WireBytes("0D 03 01 02"));
    Reply(WireBytes("0D 04 07 01 41 31"));
    Reply(WireBytes("0D 06 07 01"));
    // The zero byte is appended separately, because a literal would end at it. The one callback
    // hears all four acknowledgements, also the one for another store and the one without an id.
    EXPECT_EQ(acks, (std::vector<std::string>{"7A1", "5" + googleId, std::string("7A1") + '\0', "7"}));
    EXPECT_TRUE(log.Contains("S2CGetPayResult: szfCode=513"));
    EXPECT_TRUE(log.Contains("S2CGetOrderResult: payType=7,retCode=1,orderID=<len=2>"));
    EXPECT_TRUE(log.Contains("S2CNoticeUnfinishedOrderReceived: payType=7,retCode=1"));
    EXPECT_FALSE(log.Contains(googleId));
}

}  // namespace
