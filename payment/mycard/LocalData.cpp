/*
 * Keeps MyCard receipts by order id by handing every call to one shared KeptPairs, which is given
 * this channel's keychain keys. Only the move of the older single pair touches the keychain
 * directly.
 */
#include "payment/mycard/LocalData.h"

#include "engine/device/Device.h"
#include "framework/sdk/keychain/Keychain.h"

namespace KVPublic::Purchasing::MyCard {

namespace {

using Keychain = KVPublic::Keychain::Keychain;

std::string KeyOf(const char* suffix) {
    return engine::Device().applicationIdentifier + suffix;
}

// Built at the first call, when the keys are first needed, and reused afterwards.
const Public::KeptPairs& Kept() {
    static const Public::KeptPairs kept(LocalData::PENDING_KEY(), LocalData::DAMAGED_KEY(), "MyCard");
    return kept;
}

}  // namespace

const std::string& LocalData::ORDER_KEY() {
    static const std::string key = KeyOf("_MyCard_OrderID");
    return key;
}

const std::string& LocalData::RECEIPT_KEY() {
    static const std::string key = KeyOf("_MyCard_Receipt");
    return key;
}

const std::string& LocalData::PENDING_KEY() {
    static const std::string key = KeyOf("_MyCard_Pending");
    return key;
}

const std::string& LocalData::DAMAGED_KEY() {
    static const std::string key = KeyOf("_MyCard_Pending_Damaged");
    return key;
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

void LocalData::MoveKeptPair() {
    const std::string order = Keychain::LoadUserData(ORDER_KEY());
    const std::string receipt = Keychain::LoadUserData(RECEIPT_KEY());
    // Once a pair has been moved both entries are empty, so calling this again does nothing. After
    // a kill between Keep and the saves below, the next call keeps the same order again, which
    // replaces its receipt and adds no second entry.
    if (order.empty() || receipt.empty()) return;
    Keep(order, receipt);
    Keychain::SaveUserData(ORDER_KEY(), std::string());
    Keychain::SaveUserData(RECEIPT_KEY(), std::string());
}

}  // namespace KVPublic::Purchasing::MyCard
