/*
 * Translates the engine's platform kind into the account system's own scale; PlatformOf is the
 * plain mapping and CurrentPlatform applies it to the running device.
 */
#include "accounts/plinth/Constants.h"

namespace KVPublic::OlSdk::Plinth {

OrlanPlinthPlatform Constants::PlatformOf(engine::PlatformKind kind) {
    switch (kind) {
        case engine::PlatformKind::Android:
            return OrlanPlinthPlatform::Android;
        case engine::PlatformKind::IPhonePlayer:
            return OrlanPlinthPlatform::IOS;
        case engine::PlatformKind::WindowsEditor:
        case engine::PlatformKind::WindowsPlayer:
            return OrlanPlinthPlatform::Desktop;
        default:
            return OrlanPlinthPlatform::Unknown;
    }
}

OrlanPlinthPlatform Constants::CurrentPlatform() {
    // Initialised once, so a device platform that changes after the first call is not seen here.
    static const OrlanPlinthPlatform platform = PlatformOf(engine::Device().platform);
    return platform;
}

}  // namespace KVPublic::OlSdk::Plinth
