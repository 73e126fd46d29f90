// Push and local notifications over scripted Java classes: the enabled test in front of every call, the tag
// counter in the settings store, the switch change that resets it on the next focus, the payloads of the
// plugin's messages, and the Lua face.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "engine/Errors.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/device/Clock.h"
#include "engine/io/Settings.h"
#include "lua/EngineLua.h"
#include "lua/Lua.h"
#include "services/PushService.h"
#include "services/lua/ServicesLua.h"
#include "testkit/FakeJava.h"
#include "testkit/framework/PubInterfaceFixture.h"

using engine::java::Value;
using KVPublic::PushService::CommonMessage;
using KVPublic::PushService::LocalMessage;
using KVPublic::PushService::PushParam;
using KVPublic::PushService::PushService;
using KVPublic::PushService::PushServiceAndroid;
using testkit::FakeJavaClass;
using namespace std::chrono_literals;

namespace {

// Settings key of the last tag handed out. Tests seed and read it directly to watch the counter:
// with 41 stored, the next notification gets 42.
constexpr const char* kTagKey = "LocalNotificationLastTag";

// Fixture that puts three scripted Java classes behind the service. The enabled switch and the
// saved tags are plain members read at call time, so a test can change either between two calls
// without installing a class again.
class Push : public nettest::NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        // The store has to be open before a test seeds the tag or the service counts on from it.
        engine::settings::Open(engine::Device().persistentDataPath);
        PushServiceAndroid::ResetForTest();
        state = FakeJavaClass::Install(PushServiceAndroid::kPushState);
        // The lambda captures the fixture, not the current value, so setting enabled to false
        // later acts like the user flipping the system switch.
        state->On("isNotificationEnable", [this](engine::java::Invocation&) { return Value(enabled); })
            .On("SetNotification", Value())
            .On("SetNotificationByDialog", Value());
        manager = FakeJavaClass::Install(PushServiceAndroid::kPushServiceManager);
        manager->On("Init", Value()).On("GetVersion", Value("3.1"));
        local = FakeJavaClass::Install(PushServiceAndroid::kNotificationManager);
        for (const char* m :
             {"Init", "SetMainPlinthActivityName", "addLocalNotification", "removeLocalNotification",
              "removeAllLocalNotifications", "onResume", "onPause", "onDestroy"})
            local->On(m, Value());
        // Scripted apart from the loop above because it returns text, and that text may change
        // from case to case within one test.
        local->On("loadAllSavedTags", [this](engine::java::Invocation&) { return savedTags; });
    }
    void TearDown() override {
        // The service goes first, while the settings store and the base fixture are still up; the
        // rest is undone in the reverse order of SetUp.
        PushService::DestroyInstance();
        PushServiceAndroid::ResetForTest();
        engine::settings::Close();
        NetTest::TearDown();
    }
    // Asks for the instance each time instead of caching it, so no test holds a reference to a
    // destroyed service.
    PushService& Service() { return *PushService::Instance(); }
    // The local manager's calls, without the enabled tests.
    std::vector<std::string> LocalCalls() {
        // Copies the texts and then clears the record, so each result covers only the calls since
        // the previous one. A bare LocalCalls() therefore discards what came before.
        std::vector<std::string> out = local->CallTexts();
        local->ClearCalls();
        return out;
    }

    bool enabled = true;
    Value savedTags = Value("");
    // As a member it exists before SetUp installs the fake classes and outlives TearDown. It is
    // declared ahead of the class pointers, so those are released first.
    testkit::JavaBridgeScope bridge;
    std::shared_ptr<FakeJavaClass> state, manager, local;
};

