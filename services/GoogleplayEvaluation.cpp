/*
 * Opens the game's store details page. ShowAndroidReview builds the address from a setting and the
 * application id, then Request tries the store app through a Java helper and falls back to the
 * system's URL handler.
 */
#include "services/GoogleplayEvaluation.h"

#include "engine/device/Device.h"
#include "engine/java/Bridge.h"
#include "framework/Secrets.h"

void ReviewManager::ShowReview() {}

void ReviewManager::ShowAndroidReview() {
    KVPublic::GoogleplayEvaluation::GoogleplayEvaluation::Request(StorePage());
}

// The setting supplies the host alone: scheme and path are added here, so it must contain neither.
std::string ReviewManager::StorePage() {
    return "https://" + VAvivozozo::Secrets::Get("StorePageHost") +
           "/store/apps/details?id=" + kApplicationId;
}

namespace KVPublic::GoogleplayEvaluation {

void GoogleplayEvaluation::Request(const std::string& url) {
    using Core::GoogleplayEvaluationAndroidWrapper;
    // The installed check runs first, and OpenUrlByGoogleplay is not called when it answers false.
    // Off Android both answer false, which leaves the system handler.
    if (GoogleplayEvaluationAndroidWrapper::HasInstalledGoogleplay() &&
        GoogleplayEvaluationAndroidWrapper::OpenUrlByGoogleplay(url))
        return;
    engine::OpenURL(url);
}

namespace Core {

namespace {
bool OnAndroid() {
    return engine::Device().platform == engine::PlatformKind::Android;
}
// The handle is made once, on the first call that gets past the OnAndroid test.
const engine::java::ClassRef& Helper() {
    static const engine::java::ClassRef handle(GoogleplayEvaluationAndroidWrapper::kClassName);
    return handle;
}
}  // namespace

bool GoogleplayEvaluationAndroidWrapper::HasInstalledGoogleplay() {
    return OnAndroid() && Helper().CallStatic<bool>("HasInstalledGoogleplay");
}

bool GoogleplayEvaluationAndroidWrapper::OpenUrlByGoogleplay(const std::string& url) {
    return OnAndroid() && Helper().CallStatic<bool>("OpenUrlByGoogleplay", url);
}

}  // namespace Core
}  // namespace KVPublic::GoogleplayEvaluation
