#pragma once
// KVPublic::OlAuthSdk::OLAuthSDK: login through the account system's companion app on the phone. When the app
// is installed and recent enough, it authorises the game and answers with the mobile account (user and
// password) the game then logs in with. Only Android is served (OLAuthSdkAndroidInterface, through the Java
// class "com.kovalt.olauthsdk.OLAuthSdk"); on every other platform the questions answer false and a login
// never calls back.
//
// Init must come first: BeginLoginOL, IsOLAppInstalled and IsOLAppSupported before it throw
// engine::InvalidOperation(kNotInitialised). The iOS URL schemes of Init are not used.
//
// The answer reaches the callback once per BeginLoginOL (a later or repeated answer calls nothing; a new
// BeginLoginOL replaces the waiting callback). It is ERR_SUCCESS only when the app said so and gave a
// non-empty user and password: an answer without "resultType", or a success without credentials, is
// ERR_AUTH_DENIED (user and password as sent, none for null). A result type other than -1 and 0 is passed on
// as it is. An answer that does not read calls nothing. No answer: nothing happens. The mobile password never
// reaches the log. Main thread only.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace KVPublic::OlAuthSdk {

// Which edition of the companion app to talk to.
enum class OLAPP_CHANNEL : int32_t { Mainland = 1, Taiwan = 2 };

enum class LoginResultType : int32_t { ERR_AUTH_DENIED = -1, ERR_SUCCESS = 0 };

// (result type, mobile user, mobile password).
using AsyncLoginResultHandler = std::function<void(int32_t resultType, std::optional<std::string> mobileUser,
                                                   std::optional<std::string> mobilePassword)>;

class OLAuthSDK {
public:
    static constexpr std::string_view kNotInitialised = "OLAuthSdk还没有被初始化，请问你调用Init了吗";

    static void Init(int32_t gameId, const std::string& gate, const std::string& deviceId,
                     const std::string& urlSchemes, OLAPP_CHANNEL channel);
    static void BeginLoginOL(AsyncLoginResultHandler callback);
    static bool IsOLAppInstalled();
    static bool IsOLAppSupported();
    static std::string LogDebugInfo() { return {}; }

    static bool HasInit();
    // Forgets Init and any waiting login (tests).
    static void ResetForTest();

private:
    static void CheckInit();
};

}  // namespace KVPublic::OlAuthSdk
