#pragma once
// testkit::PaymentServer: the payment side of the test game server, scripted onto a testkit::GameServer (it
// takes the handlers of the public sub ids 13 and 5). It models a sound payment server: it issues orders,
// reassembles the split transfers that carry receipts, checks each receipt, credits every order at most once
// and acknowledges a commit only after its credit is on disk. Everything it decides goes to a ledger of JSON
// lines (docs/formats.md, "Test payment ledger") that a restart reads back.
//
//   testkit::GameServer game;
//   testkit::PaymentServer pay(game, {.ledgerPath = dir.File("ledger.jsonl"), .encKey = ..., .decKey = ...,
//                                      .catalogue = {{12, "coins_100", "30.00", "USD"}}});
//   pay.Install();
//   int port = game.Start();
//   ... a client buys ...
//   EXPECT_EQ(pay.CheckInvariants(charges), std::vector<std::string>{});
//
// The road: request 6 (an order) is checked against the catalogue, numbered ("20190101000123", ... for the
// stores 1 and 5, whose order id travels DES-encrypted; "A1", "A2", ... for the others), written to the
// ledger and answered by reply 10 (or by a refusal, reply 2). Request 3 arrives as a split transfer (sub id
// 5: a flag-0 chunk with the inner command, flag-1 chunks, a flag-2 end), reassembled per connection; a
// partial transfer (a connection that closes or a new flag 0 in the middle) is never credited, and every
// transfer out of order is counted as malformed. A complete one is validated (URL-unescaped, DES-decrypted
// under the receipt key, matched with an issued order and a receipt the store issued); a valid receipt
// credits its order, a repeated one is a duplicate (acknowledged again, no credit), a receipt of another
// purchase for an order already credited is a conflict (no credit, no answer), an invalid one is rejected.
//
// WeChat Pay orders (store 8) carry no receipt: the server credits one only through the paid notice of
// WeChat's own server (WeChatPaid, which the tests send for each charge the WeChat stand-in recorded), once
// per order: a repeated notice of the same payment is a duplicate, a notice of another payment for an order
// already credited a conflict, a notice of no WeChat order a rejection; a request 3 for store 8 is rejected.
//
// Handlers run on the game server's thread; the test thread scripts faults, restarts and reads the records at
// any time (one mutex). The server binds where the game server does: 127.0.0.1 only.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "testkit/net/GameServer.h"

namespace testkit {

class PaymentServer {
public:
    struct Product {
        int32_t id = 0;        // the game product id of request 6
        std::string sku;       // the store's product id (the receipts of the stores 1 and 5 name it)
        std::string price;     // "30.00": what request 6 must carry for the stores 1 and 5
        std::string currency;  // "USD"
    };

    // A receipt as the server read it: the order it names and the decrypted text.
    struct Receipt {
        int32_t store = 0;
        std::string number;       // the order number it belongs to
        std::string orderIdSent;  // as received in request 3
        std::string text;         // the decrypted receipt
        int32_t product = 0;
        std::string sku;
        std::string authCode;  // store 7: the order's authorisation code
    };
    // What the store says of a receipt: the purchase it proves (a token naming it), or none when the store
    // never issued it.
    using ReceiptCheck = std::function<std::optional<std::string>(const Receipt&)>;

    struct Settings {
        std::string ledgerPath;
        std::string encKey;  // the receipt key: receipts and the order ids the client sends back
        std::string decKey;  // the order key: order ids and the partner id the server sends
        std::vector<Product> catalogue;
        // A request 6 that fails its checks is a violation CheckInvariants reports (and is refused with
        // `refusalCode`); off, it is only refused (a script that sends bad orders on purpose).
        bool strict = true;
        int32_t refusalCode = 101;
        // The store's word on a receipt; none: the built-in reading (below, DefaultCheck).
        ReceiptCheck check;
        // Above 0: a rejected receipt is answered with reply 4 carrying this code (the client only logs it).
        int32_t rejectCode = 0;
        std::string wxPartner = "1900000109";
        std::string wxAppId = "wxd930ea5d5a258f4f";
        // Told the server's own steps of a commit, on its thread and under its lock: "server.credited" (a
        // credit on disk, reply 5 not yet sent) and "server.ack.sent" (reply 5 sent), for a fault a test
        // deals the client there.
        std::function<void(std::string_view step)> onStep;
    };

