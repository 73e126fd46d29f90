// The share actions: app shares through the clipboard, the gallery and the two popups; launching an app; the
// system share and its one answer; the video share; the screenshot routine.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Errors.h"
#include "engine/assets/Texture.h"
#include "engine/device/Device.h"
#include "engine/gfx/Gallery.h"
#include "engine/gfx/Graphics.h"
#include "engine/io/Files.h"
#include "engine/java/Bridge.h"
#include "engine/text/Text.h"
#include "services/share/NativeOpenApp.h"
#include "services/share/NativeShare.h"
#include "services/share/NativeShareCallbackAndroid.h"
#include "services/share/Share.h"
#include "services/tests/ShareFixture.h"

namespace {

using engine::GalleryPermission;
using engine::NativePopup;
using engine::java::Value;
using KVPublic::Share::NativeOpenApp;
using KVPublic::Share::NativeShareCallbackAndroid;
using KVPublic::Share::Share;
using testkit::FakeJavaClass;
using App = NativeOpenApp::App;

// Drives the share actions against a recording host, fake Java classes and the fixture's device,
// log and popups, and checks what each action leaves behind. A call to Share runs at once as far
// as it can; popup buttons are then answered by hand, and answers from the share activity arrive
// only when the test runs a frame. The host turns each callback into one line of events, so the
// order and number of callbacks can be compared as a list. Gallery, toasts and the call log add up
// within a test, so tests with several cases clear them or count from where the last case ended.
class ShareActions : public sharetest::ShareTest {
protected:
    std::shared_ptr<sharetest::HostShare> host = std::make_shared<sharetest::HostShare>();
    engine::Texture2D picture{4, 3};

    // The share activity, answering every share with the message a frame later.
    std::shared_ptr<FakeJavaClass> ShareActivityAnswering(const std::string& message) {
        auto activity = FakeJavaClass::Install(NativeShareCallbackAndroid::kShareActivity);
        // The Java call itself returns nothing useful; the answer is a message posted to an object
        // and method by name, so a test sees it only after running a frame.
        activity->On("OpenSystemShare", Value())
            .Posts("OpenSystemShare", NativeShareCallbackAndroid::kObjectName, "OnNativeShare", message);
        return activity;
    }
};

TEST_F(ShareActions, TheAppTableNamesEachAppAndAnUnknownOne) {
    struct Case {
        int32_t value;
        const char* android;
        const char* ios;
        const char* name;
    };
    // 0 and 9 lie on either side of the table's 1 to 4, so both ends fall back to the unknown app.
    const Case cases[] = {
        {1, "com.tencent.mm", "weixin://", "微信"},    {2, "com.tencent.mobileqq", "mqq://", "QQ"},
        {3, "com.sina.weibo", "sinaweibo://", "微博"}, {4, "com.facebook.katana", "fbauth2://", "Facebook"},
        {0, "unknown", "unknown", "未知应用"},         {9, "unknown", "unknown", "未知应用"},
    };
    for (const Case& c : cases) {
        NativeOpenApp::AppInfo info = NativeOpenApp::GetAppInfo(static_cast<App>(c.value));
        EXPECT_EQ(info.android, c.android) << c.value;
        EXPECT_EQ(info.ios, c.ios) << c.value;
        EXPECT_EQ(info.appname, c.name) << c.value;
    }
}

// Without a picture the text goes to the clipboard and the tip popup names the app; its "分享" launches the
// app, which is not installed here: the host hears false and the player gets a toast.
TEST_F(ShareActions, AnAppShareWithoutAPictureCopiesTheTextAndOffersToOpenTheApp) {
    struct Case {
        void (*share)(const std::shared_ptr<KVPublic::Share::IShare>&, Share::Picture, const std::string&);
        const char* package;
        const char* name;
    };
    const Case cases[] = {
        {&Share::ShareWechat, "com.tencent.mm", "微信"},
        {&Share::ShareQQ, "com.tencent.mobileqq", "QQ"},
        {&Share::ShareWeibo, "com.sina.weibo", "微博"},
        {&Share::ShareFacebook, "com.facebook.katana", "Facebook"},
    };
    // Toasts add up over the cases, so the expected count grows by one with each: 1 after the
    // first app, 4 after the last.
    int toasts = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host->events.clear();
        engine::java::ClearCallLog();
        // With a null picture the gallery step is skipped, and the text must be on the clipboard
        // before any popup button is pressed.
        c.share(host, nullptr, std::string("来玩 ") + c.name);
        EXPECT_EQ(engine::Device().clipboard, std::string("来玩 ") + c.name);
        std::optional<NativePopup::Record> popup = NativePopup::Current();
        ASSERT_TRUE(popup);
        EXPECT_EQ(popup->title, "分享提示");
        EXPECT_EQ(popup->message, std::string("已将图片保存到相册，您可随时到") + c.name + "发送给朋友");
        EXPECT_EQ(popup->buttons, (std::vector<std::string>{"取消", "分享"}));
        EXPECT_TRUE(NativePopup::Answer("分享"));

        // The log holds every Java call of the share, the clipboard's and the toast's included, so
        // the launch request is searched for by name and argument and not by position.
        bool askedForPackage = false;
        for (const auto& call : engine::java::CallLog())
            if (call.member == "getLaunchIntentForPackage" && call.args.size() == 1 &&
                call.args[0] == Value(c.package))
                askedForPackage = true;
        EXPECT_TRUE(askedForPackage);
        // The host is asked for its own box while sharing; the other two lines come only after the
        // "分享" answer, first the one with the app's name, then the plain result.
        EXPECT_EQ(host->events, (std::vector<std::string>{
                                    "custom share box", std::string("app false ") + c.name, "opened false"}));
        EXPECT_TRUE(log.Contains("ShareDlg  OpenAppCallback---->>False"));
        ++toasts;
        ASSERT_EQ(Toasts().size(), static_cast<size_t>(toasts));
        EXPECT_EQ(Toasts().back(), std::string("未安装") + c.name);
    }
    // "取消" does nothing.
    host->events.clear();
    Share::ShareQQ(host, nullptr, "x");
    EXPECT_TRUE(NativePopup::Answer("取消"));
    EXPECT_EQ(host->events, std::vector<std::string>{"custom share box"});
}

