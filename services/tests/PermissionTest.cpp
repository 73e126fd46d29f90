// Runtime permissions against a scripted Java permission manager: which Java calls each type makes, the
// request flow (held, not refused before, refused before), and the proxy's answers, which the Java side gives
// on a thread of its own and which reach the callbacks and the scripts only at the next frame, on the main
// thread.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/Log.h"
#include "engine/Player.h"
#include "engine/java/Bridge.h"
#include "lua/Lua.h"
#include "services/Permission.h"
#include "services/lua/ServicesLua.h"
#include "testkit/FakeJava.h"
#include "testkit/JavaDevice.h"

namespace {

namespace java = engine::java;
using java::Value;
using KVPublic::Permission::AndroidPermission;
using KVPublic::Permission::Permission;
using KVPublic::Permission::PermissionType;
using testkit::FakeJavaClass;

constexpr double kDt = 1.0 / 64;

class Permissions : public testkit::JavaDeviceTest {
protected:
    void SetUp() override {
        JavaDeviceTest::SetUp();
        player.Boot();
        Checks(false, false);
    }

    // A fresh manager whose two checks answer so for every name.
    void Checks(bool held, bool refused) {
        manager = FakeJavaClass::Install(AndroidPermission::kClassName);
        manager->On("CheckPermission", held)
            .On("HaveRefusedRequest", refused)
            .On("AskforPermission", Value())
            .On("ShowNotice", Value())
            .On("RequestPermission", Value());
    }

    // The proxy passed with the last request.
    std::shared_ptr<java::ObjectImpl> LastProxy() const {
        auto calls = manager->Calls("RequestPermission");
        if (calls.empty() || calls.back().objects.size() < 2) return nullptr;
        return calls.back().objects[1];
    }

    // The manager answers the last request on a thread of its own.
    void Answer(const std::string& method, const std::string& permission) {
        auto proxy = LastProxy();
        ASSERT_TRUE(proxy);
        testkit::CallOnJavaThread(proxy, method, {Value(permission)});
    }

    engine::Player player;
    std::shared_ptr<FakeJavaClass> manager;
};

std::string Dialog(const std::string& title, const std::string& message) {
    return "static AskforPermission(\"" + title + "\", \"" + message + "\", \"取消\", \"去设置\")";
}

// The table: each type's Android name, and its dialog; a type without a name makes no Java check at all.
TEST_F(Permissions, EachTypeChecksItsAndroidNameAndShowsItsOwnDialog) {
    struct Case {
        int32_t type;
        const char* name;
        const char* title;
        const char* message;
    };
    const Case cases[] = {
        {0, "", "", ""},
        {1, "android.permission.ACCESS_FINE_LOCATION", "定位服务权限未开启",
         "定位服务权限未开启，请进入应用打开开关,开启定位服务"},
        {2, "android.permission.READ_CONTACTS", "通讯录权限未开启",
         "通讯录权限未开启，请进入应用打开开关,开启通讯录"},
        // The calendar and the reminders share one Android permission but not their dialog.
        {3, "android.permission.READ_CALENDAR", "日历权限未开启",
         "定位日历权限未开启，请进入应用打开开关,开启日历"},
        {4, "android.permission.READ_CALENDAR", "备忘录权限未开启",
         "备忘录权限未开启，请进入应用打开开关,开启备忘录"},
        {5, "android.permission.READ_EXTERNAL_STORAGE", "相册权限未开启",
         "相册权限未开启，请进入应用打开开关,开启相册"},
        {6, "android.permission.RECORD_AUDIO", "麦克风权限未开启",
         "麦克风权限未开启，请进入应用打开开关,开启麦克风"},
        {7, "android.permission.CAMERA", "相机权限未开启", "相机权限未开启，请进入应用打开开关,开启相机"},
        // A dialog without a permission name.
        {8, "", "媒体权限未开启", "媒体权限未开启，请进入应用打开开关,开启媒体"},
        {9, "", "", ""},
        {-1, "", "", ""},
    };
    Checks(true, true);
    const AndroidPermission& android = AndroidPermission::Instance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        auto type = static_cast<PermissionType>(c.type);
        manager->ClearCalls();
        EXPECT_EQ(android.GetAndroidPermission(type), c.name);
        const bool named = *c.name != '\0';
        EXPECT_EQ(Permission::Instance().CheckPermission(type), named);
        EXPECT_EQ(Permission::Instance().HaveRefusedRequest(type), named);
        android.AskPermission(type);
        std::vector<std::string> expected;
        if (named) {
            expected.push_back(std::string("static CheckPermission(\"") + c.name + "\")");
            expected.push_back(std::string("static HaveRefusedRequest(\"") + c.name + "\")");
        }
        if (*c.title) expected.push_back(Dialog(c.title, c.message));
        EXPECT_EQ(manager->CallTexts(), expected);
    }
}

