// The crash-report bridge: the request map, the three requests as the proxy receives them, and the engine-log
// listener with its sound forms (attached once, failures dropped and counted inside the listener, no
// recursion, main thread only, shipped secrets masked).
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/Bytes.h"
#include "engine/Errors.h"
#include "engine/Log.h"
#include "engine/Player.h"
#include "engine/io/Files.h"
#include "engine/java/Bridge.h"
#include "engine/java/Implementation.h"
#include "engine/text/Json.h"
#include "engine/text/Text.h"
#include "framework/FrameworkInstall.h"
#include "framework/Secrets.h"
#include "framework/log/BuglyMgr.h"
#include "framework/sdk/bugly/DicJs.h"
#include "framework/sdk/bugly/KvBugly.h"
#include "lua/Binders.h"
#include "lua/Lua.h"
#include "testkit/FakeJava.h"
#include "testkit/framework/FrameworkFixture.h"

namespace {

using engine::java::Value;
using engine::log::Type;
using KVPublic::DicJs;
using KVPublic::KvBugly;
using VAvivozozo::BuglyMgr;

constexpr const char* kProxy = "com.kovalt.buglysdk.BuglySDKProxy";

// ---- the request map --------------------------------------------------------------------------------------

TEST(DicJs, MembersKeepTheirOrderAndNoneIsNull) {
    DicJs d;
    EXPECT_EQ(d.GetJson(), "{}");
    d.Add("z", "1");
    d.Add("a", std::nullopt);
    d.Add("m", "");
    EXPECT_EQ(d.GetJson(), R"({"z":"1","a":null,"m":""})");
    EXPECT_THROW(d.Add("a", "again"), engine::ArgumentError);
    EXPECT_EQ(d.GetJson(), R"({"z":"1","a":null,"m":""})");  // the failed Add changed nothing
    d.Clear();
    d.Add("a", "again");
    EXPECT_EQ(d.GetJson(), R"({"a":"again"})");
}

TEST(DicJs, TextsAreEscapedOnlyWhereJsonRequires) {
    struct Case {
        std::string value;
        std::string json;
    };
    const std::vector<Case> cases = {
        {"plain", R"("plain")"},
        {"a\"b\\c", R"("a\"b\\c")"},
        {"https://e.example/a", R"("https://e.example/a")"},  // "/" stays
        {"E\nS\t\r", R"("E\nS\t\r")"},
        {std::string("\x01\x1f", 2), R"("\u0001\u001f")"},
        {std::string("a\0b", 3), R"("a\u0000b")"},
        {"错误 ✓ \xF0\x9F\x8E\xAE", "\"错误 ✓ \xF0\x9F\x8E\xAE\""},  // UTF-8 as it is
        {"bad \xFF byte", "\"bad \xEF\xBF\xBD byte\""},  // ill-formed: U+FFFD, never a lost report
        {"cut \xE4\xB8", "\"cut \xEF\xBF\xBD\""},
    };
    for (const auto& c : cases) {
        DicJs d;
        d.Add("k", c.value);
        EXPECT_EQ(d.GetJson(), "{\"k\":" + c.json + "}") << c.value;
        EXPECT_EQ(engine::json::Parse(d.GetJson())["k"], engine::text::ToValidUtf8(engine::AsBytes(c.value)));
    }
}

// ---- fixtures ---------------------------------------------------------------------------------------------

// A device root, the shipped secrets, a clean bridge with a scripted proxy that takes every call, and the
// versions of the note's example (patch 12, application 1.2.3).
class Bugly : public fwtest::FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        engine::files::CreateFolder(engine::Device().persistentDataPath);
        BuglyMgr::ResetForTest();
        BuglyMgr::SetVersionSource([] { return BuglyMgr::Versions{12, "1.2.3"}; });
        proxy = FreshProxy();
        proxy->On("uploadError", Value());
    }
    void TearDown() override {
        BuglyMgr::ResetForTest();
        BuglyMgr::SetVersionSource(nullptr);
        FrameworkTest::TearDown();
    }