// A picture is saved to the gallery first; only a granted permission goes on to the clipboard and the popup.
TEST_F(ShareActions, AnAppShareWithAPictureGoesOnlyAsFarAsTheGalleryPermits) {
    struct Case {
        GalleryPermission answer;
        bool customBoxes;
        size_t saved;
        bool copied;
        std::optional<std::string> popupTitle;
        std::vector<std::string> events;
    };
    // A host with boxes of its own hears the same event but no native popup is shown, for a
    // granted and for a denied permission alike. NotAsked stops without a save, a copy, a popup or
    // an event.
    const Case cases[] = {
        {GalleryPermission::Granted, false, 1, true, "分享提示", {"custom share box"}},
        {GalleryPermission::Granted, true, 1, true, std::nullopt, {"custom share box"}},
        {GalleryPermission::Denied, false, 0, false, "相册被禁用", {"custom no-permission box"}},
        {GalleryPermission::Denied, true, 0, false, std::nullopt, {"custom no-permission box"}},
        {GalleryPermission::NotAsked, false, 0, false, std::nullopt, {}},
    };
    // The clipboard, on an activity of the test's own, records how many pictures were saved when it was set.
    std::vector<size_t> savedWhenCopied;
    auto activity = InstallActivity();
    // The handler for setPrimaryClip sits on the same fake that hands out the clipboard object, so
    // one fake serves both calls.
    activity->On("getSystemService", activity->NewObject("test.Clipboard"))
        .On("setPrimaryClip", [&](FakeJavaClass::Invocation&) {
            // The count is taken inside the call, which is what proves the order: in the first
            // case it is 1, and it would be 0 if the text were copied before the picture was
            // saved.
            savedWhenCopied.push_back(engine::Gallery::SavedPictures().size());
            return Value();
        });
    size_t savedBefore = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.answer));
        // Popups left by the case before are drained, so that Current() below can only be this
        // case's popup.
        while (NativePopup::Dismiss()) {
        }
        savedWhenCopied.clear();
        host->events.clear();
        host->customBoxes = c.customBoxes;
        engine::Gallery::Permission(c.answer);
        Share::ShareWechat(host, &picture, "分享文字");
        const auto& saved = engine::Gallery::SavedPictures();
        // The gallery is never emptied, so the total is carried on: 0 + 1, then 1 + 1 = 2, and it
        // stays at 2 through the three cases that save nothing. The check is an ASSERT because
        // back() below needs a picture.
        ASSERT_EQ(saved.size(), savedBefore + c.saved);
        if (c.saved) {
            EXPECT_EQ(saved.back().album, "q5vv");
            // The number in the file name follows the count of saved pictures, so the second case
            // expects screenshot2.png.
            EXPECT_EQ(engine::files::FileName(saved.back().path),
                      "screenshot" + std::to_string(saved.size()) + ".png");
        }
        savedBefore = saved.size();
        // A vector of exactly one entry also shows that the text was copied once and not twice.
        if (c.copied)
            EXPECT_EQ(savedWhenCopied, std::vector<size_t>{savedBefore});  // saved before it was copied
        else
            EXPECT_TRUE(savedWhenCopied.empty());
        std::optional<NativePopup::Record> popup = NativePopup::Current();
        // Comparing optionals makes a missing popup, an unexpected popup and a wrong title all
        // fail in the same line.
        EXPECT_EQ(popup ? std::optional<std::string>(popup->title) : std::nullopt, c.popupTitle);
        if (popup && c.popupTitle == "相册被禁用") {
            EXPECT_EQ(popup->message, "请在设备的\u201C设置-隐私-照片\u201D里允许q5vv访问你的相册");
            EXPECT_EQ(popup->buttons, std::vector<std::string>{"确定"});
        }
        EXPECT_EQ(host->events, c.events);
    }
}

