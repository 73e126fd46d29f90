// The Java bridge itself: values, handles, look-up errors, scripted classes answering later, and proxies
// called from other threads. The desktop classes have their own tests (JavaDesktopTest.cpp here, and the
// JavaClassesTest.cpp of each folder that holds some).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>
#include <tuple>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Player.h"
#include "engine/device/Device.h"
#include "engine/java/Bridge.h"
#include "engine/java/ClassDef.h"
#include "engine/java/Implementation.h"
#include "testkit/FakeJava.h"
#include "testkit/JavaDevice.h"

using namespace engine;
using namespace engine::java;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using testkit::CallOnJavaThread;
using testkit::FakeJavaClass;

namespace {

// A power of two, so the step has no rounding error in binary floating point: 0.015625 seconds.
constexpr double kDt = 1.0 / 64;
constexpr const char* kTools = "com.kovalt.tools.Tools";

using testkit::JavaError;

// The app's classes these tests call, declared as the app declares them. Their desktop implementations belong
// to the folders that call them and are not linked here; members without a body answer their defaults.
void DeclareAppClasses() {
    // Each class is built up from Java-like signatures and becomes visible to look-ups once
    // registered. The signatures matter even without bodies: result and parameter types decide
    // whether a call below finds its method.
    auto tools = ClassDef::Make(kTools);
    tools->Constructor("()").Method("boolean hasAsset(String)").Method("long getVersionCode()");
    auto reader = ClassDef::Make("com.kovalt.assetreader.AssetReader");
    reader->Static("boolean IsAssetExist(String)");
    auto util = ClassDef::Make("com.kovalt.systemutil.Util");
    util->Static("void init(Activity)");
    auto push = ClassDef::Make("com.kovalt.pushserviceforplinth.PushState");
    push->Static("boolean isNotificationEnable()");
    auto permission = ClassDef::Make("com.kovalt.permission.ICallBack");
    // Marked as an interface, the class cannot be constructed; the tests reach it through
    // MakeProxy, and its two methods limit what a proxy accepts.
    permission->Interface().Method("void PermissionGranted(String)").Method("void PermissionDenied(String)");
    auto pay = ClassDef::Make("com.kovalt.wxpay.Callback");
    pay->Interface().Method("void payResult(int, String)");
    for (auto def : {tools, reader, util, push, permission, pay})
        Register(def);
}

// Gives each test a bridge with the app's classes declared, plus a player that a test boots only
// if it needs frames or main-thread work.
class JavaBridge : public ::testing::Test {
protected:
    // Runs after the members are constructed, so the classes are registered inside the bridge
    // scope.
    void SetUp() override { DeclareAppClasses(); }

