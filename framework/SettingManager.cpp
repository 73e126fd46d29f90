#include "framework/SettingManager.h"

#include "engine/device/Device.h"
#include "framework/sdk/keychain/Keychain.h"

namespace VAvivozozo {
namespace {

std::string g_language;
std::function<std::string()> g_getLanguage;
std::function<void(const std::string&)> g_setLanguage;

}  // namespace

bool SettingManager::Save() {
    engine::settings::Save();
    return true;
}

void SettingManager::SaveDataByKeychain(std::string_view key, std::string_view value) {
    KVPublic::Keychain::Keychain::SaveUserData(engine::Device().applicationIdentifier + std::string(key),
                                               std::string(value));
}

std::string SettingManager::LoadDataByKeychain(std::string_view key) {
    return KVPublic::Keychain::Keychain::LoadUserData(engine::Device().applicationIdentifier +
                                                      std::string(key));
}

void SettingManager::ChangeLanguage() {
    std::string current = g_getLanguage ? g_getLanguage() : g_language;
    std::string next = NextLanguage(current);
    if (g_setLanguage)
        g_setLanguage(next);
    else
        g_language = next;
}

void SettingManager::SetLanguageAccess(std::function<std::string()> get,
                                       std::function<void(const std::string&)> set) {
    g_getLanguage = std::move(get);
    g_setLanguage = std::move(set);
}

}  // namespace VAvivozozo
