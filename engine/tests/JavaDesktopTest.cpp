// The desktop's Java classes: each does the nearest real thing over the device facts' folders.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "engine/Log.h"
#include "engine/Player.h"
#include "engine/device/Device.h"
#include "engine/device/Network.h"
#include "engine/io/Files.h"
#include "engine/java/Bridge.h"
#include "engine/java/CrashReports.h"
#include "engine/java/Implementation.h"
#include "engine/java/Keychain.h"
#include "engine/text/Json.h"
#include "testkit/FakeJava.h"
#include "testkit/TempFolder.h"

using namespace engine;
using namespace engine::java;
using ::testing::HasSubstr;
using testkit::TempFolder;

namespace {

constexpr double kDt = 1.0 / 64;

template <class F>
Exception JavaError(F&& fn) {
    try {
        fn();
    } catch (const Exception& e) {
        return e;
    }
    ADD_FAILURE() << "no Java exception";
    return Exception("none", "");
}

int ModeOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return -1;
    return st.st_mode & 07777;
}

class JavaDesktop : public ::testing::Test {
protected:
    void SetUp() override {
        ResetDevice(dir.path());
        assets = Device().streamingAssetsPath;
        files::CreateFolder(assets + "/PubData/kgw");
        files::WriteAllText(assets + "/k27.zip", "zip bytes");
        files::WriteAllText(assets + "/PubData/kgw/kgw.ini", "[kgw]\nport=1\n");
        files::WriteAllText(dir / "secret.txt", "outside the package");
        files::CreateFolder(Device().persistentDataPath);
    }
    void TearDown() override { ResetDevice(); }

    TempFolder dir;
    testkit::JavaBridgeScope bridge;
    std::string assets;
};

// ---- keychain ---------------------------------------------------------------------------------------------

TEST_F(JavaDesktop, TheKeychainIsAPrivateFileThatANewStoreReads) {
    const std::string path = Device().persistentDataPath + "/keychain.dat";
    files::WriteAllText(path, "gamehost-keychain 1\n", 0644);  // an earlier file, too open
    ClassRef keychain("com.kovalt.accountkit.KVKeychain");
    keychain.CallStatic("SaveUserData", "uid", "10086");
    keychain.CallStatic("SaveUserData", "", "line one\nline two");
    keychain.CallStatic("SaveUserData", "账号列表", std::string("a\0b", 3));
    EXPECT_EQ(ModeOf(path), 0600);

    // A new set of classes (as after a restart) and a new store on the same file read the same values.
    ResetBridge();
    ClassRef again("com.kovalt.accountkit.KVKeychain");
    EXPECT_EQ(again.CallStatic<std::string>("LoadUserData", "uid"), "10086");
    EXPECT_EQ(again.CallStatic<std::string>("LoadUserData", ""), "line one\nline two");
    EXPECT_EQ(again.CallStatic<std::string>("LoadUserData", "账号列表"), std::string("a\0b", 3));
    EXPECT_EQ(again.CallStatic<std::optional<std::string>>("LoadUserData", "missing"), std::nullopt);
    EXPECT_EQ(Keychain(path).Load("uid"), "10086");

    // A null value removes the key; a null key is Java's null pointer error.
    again.CallStatic("SaveUserData", "uid", nullptr);
    EXPECT_EQ(again.CallStatic<std::optional<std::string>>("LoadUserData", "uid"), std::nullopt);
    EXPECT_EQ(JavaError([&] { again.CallStatic("SaveUserData", nullptr, "v"); }).JavaClass(),
              "java.lang.NullPointerException");
    EXPECT_EQ(ModeOf(path), 0600);
    EXPECT_EQ(files::ListFiles(Device().persistentDataPath),
              (std::vector<std::string>{path}));  // no temporaries
}

TEST_F(JavaDesktop, TheKeychainFileFormatIsExact) {
    // The worked example of docs/formats.md, "Keychain file".
    const std::string text = "gamehost-keychain 1\n0 4\nnone\n3 5\nuid10086\n";
    EXPECT_EQ(Keychain::Encode({{"uid", "10086"}, {"", "none"}}), text);
    auto entries = Keychain::Decode(text);
    EXPECT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries.at(""), "none");
    EXPECT_EQ(Keychain::Decode("gamehost-keychain 1\n").size(), 0u);

    const char* damaged[] = {
        "",
        "gamehost-keychain 2\n",
        "gamehost-keychain 1\n3 5\nuid1008",        // cut short
        "gamehost-keychain 1\n3 5\nuid10086",       // no final line end
        "gamehost-keychain 1\n3 5\nuid100866\n",    // longer than announced
        "gamehost-keychain 1\n03 5\nuid10086\n",    // a length with a leading zero
        "gamehost-keychain 1\n3 -5\nuid10086\n",    // a negative length
        "gamehost-keychain 1\n99999999999 1\nx\n",  // a length beyond the file
        "gamehost-keychain 1\n1 1\nbx\n1 1\nax\n",  // out of order
        "gamehost-keychain 1\n1 1\nax\n1 1\nay\n",  // the same key twice
    };
    for (const char* d : damaged)
        EXPECT_THROW(Keychain::Decode(d), FormatError) << d;
}

