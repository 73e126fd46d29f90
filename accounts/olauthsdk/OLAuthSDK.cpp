/*
 * Guards the companion-app login behind an initialised flag and forwards each permitted call to
 * the Android side, which decides whether the platform is served.
 */
#include "accounts/olauthsdk/OLAuthSDK.h"

#include <utility>

#include "accounts/olauthsdk/OLAuthSdkAndroidInterface.h"
#include "engine/Errors.h"

namespace KVPublic::OlAuthSdk {

namespace {
bool hasInit = false;
}

void OLAuthSDK::Init(int32_t gameId, const std::string& gate, const std::string& deviceId,
                     const std::string& /*urlSchemes: iOS only*/, OLAPP_CHANNEL channel) {
    OLAuthSdkAndroidInterface::Init(gameId, gate, deviceId, static_cast<int32_t>(channel));
    // Set on every platform, even where the call above did nothing, so off Android the later
    // questions answer false instead of throwing. If that call throws, the flag stays as it was.
    hasInit = true;
}

void OLAuthSDK::CheckInit() {
    if (!hasInit) throw engine::InvalidOperation(std::string(kNotInitialised));
}

void OLAuthSDK::BeginLoginOL(AsyncLoginResultHandler callback) {
    CheckInit();
    OLAuthSdkAndroidInterface::BeginLogin(std::move(callback));
}

bool OLAuthSDK::IsOLAppInstalled() {
    CheckInit();
    return OLAuthSdkAndroidInterface::IsOLAppInstalled();
}

bool OLAuthSDK::IsOLAppSupported() {
    CheckInit();
    return OLAuthSdkAndroidInterface::IsOLAppSupported();
}

bool OLAuthSDK::HasInit() {
    return hasInit;
}

void OLAuthSDK::ResetForTest() {
    hasInit = false;
    OLAuthSdkAndroidInterface::ResetForTest();
}

}  // namespace KVPublic::OlAuthSdk
