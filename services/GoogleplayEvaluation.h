#pragma once
// The store-review bridges. `ReviewManager` is what the scripts call: `ShowReview` does nothing on any
// platform, `ShowAndroidReview` opens the game's store details page ("https://" + the "StorePageHost" setting
// + "/store/apps/details?id=com.kovalthk.tqx") through `GoogleplayEvaluation::Request`, which opens a page in
// the store app when the app is installed and takes it, and otherwise with the system's URL handler. The
// Android wrapper asks the app's Java helper "com.kovalt.googleplayevaluation.GoogleplayEvaluationHelper"
// and answers false off Android without a Java call. Java failures reach the caller. Main thread only.
#include <string>

class ReviewManager {
public:
    static constexpr const char* kApplicationId = "com.kovalthk.tqx";

    static void ShowReview();
    static void ShowAndroidReview();
    // The store details page of the game.
    static std::string StorePage();
};

namespace KVPublic::GoogleplayEvaluation {

class GoogleplayEvaluation {
public:
    // Opens url in the store app, else with the system's URL handler.
    static void Request(const std::string& url);
};

namespace Core {

class GoogleplayEvaluationAndroidWrapper {
public:
    static constexpr const char* kClassName = "com.kovalt.googleplayevaluation.GoogleplayEvaluationHelper";

    static bool HasInstalledGoogleplay();
    static bool OpenUrlByGoogleplay(const std::string& url);
};

}  // namespace Core
}  // namespace KVPublic::GoogleplayEvaluation
