#pragma once
// Reading and writing one value of an INI file (the keychain backup).
#include <optional>
#include <string>

namespace KVPublic::Keychain::Utils {

class ConfigHelper {
public:
    // Loads the INI file (which must exist), adds the section when missing, sets the key and saves the whole
    // document back atomically, owner-only (0600). Errors are raised.
    static void SaveData(const std::string& filePath, const std::string& section, const std::string& key,
                         const std::string& value);
    // The raw value text of the key; nullopt when the section or the key is missing. Errors are raised.
    static std::optional<std::string> LoadData(const std::string& filePath, const std::string& section,
                                               const std::string& key);
};

}  // namespace KVPublic::Keychain::Utils
