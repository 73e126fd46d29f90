#pragma once
// KVPublic::Purchasing::MyCard::LocalData: the MyCard receipts kept in the keychain until the payment server
// has acknowledged their orders. Every paid result not yet acknowledged stays, keyed by its order id, in one
// keychain entry (PENDING_KEY) holding a JSON list written in one save (docs/formats.md, "MyCard payment
// messages and kept receipts"), so that a second payment never pushes out the first one's receipt and a kill
// never pairs an order with another order's receipt. An empty list is stored as "[]", never erased: with the
// keychain's backup file, an erase cut short by a kill would bring back the old list.
//
// ORDER_KEY and RECEIPT_KEY are the single pair a build without the list kept; MoveKeptPair takes a whole
// pair found there into the list (the list written first, the pair erased after) and leaves a lone entry as
// it is. The keys are built from the application identifier at first use. A list that is not readable is
// moved aside under DAMAGED_KEY (logged) before a new list replaces it, so nothing kept is overwritten.
// Main thread only.
#include <string>
#include <vector>

#include "payment/public/KeptPairs.h"

namespace KVPublic::Purchasing::MyCard {

class LocalData {
public:
    using Entry = Public::KeptPairs::Entry;

    static const std::string& ORDER_KEY();    // <application identifier>_MyCard_OrderID
    static const std::string& RECEIPT_KEY();  // <application identifier>_MyCard_Receipt
    static const std::string& PENDING_KEY();  // <application identifier>_MyCard_Pending
    static const std::string& DAMAGED_KEY();  // <application identifier>_MyCard_Pending_Damaged

    // The kept receipts, oldest first.
    static std::vector<Entry> Pending();
    // Keeps `receipt` for `order`, replacing that order's receipt if it has one.
    static void Keep(const std::string& order, const std::string& receipt);
    // Erases the receipt of `order`; false when none was kept.
    static bool Erase(const std::string& order);
    static void MoveKeptPair();
};

}  // namespace KVPublic::Purchasing::MyCard
