/*
 * Carries a login to the companion app's Java class and its answer back. BeginLogin stores one
 * waiting callback and hooks LoginResult to the bridge component; the answer is then logged
 * masked, parsed, checked and given to that callback.
 */
#include "accounts/olauthsdk/OLAuthSdkAndroidInterface.h"

#include <utility>

#include "accounts/olauthsdk/LoginResultEntity.h"
#include "accounts/olauthsdk/OLAuthGameObjectBridge.h"
#include "engine/Errors.h"
#include "engine/Log.h"
#include "engine/device/Device.h"
#include "engine/java/Bridge.h"
#include "engine/text/Json.h"

namespace KVPublic::OlAuthSdk {

namespace {

AsyncLoginResultHandler asyncLoginResultHandler;

bool OnAndroid() {
    return engine::Device().platform == engine::PlatformKind::Android;
}

engine::java::ClassRef Sdk() {
    return engine::java::ClassRef(OLAuthSdkAndroidInterface::kJavaClass);
}

bool Empty(const std::optional<std::string>& text) {
    return !text || text->empty();
}

}  // namespace

void OLAuthSdkAndroidInterface::Init(int32_t gameId, const std::string& gate, const std::string& deviceId,
                                     int32_t channel) {
    if (OnAndroid()) Sdk().CallStatic<void>("InitOLAuthSdk", gameId, gate, deviceId, channel);
}

bool OLAuthSdkAndroidInterface::IsOLAppInstalled() {
    return OnAndroid() && Sdk().CallStatic<bool>("IsOLAppInstalled");
}

bool OLAuthSdkAndroidInterface::IsOLAppSupported() {
    return OnAndroid() && Sdk().CallStatic<bool>("IsOLAppSupported");
}

void OLAuthSdkAndroidInterface::BeginLogin(AsyncLoginResultHandler callback) {
    if (!OnAndroid()) return;
    Sdk().CallStatic<void>("LoginOL");
    asyncLoginResultHandler = std::move(callback);
    // Set again at each login, because a receiver that was destroyed and made anew starts without
    // a handler.
    OLAuthGameObjectBridge::Instance().loginResultHandler = &OLAuthSdkAndroidInterface::LoginResult;
}

void OLAuthSdkAndroidInterface::LoginResult(const std::string& answer) {
    engine::log::Info("OLAuthInterface" + MaskedAnswer(answer));
    core::LoginResultEntity entity;
    try {
        engine::json::FromJson(engine::json::Parse(answer), entity);
    } catch (const engine::FormatError& e) {
        engine::log::Warning(std::string("OLAuthInterface: the companion app's answer does not read: ") +
                             e.what());
        // The waiting callback is left in place, so a later answer that reads can still reach it.
        return;
    }
    // Taken out and cleared before the call, so that a callback which begins another login keeps
    // its new registration. The explicit null is needed because a moved-from std::function has an
    // unspecified state.
    AsyncLoginResultHandler callback = std::move(asyncLoginResultHandler);
    asyncLoginResultHandler = nullptr;
    if (!callback) return;
    // A missing type counts as denied, and so does a success without both texts:
    // {"resultType":0,"mobileUser":"u1"} ends as -1 with user "u1" and no password, while
    // {"resultType":5} stays 5.
    int32_t resultType = entity.resultType.value_or(static_cast<int32_t>(LoginResultType::ERR_AUTH_DENIED));
    if (resultType == static_cast<int32_t>(LoginResultType::ERR_SUCCESS) &&
        (Empty(entity.mobileUser) || Empty(entity.mobilePassword)))
        resultType = static_cast<int32_t>(LoginResultType::ERR_AUTH_DENIED);
    callback(resultType, std::move(entity.mobileUser), std::move(entity.mobilePassword));
}

std::string OLAuthSdkAndroidInterface::MaskedAnswer(std::string_view answer) {
    std::optional<engine::Json> json = engine::json::TryParse(answer);
    if (!json) return "<" + std::to_string(answer.size()) + " bytes>";
    // The contains check keeps the mask from adding a password member to an answer that has none.
    if (json->is_object() && json->contains("mobilePassword")) (*json)["mobilePassword"] = "******";
    try {
        return json->dump();
    } catch (const std::exception&) {
        return "<" + std::to_string(answer.size()) + " bytes>";
    }
}

void OLAuthSdkAndroidInterface::ResetForTest() {
    asyncLoginResultHandler = nullptr;
}

}  // namespace KVPublic::OlAuthSdk
