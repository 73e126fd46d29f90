// Login through the companion app: the Java calls on Android, the answers as the callback receives them
// (one per login, never a success without credentials), what the log shows, the other platforms, and the
// facade from Lua.
#include "accounts/olauthsdk/OLAuthSDK.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "accounts/lua/AccountsLua.h"
#include "accounts/olauthsdk/OLAuthGameObjectBridge.h"
#include "engine/Errors.h"
#include "engine/Player.h"
#include "engine/device/Device.h"
#include "lua/Lua.h"
#include "testkit/FakeJava.h"
#include "testkit/framework/PubInterfaceFixture.h"

namespace {

using namespace KVPublic::OlAuthSdk;
using Strings = std::vector<std::string>;
using Text = std::optional<std::string>;

// The fake class is installed under this name, so it has to equal the Java class name the C++ side
// calls.
constexpr const char* kClass = "com.kovalt.olauthsdk.OLAuthSdk";

// One run of the login callback. The optional texts keep null apart from empty, and the defaulted
// comparison lets a whole vector be checked at once, so a missing or second run fails a test just
// as a wrong value does.
struct Got {
    int32_t type;
    Text user;
    Text password;
    bool operator==(const Got&) const = default;
};

// The SDK under test keeps static state, so each test starts and ends with a reset. NetTest
// supplies the `player` and `log` that the tests use.
class OLAuthSDKTest : public nettest::NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        OLAuthSDK::ResetForTest();
        sdk = testkit::FakeJavaClass::Install(kClass);
        sdk->On("InitOLAuthSdk", engine::java::Value()).On("LoginOL", engine::java::Value());
        // Both queries answer true here, so a false seen by a test must come from the C++ side and
        // not from the fake.
        sdk->On("IsOLAppInstalled", true).On("IsOLAppSupported", true);
    }
    void TearDown() override {
        OLAuthSDK::ResetForTest();
        NetTest::TearDown();
    }
    // Taiwan reaches Java as 2. The package name is not among the arguments of the Java call.
    void Init() { OLAuthSDK::Init(27, "G01", "device-1", "com.example.match3", OLAPP_CHANNEL::Taiwan); }
    // The callback holds the fixture's `this` and appends, so it must not run after the test has
    // ended.
    AsyncLoginResultHandler Recorder() {
        return [this](int32_t type, Text user, Text password) { got.push_back({type, user, password}); };
    }
    // The app answers `json` to every LoginOL from now on.
    void Answers(const std::string& json) { sdk->Posts("LoginOL", "OLAuthSdkPlugin", "LoginResult", json); }
    // The app's answer, as the engine delivers it at the next frame.
    static void Post(const std::string& json) {
        // This only queues the message; the callback cannot have run until Frames() steps the
        // player.
        engine::PostEngineMessage("OLAuthSdkPlugin", "LoginResult", json);
    }
    void Frames(int n = 2) {
        for (int i = 0; i < n; ++i)
            player.Step(1.0 / 64);
    }

    // Members are built before SetUp runs, so the bridge is in place when the fake class is
    // installed. It is declared before `sdk` and is therefore destroyed after it.
    testkit::JavaBridgeScope bridge;
    std::shared_ptr<testkit::FakeJavaClass> sdk;
    std::vector<Got> got;
};

TEST_F(OLAuthSDKTest, NothingButInitBeforeInit) {
    // The unary plus turns each lambda into a plain function pointer; without it the list would
    // hold three different types and `auto` could not be deduced.
    for (auto call : {+[] { OLAuthSDK::BeginLoginOL({}); }, +[] { (void)OLAuthSDK::IsOLAppInstalled(); },
                      +[] { (void)OLAuthSDK::IsOLAppSupported(); }}) {
        // Caught by hand because the text of the exception is checked too, not just its type.
        try {
            call();
            ADD_FAILURE() << "no exception";
        } catch (const engine::InvalidOperation& e) {
            EXPECT_EQ(std::string(e.what()), OLAuthSDK::kNotInitialised);
        }
    }
    // LogDebugInfo is the exception: it works before Init and gives an empty text. The check after
    // it shows that the refused calls stopped before reaching Java.
    EXPECT_EQ(OLAuthSDK::LogDebugInfo(), "");
    EXPECT_TRUE(sdk->Calls().empty());
    Init();
    EXPECT_TRUE(OLAuthSDK::IsOLAppInstalled());
    EXPECT_TRUE(OLAuthSDK::IsOLAppSupported());
    // The list is exact: Init makes one Java call and each query makes one of its own, in the
    // order called.
    EXPECT_EQ(sdk->CallTexts(), (Strings{R"(static InitOLAuthSdk(27, "G01", "device-1", 2))",
                                         "static IsOLAppInstalled()", "static IsOLAppSupported()"}));
}

