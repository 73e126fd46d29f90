// The one-call bridges of the platform services: the store review and the discussion group open a page in
// their app when it takes it and in the browser otherwise; the web board makes a new Java board object for
// every call and passes the address alone; the attribution stand-by only makes and finds its objects.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "boot/PlatformServices.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Player.h"
#include "engine/Scene.h"
#include "engine/device/Device.h"
#include "engine/java/Bridge.h"
#include "framework/Secrets.h"
#include "services/AppsFlyerController.h"
#include "services/FacebookDiscussGroup.h"
#include "services/GoogleplayEvaluation.h"
#include "services/KVGameBoard.h"
#include "testkit/FakeJava.h"
#include "testkit/JavaDevice.h"

namespace {

using engine::java::CallKind;
using engine::java::Value;
using testkit::FakeJavaClass;

using SmallBridges = testkit::JavaDeviceTest;

const std::vector<std::string>& Opened() {
    return engine::Device().openedUrls;
}

// The app-or-browser rule, for both page bridges: the app is asked only on Android, and the page goes to the
// browser unless the app is installed and takes it.
TEST_F(SmallBridges, APageOpensInItsAppWhenItTakesItElseInTheBrowser) {
    VAvivozozo::Secrets::Set("StorePageHost", "store.example");
    const std::string storePage = "https://store.example/store/apps/details?id=com.kovalthk.tqx";
    const std::string groupPage = "https://group.example/g/42";
    struct Case {
        const char* what;
        engine::PlatformKind platform;
        bool installed;
        bool opens;
        std::vector<std::string> calls;  // of the app's helper
        bool browser;
    };
    const Case cases[] = {
        {"app takes it", engine::PlatformKind::Android, true, true, {"installed", "open"}, false},
        {"app refuses", engine::PlatformKind::Android, true, false, {"installed", "open"}, true},
        {"no app", engine::PlatformKind::Android, false, true, {"installed"}, true},
        {"not Android", engine::PlatformKind::WindowsPlayer, true, true, {}, true},
    };
    struct Bridge {
        const char* className;
        const char* installed;
        const char* open;
        std::string page;
        void (*show)();
    };
    const Bridge bridges[] = {
        {"com.kovalt.googleplayevaluation.GoogleplayEvaluationHelper", "HasInstalledGoogleplay",
         "OpenUrlByGoogleplay", storePage, [] { ReviewManager::ShowAndroidReview(); }},
        {"com.kovalt.facebookdiscussgroup.FacebookDiscussGroupHelper", "HasInstalledFacebook",
         "OpenUrlByFacebook", groupPage,
         [] { DiscussGroupManager::ShowAndroidGroup("https://group.example/g/42"); }},
    };
    for (const Bridge& b : bridges) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(b.className) + ": " + c.what);
            engine::Device().platform = c.platform;
            engine::Device().openedUrls.clear();
            auto helper = FakeJavaClass::Install(b.className);
            helper->On(b.installed, c.installed).On(b.open, c.opens);
            b.show();
            std::vector<std::string> expected;
            for (const std::string& call : c.calls)
                expected.push_back(call == "installed"
                                       ? std::string("static ") + b.installed + "()"
                                       : std::string("static ") + b.open + "(\"" + b.page + "\")");
            EXPECT_EQ(helper->CallTexts(), expected);
            EXPECT_EQ(Opened(), c.browser ? std::vector<std::string>{b.page} : std::vector<std::string>{});
        }
    }
    VAvivozozo::Secrets::Reset();
}

TEST_F(SmallBridges, ShowReviewAndShowGroupDoNothingAnywhere) {
    for (auto platform : {engine::PlatformKind::Android, engine::PlatformKind::IPhonePlayer}) {
        engine::Device().platform = platform;
        engine::java::ClearCallLog();
        ReviewManager::ShowReview();
        DiscussGroupManager::ShowGroup();
        EXPECT_TRUE(engine::java::CallLog().empty());
        EXPECT_TRUE(Opened().empty());
    }
}

