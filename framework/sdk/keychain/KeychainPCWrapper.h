#pragma once
// The keychain store for desktop use (no caller in the system): the settings store as primary store and a
// backup under the persistent data folder, "user/common/" + Util::ToString("pubuserdata"), encrypted with the
// setting "KeychainPCKey". Unlike the Android wrapper, LoadUserData raises the backup file's errors.
#include <optional>
#include <string>
#include <string_view>

namespace KVPublic::Keychain::PC {

class KeychainPCWrapper {
public:
    static constexpr const char* SaveSection = "game";
    static std::string SaveKey();

    static void SaveData(const std::string& key, const std::string& value);
    static std::string LoadData(const std::string& key);
    static void SaveUserData(std::string_view key, const std::optional<std::string>& value);
    static std::string LoadUserData(std::string_view key);
    // The backup file, created empty (and its folder) when missing.
    static std::string GetSaveFilePath();
};

}  // namespace KVPublic::Keychain::PC
