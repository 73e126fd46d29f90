/*
 * Keeps an ordered list of accounts in memory and mirrors it, as encrypted JSON, in one keychain
 * entry. The first access loads and decodes that entry, and later calls work on the cached list.
 * Changes are made in memory first and then written out as a whole list. A stored text that can't
 * be decoded is held back and copied to a second entry before the first overwrite.
 */
#include "accounts/storage/Storager.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/Errors.h"
#include "engine/Log.h"
#include "engine/device/Clock.h"
#include "engine/device/Device.h"
#include "engine/text/Json.h"
#include "framework/Secrets.h"
#include "framework/sdk/cryptography/Des.h"
#include "framework/sdk/keychain/Keychain.h"

namespace KVPublic::AccountStorage::Core {

namespace {

using engine::Json;
using KVPublic::Cryptography::Des;
using KVPublic::Keychain::Keychain;

std::string EncryptKey() {
    return VAvivozozo::Secrets::Get(Storager::kEncryptKeySetting);
}

Json Text(const std::optional<std::string>& text) {
    return text ? Json(*text) : Json(nullptr);
}

// A whole number as an integer ("1700000000", not "1700000000.0"); any other in its shortest form.
Json Number(double value) {
    // Below 9.0e15 a double holds whole numbers exactly and the cast fits int64_t. NaN and
    // infinity fail the test and stay doubles; 1.5 does too, since trunc gives 1.
    if (std::trunc(value) == value && std::fabs(value) < 9.0e15) return Json(static_cast<int64_t>(value));
    return Json(value);
}

// A text member: absent or null is none; another kind makes the list unreadable.
bool ReadText(const Json& object, const char* name, std::optional<std::string>& out) {
    auto it = object.find(name);
    if (it == object.end() || it->is_null()) return true;
    if (!it->is_string()) return false;
    out = it->get<std::string>();
    return true;
}

// An absent member leaves the caller's default in place. Unlike in ReadText, an explicit null is
// refused here, as it is not a number.
bool ReadNumber(const Json& object, const char* name, double& out) {
    auto it = object.find(name);
    if (it == object.end()) return true;
    if (!it->is_number()) return false;
    out = it->get<double>();
    return true;
}

}  // namespace

std::string Storager::DataKey() {
    return engine::Device().applicationIdentifier + "_mobile_acct_pwd_production";
}

// None is written as an explicit null, which ReadText turns back into none, so it stays distinct
// from an empty text across a save and load.
std::string Storager::Encode(const std::vector<AccountCache>& caches) {
    Json list = Json::array();
    for (const AccountCache& c : caches) {
        Json info = Json::object();
        info["MobileAccount"] = Text(c.accountInfo.MobileAccount);
        info["SerializedAccountInfo"] = Text(c.accountInfo.SerializedAccountInfo);
        Json segment = Json::object();
        segment["LastLoginTimestamp"] = Number(c.segment.LastLoginTimestamp);
        segment["touchTimestamp"] = Number(c.segment.touchTimestamp);
        Json entry = Json::object();
        entry["AccountInfo"] = std::move(info);
        entry["Segment"] = std::move(segment);
        list.push_back(std::move(entry));
    }
    return Des::Encrypt(engine::json::DumpAscii(list), EncryptKey());
}

// All or nothing: one malformed entry rejects the whole list, so a partly read list can't replace
// the stored one on the next write. Missing or null "AccountInfo" and "Segment" objects are
// accepted and leave the defaults.
std::optional<std::vector<AccountCache>> Storager::Decode(std::string_view stored) {
    const std::string key = EncryptKey();  // a missing setting is raised, never taken for a damaged list
    std::optional<Json> list;
    try {
        list = engine::json::TryParse(Des::Decrypt(stored, key));
    } catch (const engine::FormatError&) {
        return std::nullopt;
    }
    if (!list || !list->is_array()) return std::nullopt;
    std::vector<AccountCache> caches;
    for (const Json& entry : *list) {
        if (!entry.is_object()) return std::nullopt;
        AccountCache c;
        auto info = entry.find("AccountInfo");
        if (info != entry.end() && !info->is_null()) {
            if (!info->is_object() || !ReadText(*info, "MobileAccount", c.accountInfo.MobileAccount) ||
                !ReadText(*info, "SerializedAccountInfo", c.accountInfo.SerializedAccountInfo))
                return std::nullopt;
        }
        auto segment = entry.find("Segment");
        if (segment != entry.end() && !segment->is_null()) {
            if (!segment->is_object() ||
                !ReadNumber(*segment, "LastLoginTimestamp", c.segment.LastLoginTimestamp) ||
                !ReadNumber(*segment, "touchTimestamp", c.segment.touchTimestamp))
                return std::nullopt;
        }
        caches.push_back(std::move(c));
    }
    return caches;
}

// If Decode throws, accountCaches stays unset and the next call tries again.
std::vector<AccountCache>& Storager::Load() {
    if (accountCaches) return *accountCaches;
    const std::string stored = Keychain::LoadUserData(DataKey());
    if (stored.empty()) {
        accountCaches.emplace();
        return *accountCaches;
    }
    accountCaches = Decode(stored);
    if (!accountCaches) {
        engine::log::Warning("账号数据读取错误");
        // The list starts empty, but the keychain still holds the damaged text until the next
        // Write.
        unreadable = stored;
        accountCaches.emplace();
    }
    return *accountCaches;
}

void Storager::Write() {
    // Encoding comes before both saves, so an exception here leaves the keychain entries as they
    // were.
    const std::string encoded = Encode(*accountCaches);
    if (unreadable) {
        Keychain::SaveUserData(DataKey() + kUnreadableSuffix, *unreadable);
        unreadable.reset();
    }
    Keychain::SaveUserData(DataKey(), encoded);
}

// Calls Load first, which is why callers may dereference accountCaches afterwards. None matches
// only none, not an empty text. The iterator is valid until the list is next changed.
std::vector<AccountCache>::iterator Storager::Find(const std::optional<std::string>& mobileAccount) {
    std::vector<AccountCache>& caches = Load();
    return std::find_if(caches.begin(), caches.end(),
                        [&](const AccountCache& c) { return c.accountInfo.MobileAccount == mobileAccount; });
}

void Storager::AddAccountInfo(const std::optional<std::string>& mobileAccount,
                              const std::optional<std::string>& serializedAccountInfo) {
    auto found = Find(mobileAccount);
    std::vector<AccountCache>& caches = *accountCaches;
    AccountCache entry{{mobileAccount, serializedAccountInfo}, {}};
    if (found != caches.end()) {
        // The timestamps must be copied before erase invalidates the iterator. Re-adding A to [A,
        // B] gives [B, A], with A keeping its old touchTimestamp.
        entry.segment = found->segment;
        caches.erase(found);
    } else {
        entry.segment.touchTimestamp = engine::clock::UnixSeconds();
    }
    caches.push_back(std::move(entry));
    Write();
}

void Storager::RemoveAccountInfo(const std::optional<std::string>& mobileAccount) {
    auto found = Find(mobileAccount);
    // An unknown account causes no write, so a damaged text waiting in unreadable is not moved by
    // this call.
    if (found == accountCaches->end()) return;
    accountCaches->erase(found);
    Write();
}

std::optional<std::optional<std::string>> Storager::TryGetAccountInfo(
    const std::optional<std::string>& mobileAccount) {
    auto found = Find(mobileAccount);
    if (found == accountCaches->end()) return std::nullopt;
    // The outer optional is set even when the data is none: no value means not stored, while a
    // value holding none means stored without data.
    return found->accountInfo.SerializedAccountInfo;
}

std::vector<AccountInfo> Storager::GetTotalAccountInfo() {
    std::vector<AccountInfo> out;
    for (const AccountCache& c : Load())
        out.push_back(c.accountInfo);
    return out;
}

// The last entry is the one most recently added or re-added. An empty list is still written.
void Storager::DeleteLastAccountInfo() {
    std::vector<AccountCache>& caches = Load();
    if (!caches.empty()) caches.pop_back();
    Write();
}

void Storager::ClearAccountInfo() {
    Load().clear();
    Write();
}

}  // namespace KVPublic::AccountStorage::Core