TEST_F(JavaDesktop, ADamagedKeychainIsSetAsideAndTheStoreStartsEmpty) {
    const std::string path = Keychain::DefaultPath();
    files::WriteAllText(path, "not a keychain", 0600);
    log::Capture capture;
    ClassRef keychain("com.kovalt.accountkit.KVKeychain");
    EXPECT_EQ(keychain.CallStatic<std::string>("LoadUserData", "uid"), "");
    EXPECT_TRUE(capture.Contains("Keychain: the file '" + path + "' is damaged"));
    auto aside = files::ListFiles(Device().persistentDataPath, "keychain.dat.damaged-*");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(files::ReadAllText(aside[0]), "not a keychain");
    keychain.CallStatic("SaveUserData", "uid", "1");
    EXPECT_EQ(keychain.CallStatic<std::string>("LoadUserData", "uid"), "1");
}

// ---- crash reports ----------------------------------------------------------------------------------------

std::vector<Json> ReportLines(const std::string& path) {
    std::vector<Json> out;
    for (const auto& line : files::ReadAllLines(path))
        if (!line.empty()) out.push_back(json::Parse(line));
    return out;
}

TEST_F(JavaDesktop, CrashReportsAreAppendedAsJsonLinesToAPrivateFile) {
    const std::string path = Device().persistentDataPath + "/crashreports/reports.jsonl";
    ObjectRef activity = CurrentActivity();
    ClassRef proxy("com.kovalt.buglysdk.BuglySDKProxy");
    proxy.CallStatic("init", activity, R"({"log_type":"1","server":"7"})");
    proxy.CallStatic("updateAccount", "{}");
    proxy.CallStatic("uploadError", R"({"error_name":"1","stack_content":"E\nS \"q\" 错误"})");
    activity.Release();

    EXPECT_EQ(ModeOf(path), 0600);
    auto lines = ReportLines(path);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["method"], "init");
    EXPECT_EQ(lines[0]["payload"], Json::parse(R"({"log_type":"1","server":"7"})"));
    EXPECT_EQ(lines[1]["method"], "updateAccount");
    EXPECT_EQ(lines[1]["payload"], Json::object());
    EXPECT_EQ(lines[2]["payload"]["stack_content"], "E\nS \"q\" 错误");
    for (const auto& l : lines) {
        EXPECT_TRUE(l["time"].is_number_integer());
        EXPECT_EQ(json::Dump(l).find('\n'), std::string::npos);  // one line per report
    }
    // The members in their order, the payload as sent.
    EXPECT_EQ(files::ReadAllLines(path)[1].substr(0, 8), R"({"time":)");
    EXPECT_NE(files::ReadAllText(path).find(R"(,"method":"updateAccount","payload":{}})"), std::string::npos);
}

TEST_F(JavaDesktop, ACrashReportThatIsNotAJsonObjectIsRefusedAndWritesNothing) {
    const std::string path = Device().persistentDataPath + "/crashreports/reports.jsonl";
    ClassRef proxy("com.kovalt.buglysdk.BuglySDKProxy");
    for (const char* bad : {"", "{", "[1]", "\"text\"", "{\"a\":1} x"})
        EXPECT_EQ(JavaError([&] { proxy.CallStatic("uploadError", bad); }).JavaClass(),
                  "org.json.JSONException")
            << bad;
    EXPECT_EQ(JavaError([&] { proxy.CallStatic("uploadError", nullptr); }).JavaClass(),
              "java.lang.NullPointerException");
    EXPECT_EQ(JavaError([&] { proxy.CallStatic("init", nullptr, "{}"); }).JavaClass(),
              "java.lang.NullPointerException");
    EXPECT_FALSE(files::FileExists(path));
}

