#include "framework/sdk/keychain/AndroidKeychainBackend.h"

#include "engine/Errors.h"

namespace KVPublic::Keychain {
namespace {

[[noreturn]] void NoBridge(const char* call) {
    throw engine::NotImplemented(std::string("the Java bridge is not linked into this program (") + call +
                                 ")");
}

}  // namespace

// Java: com.kovalt.accountkit.KVKeychain.SaveUserData(String key, String value), static, no result.
void AndroidKeychainBackend::SaveUserData(const std::string&, const std::string&) {
    NoBridge("com.kovalt.accountkit.KVKeychain.SaveUserData");
}

// Java: com.kovalt.accountkit.KVKeychain.LoadUserData(String key) -> String (null or "" when missing).
std::optional<std::string> AndroidKeychainBackend::LoadUserData(const std::string&) {
    NoBridge("com.kovalt.accountkit.KVKeychain.LoadUserData");
}

// Java: the current activity's getExternalFilesDir(null).getAbsolutePath().
std::string AndroidKeychainBackend::ExternalFilesDir() {
    NoBridge("Activity.getExternalFilesDir");
}

}  // namespace KVPublic::Keychain
