// The test payment server against a raw client on loopback: the order and acknowledgement bytes of the
// payment protocol, the reassembly of split transfers, the credit rules, the ledger across restarts and the
// faults it injects. The client side is written out byte by byte here so that the server is judged on the
// wire alone.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/Player.h"
#include "engine/device/Device.h"
#include "engine/io/Files.h"
#include "engine/java/Bridge.h"
#include "engine/text/Json.h"
#include "framework/sdk/cryptography/Des.h"
#include "native/knet/FrameReader.h"
#include "payment/java/StoreClasses.h"
#include "testkit/FakeJava.h"
#include "testkit/ShippedSettings.h"
#include "testkit/TempFolder.h"
#include "testkit/net/Loopback.h"
#include "testkit/payment/PaymentServer.h"
#include "testkit/payment/StoreStandIns.h"
#include "testkit/payment/WireBytes.h"

namespace {

using engine::Bytes;
using engine::ToBytes;
using paymenttest::Cat;
using testkit::PaymentServer;
using Des = KVPublic::Cryptography::Des;
using Fault = PaymentServer::Fault;

std::string Key(const char* name) {
    return testkit::ShippedSettings().at(name);
}

Bytes Hex(std::string_view text) {
    return paymenttest::WireBytes(text);
}

// A client on a raw socket: frames of command 209 out, the fields of each frame back.
class Client {
public:
    explicit Client(int port) : m_fd(testkit::RawLoopbackClient(port)) {}
    ~Client() {
        if (m_fd >= 0) ::close(m_fd);
    }
    // False once the connection is gone (a restarted server resets it).
    bool Send(const Bytes& fields) {
        const Bytes frame = testkit::Frame(209, fields);
        return testkit::SendAll(m_fd, frame.data(), frame.size());
    }
    // The split transfer of an inner message, as the client writes it (chunks of at most 200 bytes).
    void SendSplit(const Bytes& inner, int stopAfter = -1) {
        size_t at = 0;
        int chunk = 0;
        do {
            const size_t n = std::min<size_t>(200, inner.size() - at);
            Bytes f = chunk == 0 ? Bytes{5, 0, 0xD1} : Bytes{5, 1};
            f.push_back(static_cast<uint8_t>(n));
            f.insert(f.end(), inner.begin() + static_cast<long>(at),
                     inner.begin() + static_cast<long>(at + n));
            Send(f);
            at += n;
            if (chunk++ == stopAfter) return;
        } while (at < inner.size());
        Send({5, 2});
    }
    // The next frame's fields, or none within `ms`; a closed connection gives none at once.
    std::optional<Bytes> Next(int ms = 2000) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            knet::Frame f;
            if (m_reader.Next(f) == knet::Scan::Frame) return Bytes(f.fields, f.fields + f.size);
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                until - std::chrono::steady_clock::now());
            if (left.count() <= 0 || m_closed) return std::nullopt;
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
            uint8_t buf[65536];
            const ssize_t n = ::recv(m_fd, buf, sizeof buf, 0);
            if (n <= 0) {
                m_closed = true;
                continue;
            }
            m_reader.Feed(buf, static_cast<size_t>(n));
        }
    }
    // Every frame until `ms` pass without one.
    std::vector<Bytes> Drain(int ms = 200) {
        std::vector<Bytes> out;
        while (auto f = Next(ms))
            out.push_back(*f);
        return out;
    }

    // The n frames a test expects, each waited for as long as Next waits (a loaded machine may pause the
    // server's thread for longer than a quiet period), then whatever else comes within a quiet period.
    std::vector<Bytes> Take(size_t n) {
        std::vector<Bytes> out;
        while (out.size() < n) {
            auto f = Next();
            if (!f) return out;
            out.push_back(*f);
        }
        for (Bytes& f : Drain(300))
            out.push_back(std::move(f));
        return out;
    }

private:
    int m_fd;
    knet::FrameReader m_reader{1 << 24};
    bool m_closed = false;
};

// Request 3 as the client builds it.
Bytes Commit(int32_t store, const std::string& receipt, const std::string& orderId) {
    Bytes b{13, 3, static_cast<uint8_t>(store), static_cast<uint8_t>(receipt.size()),
            static_cast<uint8_t>(receipt.size() >> 8)};
    b.insert(b.end(), receipt.begin(), receipt.end());
    b.push_back(static_cast<uint8_t>(orderId.size()));
    b.insert(b.end(), orderId.begin(), orderId.end());
    return b;
}