TEST_F(JavaDesktop, AFullCrashReportFileIsRotatedOnce) {
    const std::string path = Device().persistentDataPath + "/crashreports/reports.jsonl";
    files::CreateFolder(files::FolderName(path));
    const std::string old(CrashReports::kRotateBytes, 'x');
    files::WriteAllText(path + ".1", "older");
    files::WriteAllText(path, old, 0600);
    ClassRef proxy("com.kovalt.buglysdk.BuglySDKProxy");
    proxy.CallStatic("uploadError", R"({"error_name":"2"})");
    EXPECT_EQ(files::ReadAllText(path + ".1"), old);  // the full file replaced the older one
    auto lines = ReportLines(path);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["payload"]["error_name"], "2");
    EXPECT_EQ(ModeOf(path), 0600);
    // Below the limit the file grows.
    proxy.CallStatic("uploadError", R"({"error_name":"3"})");
    EXPECT_EQ(ReportLines(path).size(), 2u);
}

// ---- packaged assets --------------------------------------------------------------------------------------

TEST_F(JavaDesktop, ToolsCopiesAnAssetOutAndRefusesNamesThatLeaveThePackage) {
    ASSERT_EQ(::symlink((dir / "secret.txt").c_str(), (assets + "/link.txt").c_str()), 0);
    ObjectRef tools = ClassRef("com.kovalt.tools.Tools").New();
    EXPECT_TRUE(tools.Call<bool>("hasAsset", "k27.zip"));
    EXPECT_TRUE(tools.Call<bool>("hasAsset", "PubData/kgw/kgw.ini"));
    for (const char* name : {"missing.zip", "PubData", "../secret.txt", "PubData/../../secret.txt",
                             "/etc/passwd", "link.txt", "", "PubData\\kgw\\kgw.ini"})
        EXPECT_FALSE(tools.Call<bool>("hasAsset", name)) << name;

    const std::string dest = Device().persistentDataPath + "/k27.zip";
    files::WriteAllText(dest, "an older copy");
    EXPECT_EQ(tools.Call<std::string>("copyAssetTo", "k27.zip", dest), "");
    EXPECT_EQ(files::ReadAllText(dest), "zip bytes");

    for (const char* name : {"../secret.txt", "link.txt", "/etc/passwd", "missing.zip"}) {
        const std::string out = Device().persistentDataPath + "/out.txt";
        EXPECT_NE(tools.Call<std::string>("copyAssetTo", name, out), "") << name;
        EXPECT_FALSE(files::FileExists(out)) << name;
    }
    // The destination's folder must exist, as for a Java file stream; nothing is left behind.
    const std::string deep = Device().persistentDataPath + "/PubData/kgw/kgw.ini";
    EXPECT_THAT(tools.Call<std::string>("copyAssetTo", "PubData/kgw/kgw.ini", deep), HasSubstr("kgw.ini"));
    EXPECT_FALSE(files::FolderExists(Device().persistentDataPath + "/PubData"));
    EXPECT_EQ(JavaError([&] { tools.Call<std::string>("copyAssetTo", nullptr, deep); }).JavaClass(),
              "java.lang.NullPointerException");

    Device().versionCode = 241;
    EXPECT_EQ(tools.Call<int64_t>("getVersionCode"), 241);
    EXPECT_EQ(tools.Call<std::string>("getDownloadPath"), Device().externalFilesPath + "/Download");
    tools.Call("autoInstallApk", "/sdcard/Download/game-2.apk");
    EXPECT_EQ(Device().installedPackages, (std::vector<std::string>{"/sdcard/Download/game-2.apk"}));
    tools.Call("addPhoto", "/sdcard/DCIM/shot.png");
    EXPECT_EQ(
        CallLog("com.kovalt.tools.Tools").back().ToString(),
        "com.kovalt.tools.Tools@" + std::to_string(tools.Id()) + R"(.addPhoto("/sdcard/DCIM/shot.png"))");
    tools.Release();
}