TEST_F(OLAuthSDKTest, AnswersReachTheCallbackAsTheyShould) {
    // An empty `want` means that the callback must not run at all.
    struct Case {
        const char* answer;
        std::optional<Got> want;
    };
    // Type 0 is passed on only with a non-empty user and password; otherwise it becomes -1, while
    // the texts arrive as they came, null or empty. A missing type also becomes -1, and another
    // number such as 7 passes unchanged. Text that is not a JSON object, or a type of the wrong
    // kind such as true, gives no callback.
    const Case cases[] = {
        {R"({"resultType":0,"mobileUser":"u1@mobile","mobilePassword":"p1"})", Got{0, "u1@mobile", "p1"}},
        {R"({"resultType":-1,"mobileUser":"","mobilePassword":null})", Got{-1, "", std::nullopt}},
        {R"({"mobileUser":"u1@mobile","mobilePassword":"p1"})", Got{-1, "u1@mobile", "p1"}},  // no resultType
        {"{}", Got{-1, std::nullopt, std::nullopt}},
        {R"({"resultType":0,"mobileUser":"u1@mobile"})", Got{-1, "u1@mobile", std::nullopt}},
        {R"({"resultType":0,"mobileUser":"","mobilePassword":"p1"})", Got{-1, "", "p1"}},
        {R"({"resultType":7,"mobileUser":"u","mobilePassword":"p"})", Got{7, "u", "p"}},
        {"not json", std::nullopt},
        {R"({"resultType":"0","mobileUser":"u","mobilePassword":"p"})",
         Got{0, "u", "p"}},  // the mapper's decimal text
        {R"({"resultType":true,"mobileUser":"u","mobilePassword":"p"})", std::nullopt},
        {"[1]", std::nullopt},
    };
    Init();
    for (const Case& c : cases) {
        // The rows share one initialised SDK. A row without a callback must not block the next
        // login, as the row after "not json" shows.
        got.clear();
        OLAuthSDK::BeginLoginOL(Recorder());
        Post(c.answer);
        Frames();
        if (c.want)
            EXPECT_EQ(got, std::vector<Got>{*c.want}) << c.answer;
        else
            EXPECT_TRUE(got.empty()) << c.answer;
    }
}

TEST_F(OLAuthSDKTest, OneAnswerPerLogin) {
    Init();
    // An answer before any login calls nothing.
    OLAuthGameObjectBridge::Instance().LoginResult(
        R"({"resultType":0,"mobileUser":"u","mobilePassword":"p"})");
    // Stays empty if the second BeginLoginOL really drops the first callback.
    std::vector<Got> first;
    OLAuthSDK::BeginLoginOL([&](int32_t t, Text u, Text p) { first.push_back({t, u, p}); });
    OLAuthSDK::BeginLoginOL(Recorder());  // replaces the waiting one
    // Both answers are queued before a frame runs. The first uses up the waiting callback, so u2
    // finds none and `got` holds u1 alone.
    Post(R"({"resultType":0,"mobileUser":"u1@mobile","mobilePassword":"p1"})");
    Post(R"({"resultType":0,"mobileUser":"u2@mobile","mobilePassword":"p2"})");  // a repeated answer
    Frames();
    EXPECT_TRUE(first.empty());
    EXPECT_EQ(got, (std::vector<Got>{{0, "u1@mobile", "p1"}}));
    // Replacing the callback does not hold back the request: both logins still reach Java.
    EXPECT_EQ(sdk->Calls("LoginOL").size(), 2u);
}