const Bytes kGoogleOrder = Hex("0D 06 05 0C 00 03 05 33 30 2E 30 30 03 55 53 44 00");
const Bytes kMyCardOrder = Hex("0D 06 07 0C 00 03 00 00 00");
const std::string kGoogleWire = "701AC5BA9C20F6234E1E88895D1CE487";  // 20190101000123 under the order key
const std::string kGoogleSent = "F373D1FABACBD5A8CC59F9A391B30E65";  // the same under the receipt key

// A server of its own, with its own ledger, for one case of a table.
struct Fresh {
    explicit Fresh(PaymentServer::Settings s) {
        s.ledgerPath = dir / "ledger.jsonl";
        pay = std::make_unique<PaymentServer>(game, std::move(s));
        pay->Install();
        port = game.Start();
    }
    testkit::TempFolder dir;
    testkit::GameServer game;
    std::unique_ptr<PaymentServer> pay;
    int port = 0;
};

class PaymentServerTest : public ::testing::Test {
protected:
    PaymentServer::Settings Settings() {
        PaymentServer::Settings s;
        s.ledgerPath = dir / "ledger.jsonl";
        s.encKey = Key("PaymentEncryptKey");
        s.decKey = Key("PaymentDecryptKey");
        s.catalogue = {{12, "coins_100", "30.00", "USD"}, {50, "card_50", "", ""}};
        return s;
    }
    void Start(PaymentServer::Settings s) {
        pay = std::make_unique<PaymentServer>(game, std::move(s));
        pay->Install();
        port = game.Start();
    }
    void Start() { Start(Settings()); }

    // A Google receipt the fake store would issue for the order the client holds as `sent`.
    std::string GoogleReceipt(const std::string& sent, const std::string& token = "tok-1") {
        const std::string plain = R"({"orderId":"GPA.0001","productId":"coins_100","purchaseToken":")" +
                                  token + R"(","developerPayload":")" + sent + R"("})";
        return Des::Encrypt(plain, Key("PaymentEncryptKey"));
    }
    // Orders a Google product and pays it: the order id the client holds.
    std::string OrderGoogle(Client& c) {
        c.Send(kGoogleOrder);
        auto reply = c.Next();
        EXPECT_TRUE(reply && reply->size() > 4 && (*reply)[1] == 10);
        if (!reply || reply->size() < 4) return {};
        const std::string wire(reply->begin() + 4, reply->begin() + 4 + (*reply)[3]);
        return Des::Encrypt(Des::Decrypt(wire, Key("PaymentDecryptKey")), Key("PaymentEncryptKey"));
    }
    Bytes AckOf(const std::string& sent, uint8_t store = 5) { return Cat({{13, 5, store}, ToBytes(sent)}); }

    testkit::TempFolder dir;
    testkit::GameServer game;
    std::unique_ptr<PaymentServer> pay;
    int port = 0;
};