TEST_F(JavaDesktop, APackagedFileIsFoundByItsFullPathBelowTheStreamingAssetsFolder) {
    ASSERT_EQ(::symlink((dir / "secret.txt").c_str(), (assets + "/link.txt").c_str()), 0);
    ClassRef reader("com.kovalt.assetreader.AssetReader");
    ClassRef help("com.kovalt.nativehelp.NativeHelp");
    ObjectRef tools = ClassRef("com.kovalt.tools.Tools").New();
    for (const std::string& name : {assets + "/k27.zip", assets + "/PubData/kgw/kgw.ini"}) {
        EXPECT_TRUE(reader.CallStatic<bool>("IsAssetExist", name)) << name;
        EXPECT_TRUE(help.CallStatic<bool>("IsAssetsFile", name)) << name;
        EXPECT_TRUE(tools.Call<bool>("hasAsset", name)) << name;
    }
    EXPECT_EQ(help.CallStatic<Bytes>("LoadAssetsFile", assets + "/k27.zip"), ToBytes("zip bytes"));
    ObjectRef asset = reader.CallStatic<ObjectRef>("CreateAsset", assets + "/k27.zip");
    ASSERT_TRUE(asset);
    EXPECT_EQ(asset.Call<int64_t>("GetLength"), 9);
    asset.Call("Close");
    asset.Release();
    // Outside the folder, or leaving it, the full path names no asset.
    for (const std::string& name :
         std::vector<std::string>{assets, assets + "/", assets + "/../secret.txt", assets + "/link.txt",
                                  assets + "x/k27.zip", dir / "secret.txt", "/etc/passwd"}) {
        EXPECT_FALSE(reader.CallStatic<bool>("IsAssetExist", name)) << name;
        EXPECT_FALSE(help.CallStatic<bool>("IsAssetsFile", name)) << name;
        EXPECT_EQ(reader.CallStatic<ObjectRef>("CreateAsset", name), ObjectRef()) << name;
    }
    tools.Release();
}

TEST_F(JavaDesktop, TheAssetReaderStreamsAPackagedFile) {
    files::WriteAllText(assets + "/video.mp4", "0123456789");
    ClassRef reader("com.kovalt.assetreader.AssetReader");
    EXPECT_TRUE(reader.CallStatic<bool>("IsAssetExist", "video.mp4"));
    EXPECT_FALSE(reader.CallStatic<bool>("IsAssetExist", "../secret.txt"));
    EXPECT_EQ(reader.CallStatic<ObjectRef>("CreateAsset", "missing.mp4"), ObjectRef());
    EXPECT_EQ(reader.CallStatic<ObjectRef>("CreateAsset", "../secret.txt"), ObjectRef());

    ObjectRef asset = reader.CallStatic<ObjectRef>("CreateAsset", "video.mp4");
    ASSERT_TRUE(asset);
    EXPECT_EQ(asset.Call<int64_t>("GetLength"), 10);
    EXPECT_EQ(asset.Call<Bytes>("Read", 4), ToBytes("0123"));
    EXPECT_EQ(asset.Call<int64_t>("GetPos"), 4);
    EXPECT_EQ(asset.Call<Bytes>("Read", 100), ToBytes("456789"));  // at most what is left
    EXPECT_EQ(asset.Call<Bytes>("Read", 100), Bytes());
    EXPECT_EQ(asset.Call<int64_t>("Seek", int64_t{-3}, 2), 7);
    EXPECT_EQ(asset.Call<Bytes>("Read", 2), ToBytes("78"));
    EXPECT_EQ(asset.Call<int64_t>("Seek", int64_t{1}, 1), 10);
    EXPECT_EQ(asset.Call<int64_t>("Seek", int64_t{2}, 0), 2);
    EXPECT_EQ(JavaError([&] { asset.Call<int64_t>("Seek", int64_t{-1}, 0); }).JavaClass(),
              "java.lang.IllegalArgumentException");
    EXPECT_EQ(JavaError([&] { asset.Call<int64_t>("Seek", int64_t{0}, 3); }).JavaClass(),
              "java.lang.IllegalArgumentException");
    EXPECT_EQ(
        JavaError([&] { asset.Call<int64_t>("Seek", 2, 0); }).JavaClass(),  // an int where a long is declared
        "java.lang.NoSuchMethodError");
    EXPECT_EQ(JavaError([&] { asset.Call<Bytes>("Read", -1); }).JavaClass(),
              "java.lang.IllegalArgumentException");
    asset.Call("Close");
    asset.Call("Close");
    EXPECT_EQ(JavaError([&] { asset.Call<Bytes>("Read", 1); }).JavaClass(),
              "java.lang.IllegalStateException");
    asset.Release();
}

