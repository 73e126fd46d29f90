/*
 * Opens a discussion-group link, trying the installed Android app through a Java helper first and
 * falling back to the system's URL handler.
 */
#include "services/FacebookDiscussGroup.h"

#include "engine/device/Device.h"
#include "engine/java/Bridge.h"

void DiscussGroupManager::ShowGroup() {}

void DiscussGroupManager::ShowAndroidGroup(const std::string& url) {
    KVInternal::FacebookDiscussGroup::FacebookDiscussGroup::Request(url);
}

namespace KVInternal::FacebookDiscussGroup {

namespace {
bool OnAndroid() {
    return engine::Device().platform == engine::PlatformKind::Android;
}
// Built on first use. The wrappers test OnAndroid first, so off Android the handle is never
// constructed.
const engine::java::ClassRef& Helper() {
    static const engine::java::ClassRef handle(FacebookDiscussGroupAndroidWrapper::kClassName);
    return handle;
}
}  // namespace

// A false from either wrapper call leads to the system handler, so url is opened one way or the
// other, not both. A Java failure skips the fallback.
void FacebookDiscussGroup::Request(const std::string& url) {
    if (FacebookDiscussGroupAndroidWrapper::HasInstalledFacebook() &&
        FacebookDiscussGroupAndroidWrapper::OpenUrlByFacebook(url))
        return;
    engine::OpenURL(url);
}

bool FacebookDiscussGroupAndroidWrapper::HasInstalledFacebook() {
    return OnAndroid() && Helper().CallStatic<bool>("HasInstalledFacebook");
}

bool FacebookDiscussGroupAndroidWrapper::OpenUrlByFacebook(const std::string& url) {
    return OnAndroid() && Helper().CallStatic<bool>("OpenUrlByFacebook", url);
}

}  // namespace KVInternal::FacebookDiscussGroup
