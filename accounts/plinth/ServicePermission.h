#pragma once
// ServicePermission: whether the player has accepted the service terms, per mobile account, kept in the
// engine's key-value settings store (engine/io/Settings.h) under the integer setting
// "<application identifier>_READ_PERMISSION<mobile account>" (docs/formats.md, "Service-terms permission").
// Only the value 1 is accepted; absent or any other value is not. Saving writes 1 and saves the store at
// once; nothing writes 0 or removes a key, so the keys accumulate, one per mobile account ever accepted. The
// account text goes into the key as it is: the store keeps keys opaque. Main thread only.
#include <string>
#include <string_view>

class ServicePermission {
public:
    // engine::Device().applicationIdentifier + "_READ_PERMISSION", made at the first use.
    static const std::string& KEY_PERMISSION();

    static bool CheckCurrentMobileAccountPermission(std::string_view mobileAccount);
    static void SavePermission(std::string_view mobileAccount);
};