TEST_F(JavaDesktop, NativeHelpReadsAndCopiesPackagedFiles) {
    ClassRef help("com.kovalt.nativehelp.NativeHelp");
    files::WriteAllText(assets + "/channel.txt", "10086");
    EXPECT_TRUE(help.CallStatic<bool>("IsAssetsFile", "channel.txt"));
    EXPECT_FALSE(help.CallStatic<bool>("IsAssetsFile", "../secret.txt"));
    EXPECT_EQ(help.CallStatic<Bytes>("LoadAssetsFile", "channel.txt"), ToBytes("10086"));
    EXPECT_EQ(help.CallStatic<std::optional<Bytes>>("LoadAssetsFile", "missing.txt"), std::nullopt);

    // A packaged folder with everything below it; an existing file stays unless replacing is asked for.
    const std::string target = Device().persistentDataPath + "/copy";
    files::CreateFolder(target + "/kgw");
    files::WriteAllText(target + "/kgw/kgw.ini", "mine");
    help.CallStatic("CopyAssets", "PubData", target, false);
    EXPECT_EQ(files::ReadAllText(target + "/kgw/kgw.ini"), "mine");
    help.CallStatic("CopyAssets", "PubData", target, true);
    EXPECT_EQ(files::ReadAllText(target + "/kgw/kgw.ini"), "[kgw]\nport=1\n");
    help.CallStatic("CopyAssets", "k27.zip", target + "/k27.zip", false);
    EXPECT_EQ(files::ReadAllText(target + "/k27.zip"), "zip bytes");
    EXPECT_EQ(
        JavaError([&] { help.CallStatic("CopyAssets", "../secret.txt", target + "/s", true); }).JavaClass(),
        "java.io.FileNotFoundException");
    EXPECT_FALSE(files::FileExists(target + "/s"));
}

// ---- device facts -----------------------------------------------------------------------------------------

TEST_F(JavaDesktop, NativeHelpAndUtilAnswerFromTheDeviceFacts) {
    DeviceFacts& d = Device();
    d.deviceUniqueIdentifier = "a1b2c3";
    d.deviceModel = "Pixel 7";
    d.operatingSystem = "Android OS 14 / API-34";
    d.systemLanguage = "ChineseSimplified";
    d.systemMemoryMB = 2048;
    net::NetworkInterface lo{"lo", "lo", std::vector<uint8_t>(6, 0), {*net::IpAddress::Parse("127.0.0.1")}, 1,
                             true, true};
    net::NetworkInterface eth{"eth0",
                              "eth0",
                              {0x02, 0x42, 0xac, 0x11, 0x00, 0x02},
                              {*net::IpAddress::Parse("fe80::1"), *net::IpAddress::Parse("172.17.0.2")},
                              2,
                              true,
                              false};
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
    for (const auto& c : texts)
        EXPECT_EQ(help.CallStatic<std::string>(c.method), c.answer) << c.method;
    EXPECT_TRUE(help.CallStatic<bool>("HasPermission", "android.permission.READ_PHONE_STATE"));

    ObjectRef activity = CurrentActivity();
    util.CallStatic("init", activity);
    activity.Release();
    EXPECT_EQ(util.CallStatic<std::string>("getCurrentLanguage"), "ChineseSimplified");
    EXPECT_EQ(util.CallStatic<std::string>("getWifiIPAddress"), "172.17.0.2");
    EXPECT_TRUE(util.CallStatic<bool>("isEnableInternet"));
    EXPECT_TRUE(util.CallStatic<bool>("isEnableWIFI"));
    d.internetReachability = Reachability::ViaCarrierData;
    EXPECT_EQ(help.CallStatic<std::string>("GetNetType"), "4G");
    EXPECT_FALSE(util.CallStatic<bool>("isEnableWIFI"));
    EXPECT_EQ(util.CallStatic<std::string>("getWifiIPAddress"), "");
    d.internetReachability = Reachability::NotReachable;
    EXPECT_EQ(help.CallStatic<std::string>("GetNetType"), "none");
    EXPECT_FALSE(util.CallStatic<bool>("isEnableInternet"));
    net::OverrideInterfaces(std::vector<net::NetworkInterface>{lo});
    EXPECT_EQ(help.CallStatic<std::string>("GetIp"), "");
    EXPECT_EQ(help.CallStatic<std::string>("GetMac"), "");
    net::OverrideInterfaces(std::nullopt);

    // A tablet has at least 600 density-independent pixels on its short side.
    d.screenWidth = 2560, d.screenHeight = 1600, d.dpi = 320;  // 800 dp
    EXPECT_TRUE(util.CallStatic<bool>("isTablet"));
    d.screenWidth = 2400, d.screenHeight = 1080, d.dpi = 420;  // 411 dp
    EXPECT_FALSE(util.CallStatic<bool>("isTablet"));
    d.dpi = 0;
    EXPECT_FALSE(util.CallStatic<bool>("isTablet"));

    EXPECT_TRUE(util.CallStatic<bool>("checkIsAppInstalled", d.applicationIdentifier));
    EXPECT_FALSE(util.CallStatic<bool>("checkIsAppInstalled", "com.tencent.mm"));
    const int64_t total = int64_t{2048} << 20;
    EXPECT_EQ(util.CallStatic<int64_t>("getTotalMemory"), total);
    int64_t avail = util.CallStatic<int64_t>("getAvailMemory");
    EXPECT_GE(avail, 0);
    EXPECT_LE(avail, total);
    EXPECT_LE(util.CallStatic<int64_t>("getUsedMemory"), total);
    for (const char* m : {"getTotalInternalMemorySize", "getAvailableInternalMemorySize",
                          "getTotalExternalMemorySize", "getAvailableExternalMemorySize"})
        EXPECT_GT(util.CallStatic<int64_t>(m), 0) << m;
    EXPECT_GE(util.CallStatic<int64_t>("getTotalInternalMemorySize"),
              util.CallStatic<int64_t>("getAvailableInternalMemorySize"));

    util.CallStatic("installApk", "/sdcard/a.apk");
    util.CallStatic("openApk", "/sdcard/b.apk");
    util.CallStatic("jumpToApp", "com.kovaltJQ2", "");
    EXPECT_EQ(d.installedPackages, (std::vector<std::string>{"/sdcard/a.apk"}));
}

