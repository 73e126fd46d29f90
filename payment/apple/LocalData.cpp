/*
 * Maps the kept Apple receipts onto keychain entries. Pending, Keep and Erase go through one
 * shared KeptPairs object, while the running order's id and the single receipt have keys of their
 * own. Keys are built once, so the application identifier must be set before the first call.
 */
#include "payment/apple/LocalData.h"

#include "engine/device/Device.h"
#include "framework/sdk/keychain/Keychain.h"

namespace KVPublic::Purchasing::Apple {

namespace {

using Keychain = KVPublic::Keychain::Keychain;

std::string KeyOf(const char* suffix) {
    return engine::Device().applicationIdentifier + suffix;
}

const Public::KeptPairs& Kept() {
    static const Public::KeptPairs kept(LocalData::PENDING_KEY(), LocalData::DAMAGED_KEY(), "Apple");
    return kept;
}

}  // namespace

const std::string& LocalData::ORDER_KEY() {
    static const std::string key = KeyOf("_AppleApp_orderID");
    return key;
}

const std::string& LocalData::RECEIPT_KEY() {
    static const std::string key = KeyOf("_AppleApp_receipt");
    return key;
}

const std::string& LocalData::PENDING_KEY() {
    static const std::string key = KeyOf("_AppleApp_pending");
    return key;
}

const std::string& LocalData::DAMAGED_KEY() {
    static const std::string key = KeyOf("_AppleApp_pending_damaged");
    return key;
}

void LocalData::SaveOrder(const std::string& order) {
    Keychain::SaveUserData(ORDER_KEY(), order);
}

std::string LocalData::LoadOrder() {
    return Keychain::LoadUserData(ORDER_KEY());
}

std::vector<LocalData::Entry> LocalData::Pending() {
    return Kept().Pending();
}

void LocalData::Keep(const std::string& order, const std::string& receipt) {
    Kept().Keep(order, receipt);
}

bool LocalData::Erase(const std::string& order) {
    return Kept().Erase(order);
}

// Must run before SaveOrder stores a new order id, or the old receipt would be filed under the
// wrong order.
void LocalData::MoveKeptPair() {
    const std::string order = LoadOrder();
    const std::string receipt = Keychain::LoadUserData(RECEIPT_KEY());
    if (order.empty() || receipt.empty()) return;
    // A stop between these two steps loses nothing: the next run keeps the same pair again,
    // replacing it rather than doubling it.
    Keep(order, receipt);
    Keychain::SaveUserData(RECEIPT_KEY(), std::string());
}

}  // namespace KVPublic::Purchasing::Apple
