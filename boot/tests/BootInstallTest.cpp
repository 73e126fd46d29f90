// What InstallBoot fills on the framework's side and what boot does without the platform services: the
// JSON-to-Lua converter behind Utility::Json2Lua, the version manager's versions in the crash reports, and
// the error of a query with no services installed.
#include <gtest/gtest.h>

#include <string>

#include "boot/BootInstall.h"
#include "boot/PlatformServices.h"
#include "boot/update/VersionManager.h"
#include "engine/Errors.h"
#include "engine/device/Device.h"
#include "engine/io/Files.h"
#include "engine/java/Implementation.h"
#include "engine/text/Json.h"
#include "framework/Utility.h"
#include "framework/log/BuglyMgr.h"
#include "testkit/FakeJava.h"
#include "testkit/TempFolder.h"
#include "testkit/boot/PlatformServicesStandIn.h"

namespace {

using VAvivozozo::BuglyMgr;
using VAvivozozo::PlatformServices;
using VAvivozozo::Utility;

// Runs InstallBoot on a device rooted in a temporary folder and afterwards resets the crash
// reporter, the version manager and the device, all of which are shared by the whole process. The
// tests then go through the framework's own entry points, so they show that the hooks were filled
// and not only that the functions behind them work.
class BootInstallTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::ResetDevice(dir.path());
        engine::files::CreateFolder(engine::Device().persistentDataPath);
        InstallBoot();
    }
    void TearDown() override {
        BuglyMgr::ResetForTest();
        VersionManager::ResetInstanceForTest();
        engine::ResetDevice();
    }

    testkit::TempFolder dir;
    testkit::JavaBridgeScope bridge;
};

TEST_F(BootInstallTest, Json2LuaReachesTheConverter) {
    const std::string text = Utility::Json2Lua(R"({"a":1,"bb":{"c":true},"d":[1,2]})", false);
    EXPECT_EQ(text, "return {a=1,bb={c=true},d={1,2}}");
    // The flag asks for the readable layout. Only its final newline is checked, so the indentation
    // may change without breaking this test.
    const std::string pretty = Utility::Json2Lua(R"({"a":[1]})", true);
    EXPECT_EQ(pretty.back(), '\n');
    try {
        // Column 2 is the "o" right after the brace, where JSON allows only a quoted key or the
        // closing brace.
        Utility::Json2Lua("{oops", false);
        ADD_FAILURE() << "malformed JSON was converted";
    } catch (const engine::FormatError& e) {
        EXPECT_NE(std::string(e.what()).find("JSON text malformed at line 1, column 2"), std::string::npos)
            << e.what();
    }
}

TEST_F(BootInstallTest, TheCrashReportsCarryTheVersionManagersVersions) {
    engine::files::WriteAllText(engine::Device().persistentDataPath + "/update.ini",
                                "[Setting]\nAppVersion=2.4.1\nPatchVersion=31\n");
    // Drops any instance made earlier, so that LoadLocalVersion starts from a new one and reads
    // the file just written.
    VersionManager::ResetInstanceForTest();
    VersionManager::Instance().LoadLocalVersion();
    auto proxy = testkit::FakeJavaClass::Install("com.kovalt.buglysdk.BuglySDKProxy");
    proxy->On("init", engine::java::Value());
    BuglyMgr::Init("1", "https://e.example", "https://c.example", "7");
    // The versions travel as JSON text in the last argument of init. PatchVersion arrives as
    // script_version and AppVersion as engine_version.
    auto sent = engine::json::Parse(proxy->Calls("init").at(0).args.back().String());
    EXPECT_EQ(sent["script_version"], "31");
    EXPECT_EQ(sent["engine_version"], "2.4.1");
}

TEST_F(BootInstallTest, WithoutThePlatformServicesEveryQuerySaysWhatIsMissing) {
    ASSERT_NE(PlatformServices::Installed(), nullptr);  // this binary's stand-in
    PlatformServices::Install(nullptr);
    // The unary plus turns each lambda into a plain function pointer. Lambdas each have a type of
    // their own, and a braced list needs a single one.
    for (auto query :
         {+[] { PlatformServices::CheckConnection(); }, +[] { PlatformServices::CheckViaCarrierData(); },
          +[] { PlatformServices::GetChanelID(); }}) {
        try {
            query();
            ADD_FAILURE() << "answered without the services";
        } catch (const engine::NotImplemented& e) {
            EXPECT_STREQ(e.what(), "the platform services are not installed (InstallServices)");
        }
    }
    boottest::PlatformServicesStandIn::Install();
}

}  // namespace