// ---- the activity and the Android framework ---------------------------------------------------------------

TEST_F(JavaDesktop, TheCurrentActivityGivesTheExternalFilesFolder) {
    ObjectRef viaField = ClassRef(kPlayerClass).GetStatic<ObjectRef>(kCurrentActivityField);
    ObjectRef activity = CurrentActivity();
    EXPECT_EQ(Resolve(viaField), Resolve(activity));
    EXPECT_EQ(activity.ClassName(), "org.gamehost.player.PlayerActivity");

    ObjectRef folder = activity.Call<ObjectRef>("getExternalFilesDir", nullptr);
    EXPECT_EQ(folder.ClassName(), "java.io.File");
    EXPECT_EQ(folder.Call<std::string>("getAbsolutePath"), Device().externalFilesPath);
    EXPECT_TRUE(files::FolderExists(Device().externalFilesPath));  // made, as Android makes it
    ObjectRef pictures = activity.Call<ObjectRef>("getExternalFilesDir", "Pictures");
    EXPECT_EQ(pictures.Call<std::string>("getAbsolutePath"), Device().externalFilesPath + "/Pictures");
    EXPECT_EQ(JavaError([&] { activity.Call<ObjectRef>("getExternalFilesDir", "../x"); }).JavaClass(),
              "java.lang.IllegalArgumentException");

    // Storage that cannot be made: no folder, as Android answers.
    files::WriteAllText(folder.Call<std::string>("getAbsolutePath") + "/Movies", "a file in the way");
    EXPECT_EQ(activity.Call<ObjectRef>("getExternalFilesDir", "Movies"), ObjectRef());
    for (ObjectRef r : {viaField, activity, folder, pictures})
        r.Release();
    EXPECT_EQ(LiveObjectCount(), 0u);
}

TEST_F(JavaDesktop, AnInstallIntentStartedFromTheActivityInstallsThePackage) {
    // The package installer's own intent, step by step.
    ClassRef intentClass("android.content.Intent");
    std::string action = intentClass.GetStatic<std::string>("ACTION_VIEW");
    int32_t newTask = intentClass.GetStatic<int32_t>("FLAG_ACTIVITY_NEW_TASK");
    EXPECT_EQ(action, "android.intent.action.VIEW");
    EXPECT_EQ(newTask, 0x10000000);
    ObjectRef intent = intentClass.New(action);
    ObjectRef file = ClassRef("java.io.File").New("/sdcard/Download/game-3.apk");
    ObjectRef uri = ClassRef("android.net.Uri").CallStatic<ObjectRef>("fromFile", file);
    EXPECT_EQ(uri.Call<std::string>("toString"), "file:///sdcard/Download/game-3.apk");
    std::vector<ObjectRef> answers = {
        intent.Call<ObjectRef>("setDataAndType", uri, "application/vnd.android.package-archive"),
        intent.Call<ObjectRef>("addFlags", newTask),
        intent.Call<ObjectRef>("setClassName", "com.android.packageinstaller",
                               "com.android.packageinstaller.PackageInstallerActivity"),
    };
    for (ObjectRef r : answers) {
        EXPECT_EQ(Resolve(r), Resolve(intent));  // builder calls answer the intent itself
        r.Release();
    }
    ObjectRef activity = CurrentActivity();
    activity.Call("startActivity", intent);
    EXPECT_EQ(Device().installedPackages, (std::vector<std::string>{"/sdcard/Download/game-3.apk"}));

    // An intent that is not an install starts nothing here; a file where an intent is due is refused.
    ObjectRef other = intentClass.New(action);
    activity.Call("startActivity", other);
    EXPECT_EQ(Device().installedPackages.size(), 1u);
    EXPECT_EQ(JavaError([&] { activity.Call("startActivity", file); }).JavaClass(),
              "java.lang.ClassCastException");
    EXPECT_EQ(JavaError([&] { activity.Call("startActivity", nullptr); }).JavaClass(),
              "java.lang.NullPointerException");
    for (ObjectRef r : {intent, file, uri, activity, other})
        r.Release();
    EXPECT_EQ(LiveObjectCount(), 0u);
}