// The launch: success only when the package manager gives an intent and the activity starts it.
TEST_F(ShareActions, LaunchingAnAppSucceedsOnlyWhenItsIntentStarts) {
    struct Case {
        const char* what;
        bool intent;
        bool refused;
        bool success;
    };
    const Case cases[] = {
        {"installed", true, false, true},
        {"not installed", false, false, false},
        {"start refused", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new activity is installed for every case, so its list of calls starts empty and the
        // counts below belong to this case alone.
        auto activity = InstallActivity();
        activity->On("getPackageManager", activity->NewObject("test.PackageManager"));
        // An app that is not installed is answered with an empty Value. It is wrapped in an Answer
        // so that both arms of the conditional have a common type.
        activity->On("getLaunchIntentForPackage",
                     c.intent ? activity->NewObject("android.content.Intent")
                              : FakeJavaClass::Answer([](FakeJavaClass::Invocation&) { return Value(); }));
        if (c.refused)
            activity->Throws("startActivity", "android.content.ActivityNotFoundException", "refused");
        else
            activity->On("startActivity", Value());
        std::vector<std::string> results;
        NativeOpenApp::OpenApp(App::QQ, [&](bool ok, const std::string& name) {
            results.push_back((ok ? "true " : "false ") + name);
        });
        // The whole list is compared, so the callback must come exactly once, and before OpenApp
        // returns, in the failing cases too.
        EXPECT_EQ(results, std::vector<std::string>{std::string(c.success ? "true" : "false") + " QQ"});
        EXPECT_EQ(activity->Calls("getLaunchIntentForPackage").at(0).args,
                  std::vector<Value>{Value("com.tencent.mobileqq")});
        // Without an intent the start is not even tried; a refused start is tried once, and its
        // Java exception becomes a false result instead of leaving OpenApp.
        EXPECT_EQ(activity->Calls("startActivity").size(), c.intent ? 1u : 0u);
        // The Java objects taken on the way must be released on each path, also when startActivity
        // throws.
        EXPECT_EQ(engine::java::LiveObjectCount(), 0u);
    }

    // A value outside the table asks for "unknown" and reports the unknown app.
    auto activity = InstallActivity();
    activity->On("getPackageManager", activity->NewObject("test.PackageManager"))
        .On("getLaunchIntentForPackage", Value());
    std::vector<std::string> results;
    // The callback gets the table's display name for the unknown app, while the package manager is
    // asked for the literal "unknown".
    NativeOpenApp::OpenApp(static_cast<App>(9), [&](bool ok, const std::string& name) {
        results.push_back((ok ? "true " : "false ") + name);
    });
    EXPECT_EQ(results, std::vector<std::string>{"false 未知应用"});
    EXPECT_EQ(activity->Calls("getLaunchIntentForPackage").at(0).args, std::vector<Value>{Value("unknown")});
}

TEST_F(ShareActions, TheSystemShareSendsTheTextAndThePictureAndAnswersOnce) {
    auto activity = ShareActivityAnswering("shared");
    picture.Name("card");
    // One pixel off the centre with three different colour values shows up swapped channels or a
    // flipped picture: in a 4 by 3 picture, row 2 turned upside down would be row 0.
    picture.SetPixel(1, 2, engine::Color32{10, 20, 30, 255});
    Share::ShareSystem(host, &picture, "看看我的关卡");
    // The second share starts before any frame has run, so both answers are still on their way
    // when the callback is replaced.
    Share::ShareSystem(host, nullptr, "第二次");
    EXPECT_TRUE(log.Contains("NativeShareCallbackAndroid OpenSystemShare"));
    // The static class name records which Java class was used last; the video share leaves another
    // one there.
    EXPECT_EQ(NativeShareCallbackAndroid::shareActivityClass, NativeShareCallbackAndroid::kShareActivity);
    const auto calls = activity->Calls("OpenSystemShare");
    ASSERT_EQ(calls.size(), 2u);
    ASSERT_EQ(calls[0].args.size(), 4u);
    EXPECT_EQ(calls[0].args[0].GetKind(), engine::java::Kind::Object);  // the activity
    EXPECT_EQ(calls[0].args[1], Value("看看我的关卡"));
    EXPECT_EQ(calls[0].args[2], Value("card"));
    // The picture travels as Base64 text. It is decoded and loaded again rather than compared as a
    // string, so the check does not depend on how the encoder packs its bytes.
    std::optional<engine::Bytes> png = engine::text::Base64Decode(calls[0].args[3].String());
    ASSERT_TRUE(png);
    engine::Texture2D decoded;
    ASSERT_TRUE(decoded.LoadImage(*png));
    EXPECT_EQ(decoded.Width(), 4);
    EXPECT_EQ(decoded.GetPixel(1, 2), (engine::Color32{10, 20, 30, 255}));
    // Without a picture the name and the data are null.
    EXPECT_EQ(calls[1].args[1], Value("第二次"));
    EXPECT_TRUE(calls[1].args[2].IsNull());
    EXPECT_TRUE(calls[1].args[3].IsNull());
    EXPECT_TRUE(host->events.empty());  // never inside the call

    // Two answers come; the second share's callback took the first's place, and it answers once.
    Frames(2);
    EXPECT_EQ(host->events, std::vector<std::string>{"system shared"});
    // Answers are addressed to an object by its name, so the receiver lives in the keep-alive
    // scene, where a change of scene during the share does not remove it.
    ASSERT_TRUE(NativeShareCallbackAndroid::instance);
    EXPECT_TRUE(NativeShareCallbackAndroid::instance->Owner().GetScene()->IsKeepAlive());
}

TEST_F(ShareActions, AnEmptyAnswerIsNoneAndAnAnswerForAGoneHostIsDropped) {
    ShareActivityAnswering("");
    Share::ShareSystem(host, nullptr, "a");
    Frames(1);
    EXPECT_EQ(host->events, std::vector<std::string>{"system <none>"});

    // The dialog that owned the host is gone before the answer comes.
    ShareActivityAnswering("late");
    Share::ShareSystem(host, nullptr, "b");
    // The weak pointer shows whether the share code still holds the host once the test lets go of
    // it. The fixture's host is empty from here on, so the rest of the test needs a host of its
    // own.
    std::weak_ptr<sharetest::HostShare> weak = host;
    host.reset();
    Frames(1);
    EXPECT_TRUE(weak.expired());
    EXPECT_FALSE(log.Contains("dropped"));

    // A share host without a callback of its own warns.
    auto bare = std::make_shared<KVPublic::Share::PublicShare>();
    ShareActivityAnswering("x");
    Share::ShareSystem(bare, nullptr, "c");
    Frames(1);
    EXPECT_TRUE(log.Contains("未注册系统分享后回调"));
}

TEST_F(ShareActions, AVideoShareHandsTheFileOverAndAnswersAtOnceAndAgainLater) {
    const std::string assets = engine::Device().streamingAssetsPath;
    engine::files::CreateFolder(assets + "/video");
    // The length is 3 * 1048576 + 17 = 3145745 bytes. Being odd, it leaves a partial last block
    // for a copy in blocks of any even size, and more than one block for any buffer below 3 MiB.
    engine::Bytes video(3 * (1 << 20) + 17);
    // Neighbouring bytes differ, and the pattern repeats only every 256 bytes, so lost or shifted
    // bytes show up in the comparison.
    for (size_t i = 0; i < video.size(); ++i)
        video[i] = static_cast<uint8_t>(i * 7);
    engine::files::WriteAllBytes(assets + "/video/cg.mp4", video);
    auto controller = FakeJavaClass::Install(NativeShareCallbackAndroid::kVideoShareController);
    controller->On("shareVideoToFb", Value());
    // "later" must not turn up among the events below: the video share goes to the controller and
    // never calls OpenSystemShare.
    ShareActivityAnswering("later");

    // The path has the form of a file inside an installed package. The file found for it is
    // video/cg.mp4 below the streaming assets, so everything up to "!/assets/" has to be cut off.
    Share::ShareSystemVideo(host, "jar:file:///data/app/base.apk!/assets/video/cg.mp4");
    // No frame has run yet, so this answer without a message was given inside the call, unlike
    // that of the system share.
    EXPECT_EQ(host->events, std::vector<std::string>{"system <none>"});
    const auto calls = controller->Calls("shareVideoToFb");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].args.at(1).ByteArray(), video);
    EXPECT_EQ(NativeShareCallbackAndroid::shareActivityClass,
              NativeShareCallbackAndroid::kVideoShareController);

    // The callback stays registered: a later answer of the share activity reaches it again.
    engine::PostEngineMessage(NativeShareCallbackAndroid::kObjectName, "OnNativeShare", "posted");
    Frames(1);
    EXPECT_EQ(host->events, (std::vector<std::string>{"system <none>", "system posted"}));
    EXPECT_EQ(engine::java::LiveObjectCount(), 0u);

    // A missing file fails as the stream does, and nothing is sent or answered.
    host->events.clear();
    // The file is read before the controller is called, so the exception leaves the count of calls
    // at 1 and the host unanswered.
    EXPECT_THROW(Share::ShareSystemVideo(host, "video/none.mp4"), engine::NotFound);
    EXPECT_EQ(controller->Calls("shareVideoToFb").size(), 1u);
    EXPECT_TRUE(host->events.empty());
}

