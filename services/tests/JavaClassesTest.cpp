// The platform services' desktop Java classes: each does the nearest real thing over the device facts, and
// the packaged files are found by their full path through every class that reads them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "engine/Log.h"
#include "engine/Player.h"
#include "engine/device/Device.h"
#include "engine/device/Network.h"
#include "engine/io/Files.h"
#include "engine/java/Bridge.h"
#include "engine/java/Implementation.h"
#include "testkit/FakeJava.h"
#include "testkit/JavaDevice.h"
#include "testkit/TempFolder.h"

using namespace engine;
using namespace engine::java;
using testkit::TempFolder;

namespace {

constexpr double kDt = 1.0 / 64;

using testkit::JavaError;

using ServicesJavaClasses = testkit::PackagedAssetsTest;

// ---- packaged assets --------------------------------------------------------------------------------------

TEST_F(ServicesJavaClasses, APackagedFileIsFoundByItsFullPathBelowTheStreamingAssetsFolder) {
    // Asserted, because the checks on link.txt below would pass for the wrong reason if the link
    // had not been made.
    ASSERT_EQ(::symlink((dir / "secret.txt").c_str(), (assets + "/link.txt").c_str()), 0);
    ClassRef reader("com.kovalt.assetreader.AssetReader");
    ClassRef help("com.kovalt.nativehelp.NativeHelp");
    ObjectRef tools = ClassRef("com.kovalt.tools.Tools").New();
    // Three classes read packaged files, and each must accept the same full path, at the top of
    // the folder and deeper.
    for (const std::string& name : {assets + "/k27.zip", assets + "/PubData/kgw/kgw.ini"}) {
        EXPECT_TRUE(reader.CallStatic<bool>("IsAssetExist", name)) << name;
        EXPECT_TRUE(help.CallStatic<bool>("IsAssetsFile", name)) << name;
        EXPECT_TRUE(tools.Call<bool>("hasAsset", name)) << name;
    }
    EXPECT_EQ(help.CallStatic<Bytes>("LoadAssetsFile", assets + "/k27.zip"), ToBytes("zip bytes"));
    ObjectRef asset = reader.CallStatic<ObjectRef>("CreateAsset", assets + "/k27.zip");
    ASSERT_TRUE(asset);
    // The 9 bytes of "zip bytes".
    EXPECT_EQ(asset.Call<int64_t>("GetLength"), 9);
    // Close is a call on the Java object and needs the reference, so it comes before Release gives
    // the reference up.
    asset.Call("Close");
    asset.Release();
    // Outside the folder, or leaving it, the full path names no asset.
    for (const std::string& name :
         std::vector<std::string>{assets, assets + "/", assets + "/../secret.txt", assets + "/link.txt",
                                  assets + "x/k27.zip", dir / "secret.txt", "/etc/passwd"}) {
        // Two of these names defeat a simple comparison of prefixes. The folder's name with an "x"
        // added starts with the same characters but is another folder, and link.txt lies inside by
        // name while its target is outside.
        EXPECT_FALSE(reader.CallStatic<bool>("IsAssetExist", name)) << name;
        EXPECT_FALSE(help.CallStatic<bool>("IsAssetsFile", name)) << name;
        // A refused name gives a null reference, not a Java exception.
        EXPECT_EQ(reader.CallStatic<ObjectRef>("CreateAsset", name), ObjectRef()) << name;
    }
    tools.Release();
}

TEST_F(ServicesJavaClasses, NativeHelpReadsAndCopiesPackagedFiles) {
    ClassRef help("com.kovalt.nativehelp.NativeHelp");
    files::WriteAllText(assets + "/channel.txt", "10086");
    // A name relative to the assets folder works as well as the full path, and is held to the same
    // border: ".." may not lead out.
    EXPECT_TRUE(help.CallStatic<bool>("IsAssetsFile", "channel.txt"));
    EXPECT_FALSE(help.CallStatic<bool>("IsAssetsFile", "../secret.txt"));
    EXPECT_EQ(help.CallStatic<Bytes>("LoadAssetsFile", "channel.txt"), ToBytes("10086"));
    // A missing file comes back as Java null, read here as an empty optional, so it cannot be
    // confused with a file of no bytes.
    EXPECT_EQ(help.CallStatic<std::optional<Bytes>>("LoadAssetsFile", "missing.txt"), std::nullopt);

    // A packaged folder with everything below it; an existing file stays unless replacing is asked for.
    const std::string target = Device().persistentDataPath + "/copy";
    files::CreateFolder(target + "/kgw");
    // Planted before the copy to tell the two modes apart: with false this text survives, with
    // true the packaged ini replaces it.
    files::WriteAllText(target + "/kgw/kgw.ini", "mine");
    help.CallStatic("CopyAssets", "PubData", target, false);
    EXPECT_EQ(files::ReadAllText(target + "/kgw/kgw.ini"), "mine");
    help.CallStatic("CopyAssets", "PubData", target, true);
    EXPECT_EQ(files::ReadAllText(target + "/kgw/kgw.ini"), "[kgw]\nport=1\n");
    // The same method copies a single file; the target is then the full file name, not a folder.
    help.CallStatic("CopyAssets", "k27.zip", target + "/k27.zip", false);
    EXPECT_EQ(files::ReadAllText(target + "/k27.zip"), "zip bytes");
    // Copying reports a name outside the assets as an exception, where the query methods answer
    // false. The check after it makes sure that no target file was left behind.
    EXPECT_EQ(
        JavaError([&] { help.CallStatic("CopyAssets", "../secret.txt", target + "/s", true); }).JavaClass(),
        "java.io.FileNotFoundException");
    EXPECT_FALSE(files::FileExists(target + "/s"));
}

// ---- device facts -----------------------------------------------------------------------------------------

TEST_F(ServicesJavaClasses, NativeHelpAndUtilAnswerFromTheDeviceFacts) {
    // A reference to the live record: the changes made further down are seen by the next Java call
    // without any refresh.
    DeviceFacts& d = Device();
    d.deviceUniqueIdentifier = "a1b2c3";
    d.deviceModel = "Pixel 7";
    d.operatingSystem = "Android OS 14 / API-34";
    d.systemLanguage = "ChineseSimplified";
    d.systemMemoryMB = 2048;
    net::NetworkInterface lo{"lo", "lo", std::vector<uint8_t>(6, 0), {*net::IpAddress::Parse("127.0.0.1")}, 1,
                             true, true};
    // The IPv6 address stands first on purpose: GetIp must pass over it, and over the loopback
    // interface listed before this one, to reach 172.17.0.2.
    net::NetworkInterface eth{"eth0",
                              "eth0",
                              {0x02, 0x42, 0xac, 0x11, 0x00, 0x02},
                              {*net::IpAddress::Parse("fe80::1"), *net::IpAddress::Parse("172.17.0.2")},
                              2,
                              true,
                              false};
    // Replaces the machine's own interfaces, so the address and MAC answers do not depend on where
    // the test runs.
    net::OverrideInterfaces(std::vector<net::NetworkInterface>{lo, eth});

    ClassRef help("com.kovalt.nativehelp.NativeHelp"), util("com.kovalt.systemutil.Util");
    struct Case {
        const char* method;
        const char* answer;
    } texts[] = {
        {"GetAndroidID", "a1b2c3"},
        {"GetSystemModel", "Pixel 7"},
        {"GetDeviceBrand", "Pixel"},
        {"GetBuildVersion", "Android OS 14 / API-34"},
        {"GetLC", "ChineseSimplified"},
        {"GetNetType", "WIFI"},
        {"GetIp", "172.17.0.2"},
        {"GetMac", "02:42:ac:11:00:02"},
        {"GetImei", ""},
        {"GetAppsTimeInfo", ""},
    };
    // The brand is expected to be "Pixel" for the model "Pixel 7". "WIFI" is the answer for the
    // reachability the device starts with; the two other states are set further down.
    for (const auto& c : texts)
        EXPECT_EQ(help.CallStatic<std::string>(c.method), c.answer) << c.method;
    EXPECT_TRUE(help.CallStatic<bool>("HasPermission", "android.permission.READ_PHONE_STATE"));

    ObjectRef activity = CurrentActivity();
    util.CallStatic("init", activity);
    // The reference from CurrentActivity belongs to the caller and is given back once init has
    // returned.
    activity.Release();
    EXPECT_EQ(util.CallStatic<std::string>("getCurrentLanguage"), "ChineseSimplified");
    EXPECT_EQ(util.CallStatic<std::string>("getWifiIPAddress"), "172.17.0.2");
    EXPECT_TRUE(util.CallStatic<bool>("isEnableInternet"));
    EXPECT_TRUE(util.CallStatic<bool>("isEnableWIFI"));
    d.internetReachability = Reachability::ViaCarrierData;
    EXPECT_EQ(help.CallStatic<std::string>("GetNetType"), "4G");
    EXPECT_FALSE(util.CallStatic<bool>("isEnableWIFI"));
    // The Ethernet address is still present, but on carrier data there is no Wi-Fi address to
    // report.
    EXPECT_EQ(util.CallStatic<std::string>("getWifiIPAddress"), "");
    d.internetReachability = Reachability::NotReachable;
    EXPECT_EQ(help.CallStatic<std::string>("GetNetType"), "none");
    EXPECT_FALSE(util.CallStatic<bool>("isEnableInternet"));
    net::OverrideInterfaces(std::vector<net::NetworkInterface>{lo});
    EXPECT_EQ(help.CallStatic<std::string>("GetIp"), "");
    EXPECT_EQ(help.CallStatic<std::string>("GetMac"), "");
    // Ends the override, which is held outside the fixture and would otherwise reach later tests.
    net::OverrideInterfaces(std::nullopt);

    // A tablet has at least 600 density-independent pixels on its short side.
    d.screenWidth = 2560, d.screenHeight = 1600, d.dpi = 320;  // 800 dp
    // Density-independent pixels are pixels × 160 / dpi, taken on the shorter side: 1600 × 160 /
    // 320 = 800, and 1080 × 160 / 420 is about 411.
    EXPECT_TRUE(util.CallStatic<bool>("isTablet"));
    d.screenWidth = 2400, d.screenHeight = 1080, d.dpi = 420;  // 411 dp
    EXPECT_FALSE(util.CallStatic<bool>("isTablet"));
    // An unknown density must not be divided by; the answer is then "not a tablet".
    d.dpi = 0;
    EXPECT_FALSE(util.CallStatic<bool>("isTablet"));

    EXPECT_TRUE(util.CallStatic<bool>("checkIsAppInstalled", d.applicationIdentifier));
    EXPECT_FALSE(util.CallStatic<bool>("checkIsAppInstalled", "com.tencent.mm"));
    // Widened before the shift: 2048 MB is 2147483648 bytes, one more than a 32-bit signed integer
    // can hold.
    const int64_t total = int64_t{2048} << 20;
    EXPECT_EQ(util.CallStatic<int64_t>("getTotalMemory"), total);
    // Free memory changes while the test runs, so it is checked against bounds and not against a
    // value.
    int64_t avail = util.CallStatic<int64_t>("getAvailMemory");
    EXPECT_GE(avail, 0);
    EXPECT_LE(avail, total);
    EXPECT_LE(util.CallStatic<int64_t>("getUsedMemory"), total);
    for (const char* m : {"getTotalInternalMemorySize", "getAvailableInternalMemorySize",
                          "getTotalExternalMemorySize", "getAvailableExternalMemorySize"})
        EXPECT_GT(util.CallStatic<int64_t>(m), 0) << m;
    EXPECT_GE(util.CallStatic<int64_t>("getTotalInternalMemorySize"),
              util.CallStatic<int64_t>("getAvailableInternalMemorySize"));

    // Of these three calls only installApk adds to the list of installed packages; the other two
    // must merely return.
    util.CallStatic("installApk", "/sdcard/a.apk");
    util.CallStatic("openApk", "/sdcard/b.apk");
    util.CallStatic("jumpToApp", "com.kovaltJQ2", "");
    EXPECT_EQ(d.installedPackages, (std::vector<std::string>{"/sdcard/a.apk"}));
}

// ---- answers on the Java thread, and the plugin classes with nothing to do here --------------------------

TEST_F(ServicesJavaClasses, APermissionRequestIsGrantedOnTheJavaThread) {
    // Posts to the main thread wait for a Player step, so a booted player is needed before the
    // request.
    Player player;
    player.Boot();
    ClassRef manager("com.kovalt.permission.PermissionManager");
    EXPECT_TRUE(manager.CallStatic<bool>("CheckPermission", "android.permission.CAMERA"));
    EXPECT_FALSE(manager.CallStatic<bool>("HaveRefusedRequest", "android.permission.CAMERA"));

    std::vector<std::string> granted;  // main thread only
    // Written on the Java thread and read on this one, hence atomic. The granted list needs no
    // lock because only posted work touches it.
    std::atomic<bool> offMain{false};
    ObjectRef proxy = MakeProxy("com.kovalt.permission.ICallBack",
                                [&](std::string_view method, const std::vector<Value>& args) {
                                    offMain = !log::OnMainThread();
                                    std::string text = std::string(method) + " " + args.at(0).String();
                                    // The text is captured by value, since the posted function
                                    // runs after this callback has returned.
                                    PostToMainThread([&granted, text] { granted.push_back(text); });
                                    return Value();
                                });
    ObjectRef jo = manager.New();
    jo.CallStatic("RequestPermission",
                  std::vector<std::string>{"android.permission.CAMERA", "android.permission.RECORD_AUDIO"},
                  proxy);
    // Both references are given up before the wait, and the answers are still expected: the
    // pending request may not depend on the caller's references.
    jo.Release();
    proxy.Release();
    // After this both callbacks have run, which also makes the locals they captured by reference
    // fine to read. Their posts are still queued, so granted stays empty until the step.
    WaitForJavaThread();
    EXPECT_TRUE(offMain);
    EXPECT_TRUE(granted.empty());
    player.Step(kDt);
    // One callback for each permission, in the order of the request.
    EXPECT_EQ(granted, (std::vector<std::string>{"PermissionGranted android.permission.CAMERA",
                                                 "PermissionGranted android.permission.RECORD_AUDIO"}));
    // A null callback fails in the call itself, where the caller can catch it, and not later on
    // the Java thread.
    EXPECT_EQ(JavaError([&] {
                  manager.New().CallStatic("RequestPermission", std::vector<std::string>{"x"}, nullptr);
              }).JavaClass(),
              "java.lang.NullPointerException");
}

TEST_F(ServicesJavaClasses, LocalNotificationsKeepTheirTags) {
    ClassRef manager("com.kovalt.localnotification.KVNotificationManager");
    manager.CallStatic("Init");
    for (int32_t tag : {3, 5, 9})
        manager.CallStatic("addLocalNotification", 60, 0, "title", "message", true, nullptr, tag);
    manager.CallStatic("removeLocalNotification", 5);
    // The tags left are joined with an underscore; after removing 5 from 3, 5 and 9 that gives
    // "3_9", and with none left an empty string.
    EXPECT_EQ(manager.CallStatic<std::string>("loadAllSavedTags"), "3_9");
    manager.CallStatic("removeAllLocalNotifications");
    EXPECT_EQ(manager.CallStatic<std::string>("loadAllSavedTags"), "");
}

TEST_F(ServicesJavaClasses, EveryClassTheSystemCallsExistsAndRecordsItsCalls) {
    // Looks the names up without calling anything, so the two callback interfaces are covered too,
    // although nothing below uses them.
    for (const char* name :
         {"com.kovalt.nativehelp.NativeHelp", "com.kovalt.systemutil.Util",
          "com.kovalt.permission.PermissionManager", "com.kovalt.permission.ICallBack",
          "com.kovalt.googleplayevaluation.GoogleplayEvaluationHelper",
          "com.kovalt.facebookdiscussgroup.FacebookDiscussGroupHelper",
          "com.q5kovalt.gameboard.GBEntryActivity", "com.kovalt.pushserviceforplinth.PushState",
          "com.kovalt.pushserviceforplinth.PushServiceManager",
          "com.kovalt.pushserviceforplinth.IEventHandler",
          "com.kovalt.localnotification.KVNotificationManager", "com.q5kovalt.systemshare.ShareActivity",
          "com.kovalt.kovaltoriginshare.OriginShareImgController"})
        EXPECT_NE(FindClass(name), nullptr) << name;

    // The calls with no desktop effect: each answers as a phone without that service would, and is logged.
    ObjectRef activity = CurrentActivity();
    // Comes after CurrentActivity, so whatever that call logs is left out of the count below.
    ClearCallLog();
    EXPECT_FALSE(ClassRef("com.kovalt.googleplayevaluation.GoogleplayEvaluationHelper")
                     .CallStatic<bool>("OpenUrlByGoogleplay", "https://play.example/app"));
    EXPECT_FALSE(ClassRef("com.kovalt.facebookdiscussgroup.FacebookDiscussGroupHelper")
                     .CallStatic<bool>("HasInstalledFacebook"));
    ObjectRef board = ClassRef("com.q5kovalt.gameboard.GBEntryActivity").New();
    board.CallStatic("OpenKVGameBoard", "https://board.example/?id=1");
    // Unlike its neighbours the web board does have an effect: it hands the address on to be
    // opened.
    EXPECT_EQ(Device().openedUrls, (std::vector<std::string>{"https://board.example/?id=1"}));
    ClassRef push("com.kovalt.pushserviceforplinth.PushServiceManager");
    push.CallStatic("Init", nullptr, true, false, false, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                    true, false);
    EXPECT_EQ(push.CallStatic<std::string>("GetVersion"), "");
    EXPECT_FALSE(
        ClassRef("com.kovalt.pushserviceforplinth.PushState").CallStatic<bool>("isNotificationEnable"));
    ClassRef("com.q5kovalt.systemshare.ShareActivity")
        .CallStatic("OpenSystemShare", activity, "text", nullptr, nullptr);
    ClassRef("com.kovalt.kovaltoriginshare.OriginShareImgController")
        .CallStatic("shareVideoToFb", activity, Bytes{1, 2, 3});

    auto log = CallLog();
    // Eight static calls and the creation of the board object. That creation is entry 2, which
    // puts OpenKVGameBoard at index 3.
    ASSERT_EQ(log.size(), 9u);
    EXPECT_EQ(log[3].kind, CallKind::Static);  // a static method called through the web board object
    EXPECT_EQ(log[3].className, "com.q5kovalt.gameboard.GBEntryActivity");
    // Argument 0 is the activity, so the bytes are argument 1; the log must keep their content,
    // not just the fact of the call.
    EXPECT_EQ(log.back().args.at(1), Value(Bytes{1, 2, 3}));
    for (ObjectRef r : {activity, board})
        r.Release();
}

}  // namespace