TEST_F(Push, TagsCountOnFromTheStoredOneAndAreStoredBeforeJavaIsCalled) {
    engine::settings::SetInt(kTagKey, 41);
    // The handler runs inside the Java call, so comparing the store with argument 6, the tag,
    // proves the order. Were the tag saved afterwards, the first call would find 41 in the store
    // but 42 in the argument.
    local->On("addLocalNotification", [](engine::java::Invocation& inv) {
        EXPECT_EQ(engine::settings::GetInt(kTagKey), inv.Arg(6).Int());
        return Value();
    });
    EXPECT_EQ(Service().RegisterLocalNotification("Hi", "Body", 60, true), 42);
    // A negative delay is refused before the counter moves, which is why the next call gets 43 and
    // not 44.
    EXPECT_EQ(Service().RegisterLocalNotification("Hi", "Body", -5, true), -1);  // no tag used
    EXPECT_EQ(Service().RegisterLocalNotification(std::nullopt, std::nullopt, 0, false), 43);
    // The set-up calls are made once, ahead of the first notification. Absent texts go to Java as
    // null, not as empty strings, and the refused call leaves no trace.
    EXPECT_EQ(LocalCalls(), (std::vector<std::string>{
                                "static Init()", "static SetMainPlinthActivityName(\"\")",
                                "static addLocalNotification(60, 0, \"Hi\", \"Body\", true, \"\", 42)",
                                "static addLocalNotification(0, 0, null, null, false, \"\", 43)"}));
    EXPECT_EQ(engine::settings::GetInt(kTagKey), 43);
}

