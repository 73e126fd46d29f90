/*
 * Keeps values in the settings store and an encrypted copy in an INI file under the persistent
 * data folder. A save writes the settings first and then the copy; a load reads the copy only when
 * the settings give an empty text. Section, key and value are encrypted separately, and lookups
 * work because encrypting the same text with the same key gives the same result.
 */
#include "framework/sdk/keychain/KeychainPCWrapper.h"

#include "engine/Errors.h"
#include "engine/device/Device.h"
#include "engine/io/Files.h"
#include "engine/io/Settings.h"
#include "framework/Secrets.h"
#include "framework/sdk/keychain/ConfigHelper.h"
#include "framework/sdk/keychain/Util.h"

namespace KVPublic::Keychain::PC {

std::string KeychainPCWrapper::SaveKey() {
    return VAvivozozo::Secrets::Get(VAvivozozo::Secrets::kKeychainPCKey);
}

void KeychainPCWrapper::SaveData(const std::string& key, const std::string& value) {
    engine::settings::SetString(key, value);
    engine::settings::Save();
}

std::string KeychainPCWrapper::LoadData(const std::string& key) {
    return engine::settings::GetString(key);
}

std::string KeychainPCWrapper::GetSaveFilePath() {
    const std::string folder = engine::Device().persistentDataPath + "/user/common";
    // The folder must exist before the file is written into it, and the file before ConfigHelper
    // loads it.
    engine::files::CreateFolder(folder);
    // The digested name is a constant without a device identifier, so the file name is the same on
    // every machine.
    const std::string path = folder + "/" + Utils::Util::ToString({}, "pubuserdata");
    if (!engine::files::FileExists(path)) engine::files::WriteAllText(path, "", 0600);
    return path;
}

void KeychainPCWrapper::SaveUserData(std::string_view key, const std::optional<std::string>& value) {
    if (key.empty()) throw engine::ArgumentError("key can not be null or empty");
    if (!value) throw engine::MissingArgumentError("value");
    const std::string k(key);
    // Stands outside the try, so an error of the settings store reaches the caller and no backup
    // is attempted.
    SaveData(k, *value);
    try {
        // The key lookup, the file's creation and the encryption all run inside the try, so a
        // std::exception from one of them costs the backup but not the save.
        const std::string saveKey = SaveKey();
        Utils::ConfigHelper::SaveData(GetSaveFilePath(), Utils::Util::EncryptText(SaveSection, saveKey),
                                      Utils::Util::EncryptText(k, saveKey),
                                      Utils::Util::EncryptText(*value, saveKey));
    } catch (const std::exception&) {
        // The backup is best effort; the settings store holds the value.
    }
}

std::string KeychainPCWrapper::LoadUserData(std::string_view key) {
    if (key.empty()) return {};
    const std::string k(key);
    std::string primary = LoadData(k);
    if (!primary.empty()) return primary;
    const std::string saveKey = SaveKey();
    auto stored =
        Utils::ConfigHelper::LoadData(GetSaveFilePath(), Utils::Util::EncryptText(SaveSection, saveKey),
                                      Utils::Util::EncryptText(k, saveKey));
    // An empty stored text stands for an empty value and is not decrypted; it ends in the same ""
    // as a missing entry.
    if (stored && !stored->empty()) return Utils::Util::DecryptText(*stored, saveKey);
    return {};
}

}  // namespace KVPublic::Keychain::PC
