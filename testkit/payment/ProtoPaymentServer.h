#pragma once
// testkit::ProtoPaymentServer: the message channel of the protocol-buffer payment transport (a
// TKNetInterface, in process) with a payment server at its far end, for the transport's tests. The client's
// messages are queued as (id, bytes) to the server; the server's replies are queued back and handed to the
// attached transport's OnMessage by Step, which a test runs as the frame loop would. It models a sound
// server: it issues orders ("A1", "A2", ...; for the stores 1 and 5 the order id travels encrypted under the
// order key, and a receipt names it under the receipt key), credits an order at most once and acknowledges a
// repeated receipt of a credited order again without a second credit.
//
// Receipts are taken as any text that is not empty, unless the settings ask for them to be checked: then each
// is read as the payment server on the game connection reads one (URL-unescaped, DES-decrypted under the
// receipt key, judged by the store's word, PaymentServer::DefaultCheck unless `check` says otherwise, with
// the sku of the order's product from `catalogue`), so that the real store bindings and the stand-ins of the
// stores can buy through it. A receipt the store never issued is declined (ret 1, no credit, a rejection). A
// receipt of another purchase for an order already credited is a conflict (no credit, no answer).
//
//   testkit::ProtoPaymentServer server({.encKey = ..., .decKey = ...});
//   KVPublic::Purchasing::Public::TKNetWrapper wrapper(&server);
//   server.Attach(&wrapper);
//   ... NetHelper::GetOrder(...); server.StepUntilQuiet(); ...
//
// Faults script the channel (each for the next `count` replies: dropped, sent twice, held back `value`
// steps, or sent after the reply that follows it) and the server (an order refused with code `value`, a
// receipt declined with ret `value`: not credited). CheckInvariants judges the records against the charges
// the stand-ins of the stores recorded. Test thread only.
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "payment/proto/TKNetWrapper.h"
#include "testkit/payment/PaymentServer.h"

namespace testkit {

class ProtoPaymentServer final : public KVPublic::Purchasing::Public::TKNetInterface {
public:
    struct Settings {
        std::string encKey;  // the receipt key: the order ids of the stores 1 and 5 coming back
        std::string decKey;  // the order key: those order ids and the WeChat partner id going out
        std::string wxPartner = "1900000109";
        std::string wxAppId = "wxapp";
        // On: receipts are checked (above); off: any text that is not empty credits its order.
        bool checkReceipts = false;
        PaymentServer::ReceiptCheck check;              // none: PaymentServer::DefaultCheck
        std::vector<PaymentServer::Product> catalogue;  // the skus the receipts of the stores 1 and 5 name
    };
    enum class Fault {
        DropReply,
        DuplicateReply,
        DelayReply,      // held back `value` steps
        ReorderReply,    // sent after the next reply
        RefuseOrder,     // S2C_StopPay with ret `value`
        DeclineReceipt,  // S2C_CommitPay with ret `value`, no credit
    };
    struct Message {
        uint16_t id = 0;
        std::string bytes;
        bool reclaim = false;
    };

    explicit ProtoPaymentServer(Settings settings) : m_settings(std::move(settings)) {}

    // The transport that receives the replies.
    void Attach(KVPublic::Purchasing::Public::TKNetWrapper* client) { m_client = client; }
    // Off: SendMsg refuses and nothing reaches the server.
    void SetConnected(bool connected) { m_connected = connected; }
    void Inject(Fault fault, int32_t value = 0, int count = 1);

    bool SendMsg(uint16_t id, const google::protobuf::Message& message, bool reclaim) override;

    // One frame: the server answers what it received, then the replies that are due reach the transport.
    void Step();
    // Steps until nothing is queued or held (at most `maxSteps`).
    void StepUntilQuiet(int maxSteps = 64);
    // A reply of the test's own making, delivered at the next Step.
    void PushReply(uint16_t id, std::string bytes);

    // ---- records
    const std::vector<Message>& Received() const { return m_received; }
    std::vector<std::string> OrdersIssued() const { return m_orders; }
    // Credited order numbers, in order; each at most once.
    std::vector<std::string> Credits() const { return m_credits; }
    bool Credited(std::string_view number) const;
    // The purchase the credit of that order proves (the store's word on its receipt); "" when not credited.
    std::string CreditedAs(std::string_view number) const;
    size_t Acks() const { return m_acks; }
    size_t Declines() const { return m_declines; }
    // Checked receipts the store never issued.
    size_t Rejections() const { return m_rejections; }
    // Receipts of another purchase for an order already credited.
    size_t Conflicts() const { return m_conflicts; }
    // Messages that did not decode, receipts for orders never issued.
    size_t Malformed() const { return m_malformed; }
    // The order number an order id the client holds stands for ("" when none).
    std::string NumberOf(int32_t store, std::string_view orderId) const;

    // Every broken rule, one line each (empty: all held): two credits for an order, an acknowledgement with
    // ret 0 of an order not credited, a conflict, a message that did not decode or named no issued order, and
    // a charge in `charges` that was never credited or was credited for another purchase.
    std::vector<std::string> CheckInvariants(const std::vector<PaymentServer::Charge>& charges = {}) const;

private:
    struct Pending {
        Message message;
        int delay = 0;
    };
    struct Armed {
        Fault fault;
        int32_t value;
        int count;
    };
    bool Take(Fault fault, int32_t* value = nullptr);
    void Handle(const Message& request);
    void Reply(uint16_t id, const google::protobuf::Message& message);
    // The purchase a receipt proves (the store's word), or none.
    std::optional<std::string> Check(const Payment::C2S_CommitPay& receipt, const std::string& number) const;

    Settings m_settings;
    KVPublic::Purchasing::Public::TKNetWrapper* m_client = nullptr;
    bool m_connected = true;
    std::vector<Armed> m_faults;
    std::deque<Message> m_inbox;
    std::deque<Pending> m_outbox;
    std::vector<Message> m_received;
    std::vector<std::string> m_orders, m_credits;
    struct Order {
        int32_t store = 0;
        int32_t product = 0;
    };
    std::map<std::string, Order> m_orderOf;
    std::map<std::string, std::string> m_tokens;  // credited order number -> the purchase it credited
    std::vector<std::string> m_acked;             // order numbers acknowledged with ret 0
    size_t m_acks = 0, m_declines = 0, m_malformed = 0, m_rejections = 0, m_conflicts = 0;
    std::optional<Pending> m_held;  // a reply to send after the next one
    bool m_heldFresh = false, m_repliedThisStep = false;
};

}  // namespace testkit
