/*
 * Drives owned purchases through commit, acknowledgement and consumption. ToConsume asks for the
 * owned list, OnQueryResult reconciles m_commits with it and sends or consumes each item,
 * OnWebValidFinish marks acknowledged orders and consumes them, and OnConsumeResult removes what
 * is done. m_commits, keyed by order id and token, links these steps, while m_running covers only
 * the wait for the list. Acknowledgements and consume results may therefore arrive between runs or
 * during a later one.
 */
#include "payment/googleplay/ConsumeAll.h"

#include <exception>
#include <set>

#include "engine/text/Text.h"
#include "framework/sdk/cryptography/Des.h"
#include "payment/PaymentProbe.h"
#include "payment/googleplay/Native.h"
#include "payment/public/Define.h"
#include "payment/public/LogUtil.h"
#include "payment/public/NetHelper.h"

namespace KVPublic::Purchasing::GooglePlay {

using Public::KVStore;
using Public::LogUtil;
using Public::NetHelper;

// The native bridge and the logger are held by reference and must outlive this object.
ConsumeAll::ConsumeAll(Native& native, const Public::LogUtil& logger)
    : m_native(native), m_logger(logger), m_self(std::make_shared<ConsumeAll*>(this)) {}

ConsumeAll::~ConsumeAll() = default;

void ConsumeAll::ToConsume() {
    if (m_running) return;
    // Stays set until the list, a query error or Stop arrives; further calls until then ask for
    // nothing.
    m_running = true;
    m_native.QueryAll();
    PaymentProbe::Hit("google.queryAll.called");
}

void ConsumeAll::Stop() {
    m_running = false;
}

void ConsumeAll::Finish() {
    Stop();
    // Stop has already run, so the callback may start a new run. Calling a copy lets it replace
    // m_callFunc without destroying the function being executed.
    if (Callback callback = m_callFunc) callback(true, {CodeType::PlainInt, 0});
}

void ConsumeAll::Fail(TypedCode code) {
    Stop();
    if (Callback callback = m_callFunc) callback(false, code);
}

// A list with items ends the run without calling m_callFunc; only an empty one goes through
// Finish.
void ConsumeAll::OnQueryResult(const std::vector<QueryItem>& items) {
    Stop();
    std::set<Key> listed;
    for (const QueryItem& item : items)
        listed.insert({item.order, item.token});
    // With commits (A, t1) and (B, t2) and only B listed, A's entry goes. This comes before the
    // empty test, so an empty list clears every entry.
    std::erase_if(m_commits, [&](const auto& entry) { return !listed.count(entry.first); });
    if (items.empty()) {
        Finish();
        return;
    }
    std::vector<ConsumeItem> acknowledged;
    for (const QueryItem& item : items) {
        auto it = m_commits.find({item.order, item.token});
        // Acknowledged yet still owned means an earlier consume failed or has not taken effect, so
        // the item is consumed again without a new commit.
        if (it != m_commits.end() && it->second.acked)
            acknowledged.push_back({item.sku, item.token});
        else
            Send(item);
    }
    if (!acknowledged.empty()) ConsumeItems(acknowledged);
}

void ConsumeAll::Send(const QueryItem& item) {
    if (item.receipt.empty()) {
        // Nothing to commit; the purchase stays owned and is met again at every run.
        m_logger.Logf("Owned purchase {0} has an empty receipt: not committed", item.sku);
        return;
    }
    std::string receipt;
    // A failure here returns before m_commits is touched, and the caller's loop carries on with
    // the next item.
    try {
        receipt = engine::text::FormEscape(Cryptography::Des::Encrypt(item.receipt, Public::Define::ENC_STR()));
    } catch (const std::exception& e) {
        m_logger.Logf("Owned purchase {0} not committed: {1}", item.sku, e.what());
        return;
    }
    // Recorded before sending, so that even an immediate acknowledgement finds its entry.
    // Overwriting is harmless to the state, as OnQueryResult sends only items not yet
    // acknowledged.
    m_commits[{item.order, item.token}] = Entry{item.sku, false};
    std::weak_ptr<ConsumeAll*> self = m_self;
    NetHelper::SendPayResult(KVStore::GooglePlay, receipt, item.order, Public::ValidateFuncID::Normal,
                             [self](int32_t store, const std::string& orderId) {
                                 if (auto p = self.lock()) (*p)->OnWebValidFinish(store, orderId);
                             });
}

void ConsumeAll::OnWebValidFinish(int32_t store, const std::string& orderId) {
    PaymentProbe::Hit("pay.ack.received");
    if (store != static_cast<int32_t>(KVStore::GooglePlay)) {
        m_logger.Logf("Acknowledgement for store {0} ignored", store);
        return;
    }
    std::vector<ConsumeItem> acknowledged;
    // One order may cover several tokens: an answer for A marks both (A, t1) and (A, t2). A repeat
    // finds them marked, collects nothing and causes no second consume.
    for (auto& [key, entry] : m_commits)
        if (key.first == orderId && !entry.acked) {
            entry.acked = true;
            acknowledged.push_back({entry.sku, key.second});
        }
    if (acknowledged.empty()) {
        m_logger.Logf("Acknowledgement of an order {0} matching no outstanding commit",
                      LogUtil::Redacted(orderId));
        return;
    }
    ConsumeItems(acknowledged);
}

// The two lists are parallel: skus[i] belongs to tokens[i]. Entries stay in m_commits until a
// result confirms them.
void ConsumeAll::ConsumeItems(const std::vector<ConsumeItem>& items) {
    std::vector<std::string> skus, tokens;
    for (const ConsumeItem& item : items) {
        skus.push_back(item.sku);
        tokens.push_back(item.token);
    }
    m_native.Consume(skus, tokens);
    PaymentProbe::Hit("google.consume.called");
}

void ConsumeAll::OnQueryError(ResultCode code) {
    Fail(Typed(code));
}

void ConsumeAll::OnConsumeResult(const std::vector<ConsumeItem>& failed,
                                 const std::vector<ConsumeItem>& succeed) {
    // Results carry no order id, so entries are matched by token and sku. Failed items keep acked
    // set, which sends them straight to consumption at the next list.
    for (const ConsumeItem& item : succeed)
        std::erase_if(m_commits, [&](const auto& entry) {
            return entry.first.second == item.token && entry.second.sku == item.sku;
        });
    if (!failed.empty())
        m_logger.Logf("{0} acknowledged purchases not consumed: consumed again with the next owned list",
                      failed.size());
}

void ConsumeAll::OnConsumeError(ResultCode code) {
    m_logger.Logf("Consume failed: {0}; consumed again with the next owned list", Name(code));
}

// Returns copies, ordered by order id and then token as the map's key sorts them.
std::vector<ConsumeAll::Commit> ConsumeAll::Commits() const {
    std::vector<Commit> out;
    for (const auto& [key, entry] : m_commits)
        out.push_back({key.first, key.second, entry.sku, entry.acked});
    return out;
}

}  // namespace KVPublic::Purchasing::GooglePlay