// The request flow: held stops at the check; a type not refused before gets the settings dialog, not a
// request; only a type refused before is requested, through a new manager object. None of the first two ever
// calls the callback.
TEST_F(Permissions, OnlyATypeRefusedBeforeIsRequestedTheOthersGetTheDialogOrNothing) {
    const std::string camera = "android.permission.CAMERA";
    const std::string check = "static CheckPermission(\"" + camera + "\")";
    const std::string refused = "static HaveRefusedRequest(\"" + camera + "\")";
    struct Case {
        const char* what;
        PermissionType type;
        bool held;
        bool refusedBefore;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"held", PermissionType::Camera, true, true, {check}},
        {"not refused before",
         PermissionType::Camera,
         false,
         false,
         {check, refused, Dialog("相机权限未开启", "相机权限未开启，请进入应用打开开关,开启相机")}},
        {"refused before",
         PermissionType::Camera,
         false,
         true,
         {check, refused, "new ()", "static RequestPermission({\"" + camera + "\"}, Object@0)"}},
        {"None", PermissionType::None, false, true, {}},
        {"outside the table", static_cast<PermissionType>(42), false, true, {}},
        {"media: no name, so always the dialog",
         PermissionType::MediaAndAppleMusic,
         false,
         true,
         {Dialog("媒体权限未开启", "媒体权限未开启，请进入应用打开开关,开启媒体")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Checks(c.held, c.refusedBefore);
        int called = 0;
        Permission::Instance().RequestPermission(c.type, [&](bool) { ++called; });
        std::vector<std::string> texts = manager->CallTexts();
        // The proxy's handle number is the bridge's own; what matters is that an object went along.
        if (!texts.empty() && texts.back().starts_with("static RequestPermission")) {
            ASSERT_TRUE(LastProxy());
            texts.back() = texts.back().substr(0, texts.back().rfind("Object@")) + "Object@0)";
            EXPECT_EQ(manager->Calls("RequestPermission").back().kind, java::CallKind::Static);
        }
        EXPECT_EQ(texts, c.calls);
        player.Step(kDt);
        EXPECT_EQ(called, 0);
    }
    EXPECT_EQ(java::LiveObjectCount(), 0u);  // the manager object and the proxy handle are let go
}

// Each answer of the Java side reaches the callback at the next frame on the main thread, never on the Java
// thread; denied-without-asking falls back to the denied callback; a second answer is delivered again.
TEST_F(Permissions, AnswersReachTheCallbacksAtTheNextFrameOnTheMainThread) {
    struct Case {
        const char* method;
        bool withNotAsk;  // whether the denied-without-asking callback is set
        std::vector<std::string> got;
    };
    const Case cases[] = {
        {"PermissionGranted", true, {"granted a"}},
        {"PermissionDenied", true, {"denied a"}},
        {"PermissionDeniedAndDotAsk", true, {"notAsk a"}},
        {"PermissionDeniedAndDotAsk", false, {"denied a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.method) + (c.withNotAsk ? "" : " without its own callback"));
        std::vector<std::string> got;
        std::atomic<bool> offMain{false};
        auto record = [&](const char* what) {
            return [&, what](const std::string& name) {
                offMain = offMain || !engine::log::OnMainThread();
                got.push_back(std::string(what) + " " + name);
            };
        };
        AndroidPermission::Instance().RequestPermission(
            record("granted"), record("denied"),
            c.withNotAsk ? AndroidPermission::DeniedAndNotAsk(record("notAsk")) : nullptr, {"a", "b"});
        Answer(c.method, "a");
        EXPECT_TRUE(got.empty());
        player.Step(kDt);
        EXPECT_EQ(got, c.got);
        Answer(c.method, "a");
        player.Step(kDt);
        EXPECT_EQ(got.size(), 2u);
        EXPECT_FALSE(offMain);
    }
    // The names go to Java as given; a list that is empty or starts with an empty name requests nothing.
    auto calls = manager->Calls("RequestPermission");
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().args.at(0), Value(std::vector<std::string>{"a", "b"}));
    manager->ClearCalls();
    AndroidPermission::Instance().RequestPermission(nullptr, nullptr, nullptr, {});
    AndroidPermission::Instance().RequestPermission(nullptr, nullptr, nullptr, {"", "b"});
    EXPECT_TRUE(manager->CallTexts().empty());
}

// The facade's callback: true for granted, false for both denials; an empty callback is never called, and a
// proxy without callbacks takes its answers quietly.
TEST_F(Permissions, TheFacadeToldGrantedOrNot) {
    Checks(false, true);
    struct Case {
        const char* method;
        bool granted;
    };
    for (const Case& c : {Case{"PermissionGranted", true}, Case{"PermissionDenied", false},
                          Case{"PermissionDeniedAndDotAsk", false}}) {
        SCOPED_TRACE(c.method);
        std::vector<bool> got;
        Permission::Instance().RequestPermission(PermissionType::Microphone,
                                                 [&](bool granted) { got.push_back(granted); });
        Answer(c.method, "android.permission.RECORD_AUDIO");
        player.Step(kDt);
        EXPECT_EQ(got, std::vector<bool>{c.granted});
    }
    Permission::Instance().RequestPermission(PermissionType::Microphone, nullptr);
    Answer("PermissionGranted", "android.permission.RECORD_AUDIO");
    AndroidPermission::Instance().RequestPermission(nullptr, std::vector<std::string>{"x"});
    Answer("PermissionDenied", "x");
    player.Step(kDt);
}

TEST_F(Permissions, JavaFailuresReachTheCallerAndLeaveNoHandle) {
    manager = FakeJavaClass::Install(AndroidPermission::kClassName);
    manager->On("CheckPermission", false)
        .On("HaveRefusedRequest", true)
        .Throws("RequestPermission", "java.lang.IllegalStateException", "no activity");
    auto e = testkit::JavaError(
        [] { Permission::Instance().RequestPermission(PermissionType::Camera, [](bool) {}); });
    EXPECT_EQ(e.JavaClass(), "java.lang.IllegalStateException");
    EXPECT_EQ(java::LiveObjectCount(), 0u);
    manager = FakeJavaClass::Install(AndroidPermission::kClassName);
    manager->Throws("CheckPermission", "java.lang.SecurityException", "denied");
    EXPECT_EQ(testkit::JavaError([] {
                  Permission::Instance().CheckPermission(PermissionType::Photos);
              }).JavaClass(),
              "java.lang.SecurityException");
}

TEST_F(Permissions, ANoticeIsShownUnlessItIsEmpty) {
    Permission::Instance().ShowNotice("");
    Permission::Instance().ShowNotice("打开设置");
    EXPECT_EQ(manager->CallTexts(), std::vector<std::string>{"static ShowNotice(\"打开设置\")"});
}

// What the scripts see: the types as numbers, the facade's Instance with its four members, a request whose
// answer calls the Lua callback at the next frame, a failing callback that is logged and changes nothing, and
// a Java exception as a Lua error.
TEST_F(Permissions, ScriptsRequestAndHearTheAnswerAtTheNextFrame) {
    std::vector<std::string> errors;
    auto token =
        engine::log::Subscribe([&](const std::string& message, const std::string&, engine::log::Type type) {
            if (type == engine::log::Type::Error) errors.push_back(message);
        });
    lua::ScriptReader reader;
    lua::State state(reader);
    BindServices(state);
    state.DoString(R"(
        local P = KVPublic.Permission
        answers = {}
        function Types()
            local t = P.PermissionType
            return table.concat({t.None, t.LocationServices, t.Contacts, t.Canlendar, t.Reminders, t.Photos,
                                 t.Microphone, t.Camera, t.MediaAndAppleMusic}, ",")
        end
        function Request(fail)
            P.Permission.Instance:RequestPermission(P.PermissionType.Camera, function(granted)
                answers[#answers + 1] = tostring(granted)
                if fail then error("the script failed") end
            end)
        end
        function RequestWithoutCallback() P.Permission.Instance:RequestPermission(P.PermissionType.Camera, nil) end
        function Checks(t)
            local p = P.Permission.Instance
            return tostring(p:CheckPermission(t)) .. " " .. tostring(p:HaveRefusedRequest(t))
        end
        function Notices() local p = P.Permission.Instance; p:ShowNotice(nil); p:ShowNotice("n") end
        function Answers() return table.concat(answers, ",") end
        function Failure()
            local ok, e = pcall(function() return P.Permission.Instance:CheckPermission(P.PermissionType.Camera) end)
            return ok and "" or tostring(e)
        end
    )");
    EXPECT_EQ(state.GetFunction("Types").Invoke<std::string>(), "0,1,2,3,4,5,6,7,8");
    Checks(false, true);
    EXPECT_EQ(state.GetFunction("Checks").Invoke<std::string>(7), "false true");
    EXPECT_EQ(state.GetFunction("Checks").Invoke<std::string>(8), "false false");

    ASSERT_TRUE(state.GetFunction("Request").Call(false));
    Answer("PermissionGranted", "android.permission.CAMERA");
    EXPECT_EQ(state.GetFunction("Answers").Invoke<std::string>(), "");
    player.Step(kDt);
    EXPECT_EQ(state.GetFunction("Answers").Invoke<std::string>(), "true");

    ASSERT_TRUE(state.GetFunction("Request").Call(true));
    Answer("PermissionDenied", "android.permission.CAMERA");
    ASSERT_TRUE(state.GetFunction("RequestWithoutCallback").Call());
    Answer("PermissionGranted", "android.permission.CAMERA");
    player.Step(kDt);
    EXPECT_EQ(state.GetFunction("Answers").Invoke<std::string>(), "true,false");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("the script failed"), std::string::npos) << errors[0];

    manager->ClearCalls();
    ASSERT_TRUE(state.GetFunction("Notices").Call());
    EXPECT_EQ(manager->CallTexts(), std::vector<std::string>{"static ShowNotice(\"n\")"});
    manager->Throws("CheckPermission", "java.lang.SecurityException", "not allowed");
    std::optional<std::string> failure = state.GetFunction("Failure").Invoke<std::string>();
    ASSERT_TRUE(failure.has_value());
    EXPECT_NE(failure->find("not allowed"), std::string::npos) << *failure;
    state.Dispose();
    engine::log::Unsubscribe(token);
}

// On this desktop the manager grants everything: a request stops at the check, and a request made anyway is
// granted on the Java thread and heard at the next frame.
TEST_F(Permissions, TheDesktopManagerGrantsEveryPermission) {
    java::ResetBridge();
    std::vector<bool> got;
    Permission::Instance().RequestPermission(PermissionType::Camera, [&](bool g) { got.push_back(g); });
    EXPECT_TRUE(Permission::Instance().CheckPermission(PermissionType::Camera));
    EXPECT_FALSE(Permission::Instance().CheckPermission(PermissionType::None));
    std::vector<std::string> names;
    AndroidPermission::Instance().RequestPermission([&](const std::string& name) { names.push_back(name); },
                                                    nullptr, nullptr, {"android.permission.CAMERA"});
    java::WaitForJavaThread();
    player.Step(kDt);
    EXPECT_TRUE(got.empty());
    EXPECT_EQ(names, std::vector<std::string>{"android.permission.CAMERA"});
}

}  // namespace
