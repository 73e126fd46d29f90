#include "framework/sdk/keychain/AndroidKeychainBackend.h"

#include "engine/java/Bridge.h"

namespace KVPublic::Keychain {

// Java: com.kovalt.accountkit.KVKeychain.SaveUserData(String key, String value), static, no result.
void AndroidKeychainBackend::SaveUserData(const std::string& key, const std::string& value) {
    engine::java::ClassRef(kJavaClass).CallStatic<void>("SaveUserData", key, value);
}

// Java: com.kovalt.accountkit.KVKeychain.LoadUserData(String key) -> String (null or "" when missing).
std::optional<std::string> AndroidKeychainBackend::LoadUserData(const std::string& key) {
    return engine::java::ClassRef(kJavaClass).CallStatic<std::optional<std::string>>("LoadUserData", key);
}

// Java: the current activity's getExternalFilesDir(null).getAbsolutePath(); "" when the activity gives none.
std::string AndroidKeychainBackend::ExternalFilesDir() {
    engine::java::ObjectRef activity = engine::java::CurrentActivity();
    engine::java::ObjectRef folder;
    try {
        folder = activity.Call<engine::java::ObjectRef>("getExternalFilesDir", nullptr);
    } catch (...) {
        activity.Release();
        throw;
    }
    activity.Release();
    if (!folder) return {};
    std::string path;
    try {
        path = folder.Call<std::string>("getAbsolutePath");
    } catch (...) {
        folder.Release();
        throw;
    }
    folder.Release();
    return path;
}

}  // namespace KVPublic::Keychain
