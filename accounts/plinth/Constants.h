#pragma once
// KVPublic::OlSdk::Plinth::Constants: the keys the account system reads in its replies and results, and the
// platform as the account system names it.
//
// The platform has three scales in the system: OrlanPlinthPlatform here (Android 1, IOS 2, Desktop 3,
// anything else Unknown 0, so Linux is Unknown), the wire value of the game-server requests (1 for iOS, 2 for
// every other) and the host interface's own. They convert by name, never by number.
#include <cstdint>
#include <string_view>

#include "engine/device/Device.h"

namespace KVPublic::OlSdk::Plinth {

enum class OrlanPlinthPlatform : int32_t { Unknown = 0, Android = 1, IOS = 2, Desktop = 3 };

struct Constants {
    static constexpr std::string_view CallbackIdKey = "callback_id";
    static constexpr std::string_view OrlanUserKey = "orlan_user";
    static constexpr std::string_view OrlanPasswordKey = "orlan_password";
    static constexpr std::string_view MobileUserKey = "mobile_user";
    static constexpr std::string_view MobilePasswordKey = "mobile_password";
    static constexpr std::string_view PlatformKey = "platform";
    static constexpr std::string_view ErrorKey = "error";
    static constexpr std::string_view ReturnKey = "code";
    static constexpr int SUCCESS = 0;

    // The running platform (engine::Device().platform), worked out at the first read and kept for the run.
    static OrlanPlinthPlatform CurrentPlatform();
    // Android gives Android; iPhone IOS; the Windows editor and player Desktop; every other Unknown.
    static OrlanPlinthPlatform PlatformOf(engine::PlatformKind kind);
};

}  // namespace KVPublic::OlSdk::Plinth