    // The built-in check: stores 1 and 5 take a JSON receipt whose "developerPayload" is the order id the
    // client was given and whose "productId" is the order's sku, the purchase being its "purchaseToken";
    // store 7 takes a JSON text with "ReturnCode" "1" and "PayResult" "3", the purchase being its
    // "MyCardTradeNo" (else the order's authorisation code); the others take any text, which is the purchase.
    static std::optional<std::string> DefaultCheck(const Receipt& receipt, std::string_view encKey);

    // Faults, each used by the next `count` messages of its kind.
    enum class Fault {
        Refuse,          // the next order: reply 2 with `value` as its code
        DropOrderReply,  // reply 10 not sent (the order is still issued)
        DuplicateOrderReply,
        DelayOrderReply,  // reply 10 sent after `value` ms
        DropAck,          // reply 5 not sent (the credit stands)
        DuplicateAck,
        DelayAck,            // reply 5 sent after `value` ms
        AckUnknownOrder,     // reply 5 carries an order id nobody sent
        AckOtherStore,       // reply 5 names store `value`
        AckTrailingNul,      // a NUL after the order id of reply 5
        TruncateOrderReply,  // reply 10 cut to `value` bytes after the command id
        TruncateAck,         // reply 5 cut to `value` bytes after the command id
        UnknownIndex,        // in place of reply 10: index 7 with bytes that read as store 7 and code 1
        ExtraReplies,        // replies 3, 4 and 6 before reply 10
        OrderIdNotHex,       // reply 10's order id is not hexadecimal
        OrderIdEmpty,
        OrderIdOtherKey,   // reply 10's order id encrypted under another key
        CloseAfterChunk,   // the connection closed after chunk `value` (0: the flag-0 one) of a transfer
        CloseAfterCredit,  // credited and on disk, then closed before reply 5
        CloseAfterAck,
        AckBeforeDurable,  // the deliberately wrong mode: reply 5 first, the credit written only later
        EmptyWxPartner,    // reply 10 of a WeChat order with an empty WXPartner
    };

    struct Credit {
        std::string number;
        int32_t store = 0;
        int32_t product = 0;
        std::string token;
    };
    // A charge a fake store recorded (the money taken): the order number it paid and its purchase.
    struct Charge {
        int32_t store = 0;
        std::string number;
        std::string token;
    };

    PaymentServer(GameServer& server, Settings settings);
    ~PaymentServer();
    PaymentServer(const PaymentServer&) = delete;
    PaymentServer& operator=(const PaymentServer&) = delete;

    // Takes the server's handlers of the public sub ids 13 and 5 and reads the ledger.
    void Install();

    void Inject(Fault fault, int32_t value = 0, int count = 1);
    // The paid notice of WeChat's server for the order whose prepay id is `prepayId`, paid by the payment
    // `transaction` (any thread).
    void WeChatPaid(std::string_view prepayId, std::string_view transaction);
    // The order number of a WeChat prepay id ("" when none).
    std::string NumberOfPrepay(std::string_view prepayId) const;

    // Reply 10 for `store` with a fresh order that nobody asked for, to every connection.
    void SendUnaskedOrder(int32_t store);
    // Forgets everything that is not in the ledger (orders and credits come back from it, partial transfers,
    // faults and a credit not yet written are lost), as a server that died: every connection is reset first,
    // and the call returns once they are closed.
    void Restart();

    // ---- records (any thread)
    std::vector<std::string> OrdersIssued() const;  // numbers, in order
    std::vector<Credit> Credits() const;
    size_t Duplicates() const;
    size_t Conflicts() const;
    size_t Rejections() const;
    size_t MalformedTransfers() const;
    size_t Acks() const;
    // The order of a number (its wire form, its authorisation code), for the fake stores' scripts.
    std::string WireOrderId(std::string_view number) const;
    std::string AuthCode(std::string_view number) const;
    // The order number an order id the client holds stands for ("" when none): the stores 1 and 5 decrypt it
    // under the receipt key.
    std::string NumberOf(int32_t store, std::string_view orderId) const;
    bool Credited(std::string_view number) const;

    // Every broken rule, one line each (empty: all held): two credits for an order, a conflict, a malformed
    // transfer, an acknowledged order without a credit on disk, a request the strict checks refused, and a
    // charge in `charges` without a credit (except those whose number is in `gaps`).
    std::vector<std::string> CheckInvariants(const std::vector<Charge>& charges = {},
                                             const std::vector<std::string>& gaps = {}) const;

    // The state (PaymentServer.cpp).
    struct Impl;

private:
    GameServer& m_server;
    std::shared_ptr<Impl> m_impl;  // shared with the server's handlers, which may outlive this object
};

}  // namespace testkit
