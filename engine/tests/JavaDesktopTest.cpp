// The engine's desktop Java classes (the Android framework's, the player class and the activity): each does
// the nearest real thing over the device facts' folders. The app's own classes are tested in the folders that
// hold them.
#include <gtest/gtest.h>

#include "engine/device/Device.h"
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

using testkit::JavaError;

using JavaDesktop = testkit::JavaDeviceTest;

// ---- the activity and the Android framework ---------------------------------------------------------------

TEST_F(JavaDesktop, TheCurrentActivityGivesTheExternalFilesFolder) {
    // The static field and CurrentActivity() give separate handles, so the objects behind them are
    // compared, not the handles.
    ObjectRef viaField = ClassRef(kPlayerClass).GetStatic<ObjectRef>(kCurrentActivityField);
    ObjectRef activity = CurrentActivity();
    EXPECT_EQ(Resolve(viaField), Resolve(activity));
    EXPECT_EQ(activity.ClassName(), "org.gamehost.player.PlayerActivity");

    // A null type asks for the root of the external files, and a name asks for a folder of that
    // name below it. A name that climbs out with ".." is refused.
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
    // A plain file already holds the name, so the folder cannot be made and the answer is a null
    // handle, not an exception. A null handle is not counted, so it needs no release below.
    EXPECT_EQ(activity.Call<ObjectRef>("getExternalFilesDir", "Movies"), ObjectRef());
    // Handles are released by hand. The loop works on copies, but a copy names the same handle, so
    // the count reaches zero.
    for (ObjectRef r : {viaField, activity, folder, pictures})
        r.Release();
    EXPECT_EQ(LiveObjectCount(), 0u);
}

// Walks the whole route of an install: build an intent, give it a file URI and the package type,
// then start it from the activity. The desktop activity records the path in the device facts,
// where the test can read it.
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
    // Each builder call hands out another handle to the same intent. These have to be released one
    // by one, or the final count would not be zero.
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
    // The second intent has the same action but no data or type, so the action alone does not make
    // an install and the list keeps its one entry.
    EXPECT_EQ(Device().installedPackages.size(), 1u);
    EXPECT_EQ(JavaError([&] { activity.Call("startActivity", file); }).JavaClass(),
              "java.lang.ClassCastException");
    // A null intent and an object of the wrong class fail with different Java exceptions, as a
    // caller would meet them on a device.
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
    // A service name the desktop activity does not offer gives null rather than an error.
    EXPECT_EQ(activity.Call<ObjectRef>("getSystemService", "vibrator"), ObjectRef());

    ObjectRef pm = activity.Call<ObjectRef>("getPackageManager");
    // Other apps count as not installed: the package manager has no launch intent for them, and
    // the caller gets null.
    for (const char* app :
         {"com.tencent.mm", "com.tencent.mobileqq", "com.sina.weibo", "com.facebook.katana"})
        EXPECT_EQ(pm.Call<ObjectRef>("getLaunchIntentForPackage", app), ObjectRef()) << app;
    // The app's own identifier does give an intent. Starting it must not be mistaken for an
    // install, so the package list stays empty.
    ObjectRef launch = pm.Call<ObjectRef>("getLaunchIntentForPackage", Device().applicationIdentifier);
    ASSERT_TRUE(launch);
    activity.Call("startActivity", launch);
    EXPECT_TRUE(Device().installedPackages.empty());
    for (ObjectRef r : {activity, clip, service, pm, launch})
        r.Release();
}

// Looks the names up without constructing anything, so a class that is no longer registered shows
// here by name rather than as a failed call elsewhere.
TEST_F(JavaDesktop, EveryClassTheSystemCallsExists) {
    for (const char* name :
         {"android.content.Intent", "java.io.File", "android.net.Uri", "java.lang.reflect.Array",
          "java.lang.String", "android.content.ClipData", "android.app.Activity", kPlayerClass})
        EXPECT_NE(FindClass(name), nullptr) << name;
}

}  // namespace
