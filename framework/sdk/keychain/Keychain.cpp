/*
 * Forwards both calls unchanged to the Android wrapper on every platform; the platform difference
 * lies in the backend which that wrapper picks.
 */
#include "framework/sdk/keychain/Keychain.h"

#include "framework/sdk/keychain/KeychainAndroidWrapper.h"

namespace KVPublic::Keychain {

void Keychain::SaveUserData(std::string_view key, const std::optional<std::string>& value) {
    Android::KeychainAndroidWrapper::SaveUserData(key, value);
}

std::string Keychain::LoadUserData(std::string_view key) {
    return Android::KeychainAndroidWrapper::LoadUserData(key);
}

}  // namespace KVPublic::Keychain
