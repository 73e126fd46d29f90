/*
 * Checks the facts a game reads about its device: folders, platform, screen, battery and the like.
 * Most cases build their own DeviceFacts on a made-up root, load JSON profiles which the fixture
 * writes into a temporary folder, and compare the fields. The last two work on state shared by the
 * whole process: the current facts, where actions such as opening an address leave a record, and
 * the source that answers identifier requests. Since that state outlives a test, the fixture
 * resets it after each one.
 */
#include <gtest/gtest.h>

#include <regex>

#include "engine/Errors.h"
#include "engine/device/Device.h"
#include "engine/io/Files.h"
#include "testkit/TempFolder.h"

using namespace engine;
using testkit::TempFolder;

namespace {

// Gives each test a temporary folder for its profiles and leaves the process-wide device state as
// the next test expects it. Tests that build a DeviceFacts of their own do not depend on that
// state.
class DeviceTest : public ::testing::Test {
protected:
    void TearDown() override { ResetDevice(); }

    // Each call overwrites the same profile.json, so a returned path stands for the text written
    // last. Load a profile before writing the next one.
    std::string Profile(const std::string& json) {
        std::string path = dir / "profile.json";
        files::WriteAllText(path, json);
        return path;
    }

    TempFolder dir;
};

TEST_F(DeviceTest, DefaultsPutEveryFolderUnderTheRoot) {
    DeviceFacts f("/srv/game");
    EXPECT_EQ(f.dataPath, "/srv/game/data");
    EXPECT_EQ(f.streamingAssetsPath, "/srv/game/data/StreamingAssets");
    EXPECT_EQ(f.persistentDataPath, "/srv/game/persistent");
    EXPECT_EQ(f.externalFilesPath, "/srv/game/sdcard/Android/data/org.gamehost.game/files");
    EXPECT_EQ(f.temporaryCachePath, "/srv/game/cache");
    EXPECT_EQ(f.workingDirectory, "/srv/game");
    // A slash at the end of the root must not turn into a double slash in the folders built from
    // it.
    EXPECT_EQ(DeviceFacts("/srv/game/").dataPath, "/srv/game/data");
    // A relative root is made absolute at construction, so the folders keep their meaning if the
    // working directory changes later.
    EXPECT_TRUE(files::IsAbsolute(DeviceFacts("relative").dataPath));
    EXPECT_THROW(DeviceFacts(""), ArgumentError);

    EXPECT_EQ(f.platform, PlatformKind::Android);
    EXPECT_STREQ(f.PlatformName(), "Android");
    EXPECT_TRUE(f.IsMobile());
    EXPECT_FALSE(f.IsEditor());
    EXPECT_GT(f.screenWidth, 0);
    EXPECT_GT(f.screenHeight, 0);
    // With no safe area set, the answer is worked out from the screen size at the time of the
    // call. That is why changing width and height below moves it from 1366 by 768 to 1080 by 1920
    // without any other step.
    EXPECT_EQ(f.SafeArea(), Rect(0, 0, 1366, 768));
    f.screenWidth = 1080;
    f.screenHeight = 1920;
    EXPECT_EQ(f.SafeArea(), Rect(0, 0, 1080, 1920));
    EXPECT_EQ(f.internetReachability, Reachability::ViaLocalAreaNetwork);
    // The default level is an index into the default names and must stay inside that list.
    EXPECT_LT(f.qualityLevel, static_cast<int>(f.qualityNames.size()));

    EXPECT_EQ(DeviceFacts().dataPath, DeviceFacts::DefaultRoot() + "/data");
}

TEST_F(DeviceTest, PlatformNames) {
    struct Case {
        PlatformKind kind;
        const char* name;
        bool editor, mobile;
    } cases[] = {
        {PlatformKind::Android, "Android", false, true},
        {PlatformKind::IPhonePlayer, "IPhonePlayer", false, true},
        {PlatformKind::OSXPlayer, "OSXPlayer", false, false},
        {PlatformKind::OSXEditor, "OSXEditor", true, false},
        {PlatformKind::WindowsPlayer, "WindowsPlayer", false, false},
        {PlatformKind::WindowsEditor, "WindowsEditor", true, false},
        {PlatformKind::LinuxPlayer, "LinuxPlayer", false, false},
        {PlatformKind::LinuxEditor, "LinuxEditor", true, false},
        {PlatformKind::Other, "Other", false, false},
    };
    // The names are checked in both directions, so each kind needs a text of its own. A kind can
    // be neither editor nor mobile, as the desktop players are, so one answer cannot be derived by
    // negating the other.
    for (const auto& c : cases) {
        DeviceFacts f("/r");
        f.platform = c.kind;
        EXPECT_STREQ(PlatformName(c.kind), c.name);
        EXPECT_EQ(PlatformFromName(c.name), c.kind);
        EXPECT_EQ(f.IsEditor(), c.editor) << c.name;
        EXPECT_EQ(f.IsMobile(), c.mobile) << c.name;
    }
    // Names are matched by exact case, and an unknown one gives an empty result instead of
    // PlatformKind::Other.
    EXPECT_EQ(PlatformFromName("android"), std::nullopt);
}

TEST_F(DeviceTest, ValueNamesAreTheTextsProfilesUse) {
    // Writes a profile with one key and loads it into fresh facts, so a value left from an earlier
    // round cannot make a later one pass.
    auto roundTrip = [&](const char* key, const char* name) {
        DeviceFacts f("/root");
        f.LoadProfile(Profile(std::string("{\"") + key + "\": \"" + name + "\"}"));
        return f;
    };
    // One spelling is pinned outright. The round trips alone would still pass if the writing and
    // the reading side shared the same wrong text.
    EXPECT_STREQ(BatteryStatusName(BatteryStatus::NotCharging), "NotCharging");
    for (auto v : {BatteryStatus::Unknown, BatteryStatus::Charging, BatteryStatus::Discharging,
                   BatteryStatus::NotCharging, BatteryStatus::Full})
        EXPECT_EQ(roundTrip("batteryStatus", BatteryStatusName(v)).batteryStatus, v);
    for (auto v : {DeviceType::Unknown, DeviceType::Handheld, DeviceType::Console, DeviceType::Desktop})
        EXPECT_EQ(roundTrip("deviceType", DeviceTypeName(v)).deviceType, v);
    for (auto v : {ScreenOrientation::Unknown, ScreenOrientation::Portrait,
                   ScreenOrientation::PortraitUpsideDown, ScreenOrientation::LandscapeLeft,
                   ScreenOrientation::LandscapeRight, ScreenOrientation::AutoRotation})
        EXPECT_EQ(roundTrip("orientation", ScreenOrientationName(v)).orientation, v);
    for (auto v :
         {Reachability::NotReachable, Reachability::ViaCarrierData, Reachability::ViaLocalAreaNetwork})
        EXPECT_EQ(roundTrip("internetReachability", ReachabilityName(v)).internetReachability, v);
    for (auto v : {OperatingSystemFamily::Other, OperatingSystemFamily::MacOSX,
                   OperatingSystemFamily::Windows, OperatingSystemFamily::Linux})
        EXPECT_EQ(roundTrip("operatingSystemFamily", OperatingSystemFamilyName(v)).operatingSystemFamily, v);
    for (auto v : {CursorLockMode::None, CursorLockMode::Locked, CursorLockMode::Confined})
        EXPECT_EQ(roundTrip("cursorLockState", CursorLockModeName(v)).cursorLockState, v);
    // Without a list the current resolution is the only one.
    DeviceFacts f("/root");
    f.screenWidth = 800;
    // Only the width was changed, so the height of 768 and the rate of 60 come from the defaults.
    EXPECT_EQ(f.SupportedResolutions(), (std::vector<Resolution>{{800, 768, 60}}));
}

// Loads one profile that names many keys, then checks three kinds of field: those taken from the
// profile, those derived from another field, and those left at their defaults.
TEST_F(DeviceTest, ProfileSetsWhatItNamesAndKeepsTheRest) {
    files::CreateFolder(dir / "profiles");
    std::string path = dir / "profiles/phone.json";
    files::WriteAllText(path, R"({
        "platform": "IPhonePlayer",
        "persistentDataPath": "save",
        "streamingAssetsPath": "/opt/game/assets",
        "screenWidth": 1170, "screenHeight": 2532, "dpi": 460,
        "orientation": "Portrait",
        "safeArea": {"x": 0, "y": 102, "width": 1170, "height": 2328},
        "internetReachability": "ViaCarrierData",
        "systemLanguage": "ChineseSimplified",
        "sleepTimeout": -1,
        "batteryLevel": 0.5, "batteryStatus": "Charging",
        "qualityNames": ["Fast", "Fancy"], "qualityLevel": 1,
        "debugBuild": true,
        "deviceModel": "iPhone14,5",
        "versionCode": 241,
        "refreshRate": 120,
        "resolutions": [{"width": 1170, "height": 2532, "refreshRate": 120},
                        {"width": 1170, "height": 2532, "refreshRate": 60}],
        "cursorVisible": false, "cursorLockState": "Locked",
        "autorotateToPortraitUpsideDown": false,
        "operatingSystemFamily": "Other", "supportsVibration": false, "isFocused": false
    })");
    DeviceFacts f("/root");
    f.LoadProfile(path);
    // The loaded paths are compared in canonical form, because the temporary folder may be reached
    // through a link.
    std::string folder = files::CanonicalPath(dir / "profiles");
    EXPECT_EQ(f.platform, PlatformKind::IPhonePlayer);
    // A relative folder is resolved against the folder that holds the profile, not against the
    // root given to the constructor. "save" therefore lands beside phone.json, while the absolute
    // assets path below is taken as it stands.
    EXPECT_EQ(f.persistentDataPath, folder + "/save");  // relative to the profile
    // follows the persistent folder, in the phone's layout
    EXPECT_EQ(f.externalFilesPath, folder + "/sdcard/Android/data/org.gamehost.game/files");
    EXPECT_EQ(f.streamingAssetsPath, "/opt/game/assets");
    EXPECT_EQ(f.dataPath, "/root/data");  // not named: kept
    EXPECT_EQ(f.screenWidth, 1170);
    EXPECT_EQ(f.dpi, 460.0f);
    EXPECT_EQ(f.orientation, ScreenOrientation::Portrait);
    EXPECT_EQ(f.SafeArea(), Rect(0, 102, 1170, 2328));
    EXPECT_EQ(f.internetReachability, Reachability::ViaCarrierData);
    EXPECT_EQ(f.systemLanguage, "ChineseSimplified");
    // The sleep timeout has special negative values: -1 is accepted as the constant for never
    // sleeping, while -3 is refused in the bad profiles below.
    EXPECT_EQ(f.sleepTimeout, kSleepNever);
    EXPECT_EQ(f.batteryLevel, 0.5f);
    EXPECT_EQ(f.batteryStatus, BatteryStatus::Charging);
    EXPECT_EQ(f.qualityNames, (std::vector<std::string>{"Fast", "Fancy"}));
    EXPECT_EQ(f.qualityLevel, 1);
    EXPECT_TRUE(f.debugBuild);
    EXPECT_EQ(f.deviceModel, "iPhone14,5");
    EXPECT_EQ(f.versionCode, 241);
    EXPECT_EQ(f.refreshRate, 120);
    EXPECT_EQ(f.SupportedResolutions(), (std::vector<Resolution>{{1170, 2532, 120}, {1170, 2532, 60}}));
    EXPECT_FALSE(f.cursorVisible);
    EXPECT_EQ(f.cursorLockState, CursorLockMode::Locked);
    EXPECT_FALSE(f.autorotateToPortraitUpsideDown);
    // Its upside-down sibling was switched off by the profile. The two flags are separate, so this
    // one keeps its default.
    EXPECT_TRUE(f.autorotateToPortrait);
    EXPECT_FALSE(f.supportsVibration);
    EXPECT_FALSE(f.isFocused);
    EXPECT_EQ(f.applicationIdentifier, DeviceFacts("/x").applicationIdentifier);

