/*
 * Stores each value twice, first in the primary backend and then encrypted in an INI file, and on
 * load turns to the file only when the backend answers with nothing. The file's path is built in
 * steps, from the external files folder through GetExternalSavePath and CreateExternalSavePath to
 * GetSaveFile, and a nullopt at one step passes through the rest and means no backup. Backend
 * selection and the list of warned folders are shared state under one mutex, which is released
 * before a backend is called.
 */
#include "framework/sdk/keychain/KeychainAndroidWrapper.h"

#include <sys/stat.h>

#include <mutex>
#include <set>

#include "engine/Errors.h"
#include "engine/Log.h"
#include "engine/device/Device.h"
#include "engine/io/Files.h"
#include "framework/Secrets.h"
#include "framework/SharedStorage.h"
#include "framework/sdk/keychain/AndroidKeychainBackend.h"
#include "framework/sdk/keychain/ConfigHelper.h"
#include "framework/sdk/keychain/SettingsKeychainBackend.h"
#include "framework/sdk/keychain/Util.h"

namespace KVPublic::Keychain::Android {
namespace {

// Guards the four variables below. It is not recursive, so code that holds it must not call
// Backend or InsideSharedStorage.
std::mutex g_mutex;
std::shared_ptr<KeychainBackend> g_backend;
// Kept apart from g_backend so that clearing the override brings back the platform default without
// building it again.
std::shared_ptr<KeychainBackend> g_default;
bool g_defaultAndroid = false;
std::set<std::string> g_warnedFolders;  // backup folders already reported as outside the shared storage

// The folder when it lies inside the emulated shared storage; otherwise none, and once per folder a warning
// that the backup is skipped (paths only: nothing of a key or a value).
std::optional<std::string> InsideSharedStorage(std::string folder) {
    if (VAvivozozo::SharedStorage::Contains(folder)) return folder;
    bool first;
    {
        // The lock covers just the insertion, whose "second" is true the first time a folder is
        // seen; the warning is logged after the lock is released.
        std::lock_guard lock(g_mutex);
        first = g_warnedFolders.insert(folder).second;
    }
    if (first)
        engine::log::Warning("Keychain backup skipped: its folder " + folder +
                             " lies outside the shared storage " + VAvivozozo::SharedStorage::Root() +
                             " (the external files folder is not where a phone has it)");
    return std::nullopt;
}

// Creates each missing folder of the chain below an existing one, owner-only.
void CreateOwnerOnly(const std::string& folder) {
    if (engine::files::FolderExists(folder)) return;
    std::string parent = engine::files::FolderName(folder);
    // Parents come first, because mkdir makes one level only. The recursion ends at an existing
    // folder, or where the path has no further parent.
    if (!parent.empty() && parent != folder) CreateOwnerOnly(parent);
    // A failed mkdir is accepted when the folder exists by now, as when another thread or process
    // created it after the check above.
    if (::mkdir(folder.c_str(), 0700) != 0 && !engine::files::FolderExists(folder))
        throw engine::IoError("cannot create " + folder);
}

}  // namespace

std::string KeychainAndroidWrapper::SaveKey() {
    return VAvivozozo::Secrets::Get(VAvivozozo::Secrets::kKeychainSaveKey);
}

KeychainBackend& KeychainAndroidWrapper::Backend() {
    std::lock_guard lock(g_mutex);
    if (g_backend) return *g_backend;
    bool android = engine::Device().platform == engine::PlatformKind::Android;
    // The default is built on first use and again when the reported platform changes. The
    // reference returned is used after the lock is gone, so the store must not be replaced while a
    // call on it is running.
    if (!g_default || g_defaultAndroid != android) {
        g_default = android ? std::shared_ptr<KeychainBackend>(std::make_shared<AndroidKeychainBackend>())
                            : std::make_shared<SettingsKeychainBackend>();
        g_defaultAndroid = android;
    }
    return *g_default;
}

void KeychainAndroidWrapper::Backend(std::shared_ptr<KeychainBackend> backend) {
    std::lock_guard lock(g_mutex);
    g_backend = std::move(backend);
}

void KeychainAndroidWrapper::_SaveUserData(const std::string& key, const std::string& value) {
    Backend().SaveUserData(key, value);
}

std::string KeychainAndroidWrapper::_LoadUserData(const std::string& key) {
    return Backend().LoadUserData(key).value_or(std::string());
}

std::string KeychainAndroidWrapper::GetAndroidContextExternalFilesDir() {
    // Away from Android the backend is not asked at all, not even one that was set explicitly.
    if (engine::Device().platform != engine::PlatformKind::Android) return {};
    try {
        return Backend().ExternalFilesDir();
    } catch (const std::exception& e) {
        engine::log::Warning(std::string("Error fetching native Android external storage dir: ") + e.what());
        return {};
    }
}

std::optional<std::string> KeychainAndroidWrapper::GetExternalSavePath() {
    std::string base = GetAndroidContextExternalFilesDir();
    if (base.empty()) return std::nullopt;
    // The four ".." steps climb out of the app's folder:
    // "/storage/emulated/0/Android/data/app.id/files" loses files, app.id, data and Android, which
    // leaves "/storage/emulated/0" and gives "/storage/emulated/0/kovalt/app.id". A base of
    // another depth lands elsewhere, hence the check on the normalised result.
    return InsideSharedStorage(VAvivozozo::SharedStorage::Normalize(engine::files::Combine(
        base + "/../../../../", "kovalt/" + engine::Device().applicationIdentifier + "/")));
}

std::optional<std::string> KeychainAndroidWrapper::CreateExternalSavePath(std::string_view dirName) {
    auto base = GetExternalSavePath();
    if (!base) return std::nullopt;
    // Checked again after joining, since dirName could itself lead out of the shared storage. This
    // has to come before CreateOwnerOnly, so that no folder is made outside it.
    auto folder =
        InsideSharedStorage(VAvivozozo::SharedStorage::Normalize(engine::files::Combine(*base, dirName)));
    if (!folder) return std::nullopt;
    CreateOwnerOnly(*folder);
    return folder;
}

std::optional<std::string> KeychainAndroidWrapper::GetSaveFile() {
    auto folder = CreateExternalSavePath(SavePath);
    if (!folder) return std::nullopt;
    // The device identifier is part of the digested name, so a different identifier leads to a
    // different file in the same folder.
    std::string path =
        *folder + "/" + Utils::Util::ToString({}, "pubuserdata" + engine::Device().deviceUniqueIdentifier);
    // ConfigHelper needs an existing file, so an empty one is made here; an existing file is left
    // as it is. Loads come through here too and can therefore create it.
    if (!engine::files::FileExists(path)) engine::files::WriteAllText(path, "", 0600);
    return path;
}

void KeychainAndroidWrapper::SaveUserData(std::string_view key, const std::optional<std::string>& value) {
    if (key.empty()) throw engine::ArgumentError("key can not be null or empty");
    if (!value) throw engine::MissingArgumentError("value");
    const std::string k(key);
    _SaveUserData(k, *value);
    const std::string saveKey = SaveKey();
    // The cipher gives the same output for the same text and key. LoadUserData relies on this: it
    // encrypts the section and key again and looks them up by the result.
    const std::string encKey = Utils::Util::EncryptText(k, saveKey);
    const std::string encValue = Utils::Util::EncryptText(*value, saveKey);
    const std::string encSection = Utils::Util::EncryptText(SaveSection, saveKey);
    try {
        if (auto path = GetSaveFile()) Utils::ConfigHelper::SaveData(*path, encSection, encKey, encValue);
    } catch (const std::exception&) {
        // The backup is best effort; the primary store holds the value.
    }
}

std::string KeychainAndroidWrapper::LoadUserData(std::string_view key) {
    if (key.empty()) return {};
    const std::string k(key);
    std::string primary = _LoadUserData(k);
    // An empty primary value cannot be told from a missing one, so both go on to the backup.
    // EncryptText leaves "" as "", so a value backed up as empty fails the test below and the
    // answer is still "".
    if (!primary.empty()) return primary;
    try {
        const std::string saveKey = SaveKey();
        const std::string encSection = Utils::Util::EncryptText(SaveSection, saveKey);
        const std::string encKey = Utils::Util::EncryptText(k, saveKey);
        auto path = GetSaveFile();
        if (!path) return {};
        auto stored = Utils::ConfigHelper::LoadData(*path, encSection, encKey);
        // DecryptText raises an error on text that is not hexadecimal, which the catch below turns
        // into "".
        if (stored && !stored->empty()) return Utils::Util::DecryptText(*stored, saveKey);
    } catch (const std::exception&) {
        // An unreadable, malformed or foreign backup answers "".
    }
    return {};
}

}  // namespace KVPublic::Keychain::Android
