#pragma once
// KVPublic::AccountStorage::Core::Storager: the list of mobile accounts used on this device, kept in one
// keychain entry (docs/formats.md, "Stored mobile accounts"). The list is read from the keychain at the first
// operation of the run and then kept in memory; every change writes the whole list through at once.
//
// - Stored form: the JSON text of the list, every character above U+007F written as a "\u" escape, so that
//   the text is ASCII and the ASCII-only DES of KVPublic::Cryptography::Des keeps every account name and
//   text whole; encrypted with the storage key (a setting that must keep its value for stored lists to stay
//   readable) as upper-case hexadecimal, under DataKey().
// - Order: least recently added first; adding an account already there moves it to the end and keeps its
//   first Segment.
// - An unreadable stored value (not hexadecimal, a wrong key or padding, not JSON, not a list of accounts)
//   reads as an empty list with the engine warning "账号数据读取错误", and before the first write of the run
//   it is saved unchanged under DataKey() + "_unreadable", so no change ever loses it.
// - Keychain failures reach the caller. Neither the stored value nor the plain list is ever logged.
// Main thread only.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "accounts/storage/AccountInfo.h"

namespace KVPublic::AccountStorage::Core {

struct Segment {
    double LastLoginTimestamp = 0;  // nothing sets it
    double touchTimestamp = 0;      // Unix seconds, with fraction, when the account was first added
};

struct AccountCache {
    AccountInfo accountInfo;
    Segment segment;
};

class Storager {
public:
    // The setting holding the 8-character storage key (docs/formats.md, "Secrets file").
    static constexpr const char* kEncryptKeySetting = "AccountStorageKey";
    static constexpr const char* kUnreadableSuffix = "_unreadable";

    // The keychain key of the list: the application identifier followed by "_mobile_acct_pwd_production".
    static std::string DataKey();

    void AddAccountInfo(const std::optional<std::string>& mobileAccount,
                        const std::optional<std::string>& serializedAccountInfo);
    void RemoveAccountInfo(const std::optional<std::string>& mobileAccount);
    // The text of the first account named exactly `mobileAccount` (case counts); none when absent.
    std::optional<std::optional<std::string>> TryGetAccountInfo(
        const std::optional<std::string>& mobileAccount);
    // Copies, in list order.
    std::vector<AccountInfo> GetTotalAccountInfo();
    // Removes the most recently added account when there is one; writes in every case.
    void DeleteLastAccountInfo();
    void ClearAccountInfo();

    // The stored form of a list, and the list of a stored value (nullopt when it is unreadable).
    static std::string Encode(const std::vector<AccountCache>& caches);
    static std::optional<std::vector<AccountCache>> Decode(std::string_view stored);

private:
    std::vector<AccountCache>& Load();
    void Write();
    std::vector<AccountCache>::iterator Find(const std::optional<std::string>& mobileAccount);

    std::optional<std::vector<AccountCache>> accountCaches;
    std::optional<std::string> unreadable;  // an unreadable stored value not yet kept aside
};

}  // namespace KVPublic::AccountStorage::Core