TEST_F(SmallBridges, TheStorePageNeedsItsHostSetting) {
    VAvivozozo::Secrets::Reset();
    VAvivozozo::Secrets::FilePath(dir / "none.ini");
    EXPECT_ANY_THROW(ReviewManager::ShowAndroidReview());
    EXPECT_TRUE(Opened().empty());
    VAvivozozo::Secrets::Reset();
}

// The web board: the log line, then a new board object and its static call with the address alone, whatever
// the flag; the platform services' entry point is the same call.
TEST_F(SmallBridges, TheWebBoardMakesANewBoardForEveryCallAndPassesTheAddressAlone) {
    std::vector<std::string> lines;
    auto token = engine::log::Subscribe(
        [&](const std::string& message, const std::string&, engine::log::Type) { lines.push_back(message); });
    auto board = FakeJavaClass::Install(AndroidGameboardLib::kClassName);
    board->On("OpenKVGameBoard", Value());
    KVGameBoard::OpenKVGameBoard("https://board.example/a?x=1", true);
    engine::java::ObjectRef first = AndroidGameboardLib::gbActivity;
    VAvivozozo::PlatformServices::OpenKVGameBoard("https://board.example/b", false);
    KVGameBoard::OpenKVGameBoard("", true);  // an empty address still makes the calls
    engine::log::Unsubscribe(token);

    EXPECT_EQ(board->CallTexts(),
              (std::vector<std::string>{"new ()", "static OpenKVGameBoard(\"https://board.example/a?x=1\")",
                                        "new ()", "static OpenKVGameBoard(\"https://board.example/b\")",
                                        "new ()", "static OpenKVGameBoard(\"\")"}));
    auto calls = board->Calls("OpenKVGameBoard");
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].kind, CallKind::Static);
    EXPECT_EQ(lines, (std::vector<std::string>{"打开GB:https://board.example/a?x=1",
                                               "打开GB:https://board.example/b", "打开GB:"}));
    // The last board is kept; the ones before it are let go.
    EXPECT_TRUE(AndroidGameboardLib::gbActivity.IsLive());
    EXPECT_NE(AndroidGameboardLib::gbActivity, first);
    EXPECT_FALSE(first.IsLive());
}

TEST_F(SmallBridges, AJavaFailureOfTheBoardReachesTheCaller) {
    auto board = FakeJavaClass::Install(AndroidGameboardLib::kClassName);
    board->Throws("OpenKVGameBoard", "java.lang.IllegalStateException", "no activity");
    auto e = testkit::JavaError([] { KVGameBoard::OpenKVGameBoard("https://board.example/", false); });
    EXPECT_EQ(e.JavaClass(), "java.lang.IllegalStateException");
}

// Every Init makes another kept object; StartAF caches the first found and changes nothing else.
TEST_F(SmallBridges, TheAttributionStandByMakesKeptObjectsAndFindsTheFirst) {
    engine::Player player;
    AppsFlyerController::oAppsFlyMgr = nullptr;
    AppsFlyerController::StartAF();
    EXPECT_FALSE(AppsFlyerController::oAppsFlyMgr);

    AppsFlyerController::Init();
    AppsFlyerController::Init();
    auto managers = engine::scene::FindAll<AppFlyer::AppsFlyerManager>();
    ASSERT_EQ(managers.size(), 2u);
    for (auto* m : managers) {
        EXPECT_EQ(m->Owner().Name(), "AppsFlyer");
        EXPECT_TRUE(m->Owner().GetScene()->IsKeepAlive());
    }
    AppsFlyerController::StartAF();
    EXPECT_EQ(AppsFlyerController::oAppsFlyMgr.get(), managers[0]);
    AppsFlyerController::StartAF();  // kept: not looked up again
    EXPECT_EQ(AppsFlyerController::oAppsFlyMgr.get(), managers[0]);
    AppsFlyerController::oAppsFlyMgr = nullptr;
}

}  // namespace