TEST_F(ShareActions, AVideoBeyondASigned32BitLengthIsAnOverflow) {
    auto reader = FakeJavaClass::Install("com.kovalt.assetreader.AssetReader");
    // 3 << 30 is 3221225472, above the signed 32-bit limit of 2147483647. The shift is done on an
    // int64_t because it would not fit an int.
    reader->On("CreateAsset", reader->NewObject()).On("GetLength", int64_t{3} << 30).On("Close", Value());
    auto controller = FakeJavaClass::Install(NativeShareCallbackAndroid::kVideoShareController);
    // The message text matters as well as the type, hence a try block; ADD_FAILURE covers the case
    // in which nothing is thrown.
    try {
        Share::ShareSystemVideo(host, "big.mp4");
        ADD_FAILURE() << "no error";
    } catch (const engine::Error& e) {
        EXPECT_STREQ(e.what(), "Arithmetic operation resulted in an overflow.");
    }
    EXPECT_TRUE(controller->Calls().empty());
    // The reader is closed once even though the share fails, and no Read before that means the
    // length is checked before any data is fetched.
    EXPECT_EQ(reader->Calls("Close").size(), 1u);
    EXPECT_TRUE(reader->Calls("Read").empty());
}

TEST_F(ShareActions, TheOrlanShareIsAToastAndNothingElse) {
    // Installing the fixture may already have made Java calls, so the log is cleared to leave only
    // what the share does.
    engine::java::ClearCallLog();
    Share::ShareOL(host, &picture, "text");
    EXPECT_EQ(Toasts(), std::vector<std::string>{"Orlan分享"});
    EXPECT_TRUE(engine::java::CallLog().empty());
    EXPECT_FALSE(NativePopup::Current());
    EXPECT_TRUE(engine::Gallery::SavedPictures().empty());
}

TEST_F(ShareActions, TheScreenshotRoutineCapturesAtTheEndOfTheFrame) {
    // A routine needs a component to run on, and an empty one is enough.
    struct Runner : engine::Component {};
    auto* runner = engine::GameObject::Create("Runner")->AddComponent<Runner>();
    std::vector<std::string> steps;
    engine::Texture2D* shot = nullptr;
    runner->StartRoutine(Share::Screenshot([&] { steps.push_back("before"); },
                                           [&](engine::Texture2D* p) {
                                               steps.push_back("after");
                                               shot = p;
                                           }));
    // Starting the routine runs it up to its first wait, so "before" is recorded inside
    // StartRoutine; the capture and "after" need the end of a frame.
    EXPECT_EQ(steps, std::vector<std::string>{"before"});
    Frames(1);
    EXPECT_EQ(steps, (std::vector<std::string>{"before", "after"}));
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->Width(), engine::Device().screenWidth);
    EXPECT_EQ(shot->Height(), engine::Device().screenHeight);
    // The texture was handed to the callback, and the test destroys it itself when done with it.
    engine::DestroyImmediate(shot);
}

}  // namespace