    // A new scripted proxy answering "init" and "updateAccount"; "uploadError" is left to the test.
    static std::shared_ptr<testkit::FakeJavaClass> FreshProxy() {
        auto p = testkit::FakeJavaClass::Install(kProxy);
        p->On("init", Value()).On("updateAccount", Value());
        return p;
    }
    // The JSON texts the proxy received by one member, in order (the last argument of each call).
    std::vector<std::string> Sent(std::string_view member) const {
        std::vector<std::string> out;
        for (const auto& c : proxy->Calls(member))
            out.push_back(c.args.back().String());
        return out;
    }
    void InitAsScripts() { BuglyMgr::Init("1", "https://e.example", "https://c.example", "7"); }

    engine::log::Capture log;
    engine::Player player;
    testkit::JavaBridgeScope bridge;
    std::shared_ptr<testkit::FakeJavaClass> proxy;
};

// ---- the three requests -----------------------------------------------------------------------------------

TEST_F(Bugly, InitSendsTheMembersInTheirOrderWithTheActivityAndReleasesIt) {
    const size_t live = engine::java::LiveObjectCount();
    InitAsScripts();
    auto calls = proxy->Calls("init");
    ASSERT_EQ(calls.size(), 1u);
    // The scripts' argument order (LogType, BuglyErrorHost, CrashHost_n, ServerId) is not the JSON's.
    EXPECT_EQ(
        calls[0].args.at(1).String(),
        R"({"log_type":"1","bugly_crash_host":"https://c.example","bugly_error_host":"https://e.example",)"
        R"("server":"7","script_version":"12","engine_version":"1.2.3","inside":"1"})");
    ASSERT_NE(calls[0].objects.at(0), nullptr);
    EXPECT_EQ(calls[0].objects[0]->ClassName(), "org.gamehost.player.PlayerActivity");
    EXPECT_EQ(engine::java::LiveObjectCount(), live);  // the activity's handle was released
    EXPECT_EQ(log.Messages(Type::Plain), (std::vector<std::string>{"初始化Bugly完成"}));
    EXPECT_TRUE(BuglyMgr::Listening());
}

TEST_F(Bugly, InitSendsEveryMemberWhateverItsValue) {
    BuglyMgr::Init("", std::nullopt, "c", "");
    KvBugly::Init("t", "e", "c", "s", std::nullopt, "v", false);
    EXPECT_EQ(
        Sent("init"),
        (std::vector<std::string>{
            R"({"log_type":"","bugly_crash_host":"c","bugly_error_host":null,"server":"","script_version":"12","engine_version":"1.2.3","inside":"1"})",
            R"({"log_type":"t","bugly_crash_host":"c","bugly_error_host":"e","server":"s","script_version":null,"engine_version":"v","inside":"0"})"}));
}

TEST_F(Bugly, UpdateInfoSendsOnlyTheIdentifiersThatAreNotEmpty) {
    struct Case {
        std::optional<std::string> acct, playerID;
        const char* json;
    };
    const std::vector<Case> cases = {
        {"", "", "{}"},
        {std::nullopt, std::nullopt, "{}"},
        {"a", "", R"({"uid":"a"})"},
        {"", "r", R"({"role_id":"r"})"},
        {"a", "r", R"({"uid":"a","role_id":"r"})"},
    };
    std::vector<std::string> expected;
    for (const auto& c : cases) {
        BuglyMgr::UpdateInfo(c.acct, c.playerID);
        expected.push_back(c.json);
    }
    EXPECT_EQ(Sent("updateAccount"), expected);
}

TEST_F(Bugly, SendToBuglyUploadsTheCodeAndTheTextUnchanged) {
    BuglyMgr::SendToBugly(42, "lua: boom\nstack");
    BuglyMgr::SendToBugly(-7, "");
    BuglyMgr::SendToBugly(0, std::nullopt);
    EXPECT_EQ(Sent("uploadError"),
              (std::vector<std::string>{R"({"error_name":"42","stack_content":"lua: boom\nstack"})",
                                        R"({"error_name":"-7","stack_content":""})",
                                        R"({"error_name":"0","stack_content":null})"}));
}

