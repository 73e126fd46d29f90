#pragma once
// The keychain's primary store on Android: the static methods SaveUserData(key, value) and LoadUserData(key)
// of the app's Java class com.kovalt.accountkit.KVKeychain, and the current activity's external files folder,
// all reached through the engine's Java bridge. Java exceptions reach the keychain as
// engine::java::Exception.
#include "framework/sdk/keychain/KeychainBackend.h"

namespace KVPublic::Keychain {

class AndroidKeychainBackend : public KeychainBackend {
public:
    static constexpr const char* kJavaClass = "com.kovalt.accountkit.KVKeychain";

    void SaveUserData(const std::string& key, const std::string& value) override;
    std::optional<std::string> LoadUserData(const std::string& key) override;
    std::string ExternalFilesDir() override;
};

}  // namespace KVPublic::Keychain