TEST_F(JavaDesktop, TheClipboardServiceSetsTheClipboardAndOnlyThisAppCanBeLaunched) {
    ObjectRef activity = CurrentActivity();
    ObjectRef clip =
        ClassRef("android.content.ClipData").CallStatic<ObjectRef>("newPlainText", nullptr, "邀请码 K27");
    std::string name = ClassRef("android.app.Activity").GetStatic<std::string>("CLIPBOARD_SERVICE");
    ObjectRef service = activity.Call<ObjectRef>("getSystemService", name);
    service.Call("setPrimaryClip", clip);
    EXPECT_EQ(Device().clipboard, "邀请码 K27");
    EXPECT_EQ(activity.Call<ObjectRef>("getSystemService", "vibrator"), ObjectRef());

    ObjectRef pm = activity.Call<ObjectRef>("getPackageManager");
    for (const char* app :
         {"com.tencent.mm", "com.tencent.mobileqq", "com.sina.weibo", "com.facebook.katana"})
        EXPECT_EQ(pm.Call<ObjectRef>("getLaunchIntentForPackage", app), ObjectRef()) << app;
    ObjectRef launch = pm.Call<ObjectRef>("getLaunchIntentForPackage", Device().applicationIdentifier);
    ASSERT_TRUE(launch);
    activity.Call("startActivity", launch);
    EXPECT_TRUE(Device().installedPackages.empty());
    for (ObjectRef r : {activity, clip, service, pm, launch})
        r.Release();
}

// ---- answers on the Java thread, and the plugin classes with nothing to do here --------------------------

TEST_F(JavaDesktop, APermissionRequestIsGrantedOnTheJavaThread) {
    Player player;
    player.Boot();
    ClassRef manager("com.kovalt.permission.PermissionManager");
    EXPECT_TRUE(manager.CallStatic<bool>("CheckPermission", "android.permission.CAMERA"));
    EXPECT_FALSE(manager.CallStatic<bool>("HaveRefusedRequest", "android.permission.CAMERA"));

    std::vector<std::string> granted;  // main thread only
    std::atomic<bool> offMain{false};
    ObjectRef proxy = MakeProxy("com.kovalt.permission.ICallBack",
                                [&](std::string_view method, const std::vector<Value>& args) {
                                    offMain = !log::OnMainThread();
                                    std::string text = std::string(method) + " " + args.at(0).String();
                                    PostToMainThread([&granted, text] { granted.push_back(text); });
                                    return Value();
                                });
    ObjectRef jo = manager.New();
    jo.CallStatic("RequestPermission",
                  std::vector<std::string>{"android.permission.CAMERA", "android.permission.RECORD_AUDIO"},
                  proxy);
    jo.Release();
    proxy.Release();
    WaitForJavaThread();
    EXPECT_TRUE(offMain);
    EXPECT_TRUE(granted.empty());
    player.Step(kDt);
    EXPECT_EQ(granted, (std::vector<std::string>{"PermissionGranted android.permission.CAMERA",
                                                 "PermissionGranted android.permission.RECORD_AUDIO"}));
    EXPECT_EQ(JavaError([&] {
                  manager.New().CallStatic("RequestPermission", std::vector<std::string>{"x"}, nullptr);
              }).JavaClass(),
              "java.lang.NullPointerException");
}

TEST_F(JavaDesktop, LocalNotificationsKeepTheirTags) {
    ClassRef manager("com.kovalt.localnotification.KVNotificationManager");
    manager.CallStatic("Init");
    for (int32_t tag : {3, 5, 9})
        manager.CallStatic("addLocalNotification", 60, 0, "title", "message", true, nullptr, tag);
    manager.CallStatic("removeLocalNotification", 5);
    EXPECT_EQ(manager.CallStatic<std::string>("loadAllSavedTags"), "3_9");
    manager.CallStatic("removeAllLocalNotifications");
    EXPECT_EQ(manager.CallStatic<std::string>("loadAllSavedTags"), "");
}

