#pragma once
// KVPublic::AccountStorage::AccountInfo: one stored mobile account as the scripts see it: the mobile account
// name (the game's own account name; for a guest the device identifier followed by "@mobile") and the
// scripts' serialised account data, an opaque text. Either may be none (nil from Lua, null in the stored
// list). Lua-facing: MobileAccount, SerializedAccountInfo.
#include <optional>
#include <string>

namespace KVPublic::AccountStorage {

struct AccountInfo {
    std::optional<std::string> MobileAccount;
    std::optional<std::string> SerializedAccountInfo;
};

}  // namespace KVPublic::AccountStorage
