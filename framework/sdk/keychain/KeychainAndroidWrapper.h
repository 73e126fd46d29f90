#pragma once
// The keychain store with its backup: every value goes to the primary store (KeychainBackend) and, DES-
// encrypted, to an INI backup file in shared storage outside the app's folders, which is read when the
// primary store has no value. Layout of the backup: docs/formats.md, "Keychain backup file".
//
// The backup key is the setting "KeychainSaveKey" (VAvivozozo::Secrets). Keys and values are encrypted over
// their UTF-8 bytes, so text outside ASCII survives. The backup is written atomically and owner-only, and is
// absent (saves skip it, loads answer from the primary store) when the platform gives no external folder or
// the path would leave the emulated shared storage; the latter is a warning naming the folder, once per
// folder. Other errors of the backup are swallowed; nothing of a key or a value is ever logged.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "framework/sdk/keychain/KeychainBackend.h"

namespace KVPublic::Keychain::Android {

class KeychainAndroidWrapper {
public:
    static constexpr const char* SaveSection = "game";
    static constexpr const char* SavePath = "userdata";
    // The DES key of the backup file, from the settings.
    static std::string SaveKey();

    // engine::ArgumentError "key can not be null or empty" for an empty key, engine::MissingArgumentError
    // naming "value" for an absent value; errors of the primary store are raised and the backup is then not
    // written.
    static void SaveUserData(std::string_view key, const std::optional<std::string>& value);
    // "" for an empty key; the primary store's value when it has one, else the backup's, else "". Errors of
    // the primary store are raised; no value found only in the backup is written back.
    static std::string LoadUserData(std::string_view key);

    static void _SaveUserData(const std::string& key, const std::string& value);
    static std::string _LoadUserData(const std::string& key);

    // The backup file, its folder and an empty file created when missing; nullopt when there is no backup.
    static std::optional<std::string> GetSaveFile();
    // The external base: on Android the backend's external files folder; "" elsewhere or when that fails
    // (after the warning "Error fetching native Android external storage dir: " + the reason).
    static std::string GetAndroidContextExternalFilesDir();
    // base + "/../../../../" joined with "kovalt/<application identifier>/", normalised; nullopt without a
    // base or when the result leaves the shared storage (with the warning above).
    static std::optional<std::string> GetExternalSavePath();
    // That folder joined with dirName, created (owner-only) when missing.
    static std::optional<std::string> CreateExternalSavePath(std::string_view dirName);

    // The primary store: the one set, else by platform (Android: AndroidKeychainBackend, else
    // SettingsKeychainBackend). Setting null returns to the default.
    static KeychainBackend& Backend();
    static void Backend(std::shared_ptr<KeychainBackend> backend);
};

}  // namespace KVPublic::Keychain::Android
