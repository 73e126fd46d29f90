/*
 * Passes each account call to one lazily created store, so the calls share a single in-memory list
 * until a reset; only the lookup reshapes its result.
 */
#include "accounts/storage/AccountStorage.h"

#include <memory>

namespace KVPublic::AccountStorage {

namespace {

std::unique_ptr<Core::Storager>& Instance() {
    static std::unique_ptr<Core::Storager> storager;
    return storager;
}

}  // namespace

Core::Storager& AccountStorage::Storager() {
    std::unique_ptr<Core::Storager>& s = Instance();
    if (!s) s = std::make_unique<Core::Storager>();
    return *s;
}

// References handed out by Storager() dangle after this. The keychain entry stays, so the next
// store reads the list from there again.
void AccountStorage::ResetForTest() {
    Instance().reset();
}

void AccountStorage::AddAccountInfo(const std::optional<std::string>& mobileAccount,
                                    const std::optional<std::string>& serializedAccountInfo) {
    Storager().AddAccountInfo(mobileAccount, serializedAccountInfo);
}

void AccountStorage::RemoveAccountInfo(const std::optional<std::string>& mobileAccount) {
    Storager().RemoveAccountInfo(mobileAccount);
}

std::pair<bool, std::optional<std::string>> AccountStorage::TryGetAccountInfo(
    const std::optional<std::string>& mobileAccount) {
    std::optional<std::optional<std::string>> text = Storager().TryGetAccountInfo(mobileAccount);
    // Not found gives an empty text. A stored account whose data is none gives true with none, so
    // callers must test the flag and not the text.
    if (!text) return {false, std::string()};
    return {true, *text};
}

std::vector<AccountInfo> AccountStorage::GetTotalAccountInfo() {
    return Storager().GetTotalAccountInfo();
}

void AccountStorage::DeleteLastAccountInfo() {
    Storager().DeleteLastAccountInfo();
}

void AccountStorage::ClearAccountInfo() {
    Storager().ClearAccountInfo();
}

}  // namespace KVPublic::AccountStorage
