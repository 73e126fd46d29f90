#include "payment/mycard/LocalData.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/device/Device.h"
#include "engine/text/Json.h"
#include "framework/sdk/keychain/Keychain.h"

namespace KVPublic::Purchasing::MyCard {

namespace {

using Keychain = KVPublic::Keychain::Keychain;

std::string KeyOf(const char* suffix) {
    return engine::Device().applicationIdentifier + suffix;
}

std::vector<LocalData::Entry> Read(const std::string& text, bool& damaged) {
    damaged = false;
    std::vector<LocalData::Entry> out;
    if (text.empty()) return out;
    std::optional<engine::Json> list = engine::json::TryParse(text);
    if (!list || !list->is_array()) {
        damaged = true;
        return out;
    }
    for (const engine::Json& item : *list) {
        if (!item.is_object() || !item.contains("order") || !item["order"].is_string() ||
            !item.contains("receipt") || !item["receipt"].is_string()) {
            damaged = true;
            continue;
        }
        out.push_back({item["order"].get<std::string>(), item["receipt"].get<std::string>()});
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
        engine::log::Error(
            "MyCard kept receipts: the list is not readable; kept aside, the readable entries "
            "stay (length " +
            std::to_string(text.size()) + ")");
        Keychain::SaveUserData(LocalData::DAMAGED_KEY(), text);
    }
    return entries;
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
    const std::string order = Keychain::LoadUserData(ORDER_KEY());
    const std::string receipt = Keychain::LoadUserData(RECEIPT_KEY());
    if (order.empty() || receipt.empty()) return;
    Keep(order, receipt);
    Keychain::SaveUserData(ORDER_KEY(), std::string());
    Keychain::SaveUserData(RECEIPT_KEY(), std::string());
}

}  // namespace KVPublic::Purchasing::MyCard