    // The second load goes into the same facts. Here the profile names both folders, and the
    // explicit external folder must win over the one that would be derived from "/p".
    files::WriteAllText(path, R"({"persistentDataPath": "/p", "externalFilesPath": "/sd/app"})");
    f.LoadProfile(path);
    EXPECT_EQ(f.externalFilesPath, "/sd/app");
}

// The external files folder where a phone has it: the persistent folder itself when that has a phone's shape,
// else the application's folder in a shared storage beside it; a profile's new identifier moves the latter.
TEST_F(DeviceTest, TheExternalFilesFolderKeepsThePhonesLayout) {
    struct Case {
        const char* persistent;
        const char* external;
    } cases[] = {
        {"/r/sdcard/Android/data/com.x/files", "/r/sdcard/Android/data/com.x/files"},
        {"/r/sdcard/Android/data/com.x/files/", "/r/sdcard/Android/data/com.x/files"},
        {"/r/emulated/0/Android/data/other.id/files", "/r/emulated/0/Android/data/other.id/files"},
        {"/r/data", "/r/sdcard/Android/data/org.gamehost.game/files"},
        {"/r/Android/data/files", "/r/Android/data/sdcard/Android/data/org.gamehost.game/files"},
        {"/r/sdcard/android/data/com.x/files",
         "/r/sdcard/android/data/com.x/sdcard/Android/data/org.gamehost.game/files"},
    };
    // The shape asked for is Android/data, one folder for the identifier, then files.
    // "/r/Android/data/files" lacks the identifier folder and "android" in lower case does not
    // match, so both get a shared storage folder beside them. In "/r/data" the last part is
    // dropped first, which gives "/r/sdcard/...". A path that fits is returned as it is, without a
    // closing slash and with its own identifier, even when that differs from the application's.
    for (const auto& c : cases) {
        DeviceFacts f("/r");
        f.persistentDataPath = c.persistent;
        EXPECT_EQ(f.PhoneExternalFilesPath(), c.external) << c.persistent;
    }

    DeviceFacts f("/root");
    f.LoadProfile(Profile(R"({"applicationIdentifier": "com.kovalthk.tqx"})"));
    // The profile did not name the external folder, and its value was still the derived one, so it
    // is derived again with the new identifier.
    EXPECT_EQ(f.externalFilesPath, "/root/sdcard/Android/data/com.kovalthk.tqx/files");
    f.externalFilesPath = "/elsewhere";  // set by hand: a profile leaves it
    f.LoadProfile(Profile(R"({"applicationIdentifier": "org.y"})"));
    EXPECT_EQ(f.externalFilesPath, "/elsewhere");
}

