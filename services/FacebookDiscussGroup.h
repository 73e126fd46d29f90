#pragma once
// The discussion-group bridges. `DiscussGroupManager` is what the scripts call: `ShowGroup` does nothing on
// any platform, `ShowAndroidGroup(url)` opens the group page through `FacebookDiscussGroup::Request`, which
// opens it in the app when the app is installed and takes it, and otherwise with the system's URL handler.
// The Android wrapper asks the app's Java helper "com.kovalt.facebookdiscussgroup.FacebookDiscussGroupHelper"
// and answers false off Android without a Java call. Java failures reach the caller. Main thread only.
#include <string>

class DiscussGroupManager {
public:
    static void ShowGroup();
    static void ShowAndroidGroup(const std::string& url);
};

namespace KVInternal::FacebookDiscussGroup {

class FacebookDiscussGroup {
public:
    // Opens url in the app, else with the system's URL handler.
    static void Request(const std::string& url);
};

class FacebookDiscussGroupAndroidWrapper {
public:
    static constexpr const char* kClassName = "com.kovalt.facebookdiscussgroup.FacebookDiscussGroupHelper";

    static bool HasInstalledFacebook();
    static bool OpenUrlByFacebook(const std::string& url);
};

}  // namespace KVInternal::FacebookDiscussGroup
