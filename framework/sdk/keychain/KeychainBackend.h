#pragma once
// The primary store of the keychain and the one fact of the platform it needs, behind an interface: on
// Android the app's Java class com.kovalt.accountkit.KVKeychain (AndroidKeychainBackend), elsewhere the
// engine's settings store (SettingsKeychainBackend). Tests give the keychain a backend of their own.
#include <optional>
#include <string>

namespace KVPublic::Keychain {

class KeychainBackend {
public:
    virtual ~KeychainBackend() = default;
    // Stores the value; errors are raised to the keychain's caller.
    virtual void SaveUserData(const std::string& key, const std::string& value) = 0;
    // The stored value; nullopt or "" when there is none. Errors are raised.
    virtual std::optional<std::string> LoadUserData(const std::string& key) = 0;
    // The absolute path of the app's external files folder (of no particular type); "" where there is none.
    // Errors are raised (the keychain turns them into a warning and no backup).
    virtual std::string ExternalFilesDir() = 0;
};

}  // namespace KVPublic::Keychain
