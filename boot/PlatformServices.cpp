/*
 * Forwards each static query to the one installed provider through Get, so the check for a missing
 * provider sits in a single place.
 */
#include "boot/PlatformServices.h"

#include "engine/Errors.h"

namespace VAvivozozo {

void PlatformServices::Install(Provider* provider) {
    // A second call simply replaces the pointer; the earlier provider is neither told nor deleted.
    s_provider = provider;
}

PlatformServices::Provider* PlatformServices::Installed() {
    // May be null, unlike Get, which throws.
    return s_provider;
}

PlatformServices::Provider& PlatformServices::Get() {
    if (!s_provider)
        throw engine::NotImplemented("the platform services are not installed (InstallServices)");
    return *s_provider;
}

bool PlatformServices::CheckConnection() {
    return Get().CheckConnection();
}

bool PlatformServices::CheckViaCarrierData() {
    return Get().CheckViaCarrierData();
}

std::string PlatformServices::GetChanelID() {
    return Get().GetChanelID();
}

void PlatformServices::OpenKVGameBoard(const std::string& url, bool isOtherUrl) {
    Get().OpenKVGameBoard(url, isOtherUrl);
}

bool PlatformServices::IsTablet() {
    return Get().IsTablet();
}

}  // namespace VAvivozozo
