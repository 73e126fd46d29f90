#pragma once
// KVPublic::OlAuthSdk::OLAuthSdkAndroidInterface: the companion-app login's Android side, the static calls of
// the Java class kJavaClass through the engine's Java bridge:
//   "InitOLAuthSdk"(game id int32, gate text, device identifier text, channel int32)
//   "IsOLAppInstalled"() -> boolean, "IsOLAppSupported"() -> boolean
//   "LoginOL"(): the answer comes later as the engine message "LoginResult" to the object "OLAuthSdkPlugin"
//   (OLAuthGameObjectBridge), carrying the answer JSON (core::LoginResultEntity).
// Off Android, nothing is called: the questions answer false and BeginLogin keeps nothing. LoginResult maps
// the answer, clears the waiting callback and then calls it (see OLAuthSDK.h for what it is given). Its log
// line shows the answer with "mobilePassword" as "******", or only its size when it does not read. Main
// thread only.
#include <cstdint>
#include <string>
#include <string_view>

#include "accounts/olauthsdk/OLAuthSDK.h"

namespace KVPublic::OlAuthSdk {

class OLAuthSdkAndroidInterface {
public:
    static constexpr const char* kJavaClass = "com.kovalt.olauthsdk.OLAuthSdk";

    static void Init(int32_t gameId, const std::string& gate, const std::string& deviceId, int32_t channel);
    static bool IsOLAppInstalled();
    static bool IsOLAppSupported();
    static void BeginLogin(AsyncLoginResultHandler callback);
    // The app's answer text.
    static void LoginResult(const std::string& answer);

    // The answer as a log line may show it: the JSON with "mobilePassword" masked, or "<n bytes>".
    static std::string MaskedAnswer(std::string_view answer);
    static void ResetForTest();
};

}  // namespace KVPublic::OlAuthSdk
