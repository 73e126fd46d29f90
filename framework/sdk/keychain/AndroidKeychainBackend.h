#pragma once
// The keychain's primary store on Android: the static methods SaveUserData(key, value) and LoadUserData(key)
// of the app's Java class com.kovalt.accountkit.KVKeychain, and the current activity's external files folder,
// all reached through the engine's Java bridge.
//
// ADAPTER: the Java bridge (engine/java) is linked into the program separately. Until these three methods are
// pointed at it, each one fails with engine::NotImplemented naming the Java call it stands for, so the
// keychain raises the error to its caller (save and load) or writes the warning of a failed folder look-up
// and keeps no backup.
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
