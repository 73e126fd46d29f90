/*
 * Reads or changes a single INI value by parsing the file anew at each call. No document is kept
 * between calls, so a load sees what the last save wrote.
 */
#include "framework/sdk/keychain/ConfigHelper.h"

#include "framework/sdk/IniFile.h"

namespace KVPublic::Keychain::Utils {

void ConfigHelper::SaveData(const std::string& filePath, const std::string& section, const std::string& key,
                            const std::string& value) {
    IniFile ini;
    ini.Load(filePath);
    if (!ini.ContainsSection(section)) ini.Add(section);
    ini[section].Set(key, value);
    ini.Save(filePath, 0600);
}

std::optional<std::string> ConfigHelper::LoadData(const std::string& filePath, const std::string& section,
                                                  const std::string& key) {
    IniFile ini;
    ini.Load(filePath);
    const IniSection* s = ini.TryGetSection(section);
    if (!s) return std::nullopt;
    auto v = s->TryGetValue(key);
    // A key that stands without a value reads as missing, while a key with an empty value comes
    // back as "".
    if (!v || !v->Value) return std::nullopt;
    return *v->Value;
}

}  // namespace KVPublic::Keychain::Utils
