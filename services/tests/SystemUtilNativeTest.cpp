// The bridge to the Java system utility: the utility gets the activity once, before the first call, and
// every call reaches Java under its own name with its arguments.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/java/Bridge.h"
#include "services/SystemUtilNative.h"
#include "testkit/FakeJava.h"

using KVPublic::SystemUtil::Native;
namespace java = engine::java;

namespace {

// Runs the bridge against a scripted Java class. Whether the bridge is installed is static state
// shared by all tests, so it is uninstalled on both sides of each one.
class SystemUtilNative : public ::testing::Test {
protected:
    void SetUp() override {
        Native::Uninstall();
        util = testkit::FakeJavaClass::Install(Native::kClassName);
        // Any bridge call may trigger init, and the tear-down triggers release, so both are
        // scripted for every test.
        util->On("init", java::Value()).On("release", java::Value());
    }
    void TearDown() override {
        // Scripted again because a test may have replaced `util` by a class that has no release
        // yet, and the uninstall below would call it.
        util->On("release", java::Value());
        Native::Uninstall();
    }

    testkit::JavaBridgeScope bridge;
    std::shared_ptr<testkit::FakeJavaClass> util;
};

TEST_F(SystemUtilNative, InitRunsOnceWithTheActivityBeforeTheFirstCall) {
    // 3 << 32 is 12884901888, whose low 32 bits are all zero, so a value cut to 32 bits anywhere
    // on the way would come back as 0.
    util->On("isTablet", true).On("getTotalMemory", int64_t{3} << 32).On("checkIsAppInstalled", false);
    util->On("getCurrentLanguage", std::string("zh-TW")).On("jumpToApp", java::Value());
    EXPECT_TRUE(Native::IsTablet());
    EXPECT_EQ(Native::GetTotalMemory(), int64_t{3} << 32);
    EXPECT_FALSE(Native::CheckIsAppInstalled("com.kovalt.other"));
    EXPECT_EQ(Native::GetCurrentLanguage(), "zh-TW");
    Native::JumpToApp("com.kovaltJQ2", "");
    std::vector<std::string> calls = util->CallTexts();
    // One init and the five calls above, so none of the later calls ran init again.
    ASSERT_EQ(calls.size(), 6u);
    // rfind from position 0 tests for a prefix; the activity's own text after the bracket is left
    // open.
    EXPECT_EQ(calls[0].rfind("static init(", 0), 0u) << calls[0];
    EXPECT_EQ(util->Calls("init")[0].args.at(0).GetKind(), java::Kind::Object);  // the current activity
    EXPECT_EQ(std::vector<std::string>(calls.begin() + 1, calls.end()),
              (std::vector<std::string>{"static isTablet()", "static getTotalMemory()",
                                        R"(static checkIsAppInstalled("com.kovalt.other"))",
                                        "static getCurrentLanguage()",
                                        R"(static jumpToApp("com.kovaltJQ2", ""))"}));
}

// Repeated Install and Uninstall calls have no further effect. The pair gives one init and one
// release, and the query after it installs again, which makes two inits.
TEST_F(SystemUtilNative, UninstallReleasesAndTheNextCallInstallsAgain) {
    util->On("isEnableWIFI", true);
    Native::Install();
    Native::Install();
    EXPECT_TRUE(Native::Installed());
    Native::Uninstall();
    Native::Uninstall();  // released once
    EXPECT_FALSE(Native::Installed());
    EXPECT_TRUE(Native::IsEnableWIFI());
    EXPECT_EQ(util->Calls("init").size(), 2u);
    EXPECT_EQ(util->Calls("release").size(), 1u);
}

// A failed init must not count as installed, while a failure of a later call must leave the bridge
// installed.
TEST_F(SystemUtilNative, AFailedInitIsTriedAgainAndJavaExceptionsReachTheCaller) {
    util = testkit::FakeJavaClass::Install(Native::kClassName);  // scripted afresh: init fails first
    util->Throws("init", "java.lang.IllegalStateException", "no activity")
        .On("getWifiIPAddress", std::string("ip"));
    EXPECT_THROW(Native::GetWifiIPAddress(), java::Exception);
    // The exception of init stops the call before its own Java method is reached.
    EXPECT_TRUE(util->Calls("getWifiIPAddress").empty());
    EXPECT_FALSE(Native::Installed());
    util->On("init", java::Value())
        .On("release", java::Value())
        .Throws("installApk", "java.io.FileNotFoundException", "q5vv.apk");
    // The message is compared as well as the type, so the exception has to arrive with its Java
    // text intact.
    try {
        Native::InstallApk("/storage/emulated/0/Download/q5vv.apk");
        ADD_FAILURE() << "no exception";
    } catch (const java::Exception& e) {
        EXPECT_EQ(e.Message(), "q5vv.apk");
    }
    EXPECT_TRUE(Native::Installed());
    // The init that threw is counted too: one failed and one successful.
    EXPECT_EQ(util->Calls("init").size(), 2u);
}

}  // namespace
