#pragma once
// KVPublic::Purchasing::Apple::LocalData: the Apple receipts kept in the keychain until the payment server
// has acknowledged their orders. Every paid purchase not yet acknowledged stays as its (order id, encrypted
// receipt) pair in one keychain entry (PENDING_KEY), a JSON list written in one save (docs/formats.md, "Apple
// store library messages and kept receipts"), so that a second purchase never overwrites the first one's
// receipt and an acknowledgement erases the pair of its own order only. An empty list is stored as "[]".
//
// ORDER_KEY holds the order id of the purchase running (saved when its order arrives; an order without a
// receipt is harmless and replaced by the next one). RECEIPT_KEY is where a build without the list kept its
// single receipt: MoveKeptPair takes a whole pair found under the two keys into the list (the list written
// first, the receipt key emptied after). The keys are built from the application identifier at first use. A
// list that is not readable is kept aside under DAMAGED_KEY (logged) before a new list replaces it. Main
// thread only.
#include <string>
#include <vector>

#include "payment/public/KeptPairs.h"

namespace KVPublic::Purchasing::Apple {

class LocalData {
public:
    using Entry = Public::KeptPairs::Entry;

    static const std::string& ORDER_KEY();    // <application identifier>_AppleApp_orderID
    static const std::string& RECEIPT_KEY();  // <application identifier>_AppleApp_receipt
    static const std::string& PENDING_KEY();  // <application identifier>_AppleApp_pending
    static const std::string& DAMAGED_KEY();  // <application identifier>_AppleApp_pending_damaged

    static void SaveOrder(const std::string& order);
    static std::string LoadOrder();

    // The kept pairs, oldest first.
    static std::vector<Entry> Pending();
    // Keeps `receipt` for `order`, replacing that order's receipt if it has one.
    static void Keep(const std::string& order, const std::string& receipt);
    // Erases the pair of `order`; false when none was kept.
    static bool Erase(const std::string& order);
    static void MoveKeptPair();
};

}  // namespace KVPublic::Purchasing::Apple
