#include "payment/apple/LocalData.h"

#include <algorithm>
#include <optional>

#include "engine/Log.h"
#include "engine/device/Device.h"
#include "engine/text/Json.h"
#include "framework/sdk/keychain/Keychain.h"

namespace KVPublic::Purchasing::Apple {

namespace {

using Keychain = KVPublic::Keychain::Keychain;

std::string KeyOf(const char* suffix) {
    return engine::Device().applicationIdentifier + suffix;
}

std::vector<LocalData::Entry> Read(const std::string& text, bool& damaged) {
    damaged = false;
    std::vector<LocalData::Entry> out;
    if (text.empty()) return out;
    const std::optional<engine::Json> list = engine::json::TryParse(text);
    if (!list || !list->is_array()) {
        damaged = true;
        return out;
    }
    for (const engine::Json& item : *list) {
        const auto order = item.is_object() ? item.find("order") : item.end();
        const auto receipt = item.is_object() ? item.find("receipt") : item.end();
        if (order == item.end() || receipt == item.end() || !order->is_string() || !receipt->is_string()) {
            damaged = true;
            continue;
        }
        out.push_back({order->get<std::string>(), receipt->get<std::string>()});
    }
    return out;
}

void Write(const std::vector<LocalData::Entry>& entries) {
    engine::Json list = engine::Json::array();
    for (const LocalData::Entry& e : entries)
        list.push_back(engine::Json{{"order", e.order}, {"receipt", e.receipt}});
    Keychain::SaveUserData(LocalData::PENDING_KEY(), engine::json::Dump(list));
}

// The list as kept; a damaged one is first saved aside, so that the next write loses nothing.
std::vector<LocalData::Entry> Load() {
    const std::string text = Keychain::LoadUserData(LocalData::PENDING_KEY());
    bool damaged = false;
    std::vector<LocalData::Entry> entries = Read(text, damaged);
    if (damaged) {
        engine::log::Error("Apple kept receipts: the list is not readable; kept aside (length " +
                           std::to_string(text.size()) + ")");
        Keychain::SaveUserData(LocalData::DAMAGED_KEY(), text);
    }
    return entries;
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
    bool damaged = false;
    return Read(Keychain::LoadUserData(PENDING_KEY()), damaged);
}

void LocalData::Keep(const std::string& order, const std::string& receipt) {
    std::vector<Entry> entries = Load();
    auto at = std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.order == order; });
    if (at != entries.end())
        at->receipt = receipt;
    else
        entries.push_back({order, receipt});
    Write(entries);
}

bool LocalData::Erase(const std::string& order) {
    std::vector<Entry> entries = Load();
    const size_t before = entries.size();
    std::erase_if(entries, [&](const Entry& e) { return e.order == order; });
    if (entries.size() == before) return false;
    Write(entries);
    return true;
}

void LocalData::MoveKeptPair() {
    const std::string order = LoadOrder();
    const std::string receipt = Keychain::LoadUserData(RECEIPT_KEY());
    if (order.empty() || receipt.empty()) return;
    Keep(order, receipt);
    Keychain::SaveUserData(RECEIPT_KEY(), std::string());
}

}  // namespace KVPublic::Purchasing::Apple
