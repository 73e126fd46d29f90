// The boot side's desktop Java class: the tool class over the device facts' folders.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/device/Device.h"
#include "engine/io/Files.h"
#include "engine/java/Bridge.h"
#include "engine/java/Implementation.h"
#include "testkit/FakeJava.h"
#include "testkit/JavaDevice.h"
#include "testkit/TempFolder.h"

using namespace engine;
using namespace engine::java;
using ::testing::HasSubstr;
using testkit::TempFolder;

namespace {

using testkit::JavaError;

using BootJavaClasses = testkit::PackagedAssetsTest;

// ---- packaged assets --------------------------------------------------------------------------------------

TEST_F(BootJavaClasses, ToolsCopiesAnAssetOutAndRefusesNamesThatLeaveThePackage) {
    // The link lies inside the assets folder but leads outside it. The assertion matters: without
    // the link, "link.txt" would be refused merely as missing and the check would prove nothing.
    ASSERT_EQ(::symlink((dir / "secret.txt").c_str(), (assets + "/link.txt").c_str()), 0);
    ObjectRef tools = ClassRef("com.kovalt.tools.Tools").New();
    EXPECT_TRUE(tools.Call<bool>("hasAsset", "k27.zip"));
    EXPECT_TRUE(tools.Call<bool>("hasAsset", "PubData/kgw/kgw.ini"));
    // The list covers a missing file, a folder, paths that climb out with "..", an absolute path,
    // the link, an empty name and backslashes as separators.
    for (const char* name : {"missing.zip", "PubData", "../secret.txt", "PubData/../../secret.txt",
                             "/etc/passwd", "link.txt", "", "PubData\\kgw\\kgw.ini"})
        EXPECT_FALSE(tools.Call<bool>("hasAsset", name)) << name;

    const std::string dest = Device().persistentDataPath + "/k27.zip";
    files::WriteAllText(dest, "an older copy");
    // An empty string means success and any other text is the error. The existing copy is
    // overwritten, not kept.
    EXPECT_EQ(tools.Call<std::string>("copyAssetTo", "k27.zip", dest), "");
    EXPECT_EQ(files::ReadAllText(dest), "zip bytes");

    for (const char* name : {"../secret.txt", "link.txt", "/etc/passwd", "missing.zip"}) {
        const std::string out = Device().persistentDataPath + "/out.txt";
        EXPECT_NE(tools.Call<std::string>("copyAssetTo", name, out), "") << name;
        // A refused name must not leave even an empty destination file.
        EXPECT_FALSE(files::FileExists(out)) << name;
    }
    // The destination's folder must exist, as for a Java file stream; nothing is left behind.
    const std::string deep = Device().persistentDataPath + "/PubData/kgw/kgw.ini";
    EXPECT_THAT(tools.Call<std::string>("copyAssetTo", "PubData/kgw/kgw.ini", deep), HasSubstr("kgw.ini"));
    EXPECT_FALSE(files::FolderExists(Device().persistentDataPath + "/PubData"));
    // A null name is not reported through the returned text: it raises a Java exception, which
    // JavaError catches for the check.
    EXPECT_EQ(JavaError([&] { tools.Call<std::string>("copyAssetTo", nullptr, deep); }).JavaClass(),
              "java.lang.NullPointerException");

    Device().versionCode = 241;
    EXPECT_EQ(tools.Call<int64_t>("getVersionCode"), 241);
    EXPECT_EQ(tools.Call<std::string>("getDownloadPath"), Device().externalFilesPath + "/Download");
    tools.Call("autoInstallApk", "/sdcard/Download/game-2.apk");
    // The desktop class installs nothing; it adds the path to the device facts, where a test can
    // read it.
    EXPECT_EQ(Device().installedPackages, (std::vector<std::string>{"/sdcard/Download/game-2.apk"}));
    tools.Call("addPhoto", "/sdcard/DCIM/shot.png");
    // The logged call carries the object's id, so it is compared before Release() gives the object
    // up.
    EXPECT_EQ(
        CallLog("com.kovalt.tools.Tools").back().ToString(),
        "com.kovalt.tools.Tools@" + std::to_string(tools.Id()) + R"(.addPhoto("/sdcard/DCIM/shot.png"))");
    tools.Release();
}

TEST_F(BootJavaClasses, EveryClassTheSystemCallsExists) {
    // The lookup is by full Java name and gives null for a class that was not registered.
    EXPECT_NE(FindClass("com.kovalt.tools.Tools"), nullptr);
}

}  // namespace
