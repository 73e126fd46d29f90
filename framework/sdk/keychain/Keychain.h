#pragma once
// KVPublic::Keychain::Keychain: the persistent store of text values by key that the scripts, the account
// system and the payment bindings use (through KeychainAndroidWrapper). Lua-facing: SaveUserData,
// LoadUserData.
#include <optional>
#include <string>
#include <string_view>

namespace KVPublic::Keychain {

class Keychain {
public:
    static void SaveUserData(std::string_view key, const std::optional<std::string>& value);
    // Text, never null.
    static std::string LoadUserData(std::string_view key);
};

}  // namespace KVPublic::Keychain
