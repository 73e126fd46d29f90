// The device tool bridge against the desktop tool class and against scripted ones, and the resource
// manager's first-run package copies through it.
#include <gtest/gtest.h>

#include "boot/AndroidTools.h"
#include "boot/DeviceTools.h"
#include "boot/IOSTool.h"
#include "engine/Errors.h"
#include "engine/Log.h"
#include "engine/device/Device.h"
#include "engine/io/Files.h"
#include "testkit/FakeJava.h"
#include "testkit/framework/ResourceFixture.h"

namespace {

using namespace VAvivozozo;
namespace java = engine::java;

// Connects the tool bridge to the resource manager for each test, over a Java side that is either
// the desktop class or one the test scripts itself. AndroidTools keeps its Java object once it is
// made, so a test that installs a fake class has to do so before the first call, or call Destroy
// in between.
class DeviceToolsTest : public restest::ResourceTest {
protected:
    void SetUp() override {
        ResourceTest::SetUp();
        // Forgets the object kept from an earlier test; otherwise its class would go on answering
        // here.
        AndroidTools::Destroy();
        InstallDeviceTools();
    }
    void TearDown() override {
        UninstallDeviceTools();
        AndroidTools::Destroy();
        ResourceTest::TearDown();
    }
    std::string Temp(const char* name) const { return ResourceMgr::PackageTempPath() + "/" + name; }

