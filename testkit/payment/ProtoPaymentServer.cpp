/*
 * Plays the payment server in memory on protobuf messages, with time counted in steps. SendMsg
 * queues a request, and Step hands it to Handle, which issues orders, judges receipts and records
 * credits. Answers pass through Reply, where queued faults may drop, delay, repeat or reorder
 * them, and Step then delivers those that are due. CheckInvariants reads the records this leaves,
 * so a test runs the steps first.
 */
#include "testkit/payment/ProtoPaymentServer.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "engine/text/Text.h"
#include "framework/sdk/cryptography/Des.h"

namespace testkit {

namespace {

using KVPublic::Cryptography::Des;

bool Encrypted(int32_t store) {
    return store == 1 || store == 5;
}

}  // namespace

void ProtoPaymentServer::Inject(Fault fault, int32_t value, int count) {
    m_faults.push_back({fault, value, count});
}

// Uses up one count of the first queued fault of this kind: a count of 2 drops to 1, and the next
// take erases the entry. With none queued, value keeps what the caller set.
bool ProtoPaymentServer::Take(Fault fault, int32_t* value) {
    for (auto it = m_faults.begin(); it != m_faults.end(); ++it) {
        if (it->fault != fault) continue;
        if (value) *value = it->value;
        if (--it->count <= 0) m_faults.erase(it);
        return true;
    }
    return false;
}

// Only queues the request: nothing is answered before the next Step. While disconnected, it is
// refused and not recorded.
bool ProtoPaymentServer::SendMsg(uint16_t id, const google::protobuf::Message& message, bool reclaim) {
    if (!m_connected) return false;
    Message m{id, message.SerializeAsString(), reclaim};
    m_received.push_back(m);
    m_inbox.push_back(std::move(m));
    return true;
}

// Goes past Reply, so no fault touches these bytes and they do not count as the later reply that
// frees a held one.
void ProtoPaymentServer::PushReply(uint16_t id, std::string bytes) {
    m_outbox.push_back({{id, std::move(bytes), false}, 0});
}

std::string ProtoPaymentServer::NumberOf(int32_t store, std::string_view orderId) const {
    std::string number(orderId);
    if (Encrypted(store)) {
        try {
            // The client sends order ids back under encKey, while Handle issues them under decKey,
            // so the two keys are not interchangeable.
            number = Des::Decrypt(orderId, m_settings.encKey);
        } catch (const std::exception&) {
            return "";
        }
    }
    auto it = m_orderOf.find(number);
    return it != m_orderOf.end() && it->second.store == store ? number : "";
}

bool ProtoPaymentServer::Credited(std::string_view number) const {
    return m_tokens.find(std::string(number)) != m_tokens.end();
}

std::string ProtoPaymentServer::CreditedAs(std::string_view number) const {
    const auto it = m_tokens.find(std::string(number));
    return it != m_tokens.end() ? it->second : "";
}

std::optional<std::string> ProtoPaymentServer::Check(const Payment::C2S_CommitPay& receipt,
                                                     const std::string& number) const {
    // With checks off, the raw receipt text is itself the purchase token, and an empty one proves
    // nothing.
    if (!m_settings.checkReceipts)
        return receipt.receipt().empty() ? std::nullopt : std::optional<std::string>(receipt.receipt());
    PaymentServer::Receipt r;
    r.store = static_cast<int32_t>(receipt.paytype());
    r.number = number;
    r.orderIdSent = receipt.orderid();
    try {
        // The percent-escapes wrap the ciphertext, so they come off before decryption; a failure
        // of either step means no purchase.
        const auto unescaped = engine::text::PercentDecode(receipt.receipt(), true);
        if (!unescaped) return std::nullopt;
        r.text = Des::Decrypt(*unescaped, m_settings.encKey);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    // at() throws for a number never issued; Handle calls this only after NumberOf has found one.
    r.product = m_orderOf.at(number).product;
    for (const PaymentServer::Product& p : m_settings.catalogue)
        if (p.id == r.product) r.sku = p.sku;
    return m_settings.check ? m_settings.check(r) : PaymentServer::DefaultCheck(r, m_settings.encKey);
}

void ProtoPaymentServer::Reply(uint16_t id, const google::protobuf::Message& message) {
    Pending p{{id, message.SerializeAsString(), false}, 0};
    if (Take(Fault::DropReply)) return;
    int32_t delay = 0;
    if (Take(Fault::DelayReply, &delay)) p.delay = delay;
    const bool twice = Take(Fault::DuplicateReply);
    // At most one reply is held: while one waits, a further reorder fault stays queued. With R1
    // held, the next reply R2 enters the outbox first and R1 goes in behind it.
    if (!m_held && Take(Fault::ReorderReply)) {
        m_held = p;
        m_heldFresh = true;
        return;
    }
    m_outbox.push_back(p);
    if (twice) m_outbox.push_back(p);
    if (m_held) m_outbox.push_back(*std::exchange(m_held, std::nullopt));
    m_repliedThisStep = true;
}

void ProtoPaymentServer::Handle(const Message& request) {
    switch (request.id) {
        case Payment::msg_GetOrderID: {
            Payment::C2S_GetOrderID order;
            if (!order.ParseFromString(request.bytes)) break;
            const auto store = static_cast<int32_t>(order.paytype());
            int32_t code = 0;
            if (Take(Fault::RefuseOrder, &code)) {
                Payment::S2C_StopPay refusal;
                refusal.set_paytype(order.paytype());
                refusal.set_ret(static_cast<uint32_t>(code));
                Reply(Payment::msg_StopPay, refusal);
                return;
            }
            // Numbers count from 1: after two orders, n is "3" and the number "A3", and a store 8
            // order gets the prepay id "wx3".
            const std::string n = std::to_string(m_orders.size() + 1), number = "A" + n;
            m_orders.push_back(number);
            m_orderOf[number] = {store, static_cast<int32_t>(order.buytype())};
            Payment::S2C_GetOrderID reply;
            reply.set_paytype(order.paytype());
            reply.set_orderid(Encrypted(store) ? Des::Encrypt(number, m_settings.decKey) : number);
            if (store == 8) {
                reply.set_stamp("1700000000");
                reply.set_prepayid("wx" + n);
                reply.set_sign("SIG");
                reply.set_noonce("N" + n);
                reply.set_mchid(Des::Encrypt(m_settings.wxPartner, m_settings.decKey));
                reply.set_appid(m_settings.wxAppId);
            }
            Reply(Payment::msg_GetOrderID, reply);
            return;
        }
        case Payment::msg_CommitPay: {
            Payment::C2S_CommitPay receipt;
            if (!receipt.ParseFromString(request.bytes)) break;
            Payment::S2C_CommitPay ack;
            ack.set_paytype(receipt.paytype());
            ack.set_orderid(receipt.orderid());
            const std::string number = NumberOf(static_cast<int32_t>(receipt.paytype()), receipt.orderid());
            std::optional<std::string> token;
            int32_t ret = 0;
            // An id that matches no issued order of this store counts as malformed and as
            // declined, yet is still answered, with ret 1.
            if (number.empty() || (!m_settings.checkReceipts && receipt.receipt().empty())) {
                ++m_malformed;
                ++m_declines;
                ack.set_ret(1);
            } else if (token = Check(receipt, number); !token) {
                ++m_rejections;
                ++m_declines;
                ack.set_ret(1);
            } else if (Take(Fault::DeclineReceipt, &ret)) {
                // Tested after Check, so only a receipt that passed uses up the fault; it is
                // declined without being credited.
                ++m_declines;
                ack.set_ret(static_cast<uint32_t>(ret));
            } else if (auto credited = m_tokens.find(number);
                       credited != m_tokens.end() && credited->second != *token) {
                // Same order, different purchase: the first credit stands and no reply goes out.
                ++m_conflicts;
                return;
            } else {
                if (credited == m_tokens.end()) {
                    m_credits.push_back(number);
                    m_tokens[number] = *token;
                }
                m_acked.push_back(number);
                ++m_acks;
            }
            Reply(Payment::msg_CommitPay, ack);
            return;
        }
        case Payment::msg_CommitFailLog: {
            Payment::C2S_CommitFailLog report;
            if (!report.ParseFromString(request.bytes)) break;
            return;
        }
        default:
            break;
    }
    // Reached by an unknown id or by bytes that did not parse; the handled paths have returned.
    ++m_malformed;
}

void ProtoPaymentServer::Step() {
    m_repliedThisStep = false;
    while (!m_inbox.empty()) {
        const Message request = std::move(m_inbox.front());
        m_inbox.pop_front();
        Handle(request);
    }
    // A held reply that no later one overtook goes out a step after it was held.
    if (m_held && !m_repliedThisStep && !m_heldFresh)
        m_outbox.push_back(*std::exchange(m_held, std::nullopt));
    m_heldFresh = false;
    // Collected before delivery because the client may send or push again from OnMessage, which
    // would change the outbox under the loop; what it adds waits for the next step.
    std::vector<Message> due;
    for (auto it = m_outbox.begin(); it != m_outbox.end();) {
        // A delay of 2 drops to 1 in the step that queued the reply and to 0 in the next, and the
        // step after that sends it.
        if (it->delay > 0) {
            --it->delay;
            ++it;
        } else {
            due.push_back(std::move(it->message));
            it = m_outbox.erase(it);
        }
    }
    for (const Message& m : due)
        if (m_client) m_client->OnMessage(m.id, m.bytes);
}

std::vector<std::string> ProtoPaymentServer::CheckInvariants(
    const std::vector<PaymentServer::Charge>& charges) const {
    std::vector<std::string> out;
    std::map<std::string, int> credited;
    // Reports at exactly 2, so an order credited three times still gives one line.
    for (const std::string& number : m_credits)
        if (++credited[number] == 2) out.push_back("order " + number + " credited twice");
    for (const std::string& number : m_acked)
        if (!credited.count(number)) out.push_back("order " + number + " acknowledged without a credit");
    if (m_conflicts > 0)
        out.push_back(std::to_string(m_conflicts) + " receipts of another purchase for a credited order");
    if (m_malformed > 0)
        out.push_back(std::to_string(m_malformed) + " messages that did not decode or named no issued order");
    for (const PaymentServer::Charge& c : charges) {
        const auto it = m_tokens.find(c.number);
        if (it == m_tokens.end())
            out.push_back("charge " + c.token + " of order " + c.number + " never credited");
        else if (it->second != c.token)
            out.push_back("charge " + c.token + " of order " + c.number + " credited as " + it->second);
    }
    return out;
}

// Delayed and held replies count as pending, so their steps are played out. maxSteps bounds a
// client that answers each reply with a new request; messages may remain queued when it is
// reached.
void ProtoPaymentServer::StepUntilQuiet(int maxSteps) {
    for (int i = 0; i < maxSteps && (!m_inbox.empty() || !m_outbox.empty() || m_held); ++i)
        Step();
}

}  // namespace testkit
