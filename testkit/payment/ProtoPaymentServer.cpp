#include "testkit/payment/ProtoPaymentServer.h"

#include <algorithm>
#include <exception>
#include <utility>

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

bool ProtoPaymentServer::Take(Fault fault, int32_t* value) {
    for (auto it = m_faults.begin(); it != m_faults.end(); ++it) {
        if (it->fault != fault) continue;
        if (value) *value = it->value;
        if (--it->count <= 0) m_faults.erase(it);
        return true;
    }
    return false;
}

bool ProtoPaymentServer::SendMsg(uint16_t id, const google::protobuf::Message& message, bool reclaim) {
    if (!m_connected) return false;
    Message m{id, message.SerializeAsString(), reclaim};
    m_received.push_back(m);
    m_inbox.push_back(std::move(m));
    return true;
}

void ProtoPaymentServer::PushReply(uint16_t id, std::string bytes) {
    m_outbox.push_back({{id, std::move(bytes), false}, 0});
}

std::string ProtoPaymentServer::NumberOf(int32_t store, std::string_view orderId) const {
    std::string number(orderId);
    if (Encrypted(store)) {
        try {
            number = Des::Decrypt(orderId, m_settings.encKey);
        } catch (const std::exception&) {
            return "";
        }
    }
    auto it = m_orderStore.find(number);
    return it != m_orderStore.end() && it->second == store ? number : "";
}

void ProtoPaymentServer::Reply(uint16_t id, const google::protobuf::Message& message) {
    Pending p{{id, message.SerializeAsString(), false}, 0};
    if (Take(Fault::DropReply)) return;
    int32_t delay = 0;
    if (Take(Fault::DelayReply, &delay)) p.delay = delay;
    const bool twice = Take(Fault::DuplicateReply);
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
            const std::string n = std::to_string(m_orders.size() + 1), number = "A" + n;
            m_orders.push_back(number);
            m_orderStore[number] = store;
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
            int32_t ret = 0;
            if (number.empty() || receipt.receipt().empty()) {
                ++m_malformed;
                ++m_declines;
                ack.set_ret(1);
            } else if (Take(Fault::DeclineReceipt, &ret)) {
                ++m_declines;
                ack.set_ret(static_cast<uint32_t>(ret));
            } else {
                if (std::find(m_credits.begin(), m_credits.end(), number) == m_credits.end())
                    m_credits.push_back(number);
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
    std::vector<Message> due;
    for (auto it = m_outbox.begin(); it != m_outbox.end();) {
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

void ProtoPaymentServer::StepUntilQuiet(int maxSteps) {
    for (int i = 0; i < maxSteps && (!m_inbox.empty() || !m_outbox.empty() || m_held); ++i)
        Step();
}

}  // namespace testkit
