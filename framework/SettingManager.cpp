/*
 * Implements the parts of the settings access that need more than the store: the keychain entries
 * and the language toggle. The toggle works through a pair of installed functions, or on a text
 * held here while there are none.
 */
#include "framework/SettingManager.h"

#include "engine/device/Device.h"
#include "framework/sdk/keychain/Keychain.h"

namespace VAvivozozo {
namespace {

// How ChangeLanguage reaches the language; made on first use, so that an install run before main (the
// benchmarks') finds it constructed.
struct LanguageAccess {
    std::string language;  // without an accessor
    std::function<std::string()> get;
    std::function<void(const std::string&)> set;
};
LanguageAccess& Access() {
    static LanguageAccess a;
    return a;
}

}  // namespace

bool SettingManager::Save() {
    engine::settings::Save();
    return true;
}

void SettingManager::SaveDataByKeychain(std::string_view key, std::string_view value) {
    // The identifier and key are joined without a separator, and LoadDataByKeychain must build the
    // same name to find the entry.
    KVPublic::Keychain::Keychain::SaveUserData(engine::Device().applicationIdentifier + std::string(key),
                                               std::string(value));
}

std::string SettingManager::LoadDataByKeychain(std::string_view key) {
    return KVPublic::Keychain::Keychain::LoadUserData(engine::Device().applicationIdentifier +
                                                      std::string(key));
}

void SettingManager::ChangeLanguage() {
    LanguageAccess& a = Access();
    std::string current = a.get ? a.get() : a.language;
    // From the initial "" the first toggle gives "zh-CN", the second "zh-TW".
    std::string next = NextLanguage(current);
    if (a.set)
        a.set(next);
    else
        a.language = next;
}

void SettingManager::SetLanguageAccess(std::function<std::string()> get,
                                       std::function<void(const std::string&)> set) {
    // Passing empty functions returns ChangeLanguage to the held text.
    Access().get = std::move(get);
    Access().set = std::move(set);
}

}  // namespace VAvivozozo
