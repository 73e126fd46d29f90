#pragma once
// KVPublic::AccountStorage::AccountStorage: the static facade the scripts call to keep the mobile accounts
// used on this device, for login and account switching (Core::Storager does the work and holds the rules).
// Lua-facing: AddAccountInfo, RemoveAccountInfo, TryGetAccountInfo (two results: found, text),
// GetTotalAccountInfo (a list of AccountInfo), DeleteLastAccountInfo, ClearAccountInfo. Main thread only.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "accounts/storage/AccountInfo.h"
#include "accounts/storage/Storager.h"

namespace KVPublic::AccountStorage {

class AccountStorage {
public:
    static void AddAccountInfo(const std::optional<std::string>& mobileAccount,
                               const std::optional<std::string>& serializedAccountInfo);
    static void RemoveAccountInfo(const std::optional<std::string>& mobileAccount);
    // (true, the text) for a stored account, else (false, "").
    static std::pair<bool, std::optional<std::string>> TryGetAccountInfo(
        const std::optional<std::string>& mobileAccount);
    static std::vector<AccountInfo> GetTotalAccountInfo();
    static void DeleteLastAccountInfo();
    static void ClearAccountInfo();

    // The store, made at the first use; a new one forgets the list in memory (tests: a new run).
    static Core::Storager& Storager();
    static void ResetForTest();
};

}  // namespace KVPublic::AccountStorage
