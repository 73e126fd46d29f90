#pragma once
// KVPublic::Purchasing::Public::KeptPairs: receipts kept in the keychain until the payment server has
// acknowledged their orders, as (order id, receipt) pairs in one keychain entry, a JSON list written whole in
// one save ([{"order":…,"receipt":…}], oldest first; docs/formats.md), so that a second payment never pushes
// out the first one's receipt and a kill never pairs an order with another order's receipt. An empty list is
// stored as "[]", never erased: with the keychain's backup file, an erase cut short by a kill would bring
// back the old list. A list that is not readable is copied under the damaged key (an error line "<what> kept
// receipts: the list is not readable ...") before a new list replaces it, so nothing kept is overwritten; its
// readable entries stay. The MyCard and Apple bindings keep theirs so (their LocalData). Main thread only.
#include <string>
#include <vector>

namespace KVPublic::Purchasing::Public {

class KeptPairs {
public:
    struct Entry {
        std::string order;
        std::string receipt;
        bool operator==(const Entry&) const = default;
    };

    // `what` names the binding in the log ("MyCard").
    KeptPairs(std::string listKey, std::string damagedKey, std::string what);

    std::vector<Entry> Pending() const;
    // Keeps `receipt` for `order`, replacing that order's receipt if it has one.
    void Keep(const std::string& order, const std::string& receipt) const;
    // Erases the receipt of `order`; false when none was kept.
    bool Erase(const std::string& order) const;

private:
    std::vector<Entry> Load() const;
    void Write(const std::vector<Entry>& entries) const;

    std::string m_listKey;
    std::string m_damagedKey;
    std::string m_what;
};

}  // namespace KVPublic::Purchasing::Public
