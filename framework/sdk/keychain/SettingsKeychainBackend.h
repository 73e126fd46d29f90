#pragma once
// The keychain's primary store away from Android: the engine's settings store, saved to disk at every write.
#include "framework/sdk/keychain/KeychainBackend.h"

namespace KVPublic::Keychain {

class SettingsKeychainBackend : public KeychainBackend {
public:
    void SaveUserData(const std::string& key, const std::string& value) override;
    std::optional<std::string> LoadUserData(const std::string& key) override;
    std::string ExternalFilesDir() override { return {}; }
};

}  // namespace KVPublic::Keychain