TEST_F(PaymentServerTest, OrdersAreAnsweredWithTheProtocolBytes) {
    struct Case {
        const char* what;
        Bytes request;
        Fault fault;
        int32_t value;
        bool inject;
        Bytes reply;
    };
    const Bytes zeros11(11, 0);
    const std::vector<Case> cases = {
        {"MyCard with its auth code",
         kMyCardOrder,
         {},
         0,
         false,
         Hex("0D 0A 07 02 41 31 00 00 00 00 00 00 00 00 00 00 03 58 59 5A")},
        {"GooglePlay, its number under the order key",
         kGoogleOrder,
         {},
         0,
         false,
         Cat({Hex("0D 0A 05 20"), ToBytes(kGoogleWire), zeros11})},
        {"SzfPay, the face value as product",
         Hex("0D 06 03 32 00 03 00 00 00"),
         {},
         0,
         false,
         Cat({Hex("0D 0A 03 02 41 31"), zeros11})},
        {"a refusal on demand", kMyCardOrder, Fault::Refuse, 100, true, Hex("0D 02 07 64")},
        {"an unknown index", kMyCardOrder, Fault::UnknownIndex, 0, true, Hex("0D 07 07 01")},
        {"an order id that is no hexadecimal", kGoogleOrder, Fault::OrderIdNotHex, 0, true,
         Cat({Hex("0D 0A 05 08"), ToBytes("NOT-HEX!"), zeros11})},
        {"an empty order id", kGoogleOrder, Fault::OrderIdEmpty, 0, true, Cat({Hex("0D 0A 05 00"), zeros11})},
        {"a cut reply", kMyCardOrder, Fault::TruncateOrderReply, 4, true, Hex("0D 0A 07 02")},
        // Bad requests: refused with the settings' code, and a violation the invariant check reports.
        {"no price for GooglePlay",
         Hex("0D 06 05 0C 00 03 00 03 55 53 44 00"),
         {},
         0,
         false,
         Hex("0D 02 05 65")},
        {"a price with one decimal",
         Hex("0D 06 05 0C 00 03 04 33 30 2E 30 03 55 53 44 00"),
         {},
         0,
         false,
         Hex("0D 02 05 65")},
        {"a device type 4", Hex("0D 06 07 0C 00 04 00 00 00"), {}, 0, false, Hex("0D 02 07 65")},
        {"an unknown product", Hex("0D 06 07 0D 00 03 00 00 00"), {}, 0, false, Hex("0D 02 07 65")},
        {"WxPay without APP", Hex("0D 06 08 0C 00 03 00 00 00"), {}, 0, false, Hex("0D 02 08 65")},
        {"a request cut short", Hex("0D 06 07 0C"), {}, 0, false, Hex("0D 02 07 65")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh fresh(Settings());
        PaymentServer& p = *fresh.pay;
        if (c.inject) p.Inject(c.fault, c.value);
        Client client(fresh.port);
        client.Send(c.request);
        EXPECT_EQ(client.Next(), c.reply);
        const bool badRequest = c.reply.size() == 4 && c.reply[1] == 2 && !c.inject;
        EXPECT_EQ(p.CheckInvariants().size(), badRequest ? 1u : 0u);
    }
}

TEST_F(PaymentServerTest, WxPayOrdersCarryTheirStringsAndThePartnerUnderTheOrderKey) {
    Start();
    Client c(port);
    c.Send(Hex("0D 06 08 0C 00 03 00 00 03 41 50 50"));
    auto reply = c.Next();
    ASSERT_TRUE(reply);
    knet::PacketReader r(reply->data(), reply->size(), 2);
    EXPECT_EQ(r.UnpackInt(1), 8);
    auto str = [&](int width) {
        const int32_t n = r.UnpackInt(width);
        auto b = n > 0 ? r.UnpackBinary(n) : std::span<const uint8_t>();
        return std::string(b.begin(), b.end());
    };
    EXPECT_EQ(str(1), "A1");
    EXPECT_EQ(str(2), "");  // Msg
    EXPECT_EQ(str(2), "");  // AliPay
    for (const char* key : {"Stamp", "PrepayID", "Sign", "Nonce"})
        EXPECT_FALSE(str(1).empty()) << key;
    EXPECT_EQ(Des::Decrypt(str(1), Key("PaymentDecryptKey")), Settings().wxPartner);
    EXPECT_EQ(str(1), Settings().wxAppId);
    EXPECT_EQ(str(1), "");  // MyCardAutoCode
    EXPECT_EQ(r.Remaining(), 0u);
}

TEST_F(PaymentServerTest, TheCommitFixtureIsAcknowledgedWithTheOrderIdAsSent) {
    auto s = Settings();
    s.check = [](const PaymentServer::Receipt& r) -> std::optional<std::string> {
        if (r.text == "hello" && r.number == "20190101000123" && r.sku == "coins_100") return "tok-1";
        return std::nullopt;
    };
    Start(s);
    Client c(port);
    ASSERT_EQ(OrderGoogle(c), kGoogleSent);
    // The packets the client writes for the receipt "hello": the 54-byte inner message, then the end.
    c.Send(Cat(
        {Hex("05 00 D1 36 0D 03 05 10 00"), ToBytes("15E36283564DB0A3"), Hex("20"), ToBytes(kGoogleSent)}));
    c.Send(Hex("05 02"));
    EXPECT_EQ(c.Next(), Cat({Hex("0D 05 05"), ToBytes(kGoogleSent)}));
    ASSERT_EQ(pay->Credits().size(), 1u);
    EXPECT_EQ(pay->Credits()[0].number, "20190101000123");
    EXPECT_EQ(pay->Credits()[0].product, 12);
    EXPECT_EQ(pay->CheckInvariants({{5, "20190101000123", "tok-1"}}), std::vector<std::string>{});
}

TEST_F(PaymentServerTest, AnOrderIsCreditedOnceWhateverTheCommitsThatFollow) {
    Start();
    Client c(port);
    const std::string sent = OrderGoogle(c);
    c.SendSplit(Commit(5, GoogleReceipt(sent), sent));
    EXPECT_EQ(c.Next(), AckOf(sent));
    // A repeated commit: acknowledged again, not credited again.
    c.SendSplit(Commit(5, GoogleReceipt(sent), sent));
    EXPECT_EQ(c.Next(), AckOf(sent));
    EXPECT_EQ(pay->Duplicates(), 1u);
    // Invalid receipts: not acknowledged, not credited.
    struct Bad {
        const char* what;
        Bytes commit;
    };
    const std::vector<Bad> bad = {
        {"a receipt under another key", Commit(5, Des::Encrypt("x", "0badc0de"), sent)},
        {"a receipt for another order", Commit(5, GoogleReceipt(kGoogleSent + "0"), sent)},
        {"an order never issued",
         Commit(5, GoogleReceipt(sent), Des::Encrypt("1", Key("PaymentEncryptKey")))},
        {"an order of another store", Commit(7, GoogleReceipt(sent), sent)},
        {"a receipt with a bad escape", Commit(5, "%G1", sent)},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.what);
        const size_t before = pay->Rejections();
        c.SendSplit(b.commit);
        EXPECT_EQ(c.Next(300), std::nullopt);
        EXPECT_EQ(pay->Rejections(), before + 1);
    }
    EXPECT_EQ(pay->CheckInvariants({{5, "20190101000123", "tok-1"}}), std::vector<std::string>{});
    // Another purchase presented for an order already credited: a conflict, unanswered, and a broken rule.
    c.SendSplit(Commit(5, GoogleReceipt(sent, "tok-2"), sent));
    EXPECT_EQ(c.Next(300), std::nullopt);
    EXPECT_EQ(pay->Conflicts(), 1u);
    EXPECT_EQ(pay->Credits().size(), 1u);
    EXPECT_EQ(pay->CheckInvariants().size(), 1u);
}