TEST_F(Push, DateFormsCountWholeSecondsFromNowAndRefuseWhatTheIntCannotHold) {
    // The clock stands a quarter second past a whole second, so that truncation shows in the
    // results.
    engine::clock::SetForTest(std::chrono::system_clock::time_point(std::chrono::seconds(1'700'000'000)) +
                              250ms);
    // The offset counts from the whole second, not from the faked now, so the delay is offset +
    // ms/1000 - 0.25 seconds: at(90, 900) gives 90.65.
    auto at = [](int64_t offset, int ms) {
        engine::clock::LocalTime t = engine::clock::ToLocal(1'700'000'000 + offset);
        t.millisecond = ms;
        return t;
    };
    struct Case {
        engine::clock::LocalTime when;
        int32_t result;
        const char* seconds;  // passed to Java, "" when not called
    };
    // The cases share one counter and depend on their order: the three accepted ones take tags 1,
    // 2 and 3. -0.25 s truncates to 0 and passes, while -2.25 s stays negative and is refused. The
    // last is 2147483648.25 s, whose whole part is one more than a 32-bit int can hold.
    const Case cases[] = {
        {at(90, 900), 1, "90"},               // 90.65 s: truncated
        {at(0, 250), 2, "0"},                 // this very moment
        {at(0, 0), 3, "0"},                   // -0.25 s: truncated toward zero
        {at(-2, 0), -1, ""},                  // past
        {at(int64_t{1} << 31, 500), -1, ""},  // beyond the int
    };
    for (const Case& c : cases) {
        local->ClearCalls();
        EXPECT_EQ(Service().RegisterLocalNotification("t", "m", c.when, false), c.result) << c.seconds;
        const auto adds = local->Calls("addLocalNotification");
        // A refused date must not reach Java at all, so the number of calls is checked as well as
        // the result.
        ASSERT_EQ(adds.size(), *c.seconds ? 1u : 0u);
        if (!adds.empty()) {
            EXPECT_EQ(adds[0].args[0].ToString(), c.seconds);
        }
    }
    LocalMessage message;
    message.title = "lm";
    message.dateTime = at(5, 300);
    message.bUseSound = true;
    // The message form draws on the same counter, hence 4. A null message throws, unlike a past
    // date, which is answered with -1.
    EXPECT_EQ(Service().RegisterLocalNotification(&message), 4);
    EXPECT_THROW(Service().RegisterLocalNotification(static_cast<const LocalMessage*>(nullptr)),
                 engine::ArgumentError);
    // Puts real time back so that the fixed moment does not carry over into later tests.
    engine::clock::UseSystemClock();
}

TEST_F(Push, WithNotificationsOffNothingReachesJavaAndTheTagStays) {
    // Switched off before the service is first used, so even its one-time set-up must not run.
    enabled = false;
    engine::settings::SetInt(kTagKey, 7);
    bool bound = false;
    PushParam param;
    // The delay itself is valid, so -2 can only come from the switch; a bad time gives -1.
    EXPECT_EQ(Service().RegisterLocalNotification("t", "m", 10, false), -2);
    EXPECT_EQ(Service().RegisterLocalNotification("t", "m", engine::clock::LocalNow(), false), -2);
    Service().BindPushService([&](const std::string&) { bound = true; }, nullptr, nullptr, nullptr, &param);
    Service().CancelLocalNotification(3);
    Service().CancelAllLocalNotification();
    EXPECT_EQ(Service().GetVersion(), "");
    // No value means the switch is off. With notifications on and nothing scheduled, the result is
    // an empty list instead.
    EXPECT_FALSE(Service().GetAllScheduledTags().has_value());
    // Focus and pause are forwarded to Java as onResume and onPause when notifications are on;
    // here both must be swallowed.
    player.Focus(true);
    player.Step(1.0 / 60);
    player.Pause(true);
    player.Step(1.0 / 60);
    Service().SetMainPlinthActivityName("Main");  // the one call made whatever the switch
    EXPECT_EQ(LocalCalls(), (std::vector<std::string>{"static SetMainPlinthActivityName(\"Main\")"}));
    EXPECT_TRUE(manager->Calls().empty());
    EXPECT_EQ(engine::settings::GetInt(kTagKey), 7);
    // A bind made while notifications are off must stay without effect, even when a success
    // message arrives afterwards.
    engine::PostEngineMessage("PushService", "OnBindSuccessEvent", "id");
    player.Step(1.0 / 60);
    EXPECT_FALSE(bound);
}

TEST_F(Push, BindingPassesTheParamsInOrderAndMessagesReachTheCallbacks) {
    std::vector<std::string> got;
    auto common = [&](const char* what) {
        // Joins all four values into one string, so a single comparison checks their order and
        // parsing. The label is captured by value because the parameter is gone once common
        // returns.
        return [&got, what](const std::string& t, const std::string& m, int64_t d, bool s) {
            got.push_back(std::string(what) + ":" + t + "|" + m + "|" + std::to_string(d) + "|" +
                          (s ? "T" : "F"));
        };
    };
    // The second and third arguments come out as the last two of Init, here false and true. Texts
    // left unset by this constructor are passed as null.
    PushParam param(true, false, true);
    param.oppoAppId = "oppo";
    // A missing param throws before Java is called, so a failed bind leaves no half-made
    // registration there.
    EXPECT_THROW(Service().BindPushService(nullptr, nullptr, nullptr, nullptr, nullptr),
                 engine::ArgumentError);
    EXPECT_TRUE(manager->Calls("Init").empty());
    Service().BindPushService([&](const std::string& id) { got.push_back("bind:" + id); }, nullptr,
                              common("receive"), common("click"), &param);
    EXPECT_EQ(manager->CallTexts(),
              (std::vector<std::string>{"static Init(null, true, false, false, null, null, null, null, "
                                        "\"oppo\", null, false, true)"}));
    // The default constructor differs from the one used above: its texts start empty instead of
    // absent, and the mix flag is on.
    EXPECT_EQ(PushParam().xiaomiAppId, std::optional<std::string>(""));
    EXPECT_TRUE(PushParam().bEnablePushMix);

    struct Message {
        const char* method;
        const char* payload;
    };
    // A payload is title, text, number and flag, split at "_+_". The fourth message splits into
    // "", "", " -9 ", " True " and "extra"; the blanks around number and flag are ignored, as is
    // the flag's case. In the shifted one the third field is "dy", which is no number, so the
    // message is dropped.
    const Message messages[] = {
        {"OnBindSuccessEvent", "device-7"},
        {"OnReceiveCommonMessageEvent", "Hi_+_Body_+_5_+_false"},
        {"OnClickCommonMessage", "Hi_+_Body_+_5_+_TRUE"},
        {"OnReceiveCommonMessageEvent", "_+__+_ -9 _+_ True _+_extra"},  // empty fields kept, rest ignored
        {"OnReceiveCommonMessageEvent", "Hi_+_Body_+_5"},                // too few fields
        {"OnReceiveCommonMessageEvent", "Hi_+_Bo_+_dy_+_5_+_true"},      // "_+_" inside a text shifts it
        {"OnReceiveCommonMessageEvent", "Hi_+_Body_+_99999999999999999999_+_true"},
        {"OnReceiveCommonMessageEvent", "Hi_+_Body_+_5_+_yes"},
        {"OnClickCommonMessageEvent", "Hi_+_Body_+_5_+_true"},  // the Java interface's name: no such message
        {"OnReceiveCustomMessageEvent", "anything"},
    };
    // All ten are posted before one step delivers them. Four entries result; the other six are
    // dropped without a callback or an exception.
    for (const Message& m : messages)
        engine::PostEngineMessage("PushService", m.method, m.payload);
    player.Step(1.0 / 60);
    EXPECT_EQ(got, (std::vector<std::string>{"bind:device-7", "receive:Hi|Body|5|F", "click:Hi|Body|5|T",
                                             "receive:||-9|T"}));
}

TEST_F(Push, TurningNotificationsOffResetsTheCounterAtTheNextFocus) {
    engine::settings::SetInt(kTagKey, 5);
    std::vector<bool> resumed;
    // Already on: nothing, and the callback is never called.
    Service().SetPushState(true, [&](bool on) { resumed.push_back(on); });
    EXPECT_TRUE(state->Calls("SetNotification").empty());
    // This form only opens a dialog, so the switch has not changed yet and tags still count on,
    // from 5 to 6.
    Service().SetPushState(false, "t", "m", "cancel", "go", [&](bool on) { resumed.push_back(on); });
    EXPECT_EQ(state->Calls("SetNotificationByDialog").size(), 1u);
    // Marks a change that is waiting for the next focus, where the real state is read.
    EXPECT_TRUE(Service().bOnTemp);
    EXPECT_EQ(Service().RegisterLocalNotification("t", "m", 10, false), 6);
    // Throws away the set-up and the add just made, so the later check sees only what the focus
    // causes.
    LocalCalls();
    enabled = false;  // the user turns them off in the system settings
    // Leaving and coming back are stepped separately, as when the user visits the system settings.
    // The callback then hears the state read on return, false, and the counter is reset because of
    // it.
    player.Focus(false);
    player.Step(1.0 / 60);
    player.Focus(true);
    player.Step(1.0 / 60);
    EXPECT_EQ(resumed, std::vector<bool>{false});
    EXPECT_FALSE(Service().bOnTemp);
    EXPECT_EQ(engine::settings::GetInt(kTagKey), 0);
    // The scheduled ones go with the counter, so that no later tag names one of them.
    EXPECT_EQ(LocalCalls(), (std::vector<std::string>{"static removeAllLocalNotifications()"}));
    player.Focus(true);
    player.Step(1.0 / 60);  // nothing pending any more
    EXPECT_EQ(resumed.size(), 1u);
    enabled = true;
    // The reset counter starts again at 1. The manager is also set up anew, although that was
    // already done before tag 6, so Init appears again in the list below.
    EXPECT_EQ(Service().RegisterLocalNotification("t", "m", 10, false), 1);
    player.Focus(true);
    player.Step(1.0 / 60);
    player.Pause(true);
    player.Step(1.0 / 60);
    // Coming back from pause makes no Java call of its own; the one onResume in the list belongs
    // to the focus.
    player.Pause(false);
    player.Step(1.0 / 60);
    EXPECT_EQ(LocalCalls(),
              (std::vector<std::string>{"static Init()", "static SetMainPlinthActivityName(\"\")",
                                        "static addLocalNotification(10, 0, \"t\", \"m\", false, \"\", 1)",
                                        "static onResume()", "static onPause()"}));
}

TEST_F(Push, ScheduledTagsReadEmptyAsNoneAndSkipWhatIsNotANumber) {
    struct Case {
        Value answer;
        std::vector<int32_t> tags;
    };
    // Null and empty text both mean an empty list, and the stored order is kept unsorted. "4__x_5"
    // splits into "4", "", "x" and "5", of which only 4 and 5 survive.
    const Case cases[] = {
        {Value(""), {}},           {Value(), {}}, {Value("3"), {3}}, {Value("3_1_12"), {3, 1, 12}},
        {Value("4__x_5"), {4, 5}},
    };
    for (const Case& c : cases) {
        savedTags = c.answer;
        EXPECT_EQ(Service().GetAllScheduledTags(), std::optional<std::vector<int32_t>>(c.tags)) << c.answer;
    }
    EXPECT_TRUE(log.Contains("PushService: a scheduled tag that is not a number is skipped: \"x\""));
    EXPECT_EQ(Service().GetVersion(), "3.1");
}

TEST_F(Push, LuaReachesTheServiceOnItsKeptObject) {
    lua::ScriptReader reader;
    lua::State lua(reader);
    lua::BindEngine(lua);
    BindServices(lua);
    // The script leaves its results in globals for the checks below. pcall turns the exception for
    // a nil param into false plus a message, so the script goes on to the valid bind.
    lua.DoString(R"(
        local P = KVPublic.PushService
        local svc = P.PushService.Instance
        enabledNow = svc:IsPushEnable()
        local param = P.PushParam(true, true, false)
        param.meizuAppKey = "mk"
        ok, err = pcall(function() svc:BindPushService(nil, nil, nil, nil, nil) end)
        received = ""
        svc:BindPushService(function(id) received = received .. "bind " .. id end, nil,
            function(t, m, d, s) received = received .. ";" .. t .. m .. d .. tostring(s) end, nil, param)
        tag = svc:RegisterLocalNotification("a", "b", 30, true)
        tags = svc:GetAllScheduledTags()
        repeatOnce = P.LocalRepeatType.Once
        serviceOff = P.ErrorType.ServiceOff
        defaults = P.PushParam()
    )");
    auto g = lua.GetTable("_G");
    // The fallbacks are the opposite of what is expected, so a global the script never set fails
    // the check instead of passing by default.
    EXPECT_TRUE(g.Get<bool>("enabledNow").value_or(false));
    EXPECT_FALSE(g.Get<bool>("ok").value_or(true));
    EXPECT_NE(g.Get<std::string>("err").value_or("").find("pushParam is nil"), std::string::npos);
    EXPECT_EQ(g.Get<int>("tag").value_or(0), 1);
    EXPECT_EQ(g.Get<int>("serviceOff").value_or(0), -2);
    // Two binds were tried but one Init is listed, since the nil param was refused before Java.
    EXPECT_EQ(
        manager->CallTexts(),
        (std::vector<std::string>{"static Init(null, true, false, false, null, null, null, \"mk\", null, "
                                  "null, true, false)"}));
    // The Lua callbacks append to received only during the step: first "bind d1", then
    // ";TM7false", the number arriving as an integer without a decimal point.
    engine::PostEngineMessage("PushService", "OnBindSuccessEvent", "d1");
    engine::PostEngineMessage("PushService", "OnReceiveCommonMessageEvent", "T_+_M_+_7_+_false");
    player.Step(1.0 / 60);
    EXPECT_EQ(g.Get<std::string>("received").value_or(""), "bind d1;TM7false");
    // The kept object is made again once destroyed.
    engine::GameObject* first = &PushService::Instance()->Owner();
    EXPECT_EQ(first->Name(), "PushService");
    // The step lets the destruction take effect. The pointer must not be used after it; reading
    // Instance from Lua then makes a new object.
    engine::Destroy(first);
    player.Step(1.0 / 60);
    lua.DoString("again = KVPublic.PushService.PushService.Instance ~= nil");
    EXPECT_TRUE(g.Get<bool>("again").value_or(false));
    EXPECT_TRUE(PushService::HasInstance());
}

}  // namespace