TEST_F(Bugly, AMissingProxyClassOrMethodReachesTheCaller) {
    engine::java::Unregister(kProxy);
    try {
        InitAsScripts();
        ADD_FAILURE() << "no exception";
    } catch (const engine::java::Exception& e) {
        EXPECT_EQ(e.JavaClass(), "java.lang.ClassNotFoundException");
    }
    EXPECT_FALSE(BuglyMgr::Listening());  // a failed Init attaches nothing and reports no success
    EXPECT_EQ(log.Messages(Type::Plain), std::vector<std::string>{});

    // A class without the method: the call fails; the class handle is made again once the class is there.
    auto bare = testkit::FakeJavaClass::Install(kProxy);
    try {
        BuglyMgr::SendToBugly(1, "x");
        ADD_FAILURE() << "no exception";
    } catch (const engine::java::Exception& e) {
        EXPECT_EQ(e.JavaClass(), "java.lang.NoSuchMethodError");
    }
    const size_t live = engine::java::LiveObjectCount();
    bare->Throws("init", "java.lang.IllegalStateException", "no context");
    EXPECT_THROW(InitAsScripts(), engine::java::Exception);
    EXPECT_EQ(engine::java::LiveObjectCount(), live);  // the activity is released on failure too
}

TEST_F(Bugly, InitNeedsTheVersionSource) {
    BuglyMgr::SetVersionSource(nullptr);
    EXPECT_THROW(InitAsScripts(), engine::NotImplemented);
    EXPECT_TRUE(proxy->Calls().empty());
    EXPECT_FALSE(BuglyMgr::Listening());
}

// ---- the engine-log listener ------------------------------------------------------------------------------

TEST_F(Bugly, OnlyEngineErrorsAreUploadedAndOnlyAfterInit) {
    engine::log::Error("before");
    EXPECT_TRUE(Sent("uploadError").empty());
    InitAsScripts();
    engine::log::Write(Type::Error, "E", "S");
    engine::log::Write(Type::Error, "E", "");
    engine::log::Write(Type::Assert, "assert", "S");
    engine::log::Write(Type::Exception, "exception", "S");
    engine::log::Write(Type::Warning, "warning", "S");
    engine::log::Write(Type::Plain, "plain", "S");
    EXPECT_EQ(Sent("uploadError"), (std::vector<std::string>{R"({"error_name":"1","stack_content":"E\nS"})",
                                                             R"({"error_name":"1","stack_content":"E\n"})"}));
}

// The sound form of a second Init: "init" goes out again, the listener stays attached once.
TEST_F(Bugly, ASecondInitSendsInitAgainButUploadsEachErrorOnce) {
    InitAsScripts();
    InitAsScripts();
    BuglyMgr::Init("2", "e", "c", "8");
    engine::log::Error("once");
    EXPECT_EQ(Sent("init").size(), 3u);
    EXPECT_EQ(Sent("uploadError"),
              (std::vector<std::string>{R"({"error_name":"1","stack_content":"once\n"})"}));
}

TEST_F(Bugly, AFailingUploadInsideTheListenerIsDroppedAndCountedAndLosesNothing) {
    InitAsScripts();
    // Stands for the file logger: a listener attached after the bridge.
    std::vector<std::string> fileLog;
    engine::log::Token later =
        engine::log::Subscribe([&](const std::string& m, const std::string&, Type) { fileLog.push_back(m); });
    proxy = FreshProxy();
    proxy->Throws("uploadError", "java.lang.RuntimeException", "service down").On("uploadError", Value());

    EXPECT_NO_THROW(engine::log::Error("first"));   // the failure stays inside the listener
    EXPECT_NO_THROW(engine::log::Error("second"));  // the service is back
    engine::log::Unsubscribe(later);

    EXPECT_EQ(Sent("uploadError"),
              (std::vector<std::string>{R"({"error_name":"1","stack_content":"first\n"})",
                                        R"({"error_name":"1","stack_content":"second\n"})"}));
    EXPECT_EQ(BuglyMgr::DroppedReports(), 1u);
    // The warning is written from inside the bridge's listener, which runs before the later one.
    EXPECT_EQ(fileLog, (std::vector<std::string>{"a crash report was dropped (java.lang.RuntimeException: "
                                                 "service down); later ones are only counted",
                                                 "first", "second"}));
    EXPECT_EQ(log.Messages(Type::Error),
              (std::vector<std::string>{"first", "second"}));  // nothing added at error

    // Later failures are counted without another line.
    proxy->Throws("uploadError", "java.lang.RuntimeException", "down again");
    engine::log::Error("third");
    engine::log::Error("fourth");
    EXPECT_EQ(BuglyMgr::DroppedReports(), 3u);
    EXPECT_EQ(log.Count(Type::Warning), 1u);
}