    testkit::JavaBridgeScope bridge;
    // Holds what is written through engine::log, while logs from the base fixture holds the errors
    // of the framework's own logger. The tests below check which of the two a failure reaches.
    engine::log::Capture engineLog;
};

TEST_F(DeviceToolsTest, DesktopToolClass) {
    testkit::AssetFolder::WritePackagedAsset("k27.zip", engine::Bytes{'P', 'K', 1, 2});
    EXPECT_TRUE(AndroidTools::HasAsset("k27.zip"));
    EXPECT_FALSE(AndroidTools::HasAsset("k27mini.zip"));
    // The file exists under that name without the prefix, so the refusal is about the path leaving
    // the asset folder.
    EXPECT_FALSE(AndroidTools::HasAsset("../k27.zip"));
    std::string dest = root.path() + "/copy.zip";
    EXPECT_TRUE(AndroidTools::MoveAssetsOut(dest, "k27.zip"));
    EXPECT_EQ(engine::files::ReadAllBytes(dest), (engine::Bytes{'P', 'K', 1, 2}));
    EXPECT_FALSE(AndroidTools::MoveAssetsOut(root.path() + "/other.zip", "k27mini.zip"));
    // rfind with position 0 can match only at the start, so this checks the prefix and leaves the
    // reason after it open.
    EXPECT_EQ(logs->Errors().back().rfind("Move android assets failed: ", 0), 0u);
    EXPECT_FALSE(engine::files::FileExists(root.path() + "/other.zip"));

    engine::Device().versionCode = 27;
    EXPECT_EQ(AndroidTools::GetVersionCode(), 27);
    EXPECT_EQ(AndroidTools::GetObbName(), "main.27." + engine::Device().applicationIdentifier + ".obb");
    // Code 0 is returned as it is, but the expansion package's name uses 1 in its place: main.1
    // and not main.0.
    engine::Device().versionCode = 0;
    EXPECT_EQ(AndroidTools::GetVersionCode(), 0);
    EXPECT_EQ(AndroidTools::GetObbName(), "main.1." + engine::Device().applicationIdentifier + ".obb");
    EXPECT_EQ(AndroidTools::GetNativeDownloadDir(), engine::Device().externalFilesPath + "/Download");

    AndroidTools::InstallApk_Native("/downloads/new.apk");
    AndroidTools::InstallApk_Plinth("/downloads/other.apk");
    EXPECT_EQ(engine::Device().installedPackages,
              (std::vector<std::string>{"/downloads/new.apk", "/downloads/other.apk"}));
    EXPECT_TRUE(engineLog.Contains("Install New Apk OK"));
    EXPECT_NO_THROW(AndroidTools::AddPhoto("/sdcard/DCIM/shot.png"));
    AndroidTools::OpenGooglePlay("market://details?id=x");
    IOSTool::OpenAppStore("itms://x");
    IOSTool::SavePhoto("/x.png");
    // The store links of both tool classes arrive in the same list, in call order. SavePhoto opens
    // nothing and so adds no entry.
    EXPECT_EQ(engine::Device().openedUrls, (std::vector<std::string>{"market://details?id=x", "itms://x"}));

    // One Java object, made on first use and kept.
    size_t constructions = 0;
    // The call log writes a construction as a line that starts with "new ". One such line after
    // all the calls above means they shared a single object.
    for (const auto& call : java::CallLog("com.kovalt.tools.Tools"))
        if (call.ToString().rfind("new ", 0) == 0) ++constructions;
    EXPECT_EQ(constructions, 1u);
    // Only the failed copy near the top may have logged an error; every later call has to be
    // silent.
    EXPECT_TRUE(logs->Errors().size() == 1u);
}

TEST_F(DeviceToolsTest, ADeviceOnWhichTheToolClassCannotBeMade) {
    auto tools = testkit::FakeJavaClass::Install(AndroidTools::kToolsClass);
    // "<init>" is the JVM's name for a constructor, so each attempt to make the tool object fails,
    // and no call reaches a method.
    tools->Throws("<init>", "java.lang.UnsatisfiedLinkError", "no tools");
    EXPECT_FALSE(AndroidTools::HasAsset("k27.zip"));
    EXPECT_FALSE(AndroidTools::MoveAssetsOut(root.path() + "/x.zip", "k27.zip"));
    EXPECT_EQ(AndroidTools::GetVersionCode(), -1);
    EXPECT_EQ(AndroidTools::GetObbName(), "main.1." + engine::Device().applicationIdentifier + ".obb");
    EXPECT_EQ(AndroidTools::GetNativeDownloadDir(), "");
    AndroidTools::InstallApk_Native("/a.apk");
    // Five lines for six calls: HasAsset answers false without logging, and the version code line
    // comes twice because GetObbName asks for the code again.
    EXPECT_EQ(logs->Errors(), (std::vector<std::string>{
                                  "Move android assets Exception: java.lang.UnsatisfiedLinkError: no tools",
                                  "Get version code failed: java.lang.UnsatisfiedLinkError: no tools",
                                  "Get version code failed: java.lang.UnsatisfiedLinkError: no tools",
                                  "Get download directory failed: java.lang.UnsatisfiedLinkError: no tools",
                                  "Install apk Exception: java.lang.UnsatisfiedLinkError: no tools",
                              }));
    try {
        // Unlike the calls above, AddPhoto logs its line and then throws as well, with an empty
        // message, so callers have to be ready to catch it.
        AndroidTools::AddPhoto("/x.png");
        ADD_FAILURE() << "no error";
    } catch (const engine::Error& e) {
        EXPECT_STREQ(e.what(), "");
    }
    EXPECT_EQ(logs->Errors().back(), "Add Photo apk Exception: java.lang.UnsatisfiedLinkError: no tools");
    // The failure goes through the resource manager as an empty path and a plain false, not as an
    // exception.
    EXPECT_EQ(mgr->MoveAssetsOut(), "");
    EXPECT_FALSE(mgr->HasAssetPackageInternal());
}

TEST_F(DeviceToolsTest, ScriptedAnswers) {
    auto tools = testkit::FakeJavaClass::Install(AndroidTools::kToolsClass);
    // An answer that is not empty is the reason for a failure, and it is logged behind the fixed
    // prefix.
    tools->On("copyAssetTo", java::Value("disk full"))
        .On("getVersionCode", java::Value(int64_t{5000000000}))  // beyond 32 bits: truncated
        .Throws("hasAsset", "java.io.IOException", "broken");
    EXPECT_FALSE(AndroidTools::MoveAssetsOut("/tmp/x", "k27.zip"));
    EXPECT_EQ(logs->Errors().back(), "Move android assets failed: disk full");
    // The argument order turns round on the way: MoveAssetsOut takes the destination first, the
    // Java method the asset name first.
    EXPECT_EQ(tools->Calls("copyAssetTo").at(0).args, (std::vector<java::Value>{"k27.zip", "/tmp/x"}));
    // Keeping the low 32 bits gives 5000000000 - 4294967296 = 705032704, a plausible positive
    // number and not an error value.
    EXPECT_EQ(AndroidTools::GetVersionCode(), static_cast<int32_t>(int64_t{5000000000}));
    EXPECT_FALSE(AndroidTools::HasAsset("k27.zip"));
}

TEST_F(DeviceToolsTest, InstallerIntentFailureIsAnEngineError) {
    auto intent = testkit::FakeJavaClass::Install("android.content.Intent");
    // The exception comes from reading the constant, before an intent can be started, so no
    // package may be recorded as installed.
    intent->Throws("ACTION_VIEW", "java.lang.SecurityException", "denied");
    AndroidTools::InstallApk_Plinth("/a.apk");
    bool found = false;
    for (const auto& line : engineLog.Lines())
        found = found ||
                (line.type == engine::log::Type::Error &&
                 line.message.rfind("Error Install APK:java.lang.SecurityException: denied -- ", 0) == 0);
    EXPECT_TRUE(found);
    EXPECT_TRUE(engine::Device().installedPackages.empty());
    // The Java references taken before the exception must have been released on the way out.
    EXPECT_EQ(java::LiveObjectCount(), 0u);
}

TEST_F(DeviceToolsTest, PackageCopiesOfTheResourceManager) {
    // Parentheses give 4096 bytes of value 7, braces a single byte. The sizes differ, so mixing up
    // the two packages would show.
    engine::Bytes full(4096, 7), mini{'m'};
    testkit::AssetFolder::WritePackagedAsset("k27.zip", full);
    EXPECT_TRUE(mgr->HasAssetPackageInternal());
    engine::files::CreateFolder(ResourceMgr::PackageTempPath());
    // An older copy is in the way, so the comparison below also proves that it is replaced and not
    // reused.
    engine::files::WriteAllText(Temp("k27.zip"), "old");
    EXPECT_EQ(mgr->MoveAssetsOut(), Temp("k27.zip"));
    EXPECT_EQ(engine::files::ReadAllBytes(Temp("k27.zip")), full);

    // The mini package is not carried: "" and no file (an old one is removed first).
    engine::files::WriteAllText(Temp("k27mini.zip"), "old");
    EXPECT_EQ(mgr->MoveMiniAssetOut(), "");
    EXPECT_FALSE(engine::files::FileExists(Temp("k27mini.zip")));
    testkit::AssetFolder::WritePackagedAsset("k27mini.zip", mini);
    EXPECT_EQ(mgr->MoveMiniAssetOut(), Temp("k27mini.zip"));

    // A copy that fails half-way leaves no partial package behind.
    auto tools = testkit::FakeJavaClass::Install(AndroidTools::kToolsClass);
    // Writes part of the file to the destination, argument 1, before reporting the failure.
    // Without that write there would be nothing to clean up and the check below would prove
    // little.
    tools->On("copyAssetTo", [](java::Invocation& inv) {
        engine::files::WriteAllText(inv.Args().at(1).String(), "PK partial");
        return java::Value("write failed");
    });
    // The calls above have already made the desktop tool object. Dropping it makes the next call
    // construct one from the scripted class.
    AndroidTools::Destroy();
    EXPECT_EQ(mgr->MoveAssetsOut(), "");
    EXPECT_FALSE(engine::files::FileExists(Temp("k27.zip")));
    EXPECT_EQ(logs->Errors().back(), "Move android assets failed: write failed");
}

}  // namespace
