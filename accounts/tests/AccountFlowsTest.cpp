// The account flows: the reply rule of every game-server flow with the codes it raises, what each flow does
// on success and in which order, the service-terms step, the guest login with the replies the service can
// give, and the account text the game hands over.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "accounts/plinth/ServicePermission.h"
#include "accounts/tests/AccountFlowFixture.h"
#include "engine/Errors.h"
#include "engine/device/Device.h"
#include "engine/io/Settings.h"
#include "framework/Secrets.h"
#include "testkit/ShippedSettings.h"

namespace {

using namespace accountflowtest;
using Lines = std::vector<std::string>;

// Every test starts with an implementation installed and a login recorder in place. A flow is
// started, the request it leaves with the RecordingOrlan is inspected, and AnswerLast delivers the
// reply, whose effects are checked straight away. The review profile leaves the service-terms flag
// off, so tests that need it turn it on.
class FlowsTest : public AccountFlowTest {
protected:
    // The base set-up has to come first, since it registers the test loader and opens the
    // settings, and StartAccountSystem has to come after it, since its frame runs that loader. The
    // mail suffix set here is the one the account-text test at the end relies on.
    void SetUp() override {
        AccountFlowTest::SetUp();
        VAvivozozo::Secrets::FilePath(testkit::ShippedSettingsFile());
        VAvivozozo::Secrets::Set(OLImplGS::kMakerMailSuffixSetting, "@mk.test");
        StartAccountSystem();
    }
    // The one request the flow made, answered with `reply`.
    void AnswerLast(const std::string& reply) {
        // The assertion leaves only this helper, not the calling test. It keeps back() from being
        // called on an empty list.
        ASSERT_FALSE(Impl().calls.empty());
        Impl().calls.back().Answer(reply);
    }
    static bool Permitted(const std::string& user) {
        return ServicePermission::CheckCurrentMobileAccountPermission(user);
    }
};

// A successful reply has "error" as the text "0" and carries the mobile name and password. The
// codes in these replies are texts, not numbers.
constexpr const char* kConverted =
    R"({"server_api":1,"error":"0","mobile_user":"m1@mobile","mobile_password":"p1","orlan_user":"13800138000","callback_id":"1"})";

// Six flows meet five replies, and each of the thirty pairs must raise exactly one error and run
// no callback or handler.
TEST_F(FlowsTest, EveryGameServerFlowRaisesItsReplyCodeAndCallsNothing) {
    using Start = std::function<void(Lines&)>;
    // A flow with a callback notes "cb" in the list when it is called. LogInWithOrlan takes none,
    // so the login handler set below is what shows a wrong success there.
    const std::vector<std::pair<const char*, Start>> flows = {
        {"LogInWithOrlan", [](Lines&) { OLImplGS::LogInWithOrlan("13800138000", "abc123"); }},
        {"RequestSwitchAccount",
         [](Lines& seen) {
             OLImplGS::RequestSwitchAccount("13800138000", "abc123", [&](auto&) { seen.push_back("cb"); });
         }},
        {"BindOrlanToCurMoible",
         [](Lines& seen) {
             OLImplGS::BindOrlanToCurMoible("a@b.cn", "abc123", [&](auto&) { seen.push_back("cb"); });
         }},
        {"SignUpAndBindMail",
         [](Lines& seen) {
             OLImplGS::SignUpAndBindMail("a@b.cn", "abc123", [&](auto&) { seen.push_back("cb"); });
         }},
        {"RecheckOrlanPassword",
         [](Lines& seen) {
             OLImplGS::RecheckOrlanPassword("a@b.cn", "abc123", [&](auto&) { seen.push_back("cb"); });
         }},
        {"RequestMailInfo",
         [](Lines& seen) { OLImplGS::RequestMailInfo("a@b.cn", [&](auto&) { seen.push_back("cb"); }); }},
    };
    // A missing or null "error" gives "g1001", whatever else the reply holds. A code other than
    // "0" is raised with "d" before it, so "12" becomes "d12".
    const std::vector<std::pair<std::string, std::string>> replies = {
        {R"({"server_api":1,"callback_id":"7"})", "g1001"},  // the game server unreachable
        {R"({"server_api":1,"mobile_user":"m1@mobile","mobile_password":"p1","orlan_user":"x","callback_id":"7"})",
         "g1001"},  // credentials do not make up for the missing "error"
        {R"({"server_api":1,"error":"65535","callback_id":"7"})", "d65535"},
        {R"({"server_api":1,"error":"12","callback_id":"7"})", "d12"},
        {R"({"mail":null,"phone":null,"error":null,"callback_id":"7"})", "g1001"},
    };
    OLDelegate::LoginWithMobileAccountHandler = [this](const std::string& u, const std::string&) {
        logins.push_back(u);
    };
    // Login and switch share one recorder, so a single check after the loops shows that neither
    // was called.
    OLDelegate::SwitchMobileAccountHandler = OLDelegate::LoginWithMobileAccountHandler;
    for (const auto& [name, start] : flows) {
        for (const auto& [reply, code] : replies) {
            SCOPED_TRACE(std::string(name) + " " + reply);
            // The callbacks hold a reference to this list, so the reply has to be delivered within
            // the same pass.
            Lines seen;
            errors.clear();
            start(seen);
            AnswerLast(reply);
            EXPECT_EQ(errors, Lines{code});
            EXPECT_TRUE(seen.empty());
        }
    }
    EXPECT_TRUE(logins.empty());
    // No credentials existed when the loops began, so a null here means that none of the refused
    // replies recorded any.
    EXPECT_EQ(AccessAuthentication::Current(), nullptr);
}

TEST_F(FlowsTest, ALoginWithAnAccountLogsTheAnsweredMobileAccountIn) {
    OLImplGS::LogInWithOrlan("13800138000", "abc123");
    ASSERT_EQ(Impl().calls.size(), 1u);
    // A login with an account is a conversion: the game server answers with the mobile account,
    // and that account is what gets logged in.
    EXPECT_EQ(Impl().calls[0].op, "ConvertOrlanToMobile");
    EXPECT_EQ(Impl().calls[0].scope,
              engine::Json::parse(R"({"orlan_user":"13800138000","orlan_password":"abc123"})"));
    AnswerLast(kConverted);
    EXPECT_EQ(logins, Lines{"m1@mobile p1"});
    ASSERT_NE(AccessAuthentication::Current(), nullptr);
    // The reply names an Orlan user, yet the recorded credentials hold only the mobile account and
    // its password.
    EXPECT_EQ(AccessAuthentication::Current()->OrlanAccount(), std::nullopt);
    EXPECT_EQ(AccessAuthentication::Current()->MobilePassword(), "p1");
    EXPECT_TRUE(errors.empty());

    // Success without the mobile password carries no credentials: "d23".
    OLImplGS::LogInWithOrlan("13800138000", "abc123");
    AnswerLast(
        R"({"server_api":1,"error":"0","mobile_user":"m1@mobile","orlan_user":"x","callback_id":"2"})");
    EXPECT_EQ(errors, Lines{"d23"});
    // The one entry is from the first, successful login; the incomplete reply added none.
    EXPECT_EQ(logins.size(), 1u);

    // Without a login handler the success is a programming error of the game.
    OLDelegate::LoginWithMobileAccountHandler = {};
    OLImplGS::LogInWithOrlan("13800138000", "abc123");
    try {
        // The handler is looked for only when the reply arrives, so the exception comes out of the
        // delivery of the answer and not out of LogInWithOrlan.
        AnswerLast(kConverted);
        FAIL() << "no exception";
    } catch (const engine::InvalidOperation& e) {
        EXPECT_STREQ(e.what(), "Login delegate can not be null！ Did you set login delegate?");
    }
}

// A switch sends the same operation as a login but ends differently: the caller's callback runs
// first, then the game's switch handler, and the login handler is left out.
TEST_F(FlowsTest, ASwitchCallsTheCallerThenTheGamesSwitchHandler) {
    Lines order;
    OLDelegate::SwitchMobileAccountHandler = [&](const std::string& u, const std::string& p) {
        order.push_back("switch " + u + " " + p);
    };
    OLImplGS::RequestSwitchAccount("13800138000", "abc123", [&](const std::shared_ptr<IConversionResult>& r) {
        order.push_back("callback " + r->AccessAuthentication()->MobileUsername().value_or(""));
    });
    EXPECT_EQ(Impl().calls.back().op, "ConvertOrlanToMobile");
    AnswerLast(kConverted);
    EXPECT_EQ(order, (Lines{"callback m1@mobile", "switch m1@mobile p1"}));
    EXPECT_TRUE(logins.empty());
    EXPECT_EQ(AccessAuthentication::Current(), nullptr);  // a switch records no credentials

    // Without a switch handler the caller's callback has run when the step refuses.
    order.clear();
    OLDelegate::SwitchMobileAccountHandler = {};
    OLImplGS::RequestSwitchAccount("13800138000", "abc123", [&](auto&) { order.push_back("callback"); });
    try {
        AnswerLast(kConverted);
        FAIL() << "no exception";
    } catch (const engine::MissingArgumentError& e) {
        // A missing switch handler is reported as a missing argument, not as the InvalidOperation
        // that a missing login handler gives.
        EXPECT_EQ(e.ParamName(), "loginAction");
    }
    EXPECT_EQ(order, Lines{"callback"});
}

TEST_F(FlowsTest, BindingAndRegisteringRecordTheAccountBeforeTheHandlersAndTheCallback) {
    Lines order;
    // Each recorder notes the Orlan account at the moment it is called, so the lines show both the
    // order of the calls and whether the account was already recorded. "-" stands for credentials
    // without an account and "none" for no credentials.
    auto record = [&](const char* what) {
        return [&order, what] {
            const auto& c = AccessAuthentication::Current();
            order.push_back(std::string(what) + " " + (c ? c->OrlanAccount().value_or("-") : "none"));
        };
    };
    OLDelegate::OnBindOrlanAccount = record("bound");
    OLDelegate::OnRegistered = record("registered");
    // The flows add the Orlan account to credentials that already exist, so a logged-in mobile
    // account is set up first.
    AccessAuthentication::SetCurrent(std::make_shared<AccessAuthentication>(std::nullopt, "m1@mobile", "p1"));

    OLImplGS::BindOrlanToCurMoible("13800138000", "abc123", [&](auto&) { record("callback")(); });
    EXPECT_EQ(Impl().calls.back().op, "BindOrlanToCurMoible");
    AnswerLast(R"({"server_api":2,"error":"0","orlan_user":"13800138000","callback_id":"1"})");
    // The account already appears in the first line, so it was recorded before the bound handler
    // ran.
    EXPECT_EQ(order, (Lines{"bound 13800138000", "callback 13800138000"}));

    order.clear();
    OLImplGS::SignUpAndBindMail("a@b.cn", "abc123", [&](auto&) { record("callback")(); });
    EXPECT_EQ(Impl().calls.back().op, "SignUpAndBindMail");
    EXPECT_EQ(Impl().calls.back().scope,
              engine::Json::parse(R"({"orlan_user":"a@b.cn","orlan_password":"abc123"})"));
    AnswerLast(R"({"server_api":5,"error":"0","orlan_user":"a@b.cn","callback_id":"2"})");
    // Registering also binds, so both handlers run, registered first. The new account takes the
    // place of the one bound above.
    EXPECT_EQ(order, (Lines{"registered a@b.cn", "bound a@b.cn", "callback a@b.cn"}));
    // Binding and registering change only the Orlan account; the mobile user set at the start
    // stays.
    EXPECT_EQ(AccessAuthentication::Current()->MobileUsername(), "m1@mobile");
}

TEST_F(FlowsTest, RecheckAndMailInfoHandTheirResultToTheCallback) {
    int rechecked = 0;
    OLImplGS::RecheckOrlanPassword("a@b.cn", "abc123", [&](auto&) { ++rechecked; });
    EXPECT_EQ(Impl().calls.back().op, "RecheckOrlanPassword");
    AnswerLast(R"({"server_api":4,"error":"0","orlan_user":"a@b.cn","callback_id":"1"})");
    EXPECT_EQ(rechecked, 1);

    // It starts without a value, so the comparison below also fails if the callback never runs.
    std::optional<std::string> phone;
    OLImplGS::RequestMailInfo("abcdefg@x.com",
                              [&](const std::shared_ptr<IGetMailInfoResult>& r) { phone = r->Phone(); });
    EXPECT_EQ(Impl().calls.back().op, "RequestMailInfo");
    EXPECT_EQ(Impl().calls.back().scope, engine::Json::parse(R"({"mail":"abcdefg@x.com"})"));
    // The service sends the phone number already masked, and the flow passes it on unchanged.
    AnswerLast(R"({"mail":"abcdefg@x.com","phone":"138****5678","error":"0","callback_id":"2"})");
    EXPECT_EQ(phone, "138****5678");
    EXPECT_TRUE(errors.empty());
}

// Each row sets up one combination of flag, saved account and stored permission, logs in, and
// answers the dialog if it opens.
TEST_F(FlowsTest, TheServiceTermsStepAsksOnlyForASavedAccountWithoutPermission) {
    struct Case {
        const char* name;
        bool flag;
        std::optional<bool> saved;  // the game's answer; none: no handler
        bool permittedBefore;
        std::optional<bool> choice;  // the player's answer when the dialog opens
        bool loggedIn, permittedAfter, dialog;
    };
    // With the flag off the login goes through and stores no permission. With it on, a player with
    // nothing saved is logged in without being asked and the permission is stored. Only a saved
    // account without permission opens the dialog; agreeing logs in and stores the permission,
    // refusing does neither.
    const std::vector<Case> cases = {
        {"flag off", false, true, false, std::nullopt, true, false, false},
        {"nothing saved", true, false, false, std::nullopt, true, true, false},
        {"no saved-account handler", true, std::nullopt, false, std::nullopt, true, true, false},
        {"saved and permitted", true, true, true, std::nullopt, true, true, false},
        {"saved, agrees", true, true, false, true, true, true, true},
        {"saved, refuses", true, true, false, false, false, false, true},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Permissions are kept in the settings for the whole test, so every row needs a user of
        // its own; with a shared one, an earlier row would have granted the permission already.
        const std::string user = "u" + std::to_string(++n) + "@mobile";
        OLConfig::EnableOLServicePermission = c.flag;
        OLDelegate::SavedLocalMobileAccountHandler = {};
        // The condition asks whether the row has an answer, not what it is: the row with false
        // still installs a handler, and that handler answers false.
        if (c.saved) OLDelegate::SavedLocalMobileAccountHandler = [saved = *c.saved] { return saved; };
        if (c.permittedBefore) ServicePermission::SavePermission(user);
        logins.clear();
        ui.lines.clear();
        ui.choice = {};
        AccessAuthentication::SetCurrent(nullptr);
        OLImplGS::LogInWithMobile(user, "pw");
        EXPECT_EQ(!ui.lines.empty(), c.dialog);
        if (c.choice) {
            // Calling an empty function would throw, so a dialog that never opened has to end the
            // test here.
            ASSERT_TRUE(ui.choice);
            ui.choice(*c.choice);
        }
        // In the rows with a dialog this holds only after the choice has been made.
        EXPECT_EQ(logins.size(), c.loggedIn ? 1u : 0u);
        // Credentials are recorded in the same cases in which the login handler is called, so a
        // refusal leaves none behind.
        EXPECT_EQ(AccessAuthentication::Current() != nullptr, c.loggedIn);
        EXPECT_EQ(Permitted(user), c.permittedAfter);
    }
    // The credentials are recorded also without a login handler.
    OLConfig::EnableOLServicePermission = false;
    OLDelegate::LoginWithMobileAccountHandler = {};
    OLImplGS::LogInWithMobile("m9@mobile", "p9");
    EXPECT_EQ(AccessAuthentication::Current()->MobileUsername(), "m9@mobile");
    // Without an account UI the dialog cannot ask: nobody is logged in.
    IAccountUi::Register(nullptr);
    OLConfig::EnableOLServicePermission = true;
    OLDelegate::SavedLocalMobileAccountHandler = [] { return true; };
    // The login just above recorded credentials, which have to go before the check for null can
    // mean anything.
    AccessAuthentication::SetCurrent(nullptr);
    OLImplGS::LogInWithMobile("m10@mobile", "p10");
    EXPECT_EQ(AccessAuthentication::Current(), nullptr);
}

TEST_F(FlowsTest, TheGuestLoginTakesOnlyAValidIdentifier) {
    struct Case {
        const char* name;
        bool offline;
        bool offlineHandler;
        // A missing value and an empty text differ: the first means that no request may be sent,
        // the second that a request is answered with nothing.
        std::optional<std::string> reply;  // none: no request expected
        std::string error;                 // "" for none
        bool offlineCalled, loggedIn;
    };
    // With offline login on, no request is made, and a missing handler raises nothing. Otherwise
    // an empty reply goes to the offline handler if there is one and raises "n1001" if not. A
    // refusal keeps its sign, so -93 becomes "d-93". The text "2A4FCAB160E6784B81" is valid
    // hexadecimal, but its 18 digits make 9 bytes, not whole blocks; the accepted one has 32
    // digits, 16 bytes.
    const std::vector<Case> cases = {
        {"offline login", true, true, std::nullopt, "", true, false},
        {"offline login without its handler", true, false, std::nullopt, "", false, false},
        {"no reply, offline handler", false, true, std::string(), "", true, false},
        {"no reply", false, false, std::string(), "n1001", false, false},
        {"service refusal", false, false, std::string(R"({"code":-93})"), "d-93", false, false},
        {"not hexadecimal", false, false, std::string("0,ZZ"), "n1001", false, false},
        {"not whole blocks", false, false, std::string("0,2A4FCAB160E6784B81"), "n1001", false, false},
        {"identifier", false, true, std::string("0,2A4FCAB160E6784B81AE93BA05DF00E4"), "", false, true},
    };
    // This replaces the review profile of the set-up, and with it EnableOLServicePermission goes
    // from false to true.
    OLAccountSystem::MainlandDefault()->Init();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OLConfig::EnableOfflineLogin = c.offline;
        int offline = 0;
        // The old handler refers to the counter of the previous row, which no longer exists, so it
        // is removed before the flow can call it.
        OLDelegate::LoginOfflineHandler = {};
        if (c.offlineHandler) OLDelegate::LoginOfflineHandler = [&] { ++offline; };
        Impl().calls.clear();
        // The list is emptied for every row and read again after the loop, so the row that logs in
        // has to stay the last one.
        logins.clear();
        errors.clear();
        OLImplGS::ApplyNewIdentifier();
        ASSERT_EQ(Impl().calls.size(), c.reply ? 1u : 0u);
        if (c.reply) {
            EXPECT_EQ(Impl().calls[0].op, "API");
            EXPECT_EQ(Impl().calls[0].path, "/mpf/ios_getidentifier");
            EXPECT_EQ(Impl().calls[0].scope, engine::Json::object());
            AnswerLast(*c.reply);
        }
        EXPECT_EQ(errors, c.error.empty() ? Lines{} : Lines{c.error});
        EXPECT_EQ(offline, c.offlineCalled ? 1 : 0);
        ASSERT_EQ(logins.size(), c.loggedIn ? 1u : 0u);
    }
    // The guest account: the identifier at "@mobile", 16 characters of the alphabet, its permission stored.
    const std::string login = logins.at(0);
    // The fixture writes a login as user, blank, password; the first blank separates the two.
    const auto blank = login.find(' ');
    EXPECT_EQ(login.substr(0, blank), "abcd1234efgh@mobile");
    const std::string password = login.substr(blank + 1);
    EXPECT_EQ(password.size(), 16u);
    // The search gives npos when every character belongs to the alphabet, that is a to f and the
    // ten digits.
    EXPECT_EQ(password.find_first_not_of("abcdef1234567890"), std::string::npos);
    // The key is the application identifier set by the fixture, then "_READ_PERMISSION", then the
    // full user name with "@mobile".
    EXPECT_EQ(engine::settings::GetInt("com.example.match3_READ_PERMISSIONabcd1234efgh@mobile"), 1);
    EXPECT_EQ(AccessAuthentication::Current(), nullptr);  // a guest login records no credentials
}

TEST_F(FlowsTest, TheGamesAccountTextKeepsOnlyWhatFollowsItsPrefix) {
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"kvt-13812345678", "13812345678"},
        {"kvt-a@mk.test", "a"},
        {"kvt-@mk.test", std::nullopt},
        {"kvt-", std::nullopt},
        {"abc", std::nullopt},
        {"mykvt-name@y.cn", std::nullopt},
        {"kvt-kvt-x@y.cn", "kvt-x@y.cn"},        // one leading prefix removed
        {"kvt-a@mk.test.cn", "a@mk.test.cn"},    // the suffix only at the end
        {"kvt-a@mk.test@mk.test", "a@mk.test"},  // one trailing suffix removed
    };
    for (const auto& [text, recorded] : cases) {
        SCOPED_TRACE(text);
        // A text that is not accepted records nothing, so without this reset the row would read
        // the account of the row before.
        AccessAuthentication::SetCurrent(nullptr);
        OLAccountSystem::SetCurrentAccessAuthentication(text);
        const auto& current = AccessAuthentication::Current();
        // No credentials at all and credentials without an Orlan account both count as nothing
        // recorded.
        EXPECT_EQ(current ? current->OrlanAccount() : std::nullopt, recorded);
    }
}

}  // namespace