    // Declared before the player, so it is built first and destroyed last: the bridge scope
    // surrounds the player's whole life.
    testkit::JavaBridgeScope bridge;
    Player player;
};

TEST_F(JavaBridge, ValuesKeepTheirKindAndReadOnlyAsThatKind) {
    struct Case {
        Value value;
        Kind kind;
        const char* text;
    } cases[] = {
        {Value(), Kind::Null, "null"},
        {Value(static_cast<const char*>(nullptr)), Kind::Null, "null"},
        {Value(ObjectRef()), Kind::Null, "null"},
        {true, Kind::Boolean, "true"},
        {7, Kind::Int, "7"},
        {int64_t{7}, Kind::Long, "7L"},
        {1.5f, Kind::Float, "1.5f"},
        {"a\"b\n", Kind::String, R"("a\"b\n")"},
        {Bytes{1, 2, 3}, Kind::ByteArray, "byte[3]"},
        {std::vector<std::string>{"a", "b"}, Kind::StringArray, R"({"a", "b"})"},
        {Hashtable{{"appid", "wx1"}, {"sign", "x"}}, Kind::Hashtable, R"({"appid"="wx1", "sign"="x"})"},
        {ObjectRef(12), Kind::Object, "Object@12"},
    };
    // The text form shows the kind as well as the content: a long ends in L, a float in f, a
    // string is quoted with its escapes, and a byte array gives just its length. A null string
    // pointer and a null handle both become the null kind.
    for (const auto& c : cases) {
        EXPECT_EQ(c.value.GetKind(), c.kind) << c.text;
        EXPECT_EQ(c.value.ToString(), c.text);
    }
    // An int is not a long: the kind is part of the value, as in a JNI signature.
    EXPECT_NE(Value(7), Value(int64_t{7}));
    // Reading as another kind throws and never converts, not even from int to long or from "7" to
    // 7. Reading a null as a string is a null pointer error instead of a cast error.
    EXPECT_EQ(JavaError([] { Value(7).Long(); }).JavaClass(), "java.lang.ClassCastException");
    EXPECT_STREQ(JavaError([] { Value("7").Int(); }).what(),
                 "java.lang.ClassCastException: String cannot be cast to int");
    EXPECT_EQ(JavaError([] { Value().String(); }).JavaClass(), "java.lang.NullPointerException");

    // Null answers as the result types read them.
    EXPECT_EQ(Value().As<std::string>(), "");
    // A plain string result cannot tell null from empty, since both read as "". The optional form
    // keeps them apart.
    EXPECT_EQ(Value().As<std::optional<std::string>>(), std::nullopt);
    EXPECT_EQ(Value("").As<std::optional<std::string>>(), std::optional<std::string>(""));
    EXPECT_EQ(Value().As<Bytes>(), Bytes());
    EXPECT_EQ(Value().As<std::optional<Bytes>>(), std::nullopt);
    EXPECT_EQ(Value().As<ObjectRef>(), ObjectRef());
    // Null fits the reference types but not a primitive, and an int does not fit a long: there is
    // no widening.
    EXPECT_TRUE(Value().Fits(Type::String));
    EXPECT_TRUE(Value().Fits(Type::Object));
    EXPECT_FALSE(Value().Fits(Type::Int));
    EXPECT_FALSE(Value(7).Fits(Type::Long));
}

// Each case breaks one part of a look-up: the class, the name, the argument kinds, the result
// kind, static against instance, the constructor or the field. The result type asked for in the
// call is part of the signature, so asking for int where long is declared finds no method.
TEST_F(JavaBridge, MissingClassesMethodsAndFieldsAreJavaErrorsForTheCaller) {
    ObjectRef tools = ClassRef(kTools).New();
    ClassRef reader("com.kovalt.assetreader.AssetReader");
    ClassRef intent("android.content.Intent");
    struct Case {
        const char* what;
        std::function<void()> call;
        const char* javaClass;
        const char* fragment;
    } cases[] = {
        {"missing class", [] { ClassRef("com.nope.Missing"); }, "java.lang.ClassNotFoundException",
         "java.lang.ClassNotFoundException: com.nope.Missing"},
        {"missing method", [&] { tools.Call<bool>("hasAssets", "k27.zip"); }, "java.lang.NoSuchMethodError",
         "no method boolean hasAssets(String) in class com.kovalt.tools.Tools"},
        {"argument of another kind", [&] { reader.CallStatic<bool>("IsAssetExist", 5); },
         "java.lang.NoSuchMethodError", "IsAssetExist(int)"},
        {"int asked where the method answers long", [&] { tools.Call<int32_t>("getVersionCode"); },
         "java.lang.NoSuchMethodError", "no method int getVersionCode()"},
        {"void asked of a method with a result", [&] { tools.Call("hasAsset", "k27.zip"); },
         "java.lang.NoSuchMethodError", "no method void hasAsset(String)"},
        {"instance method called as static", [&] { ClassRef(kTools).CallStatic<bool>("hasAsset", "x"); },
         "java.lang.NoSuchMethodError", "no static method boolean hasAsset(String)"},
        {"missing constructor", [] { ClassRef(kTools).New("x"); }, "java.lang.NoSuchMethodError",
         "no constructor com.kovalt.tools.Tools(String)"},
        {"interface constructed", [] { ClassRef("com.kovalt.permission.ICallBack").New(); },
         "java.lang.InstantiationException", "com.kovalt.permission.ICallBack"},
        {"missing field", [&] { intent.GetStatic<std::string>("ACTION_EDIT"); }, "java.lang.NoSuchFieldError",
         "ACTION_EDIT"},
        {"field of another type", [&] { intent.GetStatic<int32_t>("ACTION_VIEW"); },
         "java.lang.NoSuchFieldError", "ACTION_VIEW of android.content.Intent is String, not int"},
        {"missing interface of a proxy",
         [] {
             MakeProxy("com.nope.ICallBack",
                       [](std::string_view, const std::vector<Value>&) { return Value(); });
         },
         "java.lang.ClassNotFoundException", "com.nope.ICallBack"},
    };
    for (const auto& c : cases) {
        // The same three things are checked for each case: the Java class of the error, the part
        // of the message that names what was looked for, and a stack text that opens with the
        // message.
        Exception e = JavaError(c.call);
        EXPECT_EQ(e.JavaClass(), c.javaClass) << c.what;
        EXPECT_THAT(e.what(), HasSubstr(c.fragment)) << c.what;
        EXPECT_THAT(e.StackText(), StartsWith(e.what())) << c.what;
    }

    // A class handle kept by the host looks its class up at every call.
    ClassRef kept("com.kovalt.pushserviceforplinth.PushState");
    // The method was declared without a body, so it answers the default of its type, false here.
    EXPECT_FALSE(kept.CallStatic<bool>("isNotificationEnable"));
    // The handle was made while the class existed. That it fails now shows it holds a name to look
    // up, not the definition itself.
    Unregister("com.kovalt.pushserviceforplinth.PushState");
    EXPECT_EQ(JavaError([&] { kept.CallStatic<bool>("isNotificationEnable"); }).JavaClass(),
              "java.lang.ClassNotFoundException");
    tools.Release();
}

// Follows handles through their life: copies share one handle, each new hand-out is a handle of
// its own, class objects stand outside the count, and a reset ends what is left.
TEST_F(JavaBridge, HandlesStayValidUntilReleasedOnce) {
    ObjectRef tools = ClassRef(kTools).New();
    EXPECT_TRUE(tools.IsLive());
    EXPECT_EQ(tools.ClassName(), kTools);
    EXPECT_EQ(LiveObjectCount(), 1u);

    ObjectRef copy = tools;  // the same handle
    // Releasing through the copy ends the original too, because both carry the same handle.
    copy.Release();
    EXPECT_FALSE(tools.IsLive());
    EXPECT_EQ(LiveObjectCount(), 0u);
    // Runs one use of a dead handle and expects InvalidOperation with the reason in its message.
    // Returning normally is the failure, reported from inside the try block.
    auto released = [&](auto&& fn) {
        try {
            fn();
            ADD_FAILURE() << "a released handle was accepted";
        } catch (const InvalidOperation& e) {
            EXPECT_THAT(e.what(), HasSubstr("was released"));
        }
    };
    // The log must not grow during the four refused uses, which shows that the handle is checked
    // before a call is recorded.
    size_t logged = CallLog().size();
    released([&] { tools.Call<bool>("hasAsset", "k27.zip"); });
    released([&] { tools.Release(); });
    released([&] { tools.ClassName(); });
    // A released handle as an argument stops the call before it reaches the class.
    released([&] { ClassRef("com.kovalt.systemutil.Util").CallStatic("init", tools); });
    EXPECT_EQ(CallLog().size(), logged);
    // A number that was never handed out is refused as well. The cast is needed because shifting a
    // plain int by 40 is undefined.
    EXPECT_THROW(ObjectRef(uint64_t{1} << 40).Call<bool>("x"), InvalidOperation);

    // A null handle: the call is Java's null pointer error; releasing it does nothing.
    EXPECT_EQ(JavaError([] { ObjectRef().Call<bool>("hasAsset", "x"); }).JavaClass(),
              "java.lang.NullPointerException");
    EXPECT_NO_THROW(ObjectRef().Release());

    // Every object handed out is a new handle, also for an object the host holds already.
    ObjectRef a = CurrentActivity(), b = CurrentActivity();
    // Two handles to one activity differ from each other, resolve to the same object and count as
    // two. Releasing the first leaves the second usable.
    EXPECT_NE(a, b);
    EXPECT_EQ(Resolve(a), Resolve(b));
    EXPECT_EQ(LiveObjectCount(), 2u);
    a.Release();
    EXPECT_EQ(b.Call<std::string>("getPackageName"), Device().applicationIdentifier);
    b.Release();

    // Class objects live for the run and are not counted.
    ClassRef string("java.lang.String");
    // Asking twice for the class object gives the same handle. As it is shared, releasing it is
    // refused, and it does not show in the live count.
    EXPECT_EQ(string.Object(), string.Object());
    EXPECT_EQ(string.Object().Call<std::string>("getName"), "java.lang.String");
    EXPECT_THROW(string.Object().Release(), InvalidOperation);
    EXPECT_EQ(LiveObjectCount(), 0u);

    // A reset ends every handle.
    ObjectRef kept = ClassRef(kTools).New();
    // The handle was not released, yet after the reset it is dead and a late release throws, so
    // handles must not be carried across a reset.
    ResetBridge();
    EXPECT_FALSE(kept.IsLive());
    EXPECT_THROW(kept.Release(), InvalidOperation);
}

// The receiver of an answer: a scene object with an engine message handler.
struct LoginReceiver : Component {
    // One received message: the frame it came in, whether that was on the main thread, and its
    // text. The defaulted comparison lets a whole list be checked at once.
    struct Got {
        uint64_t frame;
        bool mainThread;
        std::string argument;
        bool operator==(const Got&) const = default;
    };
    std::vector<Got> got;
    LoginReceiver() {
        // The handler captures this, so it relies on the component staying alive and in place
        // while messages can arrive.
        OnMessage("LoginResult", [this](const std::string& s) {
            got.push_back({GetTime().frameCount, log::OnMainThread(), s});
        });
    }
};

// Shows both halves of a scripted class: it records calls with their typed arguments, and its
// answer to the login arrives as an engine message in a later frame, never inside the call.
TEST_F(JavaBridge, AScriptedClassRecordsTypedCallsInOrderAndAnswersLaterByEngineMessage) {
    player.Boot();
    auto* receiver = GameObject::Create("OLAuthSdkPlugin")->AddComponent<LoginReceiver>();
    player.Step(kDt);

    const std::string answer = R"({"resultType":1,"mobileUser":"u","mobilePassword":"p"})";
    auto ol = FakeJavaClass::Install("com.kovalt.olauthsdk.OLAuthSdk");
    // Answers for one method queue up in the order given. IsOLAppSupported is scripted with false,
    // then true, so three calls give false, true, true. LoginOL both answers with nothing and
    // posts a message to the named object.
    ol->On("InitOLAuthSdk", Value())
        .On("IsOLAppInstalled", true)
        .On("IsOLAppSupported", false)
        .On("IsOLAppSupported", true)
        .On("LoginOL", Value())
        .Posts("LoginOL", "OLAuthSdkPlugin", "LoginResult", answer);

    // The code under test, as the companion-app login calls it.
    ClassRef sdk("com.kovalt.olauthsdk.OLAuthSdk");
    sdk.CallStatic("InitOLAuthSdk", 27, "gate.example", "device-1", 2);
    EXPECT_TRUE(sdk.CallStatic<bool>("IsOLAppInstalled"));
    EXPECT_FALSE(sdk.CallStatic<bool>("IsOLAppSupported"));
    EXPECT_TRUE(sdk.CallStatic<bool>("IsOLAppSupported"));  // answers in order; the last repeats
    EXPECT_TRUE(sdk.CallStatic<bool>("IsOLAppSupported"));
    sdk.CallStatic("LoginOL");
    // Taken before the next step, so the answer is expected in exactly frame + 1.
    const uint64_t frame = GetTime().frameCount;
    EXPECT_TRUE(receiver->got.empty()) << "answered inside the call";

    EXPECT_EQ(ol->CallTexts(),
              (std::vector<std::string>{R"(static InitOLAuthSdk(27, "gate.example", "device-1", 2))",
                                        "static IsOLAppInstalled()", "static IsOLAppSupported()",
                                        "static IsOLAppSupported()", "static IsOLAppSupported()",
                                        "static LoginOL()"}));
    auto init = ol->Calls("InitOLAuthSdk").at(0);
    // Compares values together with their kinds: 27 passed as a long would not equal the int
    // listed here.
    EXPECT_EQ(init.args, (std::vector<Value>{27, "gate.example", "device-1", 2}));
    EXPECT_EQ(init.args[0].GetKind(), Kind::Int);  // int, not long: the Java method takes int
    // The script runs on the calling thread, not on one of its own.
    EXPECT_EQ(init.thread, std::this_thread::get_id());

    player.Step(kDt);
    EXPECT_EQ(receiver->got, (std::vector<LoginReceiver::Got>{{frame + 1, true, answer}}));
    // A second step must bring nothing more: one login call posts one message.
    player.Step(kDt);
    EXPECT_EQ(receiver->got.size(), 1u);

    // The bridge's own log holds the same calls.
    auto logged = CallLog("com.kovalt.olauthsdk.OLAuthSdk");
    // One init, one installed check, three supported checks and one login make six. The texts here
    // carry the full class name, while those of the scripted class leave it out.
    ASSERT_EQ(logged.size(), 6u);
    EXPECT_EQ(logged[0].ToString(),
              R"(static com.kovalt.olauthsdk.OLAuthSdk.InitOLAuthSdk(27, "gate.example", "device-1", 2))");
}

// Covers what a script can do wrong as well as right: throw, answer with the wrong kind, or lack
// an entry. The caller sees a Java error in each of these cases, and the call is still recorded.
TEST_F(JavaBridge, AScriptedClassRaisesJavaErrorsAndRefusesWhatItWasNotToldAbout) {
    auto tools = FakeJavaClass::Install(kTools);
    // The script replaces the class declared in SetUp under the same name. Nothing checks an
    // answer when it is scripted, so the text for getVersionCode causes an error only when a
    // caller asks for a long.
    tools->On("hasAsset", true)
        .Throws("copyAssetTo", "java.io.IOException", "disk full")
        .On("getVersionCode", Value("not a number"))
        .On("getDownloadPath", tools->NewObject("java.io.File"));

    ObjectRef jo = ClassRef(kTools).New();  // constructors make objects of the class unless scripted
    EXPECT_TRUE(jo.Call<bool>("hasAsset", "k27.zip"));
    // The full text is the Java class, a colon and the message, while Message() gives the last
    // part alone. The stack names the method that threw.
    Exception e = JavaError([&] { jo.Call<std::string>("copyAssetTo", "k27.zip", "/tmp/x"); });
    EXPECT_STREQ(e.what(), "java.io.IOException: disk full");
    EXPECT_EQ(e.Message(), "disk full");
    EXPECT_THAT(e.StackText(), HasSubstr("\tat com.kovalt.tools.Tools.copyAssetTo"));

    // Not scripted: refused after being recorded.
    EXPECT_EQ(JavaError([&] { jo.Call("addPhoto", "/p.png"); }).JavaClass(), "java.lang.NoSuchMethodError");
    // An answer of the wrong kind is refused like a method of another signature, and an object answered
    // to a caller that cannot take it leaves no handle behind.
    EXPECT_EQ(JavaError([&] { jo.Call<int64_t>("getVersionCode"); }).JavaClass(),
              "java.lang.NoSuchMethodError");
    EXPECT_EQ(JavaError([&] { jo.Call<std::string>("getDownloadPath"); }).JavaClass(),
              "java.lang.NoSuchMethodError");
    // Only the constructed object is counted. The File that could not be delivered as a string
    // must not have left a handle that nobody could release.
    EXPECT_EQ(LiveObjectCount(), 1u);

    // The refused calls are in the list too, in the order they were made, so a test can see what
    // was attempted.
    EXPECT_EQ(
        tools->CallTexts(),
        (std::vector<std::string>{"new ()", R"(hasAsset("k27.zip"))", R"(copyAssetTo("k27.zip", "/tmp/x"))",
                                  R"(addPhoto("/p.png"))", "getVersionCode()", "getDownloadPath()"}));
    // The record keeps the object itself, not a handle, so the host's handle is resolved before
    // comparing.
    EXPECT_EQ(tools->Calls("hasAsset").at(0).self, Resolve(jo));
    jo.Release();

    // Unregistered, the class is gone for new handles.
    Unregister(kTools);
    EXPECT_EQ(JavaError([] { ClassRef{kTools}; }).JavaClass(), "java.lang.ClassNotFoundException");
}

// Plays a permission request through: the host passes a proxy to Java, Java calls it from another
// thread, and the answers become visible on the main thread at the next step.
TEST_F(JavaBridge, AProxyCalledOnAJavaThreadIsHandedToTheMainThreadByItsHandler) {
    player.Boot();
    auto manager = FakeJavaClass::Install("com.kovalt.permission.PermissionManager");
    manager->On("RequestPermission", Value());

    // The host side, as the permission bridge builds it: the handler runs on the Java thread and only posts.
    std::vector<std::pair<std::string, bool>> answers;  // main thread only
    // Written on the Java thread and read by the test after CallOnJavaThread returns, so that call
    // must not return before the handler is done.
    std::thread::id handlerThread;
    ObjectRef proxy = MakeProxy(
        "com.kovalt.permission.ICallBack", [&](std::string_view method, const std::vector<Value>& args) {
            handlerThread = std::this_thread::get_id();
            // The name is copied out of the arguments here, because the posted function runs after
            // the handler has ended and its argument list may be gone.
            std::string name = args.at(0).String();
            bool granted = method == "PermissionGranted";
            // The list is captured by reference but touched only inside the posted function, so it
            // needs no lock. Name and result are captured by value.
            PostToMainThread([&answers, name, granted] { answers.emplace_back(name, granted); });
            return Value();
        });
    ObjectRef jo = ClassRef("com.kovalt.permission.PermissionManager").New();
    jo.CallStatic("RequestPermission", std::vector<std::string>{"android.permission.CAMERA"}, proxy);
    jo.Release();
    // Releasing the host's handle must not end the proxy, as Java may answer long after the
    // request. The calls below reach it through the recorded object.
    proxy.Release();  // the Java side keeps its proxy

    auto calls = manager->Calls();
    // The constructor is recorded as well, so the request is the second entry.
    ASSERT_EQ(calls.size(), 2u);
    // Searching backwards from position 0 finds the text only at the very start, which makes this
    // a prefix test. The handle number after the @ is left open.
    EXPECT_EQ(
        calls[1].ToString().rfind(R"(static RequestPermission({"android.permission.CAMERA"}, Object@)", 0),
        0u);
    // The proxy was the second argument, hence index 1.
    auto javaProxy = calls[1].objects.at(1);
    ASSERT_NE(javaProxy, nullptr);
    EXPECT_EQ(javaProxy->ClassName(), "com.kovalt.permission.ICallBack");

    CallOnJavaThread(javaProxy, "PermissionGranted", {Value("android.permission.CAMERA")});
    CallOnJavaThread(javaProxy, "PermissionDenied", {Value("android.permission.RECORD_AUDIO")});
    EXPECT_NE(handlerThread, std::this_thread::get_id());
    // Both handlers have run by now, but what they posted waits for the player's step. An entry
    // here would mean the list was changed on the Java thread.
    EXPECT_TRUE(answers.empty()) << "the handler ran Lua-side code off the main thread";
    player.Step(kDt);
    // Posted work runs in the order it was posted, and the flag comes from the method name:
    // PermissionGranted gives true, the other false.
    EXPECT_EQ(answers, (std::vector<std::pair<std::string, bool>>{
                           {"android.permission.CAMERA", true}, {"android.permission.RECORD_AUDIO", false}}));

    // The interface decides what a proxy accepts.
    EXPECT_EQ(JavaError([&] { CallOnJavaThread(javaProxy, "PermissionMaybe", {Value("x")}); }).JavaClass(),
              "java.lang.NoSuchMethodError");
    // The name exists, but it is declared with a String and gets an int, so it is refused like a
    // method that does not exist.
    EXPECT_EQ(JavaError([&] { CallOnJavaThread(javaProxy, "PermissionGranted", {Value(1)}); }).JavaClass(),
              "java.lang.NoSuchMethodError");
    EXPECT_EQ(answers.size(), 2u);
}

// An exception travels the other way here, out of a host handler and into the Java code that
// called it. ArgumentError arrives as IllegalArgumentException, with the interface method in its
// stack.
TEST_F(JavaBridge, AnExceptionOfAProxyHandlerReachesTheJavaCaller) {
    ObjectRef proxy = MakeProxy(
        "com.kovalt.wxpay.Callback",
        [](std::string_view, const std::vector<Value>&) -> Value { throw ArgumentError("bad code"); });
    Exception e = JavaError([&] {
        // The arguments match the declared int and String; otherwise the call would be refused
        // before the handler could throw.
        CallOnJavaThread(Resolve(proxy), "payResult", {Value(-2), Value("cancel")});
    });
    EXPECT_STREQ(e.what(), "java.lang.IllegalArgumentException: bad code");
    EXPECT_THAT(e.StackText(), HasSubstr("\tat com.kovalt.wxpay.Callback.payResult"));
    proxy.Release();
}

// Bodies of desktop classes may throw ordinary engine errors, and callers still see Java
// exceptions: IoError becomes IOException, InvalidOperation becomes IllegalStateException, and
// another standard exception becomes RuntimeException. One that is a Java exception already passes
// unchanged.
TEST_F(JavaBridge, FailuresInsideAClassBecomeTheNearestJavaException) {
    auto def = ClassDef::Make("test.Failing");
    def->Static("void io()", [](Invocation&) -> Value { throw IoError("disk full"); })
        .Static("void state()", [](Invocation&) -> Value { throw InvalidOperation("closed"); })
        .Static("void other()", [](Invocation&) -> Value { throw std::runtime_error("boom"); })
        .Static("void java()", [](Invocation&) -> Value {
            // The third argument is a ready-made stack, used below to show that the bridge does
            // not put its own in its place.
            throw Exception("java.lang.SecurityException", "denied",
                            "java.lang.SecurityException: denied\n\tat x.y(z)");
        });
    Register(def);
    ClassRef failing("test.Failing");
    struct Case {
        const char* method;
        const char* what;
    } cases[] = {
        {"io", "java.io.IOException: disk full"},
        {"state", "java.lang.IllegalStateException: closed"},
        {"other", "java.lang.RuntimeException: boom"},
        {"java", "java.lang.SecurityException: denied"},
    };
    for (const auto& c : cases) {
        Exception e = JavaError([&] { failing.CallStatic(c.method); });
        EXPECT_STREQ(e.what(), c.what);
        // The first stack line must come directly after the message, so the line break and tab are
        // part of the expected start.
        EXPECT_THAT(e.StackText(), StartsWith(std::string(c.what) + "\n\tat ")) << c.method;
    }
    // A Java stack that came with the exception is kept as it was.
    EXPECT_EQ(JavaError([&] { failing.CallStatic("java"); }).StackText(),
              "java.lang.SecurityException: denied\n\tat x.y(z)");
}

TEST_F(JavaBridge, TheCallLogKeepsTheLatestCallsOfEveryKind) {
    // Starts from an empty log, so that the exact list below holds only what this test does.
    ClearCallLog();
    ClassRef intent("android.content.Intent");
    std::string action = intent.GetStatic<std::string>("ACTION_VIEW");
    ObjectRef jo = intent.New(action);
    jo.Release();
    std::vector<std::string> texts;
    for (const auto& r : CallLog())
        texts.push_back(r.ToString());
    // Two entries for three operations: reading the field and constructing are recorded, releasing
    // the handle is not.
    EXPECT_EQ(texts,
              (std::vector<std::string>{"field android.content.Intent.ACTION_VIEW",
                                        R"(new android.content.Intent("android.intent.action.VIEW"))"}));

    ClassRef push("com.kovalt.pushserviceforplinth.PushState");
    // The log already holds two entries, so limit + 5 more push out the oldest seven. The field
    // read and the constructor are among them, which is why the front entry is now a push call.
    for (size_t i = 0; i < kCallLogLimit + 5; ++i)
        push.CallStatic<bool>("isNotificationEnable");
    auto log = CallLog();
    EXPECT_EQ(log.size(), kCallLogLimit);
    EXPECT_EQ(log.front().member, "isNotificationEnable");
    ClearCallLog();
    EXPECT_TRUE(CallLog().empty());
}

// Java strings and String arrays held as objects are turned into plain values when a method asks
// for them, so a class body reads them just as if the host had passed its own string or list.
TEST_F(JavaBridge, StringObjectsAndStringArraysPassAsTheirValueKinds) {
    auto def = ClassDef::Make("test.Sink");
    def->Static("String join(String[])",
                [](Invocation& inv) {
                    // Puts a semicolon after each element, the last one too, so the count and the
                    // order can both be read from the result.
                    std::string out;
                    for (const auto& s : inv.Arg(0).StringArray())
                        out += s + ";";
                    return Value(out);
                })
        .Static("int size(String)",
                [](Invocation& inv) { return Value(static_cast<int32_t>(inv.Arg(0).String().size())); });
    Register(def);
    ClassRef sink("test.Sink"), array("java.lang.reflect.Array"), string("java.lang.String");

    // A String array built by reflection, as the billing binding builds its sku lists.
    ObjectRef skus = array.CallStatic<ObjectRef>("newInstance", string, 2);
    for (int32_t i = 0; i < 2; ++i) {
        ObjectRef s = string.New(i == 0 ? "gem_60" : "gem_300");
        array.CallStatic("set", skus, i, s);
        // The array keeps the string itself, so the host's handle can go at once. The join below
        // still reads both texts.
        s.Release();
    }
    EXPECT_EQ(array.CallStatic<int32_t>("getLength", skus), 2);
    EXPECT_EQ(skus.ClassName(), "[Ljava.lang.String;");
    EXPECT_EQ(sink.CallStatic<std::string>("join", skus), "gem_60;gem_300;");
    EXPECT_EQ(sink.CallStatic<std::string>("join", std::vector<std::string>{"a"}), "a;");
    ObjectRef text = string.New("五个字");
    EXPECT_EQ(sink.CallStatic<int32_t>("size", text), 9);  // the UTF-8 bytes of the converted text
    EXPECT_EQ(text.Call<int32_t>("length"), 3);            // Java counts UTF-16 units

    // Errors of the reflection calls, as Java raises them.
    EXPECT_EQ(JavaError([&] { array.CallStatic("set", skus, 2, text); }).JavaClass(),
              "java.lang.ArrayIndexOutOfBoundsException");
    // The first argument is a string, not an array, and is refused whatever the index.
    EXPECT_EQ(JavaError([&] { array.CallStatic("set", text, 0, text); }).JavaClass(),
              "java.lang.IllegalArgumentException");
    EXPECT_EQ(JavaError([&] { array.CallStatic<ObjectRef>("newInstance", string, -1); }).JavaClass(),
              "java.lang.NegativeArraySizeException");
    // Its single element is never set and stays null. A list of strings cannot hold that, so
    // converting it for join fails.
    ObjectRef holes = array.CallStatic<ObjectRef>("newInstance", string, 1);
    EXPECT_EQ(JavaError([&] { sink.CallStatic<std::string>("join", holes); }).JavaClass(),
              "java.lang.NullPointerException");
    // An array of another element type is not taken for a String array, so join has no matching
    // signature and the body does not run.
    ObjectRef objects = array.CallStatic<ObjectRef>("newInstance", ClassRef(kTools), 1);
    EXPECT_EQ(JavaError([&] { sink.CallStatic<std::string>("join", objects); }).JavaClass(),
              "java.lang.NoSuchMethodError");
    for (ObjectRef r : {skus, text, holes, objects})
        r.Release();
    // The class handles for Sink, Array and String are not released above, and they do not count.
    EXPECT_EQ(LiveObjectCount(), 0u);
}

TEST_F(JavaBridge, ClassDeclarationsThatDoNotParseAreRefused) {
    auto def = ClassDef::Make("test.Bad");
    // Each text breaks one rule: no name, no result type, two names, void as a parameter, a
    // trailing comma, brackets inside a type, a missing closing bracket.
    for (const char* d : {"boolean", "hasAsset(String)", "boolean has Asset(String)", "boolean x(void)",
                          "boolean x(String,)", "boolean x(Str[]ng)", "boolean x(String"})
        EXPECT_THROW(def->Static(d), ArgumentError) << d;
    // A constructor is declared by its parameter list alone, so a name before the bracket is
    // refused.
    EXPECT_THROW(def->Constructor("Tools()"), ArgumentError);
    // Parameter names are allowed, and the definition still accepts a good declaration after the
    // refused ones.
    EXPECT_NO_THROW(def->Static("void x(String name, int count)"));
}

}  // namespace