TEST_F(PaymentServerTest, MyCardReceiptsAreTheSuccessResultOfTheirOrder) {
    Start();
    Client c(port);
    c.Send(kMyCardOrder);
    ASSERT_TRUE(c.Next());
    ASSERT_EQ(pay->AuthCode("A1"), "XYZ");
    const std::string ok = R"({"ReturnCode":"1","PayResult":"3","MyCardTradeNo":"MC0000001"})";
    c.SendSplit(
        Commit(7, Des::Encrypt(R"({"ReturnCode":"1","PayResult":"1"})", Key("PaymentEncryptKey")), "A1"));
    EXPECT_EQ(c.Next(300), std::nullopt);
    c.SendSplit(Commit(7, Des::Encrypt(ok, Key("PaymentEncryptKey")), "A1"));
    EXPECT_EQ(c.Next(), Hex("0D 05 07 41 31"));
    ASSERT_EQ(pay->Credits().size(), 1u);
    EXPECT_EQ(pay->Credits()[0].token, "MC0000001");
    EXPECT_EQ(pay->Rejections(), 1u);
}

TEST_F(PaymentServerTest, TransfersOutOfOrderAreCountedAndNeverCredited) {
    struct Case {
        const char* what;
        std::vector<Bytes> packets;  // sent before one whole, valid transfer
        size_t malformed;
    };
    const std::vector<Case> cases = {
        {"flag 1 while idle", {Hex("05 01 01 00")}, 1},
        {"flag 2 while idle", {Hex("05 02")}, 1},
        {"a partial, then a fresh flag 0", {Hex("05 00 D1 02 0D 03")}, 1},
        {"a length byte beyond the bytes present", {Hex("05 00 D1 09 0D 03")}, 1},
        {"another inner command", {Hex("05 00 D2 00")}, 1},
        {"an unknown flag", {Hex("05 03")}, 1},
        // A stale request 3 left in front of a commit: the bytes after the first message give it away.
        {"a stale message in front of the commit",
         {Hex("05 00 D1 0A 0D 03 05 01 00 41 01 58 0D 03"), Hex("05 02")},
         1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Fresh fresh(Settings());
        PaymentServer& p = *fresh.pay;
        Client c(fresh.port);
        c.Send(kGoogleOrder);
        ASSERT_TRUE(c.Next());
        for (const Bytes& b : k.packets)
            c.Send(b);
        c.SendSplit(Commit(5, GoogleReceipt(kGoogleSent), kGoogleSent));
        EXPECT_EQ(c.Next(), AckOf(kGoogleSent));
        EXPECT_EQ(p.MalformedTransfers(), k.malformed);
        EXPECT_EQ(p.Credits().size(), 1u);
        EXPECT_EQ(p.CheckInvariants().size(), k.malformed);
    }
}

TEST_F(PaymentServerTest, LargeTransfersReassembleToTheBytesSent) {
    std::string seen;
    auto s = Settings();
    s.check = [&seen](const PaymentServer::Receipt& r) -> std::optional<std::string> {
        seen = r.text;
        return "tok-" + std::to_string(r.text.size());
    };
    Start(s);
    Client c(port);
    for (size_t plain : {size_t{200}, size_t{32759}}) {  // a 450-byte and a 65,558-byte inner message
        const std::string sent = OrderGoogle(c);
        std::string text(plain, 'r');
        text[plain / 2] = 'm';
        c.SendSplit(Commit(5, Des::Encrypt(text, Key("PaymentEncryptKey")), sent));
        EXPECT_EQ(c.Next(), AckOf(sent));
        EXPECT_EQ(seen, text);
    }
    // One byte over the largest inner message: discarded, and its later chunks with it.
    Bytes huge(5 + 65535 + 1 + 256, 'A');
    c.SendSplit(huge);
    EXPECT_EQ(c.Next(300), std::nullopt);
    EXPECT_GE(pay->MalformedTransfers(), 1u);
    EXPECT_EQ(pay->Credits().size(), 2u);
}

TEST_F(PaymentServerTest, APartialTransferOfAClosedConnectionIsNeverCredited) {
    Start();
    const std::string receipt = GoogleReceipt(kGoogleSent);
    {
        Client c(port);
        ASSERT_EQ(OrderGoogle(c), kGoogleSent);
        c.SendSplit(Commit(5, receipt, kGoogleSent), 0);  // the first chunk, then the connection ends
    }
    Client again(port);
    again.Send({5, 2});  // an end on the new connection finds nothing collected
    EXPECT_EQ(again.Next(300), std::nullopt);
    EXPECT_TRUE(pay->Credits().empty());
    again.SendSplit(Commit(5, receipt, kGoogleSent));
    EXPECT_EQ(again.Next(), AckOf(kGoogleSent));
    EXPECT_EQ(pay->Credits().size(), 1u);
}

TEST_F(PaymentServerTest, AcknowledgementFaultsChangeOnlyWhatIsSent) {
    struct Case {
        const char* what;
        Fault fault;
        int32_t value;
        std::vector<Bytes> frames;  // what the client sees after its commit
    };
    const Bytes ack = AckOf(kGoogleSent);
    const std::vector<Case> cases = {
        {"dropped", Fault::DropAck, 0, {}},
        {"twice", Fault::DuplicateAck, 0, {ack, ack}},
        {"late", Fault::DelayAck, 100, {ack}},
        {"for an unknown order", Fault::AckUnknownOrder, 0, {AckOf("FFFFFFFFFFFFFFFF")}},
        {"for another store", Fault::AckOtherStore, 7, {AckOf(kGoogleSent, 7)}},
        {"with a NUL after the order id", Fault::AckTrailingNul, 0, {Cat({ack, {0}})}},
        {"cut", Fault::TruncateAck, 3, {Hex("0D 05 05")}},
        {"closed after the credit", Fault::CloseAfterCredit, 0, {}},
        {"closed after the acknowledgement", Fault::CloseAfterAck, 0, {ack}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Fresh fresh(Settings());
        PaymentServer& p = *fresh.pay;
        const int at = fresh.port;
        {
            Client c(at);
            c.Send(kGoogleOrder);
            ASSERT_TRUE(c.Next());
            p.Inject(k.fault, k.value);
            c.SendSplit(Commit(5, GoogleReceipt(kGoogleSent), kGoogleSent));
            EXPECT_EQ(c.Take(k.frames.size()), k.frames);
        }
        // The commit the client sends again later is acknowledged plainly, and the order stays credited once.
        Client later(at);
        later.SendSplit(Commit(5, GoogleReceipt(kGoogleSent), kGoogleSent));
        EXPECT_EQ(later.Next(), ack);
        EXPECT_EQ(p.Credits().size(), 1u);
        EXPECT_EQ(p.CheckInvariants({{5, "20190101000123", "tok-1"}}), std::vector<std::string>{});
    }
}

TEST_F(PaymentServerTest, OrderRepliesCanBeDroppedDoubledSentUnaskedOrSurrounded) {
    Start();
    Client c(port);
    pay->Inject(Fault::DropOrderReply);
    c.Send(kMyCardOrder);
    EXPECT_EQ(c.Next(300), std::nullopt);
    pay->Inject(Fault::DuplicateOrderReply);
    c.Send(kMyCardOrder);
    const Bytes a2 = Cat({Hex("0D 0A 07 02 41 32"), Bytes(10, 0), Hex("04"), ToBytes("XYZ2")});
    EXPECT_EQ(c.Take(2), (std::vector<Bytes>{a2, a2}));
    pay->Inject(Fault::ExtraReplies);
    c.Send(kMyCardOrder);
    const auto frames = c.Take(4);
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_EQ(frames[0][1], 3);
    EXPECT_EQ(frames[1][1], 4);
    EXPECT_EQ(frames[2][1], 6);
    EXPECT_EQ(frames[3][1], 10);
    pay->SendUnaskedOrder(7);
    EXPECT_EQ(c.Next(), Cat({Hex("0D 0A 07 02 41 34"), Bytes(11, 0)}));
    EXPECT_EQ(pay->OrdersIssued(), (std::vector<std::string>{"A1", "A2", "A3", "A4"}));
}

TEST_F(PaymentServerTest, TheLedgerOutlivesARestart) {
    Start();
    std::string sent;
    {
        Client c(port);
        sent = OrderGoogle(c);
        c.SendSplit(Commit(5, GoogleReceipt(sent), sent));
        ASSERT_EQ(c.Next(), AckOf(sent));
    }
    // A kill in the middle of a line leaves part of it: it is skipped, and what follows starts a line of its
    // own.
    { std::ofstream(dir / "ledger.jsonl", std::ios::app) << R"({"ev":"credit","no":"2019)"; }
    pay->Restart();
    Client c(port);
    c.SendSplit(Commit(5, GoogleReceipt(sent), sent));
    EXPECT_EQ(c.Next(), AckOf(sent));
    EXPECT_EQ(pay->Duplicates(), 1u);
    ASSERT_EQ(pay->Credits().size(), 1u);
    EXPECT_NE(OrderGoogle(c), sent);
    EXPECT_EQ(pay->OrdersIssued().back(), "20190101000124");
    EXPECT_EQ(pay->CheckInvariants({{5, "20190101000123", "tok-1"}}), std::vector<std::string>{});
}

TEST_F(PaymentServerTest, AnAcknowledgementBeforeTheCreditIsOnDiskIsCaught) {
    Start();
    Client c(port);
    const std::string sent = OrderGoogle(c);
    pay->Inject(Fault::AckBeforeDurable);
    c.SendSplit(Commit(5, GoogleReceipt(sent), sent));
    EXPECT_EQ(c.Next(), AckOf(sent));
    pay->Restart();  // the credit was not written yet: lost
    EXPECT_FALSE(pay->Credited("20190101000123"));
    const auto broken = pay->CheckInvariants({{5, "20190101000123", "tok-1"}});
    EXPECT_EQ(broken.size(), 2u);  // acknowledged without a credit, and a charge never credited
}

// The server's own fault matrix: a restart at each point of one purchase, then the client recovers as the
// bindings do (a new order when it holds none, else the commit again until acknowledged).
TEST_F(PaymentServerTest, ARestartAtAnyStepLosesNoAcknowledgedCreditAndAddsNone) {
    enum Step { AfterOrderRead, AfterOrderReply, AfterChunk0, AfterChunk1, AfterCredit, AfterAck };
    for (Step step : {AfterOrderRead, AfterOrderReply, AfterChunk0, AfterChunk1, AfterCredit, AfterAck}) {
        SCOPED_TRACE(step);
        Fresh fresh(Settings());
        PaymentServer& p = *fresh.pay;
        const int at = fresh.port;
        auto restart = [&](Step now) {
            if (now == step) p.Restart();
        };
        std::string sent;
        std::string receipt;
        {
            Client c(at);
            c.Send(kGoogleOrder);
            while (p.OrdersIssued().empty())
                std::this_thread::yield();
            restart(AfterOrderRead);
            if (auto reply = c.Next(500); reply && reply->size() > 4) {
                sent = Des::Encrypt(Des::Decrypt(std::string(reply->begin() + 4, reply->begin() + 36),
                                                 Key("PaymentDecryptKey")),
                                    Key("PaymentEncryptKey"));
                restart(AfterOrderReply);
                receipt = GoogleReceipt(sent);  // paid
                const Bytes inner = Commit(5, receipt, sent);
                c.SendSplit(inner, 0);
                restart(AfterChunk0);
                Bytes rest{5, 1, static_cast<uint8_t>(inner.size() - 200)};
                rest.insert(rest.end(), inner.begin() + 200, inner.end());
                c.Send(rest);
                restart(AfterChunk1);
                c.Send({5, 2});
                if (step == AfterCredit) {
                    while (p.Credits().empty())
                        std::this_thread::yield();
                    restart(AfterCredit);
                }
                if (c.Next(500)) restart(AfterAck);
            }
        }
        // Recovery on a fresh connection.
        Client c(at);
        if (sent.empty()) sent = OrderGoogle(c), receipt = GoogleReceipt(sent);
        c.SendSplit(Commit(5, receipt, sent));
        EXPECT_EQ(c.Next(), AckOf(sent));
        EXPECT_EQ(p.CheckInvariants({{5, p.NumberOf(5, sent), "tok-1"}}), std::vector<std::string>{});
        EXPECT_EQ(p.Credits().size(), 1u);
    }
}

// The stand-ins' charges are the money taken and their consume check the store's judge: a purchase consumed
// before the server credited its order is a violation, and a charge never credited a broken rule.
TEST_F(PaymentServerTest, TheStoreStandInsAreJudgedByTheLedger) {
    engine::ResetDevice(dir.path());
    engine::files::CreateFolder(engine::Device().persistentDataPath);
    testkit::JavaBridgeScope bridge;
    engine::Player player;
    player.Boot();
    Start();
    testkit::StoreStandIns stores(*pay);
    Client c(port);
    engine::java::ObjectRef iap = engine::java::ClassRef("com.kovalt.plinth.googleplay.Iap")
                                      .CallStatic<engine::java::ObjectRef>("New", std::string(392, 'K'));
    auto buy = [&](const std::string& sent) {
        iap.Call("Buy", std::string("coins_100"), sent);
        const auto state = engine::json::Parse(engine::files::ReadAllText(desktop::GoogleStoreFile()));
        return state["owned"].back()["receipt"].get<std::string>();
    };
    const std::string first = OrderGoogle(c);
    const std::string receipt = buy(first);
    EXPECT_EQ(pay->CheckInvariants(stores.Charges()),
              std::vector<std::string>{"charge tok-1 of order 20190101000123 never credited"});
    c.SendSplit(Commit(5, Des::Encrypt(receipt, Key("PaymentEncryptKey")), first));
    EXPECT_EQ(c.Next(), AckOf(first));
    iap.Call("Consume", std::vector<std::string>{"coins_100"}, std::vector<std::string>{"tok-1"});
    EXPECT_EQ(stores.Violations(), std::vector<std::string>{});
    EXPECT_EQ(pay->CheckInvariants(stores.Charges()), std::vector<std::string>{});
    // Consumed before its commit: the store records it.
    const std::string second = OrderGoogle(c);
    buy(second);
    iap.Call("Consume", std::vector<std::string>{"coins_100"}, std::vector<std::string>{"tok-2"});
    EXPECT_EQ(stores.Violations().size(), 1u);
    iap.Release();
    player.Step(1.0 / 64);
    engine::ResetDevice();
}

}  // namespace