TEST_F(JavaDesktop, EveryClassTheSystemCallsExistsAndRecordsItsCalls) {
    for (const char* name : {"com.kovalt.buglysdk.BuglySDKProxy",
                             "com.kovalt.accountkit.KVKeychain",
                             "com.kovalt.assetreader.AssetReader",
                             "com.kovalt.tools.Tools",
                             "android.content.Intent",
                             "java.io.File",
                             "android.net.Uri",
                             "com.kovalt.olauthsdk.OLAuthSdk",
                             "com.kovalt.plinth.googleplay.Iap",
                             "java.lang.reflect.Array",
                             "java.lang.String",
                             "com.kovalt.mycard.MyCardActivity",
                             "com.kovalt.wxpay.WXActivity",
                             "com.kovalt.wxpay.Callback",
                             "com.kovalt.nativehelp.NativeHelp",
                             "com.kovalt.systemutil.Util",
                             "com.kovalt.permission.PermissionManager",
                             "com.kovalt.permission.ICallBack",
                             "com.kovalt.googleplayevaluation.GoogleplayEvaluationHelper",
                             "com.kovalt.facebookdiscussgroup.FacebookDiscussGroupHelper",
                             "com.q5kovalt.gameboard.GBEntryActivity",
                             "com.kovalt.pushserviceforplinth.PushState",
                             "com.kovalt.pushserviceforplinth.PushServiceManager",
                             "com.kovalt.pushserviceforplinth.IEventHandler",
                             "com.kovalt.localnotification.KVNotificationManager",
                             "com.q5kovalt.systemshare.ShareActivity",
                             "com.kovalt.kovaltoriginshare.OriginShareImgController",
                             "android.content.ClipData",
                             "android.app.Activity",
                             kPlayerClass})
        EXPECT_NE(FindClass(name), nullptr) << name;

    // The calls with no desktop effect: each answers as a phone without that service would, and is logged.
    ObjectRef activity = CurrentActivity();
    ClearCallLog();
    ClassRef ol("com.kovalt.olauthsdk.OLAuthSdk");
    ol.CallStatic("InitOLAuthSdk", 27, "gate", "device", 1);
    EXPECT_FALSE(ol.CallStatic<bool>("IsOLAppInstalled"));
    ObjectRef iap = ClassRef("com.kovalt.plinth.googleplay.Iap").CallStatic<ObjectRef>("New", "MIIBIjAN");
    iap.Call("GetSkuDetails", std::vector<std::string>{"gem_60"});
    iap.Call("Buy", "gem_60", "order-1");
    ClassRef("com.kovalt.mycard.MyCardActivity")
        .CallStatic("StartPayment", activity, "MyCardPay_GameObject", true, "auth");
    ObjectRef wx = ClassRef("com.kovalt.wxpay.WXActivity").CallStatic<ObjectRef>("getInstance", activity);
    wx.Call("setListener", "WxPay_NativeMessage", "OnGetMessage");
    wx.Call("initiatePay", Hashtable{{"appid", "wx1"}, {"partnerid", "p"}});
    EXPECT_FALSE(ClassRef("com.kovalt.googleplayevaluation.GoogleplayEvaluationHelper")
                     .CallStatic<bool>("OpenUrlByGoogleplay", "https://play.example/app"));
    EXPECT_FALSE(ClassRef("com.kovalt.facebookdiscussgroup.FacebookDiscussGroupHelper")
                     .CallStatic<bool>("HasInstalledFacebook"));
    ObjectRef board = ClassRef("com.q5kovalt.gameboard.GBEntryActivity").New();
    board.CallStatic("OpenKVGameBoard", "https://board.example/?id=1");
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
    ASSERT_EQ(log.size(), 18u);
    EXPECT_EQ(log[0].ToString(),
              R"(static com.kovalt.olauthsdk.OLAuthSdk.InitOLAuthSdk(27, "gate", "device", 1))");
    EXPECT_EQ(log[3].args, (std::vector<Value>{std::vector<std::string>{"gem_60"}}));
    EXPECT_EQ(log[8].args, (std::vector<Value>{Hashtable{{"appid", "wx1"}, {"partnerid", "p"}}}));
    EXPECT_EQ(log[12].kind, CallKind::Static);  // a static method called through the web board object
    EXPECT_EQ(log[12].className, "com.q5kovalt.gameboard.GBEntryActivity");
    EXPECT_EQ(log.back().args.at(1), Value(Bytes{1, 2, 3}));
    for (ObjectRef r : {activity, iap, wx, board})
        r.Release();
}

}  // namespace