TEST_F(OLAuthSDKTest, TheLogNeverShowsThePassword) {
    Init();
    Answers(R"({"resultType":0,"mobileUser":"u1@mobile","mobilePassword":"secret-pw"})");
    OLAuthSDK::BeginLoginOL(Recorder());
    Frames();
    // Makes sure the answer was handled; otherwise the password could be absent from the log
    // merely because nothing had been logged.
    ASSERT_EQ(got.size(), 1u);
    EXPECT_FALSE(log.Contains("secret-pw"));
    // The answer is logged twice, under two tags, and both texts must be masked. The mask has six
    // asterisks whatever the length, here for nine characters.
    EXPECT_TRUE(log.Contains(
        R"(OLAuthSdkPlugin{"resultType":0,"mobileUser":"u1@mobile","mobilePassword":"******"})"));
    EXPECT_TRUE(log.Contains(
        R"(OLAuthInterface{"resultType":0,"mobileUser":"u1@mobile","mobilePassword":"******"})"));
    // Broken JSON has no field that could be masked, so only its size is logged: 1 for the brace,
    // 16 for the quoted key, 1 for the colon and 11 for the quoted value make 29 bytes.
    OLAuthGameObjectBridge::Instance().LoginResult(R"({"mobilePassword":"secret-pw")");  // cut short
    EXPECT_FALSE(log.Contains("secret-pw"));
    EXPECT_TRUE(log.Contains("OLAuthSdkPlugin<29 bytes>"));
}

TEST_F(OLAuthSDKTest, OtherPlatformsAnswerFalseAndNeverCallBack) {
    // Set before Init, so that Init too is seen to make no Java call.
    engine::Device().platform = engine::PlatformKind::LinuxPlayer;
    // The fake stands ready to answer, so an empty `got` shows that LoginOL was never asked.
    Answers(R"({"resultType":0,"mobileUser":"u","mobilePassword":"p"})");
    Init();
    EXPECT_FALSE(OLAuthSDK::IsOLAppInstalled());
    EXPECT_FALSE(OLAuthSDK::IsOLAppSupported());
    OLAuthSDK::BeginLoginOL(Recorder());
    Frames();
    EXPECT_TRUE(got.empty());
    EXPECT_TRUE(sdk->Calls().empty());
}

TEST_F(OLAuthSDKTest, TheScriptsUseTheFacade) {
    Answers(R"({"resultType":0,"mobileUser":"u1@mobile","mobilePassword":"p1"})");
    lua::State state;
    BindAccounts(state);
    // The pcall has to come before Init, as it checks that the error reaches Lua with a text that
    // mentions Init.
    state.DoString(R"(
        local A = KVPublic.OlAuthSdk
        local ok, err = pcall(A.OLAuthSDK.IsOLAppInstalled)
        assert(not ok and err:find("Init"), tostring(err))
        assert(A.OLAPP_CHANNEL.Mainland == 1 and A.OLAPP_CHANNEL.Taiwan == 2)
        A.OLAuthSDK.Init(27, "G01", "device-1", "com.example.match3", A.OLAPP_CHANNEL.Mainland)
        assert(A.OLAuthSDK.IsOLAppSupported() == true)
        assert(A.OLAuthSDK.LogDebugInfo() == "")
        A.OLAuthSDK.BeginLoginOL(function(t, user, pwd) Result = {t, user, pwd} end)
    )");
    // The Lua callback runs during these frames and stores its arguments in the global `Result`,
    // which outlives the first chunk and can be read by the second.
    Frames();
    state.DoString(R"(assert(Result[1] == 0 and Result[2] == "u1@mobile" and Result[3] == "p1"))");
    // The Lua constant Mainland arrives in Java as the last argument, 1.
    EXPECT_EQ(sdk->Calls("InitOLAuthSdk").at(0).ToString(),
              R"(static InitOLAuthSdk(27, "G01", "device-1", 1))");
}

}  // namespace