TEST_F(Bugly, AnErrorLineWrittenByTheProxyDoesNotComeBackToTheListener) {
    InitAsScripts();
    proxy = FreshProxy();
    proxy->On("uploadError", [](engine::java::Invocation&) -> Value {
        engine::log::Error("the proxy complains");
        engine::java::ThrowJava("java.lang.RuntimeException", "and fails");
    });
    engine::log::Error("outer");
    EXPECT_EQ(Sent("uploadError"),
              (std::vector<std::string>{R"({"error_name":"1","stack_content":"outer\n"})"}));
    EXPECT_EQ(BuglyMgr::DroppedReports(), 2u);  // the nested line, then the failed upload
    EXPECT_EQ(log.Messages(Type::Error), (std::vector<std::string>{"outer", "the proxy complains"}));
    EXPECT_EQ(log.Count(Type::Warning), 1u);

    // A proxy that writes an error line and succeeds: the outer report leaves, the nested line does not.
    proxy->On("uploadError", [](engine::java::Invocation&) {
        engine::log::Error("noted");
        return Value();
    });
    engine::log::Error("again");
    EXPECT_EQ(Sent("uploadError").size(), 2u);
    EXPECT_EQ(BuglyMgr::DroppedReports(), 3u);
}

TEST_F(Bugly, AnErrorWrittenOffTheMainThreadIsUploadedOnTheMainThreadAtTheNextFrame) {
    player.Boot();
    InitAsScripts();
    std::thread([] { engine::log::Error("from a worker"); }).join();
    EXPECT_TRUE(Sent("uploadError").empty());
    player.Step(1.0 / 64);
    auto calls = proxy->Calls("uploadError");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].args.at(0).String(), R"({"error_name":"1","stack_content":"from a worker\n"})");
    EXPECT_EQ(calls[0].thread, std::this_thread::get_id());
}

TEST_F(Bugly, ShippedSecretsNeverLeaveInAReport) {
    const std::string key = VAvivozozo::Secrets::Get(VAvivozozo::Secrets::kLuaBundleKey);
    VAvivozozo::Secrets::Set("TestToken", "tok-1234567890");
    VAvivozozo::Secrets::Set("Short", "abc");  // too short to tell from ordinary text
    InitAsScripts();
    engine::log::Write(Type::Error, "decrypt failed with " + key,
                       "at tok-1234567890 and tok-1234567890; abc");
    BuglyMgr::SendToBugly(3, "key=" + key);
    EXPECT_EQ(Sent("uploadError"),
              (std::vector<std::string>{
                  R"({"error_name":"1","stack_content":"decrypt failed with ***\nat *** and ***; abc"})",
                  R"({"error_name":"3","stack_content":"key=***"})"}));
}

// ---- with the desktop class and the boot side's hooks -----------------------------------------------------

TEST_F(Bugly, WithTheDesktopProxyReportsLandInTheCrashReportFile) {
    engine::java::ResetBridge();  // the desktop classes again
    InitAsScripts();
    BuglyMgr::UpdateInfo("acct-9", "");
    engine::log::Write(Type::Error, "nil value \"x\"", "Main.lua:3");
    std::vector<engine::Json> lines;
    for (const auto& l :
         engine::files::ReadAllLines(engine::Device().persistentDataPath + "/crashreports/reports.jsonl"))
        lines.push_back(engine::json::Parse(l));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["method"], "init");
    EXPECT_EQ(lines[0]["payload"]["engine_version"], "1.2.3");
    EXPECT_EQ(lines[1]["payload"], engine::json::Parse(R"({"uid":"acct-9"})"));
    EXPECT_EQ(lines[2]["method"], "uploadError");
    EXPECT_EQ(lines[2]["payload"]["stack_content"], "nil value \"x\"\nMain.lua:3");
}

TEST_F(Bugly, InstallFrameworkRegistersTheLuaBindingEntry) {
    VAvivozozo::InstallFramework();
    auto names = lua::BinderNames();
    EXPECT_NE(std::find(names.begin(), names.end(), "bugly"), names.end());
    lua::ScriptReader reader;
    lua::State state(reader);
    lua::RunBinders(state);
    state.DoString(R"(assert(type(VAvivozozo.BuglyMgr.Init) == "function"))");
}

}  // namespace
