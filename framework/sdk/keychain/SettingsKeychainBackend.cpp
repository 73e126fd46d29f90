/*
 * Puts the keychain's store interface on top of the engine settings. A load passes on GetString's
 * answer and does not return nullopt, so callers have to test for an empty text.
 */
#include "framework/sdk/keychain/SettingsKeychainBackend.h"

#include "engine/io/Settings.h"

namespace KVPublic::Keychain {

void SettingsKeychainBackend::SaveUserData(const std::string& key, const std::string& value) {
    engine::settings::SetString(key, value);
    engine::settings::Save();
}

std::optional<std::string> SettingsKeychainBackend::LoadUserData(const std::string& key) {
    return engine::settings::GetString(key);
}

}  // namespace KVPublic::Keychain
