/*
 * Stores receipts by order id as one JSON list under one keychain key. Keep and Erase each load
 * the whole list, change it in memory and write it back, and no entries are held between calls.
 * Both go through Load, which saves a damaged list aside before Write can replace it, while
 * Pending only reads.
 */
#include "payment/public/KeptPairs.h"

#include <algorithm>
#include <optional>

#include "engine/Log.h"
#include "engine/text/Json.h"
#include "framework/sdk/keychain/Keychain.h"

namespace KVPublic::Purchasing::Public {

namespace {

using Keychain = KVPublic::Keychain::Keychain;

// Returns what can be read and reports the rest through `damaged`. Empty text is an empty list,
// not damage. A bad item is skipped alone: a list of a good pair, the number 5 and another good
// pair gives two entries and damaged = true.
std::vector<KeptPairs::Entry> Read(const std::string& text, bool& damaged) {
    damaged = false;
    std::vector<KeptPairs::Entry> out;
    if (text.empty()) return out;
    const std::optional<engine::Json> list = engine::json::TryParse(text);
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

}  // namespace

KeptPairs::KeptPairs(std::string listKey, std::string damagedKey, std::string what)
    : m_listKey(std::move(listKey)), m_damagedKey(std::move(damagedKey)), m_what(std::move(what)) {}

void KeptPairs::Write(const std::vector<Entry>& entries) const {
    // Made an array explicitly, so that no entries still give a list Read accepts.
    engine::Json list = engine::Json::array();
    for (const Entry& e : entries)
        list.push_back(engine::Json{{"order", e.order}, {"receipt", e.receipt}});
    Keychain::SaveUserData(m_listKey, engine::json::Dump(list));
}

std::vector<KeptPairs::Entry> KeptPairs::Load() const {
    const std::string text = Keychain::LoadUserData(m_listKey);
    bool damaged = false;
    std::vector<Entry> entries = Read(text, damaged);
    if (damaged) {
        engine::log::Error(m_what +
                           " kept receipts: the list is not readable; kept aside, the readable entries "
                           "stay (length " +
                           std::to_string(text.size()) + ")");
        Keychain::SaveUserData(m_damagedKey, text);
    }
    return entries;
}

std::vector<KeptPairs::Entry> KeptPairs::Pending() const {
    bool damaged = false;
    // The damage flag is ignored here: logging and the copy are left to Load.
    return Read(Keychain::LoadUserData(m_listKey), damaged);
}

void KeptPairs::Keep(const std::string& order, const std::string& receipt) const {
    std::vector<Entry> entries = Load();
    auto at = std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.order == order; });
    // Replacing in place keeps the order's position, so the list stays oldest first.
    if (at != entries.end())
        at->receipt = receipt;
    else
        entries.push_back({order, receipt});
    Write(entries);
}

bool KeptPairs::Erase(const std::string& order) const {
    std::vector<Entry> entries = Load();
    const size_t before = entries.size();
    std::erase_if(entries, [&](const Entry& e) { return e.order == order; });
    if (entries.size() == before) return false;
    Write(entries);
    return true;
}

}  // namespace KVPublic::Purchasing::Public