// A profile is taken whole or not at all. Each case must fail with an error whose text holds the
// given fragment, so that the writer of a profile can find the key at fault, and the facts must be
// as they were before the load.
TEST_F(DeviceTest, BadProfilesChangeNothing) {
    struct Case {
        const char* json;
        const char* fragment;  // expected in what()
    } cases[] = {
        {R"({"screenWidth": 800, "screenWidht": 600})", "unknown key 'screenWidht'"},
        {R"({"openedUrls": []})", "unknown key 'openedUrls'"},
        {R"({"screenWidth": 0})", "'screenWidth'"},
        {R"({"screenHeight": "768"})", "'screenHeight' must be an integer"},
        {R"({"screenWidth": 1.5})", "'screenWidth' must be an integer"},
        {R"({"processorCount": 99999999999})", "'processorCount' is above"},
        {R"({"dpi": -1})", "'dpi'"},
        {R"({"versionCode": -1})", "'versionCode'"},
        {R"({"platform": "Symbian"})", "unknown value 'Symbian'"},
        {R"({"platform": 0})", "'platform' must be a text"},
        {R"({"debugBuild": 1})", "'debugBuild' must be true or false"},
        {R"({"dataPath": ""})", "'dataPath' must not be empty"},
        {R"({"qualityLevel": 3})", "'qualityLevel'"},
        {R"({"qualityNames": []})", "'qualityNames'"},
        {R"({"safeArea": {"x": 0, "w": 3}})", "'safeArea.w' is unknown"},
        {R"({"batteryLevel": -0.5})", "'batteryLevel'"},
        {R"({"sleepTimeout": -3})", "'sleepTimeout'"},
        {R"({"refreshRate": 0})", "'refreshRate'"},
        {R"({"resolutions": [{"width": 800, "height": 600}]})", "needs width, height and refreshRate"},
        {R"({"resolutions": [{"width": 800, "height": 600, "refreshRate": 60, "hz": 1}]})",
         "'resolutions.hz' is unknown"},
        {R"({"resolutions": {"width": 800}})", "'resolutions' must be a list"},
        {R"({"cursorLockState": "Grabbed"})", "unknown value 'Grabbed'"},
        {R"([1, 2])", "one JSON object"},
        {R"({"screenWidth": 800,)", "not valid JSON"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        DeviceFacts f("/root");
        // The record of opened addresses is not a profile key, as the second case shows, but a
        // failed load must not clear it either.
        f.openedUrls.push_back("kept");
        try {
            f.LoadProfile(Profile(c.json));
            // This records a failure without leaving the test, so the checks below and the
            // remaining cases still run.
            ADD_FAILURE() << "accepted";
        } catch (const FormatError& e) {
            EXPECT_NE(std::string(e.what()).find(c.fragment), std::string::npos) << e.what();
        }
        // The first case matters most here: it gives a valid width of 800 before the misspelt key.
        // The default 1366 shows that values are not applied one by one as they are read.
        EXPECT_EQ(f.screenWidth, 1366);
        EXPECT_EQ(f.dataPath, "/root/data");
        EXPECT_EQ(f.openedUrls, std::vector<std::string>{"kept"});
    }
    DeviceFacts f("/root");
    // A file that cannot be read is a different error from one whose contents are wrong, so
    // callers can tell the two apart.
    EXPECT_THROW(f.LoadProfile(dir / "missing.json"), IoError);
}

// Takes the example straight out of the format document, so a key renamed in the code but not in
// the document fails here. The test relies on the heading text and on the first JSON block after
// it.
TEST_F(DeviceTest, TheDocumentedProfileLoads) {
    std::string doc = files::ReadAllText(std::string(GH_SOURCE_DIR) + "/docs/formats.md");
    // The line break in front makes the match start at the beginning of a line, so a mention of
    // the heading inside a sentence does not count.
    size_t heading = doc.find("\n## Device profile");
    ASSERT_NE(heading, std::string::npos);
    size_t start = doc.find("```json\n", heading);
    ASSERT_NE(start, std::string::npos);
    // Steps over the opening fence, which is eight characters with its line break, so that the
    // text starts at the JSON itself.
    start += 8;
    std::string json = doc.substr(start, doc.find("```", start) - start);
    DeviceFacts f("/root");
    f.LoadProfile(Profile(json));
    EXPECT_EQ(f.platform, PlatformKind::Android);
    EXPECT_EQ(f.screenWidth, 1080);
}

TEST_F(DeviceTest, TheCurrentFactsRecordActionsUntilReset) {
    // Resets the shared facts onto the temporary folder, which makes their default folders real
    // places under it.
    ResetDevice(dir.path());
    EXPECT_EQ(Device().persistentDataPath, dir / "persistent");
    Device().platform = PlatformKind::WindowsEditor;
    OpenURL("https://example.org/terms?lang=en");
    OpenURL("market://details?id=org.gamehost.game");
    InstallPackage(dir / "update.apk");
    Device().clipboard = "copied";
    // Both addresses are kept in the order of the calls and exactly as given, the query part
    // included.
    EXPECT_EQ(Device().openedUrls, (std::vector<std::string>{"https://example.org/terms?lang=en",
                                                             "market://details?id=org.gamehost.game"}));
    EXPECT_EQ(Device().installedPackages, std::vector<std::string>{dir / "update.apk"});
    // Without a root the reset goes back to the defaults. The changed platform, both records and
    // the clipboard must all be gone, or one test's actions would show up in the next.
    ResetDevice();
    EXPECT_EQ(Device().platform, PlatformKind::Android);
    EXPECT_TRUE(Device().openedUrls.empty());
    EXPECT_TRUE(Device().installedPackages.empty());
    EXPECT_EQ(Device().clipboard, "");
}

// No advertising identifier off a phone: requests are refused until a source answers them, and a reset takes
// the source away again.
TEST_F(DeviceTest, TheAdvertisingIdentifierComesOnlyFromASource) {
    std::vector<std::string> answers;
    // Folds the three arguments into one text, so that a single comparison covers the values, the
    // number of calls and their order.
    auto callback = [&](const std::string& id, bool tracking, const std::string& error) {
        answers.push_back(id + (tracking ? "|on|" : "|off|") + error);
    };
    // With no source the request returns false and the callback is not run. An answer given here
    // would appear as an extra entry in the list compared further down.
    EXPECT_FALSE(RequestAdvertisingIdentifierAsync(callback));
    std::vector<AdvertisingIdCallback> pending;
    // This source only stores the callback and reports that it took the request. It holds
    // references to local variables, so the reset below also has to remove it before they go out
    // of scope.
    SetAdvertisingIdSource([&](AdvertisingIdCallback cb) {
        pending.push_back(std::move(cb));
        return true;
    });
    EXPECT_TRUE(RequestAdvertisingIdentifierAsync(callback));
    EXPECT_FALSE(RequestAdvertisingIdentifierAsync(nullptr));  // nothing to answer
    // The request without a callback was turned away before it reached the source, so just one is
    // waiting.
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_TRUE(answers.empty());  // the source answers when it will
    // The stored callback is run by hand, once as a success and once as a failure with an empty
    // identifier and a reason. Both must reach the caller unchanged.
    pending[0]("38400000-8cf0-11bd-b23e-10b96e40000d", true, "");
    pending[0]("", false, "no service");
    EXPECT_EQ(answers,
              (std::vector<std::string>{"38400000-8cf0-11bd-b23e-10b96e40000d|on|", "|off|no service"}));
    ResetDevice();
    EXPECT_FALSE(RequestAdvertisingIdentifierAsync(callback));
    // The count is unchanged, so the request after the reset did not reach the old source.
    EXPECT_EQ(pending.size(), 1u);
}

}  // namespace
