#pragma once
// KVPublic::Purchasing::GooglePlay::ConsumeAll: the Google Play store binding's commit and consume runner. A
// run asks the store for every owned, unconsumed purchase (QueryAll) and ends when the list arrives; the list
// is then settled item by item against the commit state, which outlives the runs:
//   - an item whose order the server has not acknowledged yet is committed: its receipt DES-encrypted under
//     ENC_STR, URL-escaped, and sent through the broker with the item's order id (again at every run until
//     it is acknowledged: the server credits an order once and acknowledges a repeated commit again);
//   - an item whose order the server has acknowledged is consumed;
//   - an item with an empty receipt cannot be committed: it is skipped with a log line and stays owned;
//   - what the store no longer lists is forgotten.
// An acknowledgement of the Google store for an order id committed (the exact text sent) marks the items of
// that order acknowledged and consumes them at once, one Consume a acknowledgement; one that matches nothing
// outstanding, a repeated one, or one for another store, consumes nothing. A consume result forgets the
// items consumed; those the store could not consume stay acknowledged and are consumed with the next list.
// So a purchase is never consumed before the server acknowledged the commit of its very order, whatever
// stops, resets and errors come between; nothing needs persisting, since after a restart the store's list
// rebuilds the state.
//
// A run's callback hears success (the plain integer 0) when the owned list is empty, a failure when the
// query fails; consume answers belong to the commit state and end no run (a run whose query is out would
// otherwise lose its list). Owned by Store; main thread only.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "payment/googleplay/JsonRecords.h"
#include "payment/googleplay/ResultCode.h"
#include "payment/public/TypedCode.h"

namespace KVPublic::Purchasing::Public {
class LogUtil;
}

namespace KVPublic::Purchasing::GooglePlay {

class Native;

class ConsumeAll {
public:
    using Callback = std::function<void(bool succeed, TypedCode code)>;

    ConsumeAll(Native& native, const Public::LogUtil& logger);
    ~ConsumeAll();
    ConsumeAll(const ConsumeAll&) = delete;
    ConsumeAll& operator=(const ConsumeAll&) = delete;

    bool IsRunning() const { return m_running; }
    void SetCallFunc(Callback callback) { m_callFunc = std::move(callback); }

    // Starts a run (asks for the owned list) unless one is running.
    void ToConsume();
    // Ends the running run; the commit state stays.
    void Stop();

    // The store's answers: the owned list and a query failure are routed here only while running; the
    // consume answers always.
    void OnQueryResult(const std::vector<QueryItem>& items);
    void OnQueryError(ResultCode code);
    void OnConsumeResult(const std::vector<ConsumeItem>& failed, const std::vector<ConsumeItem>& succeed);
    void OnConsumeError(ResultCode code);
    // An acknowledgement the broker passes on.
    void OnWebValidFinish(int32_t store, const std::string& orderId);

    // The purchases committed and not consumed yet, for tests: order id as sent, token, acknowledged.
    struct Commit {
        std::string order, token, sku;
        bool acked = false;
    };
    std::vector<Commit> Commits() const;

private:
    struct Entry {
        std::string sku;
        bool acked = false;
    };
    using Key = std::pair<std::string /*order id as sent*/, std::string /*token*/>;

    void Finish();
    void Fail(TypedCode code);
    void Send(const QueryItem& item);
    void ConsumeItems(const std::vector<ConsumeItem>& items);

    Native& m_native;
    const Public::LogUtil& m_logger;
    bool m_running = false;
    Callback m_callFunc;
    std::map<Key, Entry> m_commits;
    std::shared_ptr<ConsumeAll*> m_self;  // the broker's reply holds it weakly
};

}  // namespace KVPublic::Purchasing::GooglePlay
