/*
 * Reads and writes one integer setting per account. Both sides build the key from the same prefix,
 * which is made once and then kept, so a saved acceptance is found again.
 */
#include "accounts/plinth/ServicePermission.h"

#include "engine/device/Device.h"
#include "engine/io/Settings.h"

const std::string& ServicePermission::KEY_PERMISSION() {
    static const std::string key = engine::Device().applicationIdentifier + "_READ_PERMISSION";
    return key;
}

bool ServicePermission::CheckCurrentMobileAccountPermission(std::string_view mobileAccount) {
    return engine::settings::GetInt(KEY_PERMISSION() + std::string(mobileAccount), 0) == 1;
}

void ServicePermission::SavePermission(std::string_view mobileAccount) {
    engine::settings::SetInt(KEY_PERMISSION() + std::string(mobileAccount), 1);
    engine::settings::Save();
}
