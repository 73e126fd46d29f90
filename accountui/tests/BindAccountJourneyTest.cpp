// Account management and binding as the player meets them, against the test account web service and the test
// game server: the bound panel for a mail or a phone account and where its buttons lead; a guest binding an
// account (mainland and overseas): the account-state check and its branches, the log-in-and-bind dialog and
// the bind notice; the change-account warning; closing the dialog.
#include <gmock/gmock.h>

#include <functional>
#include <string>
#include <vector>

#include "accounts/olsdk/OLAccountSystem.h"
#include "accounts/olsdk/OLConfig.h"
#include "accounts/olsdk/OLDelegate.h"
#include "accountui/tests/AccountUiFixture.h"
#include "accountui/tests/WidgetFixture.h"
#include "accountui/ui/DialogLoginAndBind.h"
#include "accountui/ui/DialogRegist.h"
#include "accountui/ui/DialogResetPassword.h"
#include "accountui/ui/RegisterPanelMailRegister.h"
#include "accountui/ui/RegisterPanelMailRegisterTW.h"
#include "accountui/ui/RegisterPanelPhoneRegister.h"
#include "accountui/ui/RemindConfirmPanelChangeAccount1.h"
#include "accountui/ui/ResetPasswordPanelInputAccount.h"
#include "engine/device/Device.h"
#include "engine/text/Text.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"

namespace accountuitest {
namespace {

using KVPublic::OlSdk::OLAccountSystem;
using KVPublic::OlSdk::OLConfig;
using KVPublic::OlSdk::OLDelegate;
using Profile = AccountUiHarness::Profile;
using testkit::AccountService;

// The panel prefixes end in a slash because P only joins the two strings. kDialogClose is a
// complete path and goes to Click as it is, since the close button sits outside both panels.
constexpr const char* kBound = "DialogBind/BindPanelBound/";
constexpr const char* kUnbound = "DialogBind/BindPanelUnBound/";
constexpr const char* kLoginAndBind = "DialogLoginAndBind/PanelLoginAndBind/";
constexpr const char* kDialogClose = "DialogBind/ImageBg/PanelBindAccount/ButtonClose";
// Checked, the scripted answers and the request counts share this path, so they all speak of the
// same web request.
constexpr const char* kStatePath = "/urs/isexist_acct";

// Joins without adding a separator: P(kBound, "ButtonFindGuest") gives
// "DialogBind/BindPanelBound/ButtonFindGuest". A prefix without its final slash would name an
// object that is not there.
std::string P(const char* panel, const char* child) {
    return std::string(panel) + child;
}

// There is no SetUp: a test picks its profile by calling Start, and the other helpers need that
// first because they go through the harness it creates.
class BindAccountJourney : public ::testing::Test {
protected:
    // Creates the harness for one profile and hooks up the recorders. A test may call it again for
    // another profile after dropping the old harness. The two recorders, switches and bound, are
    // not emptied here, so they add up over a whole test.
    void Start(Profile profile) {
        ui = HarnessWithAreaCodes(profile);
        VAvivozozo::Secrets::Set(OLImplGS::kMakerMailSuffixSetting, "@mk.test");
        // Starts with the companion app off, so a click on change account leads to the dialog
        // unless a test turns the app on.
        OLConfig::EnableOLAuth = false;
        // User and password are joined by one space, so a single string comparison such as
        // "u2@mobile p2" covers both.
        OLDelegate::SwitchMobileAccountHandler = [this](const std::string& user, const std::string& pwd) {
            switches.push_back(user + " " + pwd);
        };
        OLAccountSystem::SetOnBindOrlanAccountDelegate([this] { ++bound; });
    }
    // The harness goes first, while the static state its dialogs may use is still there. A test
    // that has already dropped its harness passes through here as well, since resetting an empty
    // pointer does nothing.
    void TearDown() override {
        ui.reset();
        AccountUiTest::Clear();
        VAvivozozo::Secrets::Reset();
        TaiwanAreaCodeFacade::UseLoader(std::make_shared<AreaCodeJsonLoader>());
    }

    // The management dialog as the game opens it, one frame on.
    void OpenManagement() {
        OLAccountSystem::OpenManageDialogDefault();
        ui->Step();
    }
    // The account must be current before the dialog opens, because it decides between the bound
    // and the unbound panel. It is given with its "kvt-" prefix, which the dialogs leave out of
    // what they show and pass on.
    void OpenBound(const char* account) {
        OLAccountSystem::SetCurrentAccessAuthentication(account);
        OpenManagement();
    }
    // A guest: a mobile account without an account-system account.
    void OpenGuest() {
        // The empty first argument is what makes this a guest: only the mobile user and its
        // password are there, so the management dialog opens on the unbound panel.
        AccessAuthentication::SetCurrent(
            std::make_shared<AccessAuthentication>(std::nullopt, "g1@mobile", "gp"));
        OpenManagement();
    }
    // Types the account into the unbound panel and presses next; the answer handed over.
    void Next(const std::string& account) {
        // A failed ASSERT leaves only this helper, and the calling test goes on. Settle waits
        // until the answer has been handled, so a test that needs the request still in flight has
        // to type and click by itself.
        ui->Type(P(kUnbound, "ImageInputBg/InputFieldAccount"), account);
        ASSERT_TRUE(ui->Click(P(kUnbound, "ButtonNext"))) << ui->Why();
        ASSERT_TRUE(ui->Settle());
    }
    // Reads the text of the input field component itself. The path has to exist and carry an
    // InputField, as nothing here checks for null.
    std::string InputText(const std::string& path) const {
        return ui->Root()->Find(path)->GetComponent<engine::ui::InputField>()->Text();
    }
    engine::ui::RectTransform* Rect(const std::string& path) const {
        return ui->Root()->Find(path)->GetComponent<engine::ui::RectTransform>();
    }
    template <class T>
    T* Panel() const {
        return ui->Root()->GetComponentInChildren<T>(true);
    }
    // The account-state checks the web service got, as their "acct" values.
    std::vector<std::string> Checked() const {
        std::vector<std::string> out;
        for (const AccountService::Call& c : ui->Web().Calls(kStatePath)) {
            EXPECT_EQ(c.Param("checkactive"), "1");
            out.push_back(c.Param("acct").value_or("<none>"));
        }
        return out;
    }
    // The game server's bind requests, as their accounts.
    std::vector<std::string> Binds() const {
        // The server also receives other requests, such as the question for a mail's phone, so
        // only those with serverApi 2 are kept. The tests never clear this list, and therefore
        // compare its size before and after a click or expect the full history.
        std::vector<std::string> out;
        for (const auto& r : ui->Game().Requests())
            if (r.serverApi == 2) out.push_back(r.account);
        return out;
    }

    // Null until Start has run, and null again after a test drops it between two profiles.
    std::unique_ptr<AccountUiHarness> ui;
    std::vector<std::string> switches;
    // Counts the calls of the bind delegate, so a test can tell one call from none or two.
    int bound = 0;
};

// ---- The bound panel

TEST_F(BindAccountJourney, TheBoundPanelShowsTheAccountMaskedAndTheButtonsItsKindAllows) {
    const struct {
        Profile profile;
        const char* account;
        bool findGuest;
        const char* shown;
        bool bindPhone;
        engine::Vec2 reset;
    } cases[] = {
        {Profile::MainlandDefault, "kvt-abcdefg@x.com", true, "a*efg@x.com", true, {-183, 32}},
        {Profile::MainlandDefault, "kvt-13812345678", false, "******5678", false, {0, 32}},
        {Profile::Taiwan, "kvt-abcdefg@x.com", false, "a*efg@x.com", true, {-183, 32}},
        {Profile::Taiwan, "kvt-name1234@mk.test", true, "******1234", false, {0, 32}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.account);
        Start(c.profile);
        // Set after Start and before the dialog opens, so that the panel comes up with this case's
        // value.
        OLConfig::EnableFindGuestAccount = c.findGuest;
        OpenBound(c.account);
        EXPECT_EQ(ui->TopDialog(), "DialogBind");
        EXPECT_TRUE(ui->Visible(P(kBound, "ButtonChangeAccount2")));
        // The next button belongs to the unbound panel, so its absence shows that the two panels
        // are not up together.
        EXPECT_FALSE(ui->Visible(P(kUnbound, "ButtonNext")));
        EXPECT_EQ(ui->Label(P(kBound, "ImageInput/TextCurrentAccount")), c.shown);
        EXPECT_EQ(ui->Visible(P(kBound, "ButtonBindPhone")), c.bindPhone);
        EXPECT_EQ(Rect(P(kBound, "ButtonResetPassword"))->AnchoredPosition(), c.reset);
        EXPECT_EQ(ui->Visible(P(kBound, "ButtonFindGuest")), c.findGuest);
        // The two logos exclude each other: the profile decides which one shows, whatever kind of
        // account is bound.
        const bool oversea = c.profile == Profile::Taiwan;
        EXPECT_EQ(ui->Visible("DialogBind/ImageBg/PanelBindAccount/ImageLogo"), !oversea);
        EXPECT_EQ(ui->Visible("DialogBind/ImageBg/PanelBindAccount/ImageLogoTradi"), oversea);
        // The next case needs another profile, so the harness and the static state are dropped
        // here; TearDown only deals with the last one.
        ui.reset();
        AccountUiTest::Clear();
    }
}

TEST_F(BindAccountJourney, BindPhoneAsksForTheMailsPhoneAndOpensTheBindingOrTheNotice) {
    Start(Profile::MainlandDefault);
    // The last field is left empty, so the model's answer names no phone and the click leads on to
    // the binding dialog.
    ui->Game().AddAccount({"abcdefg@x.com", "abc123", "m1@mobile", "p1", "abcdefg@x.com", ""});
    OpenBound("kvt-abcdefg@x.com");
    ASSERT_TRUE(ui->Click(P(kBound, "ButtonBindPhone"))) << ui->Why();
    ASSERT_TRUE(ui->Settle());
    ASSERT_FALSE(ui->Game().Requests().empty());
    EXPECT_EQ(engine::text::HexUpper(ui->Game().Requests().back().bytes), "07140D6162636465666740782E636F6D");
    EXPECT_EQ(ui->TopDialog(), "DialogBindPhone");

    OLUIManager::CloseAllDialog();
    // This answer replaces the model's for the next request and does name a phone, so it has to be
    // queued before the click. The same button then opens the notice instead of the binding
    // dialog.
    ui->Game().ScriptNext({testkit::AccountGameServer::MailAnswer("abcdefg@x.com", "138****5678")});
    OpenBound("kvt-abcdefg@x.com");
    ASSERT_TRUE(ui->Click(P(kBound, "ButtonBindPhone"))) << ui->Why();
    ASSERT_TRUE(ui->Settle());
    EXPECT_EQ(ui->TopDialog(), "DialogRemind");
    EXPECT_TRUE(ui->Visible("DialogRemind/RemindPanelBindPhone"));
    EXPECT_TRUE(ui->Visible("DialogBind")) << "the management dialog stays beneath";
}

TEST_F(BindAccountJourney, ResetAndFindGuestOpenTheirDialogsForTheAccount) {
    Start(Profile::MainlandDefault);
    OLConfig::EnableFindGuestAccount = true;
    OpenBound("kvt-abcdefg@x.com");
    ASSERT_TRUE(ui->Click(P(kBound, "ButtonResetPassword"))) << ui->Why();
    EXPECT_EQ(ui->TopDialog(), "DialogResetPassword");
    // The account is handed over without its "kvt-" prefix and unmasked, although the panel itself
    // shows only the masked form.
    EXPECT_EQ(Panel<ResetPasswordPanelInputAccount>()->Args(),
              (ResetPasswordPanelInputAccount::OpenArgs{"abcdefg@x.com", "", ""}));

    // The account set by OpenBound is still current, so opening the management dialog again brings
    // back the bound panel.
    OpenManagement();
    ASSERT_TRUE(ui->Click(P(kBound, "ButtonFindGuest"))) << ui->Why();
    EXPECT_EQ(ui->TopDialog(), "DialogFindGuest");
}

// Change account from the bound panel: the companion app when it is on, set up, installed and recent enough,
// else the change-account dialog; the app's answers.
TEST_F(BindAccountJourney, ChangeAccountGoesThroughTheCompanionAppOnlyWhenItCan) {
    Start(Profile::MainlandDefault);
    // Turning the app on is not enough while the facade is missing: the first click has to fall
    // back to the dialog.
    OLConfig::EnableOLAuth = true;
    OpenBound("kvt-13812345678");
    ASSERT_TRUE(ui->Click(P(kBound, "ButtonChangeAccount2"))) << ui->Why();
    EXPECT_EQ(ui->TopDialog(), "DialogChangeAccount") << "the companion facade is not set up";

    // Fetched only after the first click, because that click needs the companion side not yet set
    // up.
    FakeCompanion& app = ui->Companion();
    // Each of the first three rows turns off one condition and leaves the other two on, so each
    // proves its condition is needed by itself. The row with all three on must stay last, since
    // the answers below belong to the login it leaves open.
    const struct {
        bool enabled, installed, supported;
        size_t logins;
    } cases[] = {
        {false, true, true, 0},
        {true, false, true, 0},
        {true, true, false, 0},
        {true, true, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.enabled << c.installed << c.supported);
        OLConfig::EnableOLAuth = c.enabled;
        app.installed = c.installed;
        app.supported = c.supported;
        OLUIManager::CloseAllDialog();
        OpenManagement();
        // LoginCalls counts over the whole test, so only the difference tells whether this click
        // started a login.
        const size_t before = app.LoginCalls();
        ASSERT_TRUE(ui->Click(P(kBound, "ButtonChangeAccount2"))) << ui->Why();
        EXPECT_EQ(app.LoginCalls() - before, c.logins);
        EXPECT_EQ(ui->TopDialog(), c.logins ? "DialogBind" : "DialogChangeAccount");
    }

    // Answers the login left open by the last row. Cancelling is not a dead end: the player gets a
    // toast and then the ordinary change-account dialog.
    app.Answer(R"({"resultType":-1})");
    ui->Step();
    EXPECT_EQ(ui->Toast(), "你取消了Orlan授权登录");
    EXPECT_EQ(ui->TopDialog(), "DialogChangeAccount");

    OLUIManager::CloseAllDialog();
    OpenManagement();
    // The cancelled login is over, so a new click has to start another before the app can answer
    // again. The flags are still those of the last row, all on.
    ASSERT_TRUE(ui->Click(P(kBound, "ButtonChangeAccount2"))) << ui->Why();
    app.Answer(R"({"resultType":0,"mobileUser":"u2@mobile","mobilePassword":"p2"})");
    ui->Step();
    ASSERT_TRUE(ui->Settle());
    EXPECT_EQ(ui->Toast(), "Orlan授权成功");
    // Exactly one entry also proves that the cancelled login switched nothing.
    EXPECT_THAT(switches, ::testing::ElementsAre("u2@mobile p2"));
}

// ---- The unbound panel

TEST_F(BindAccountJourney, AGuestsAccountIsCheckedAndBranchesByWhatTheServiceKnows) {
    // Three accounts are known to the service: a phone, an active mail and a mail that is not
    // activated. Whatever else is typed below is unknown to it.
    Start(Profile::MainlandDefault);
    ui->Web().AddAccount("13812345678", {});
    ui->Web().AddAccount("abcdefg@x.com", {"", false});
    ui->Web().AddAccount("hijklmn@x.com", {});
    const auto phoneRegistration = [&] {
        EXPECT_EQ(ui->TopDialog(), "DialogRegist");
        EXPECT_EQ(Panel<RegisterPanelPhoneRegister>()->Args(),
                  (RegisterPanelPhoneRegister::OpenArgs{"", "13900139000", true, true, false}));
    };
    // Builds a check for one account. The inner lambda keeps its own copy of the pointer because
    // it runs long after this call has returned; the pointer stays valid as it is given string
    // literals.
    const auto loginAndBind = [&](const char* account) {
        return [this, account] {
            EXPECT_EQ(ui->TopDialog(), "DialogLoginAndBind");
            EXPECT_EQ(ui->Label(P(kLoginAndBind, "TextOrlanAccountTW")), account);
            EXPECT_TRUE(ui->Visible(P(kLoginAndBind, "TextOrlanAccountTW")));
            EXPECT_FALSE(ui->Visible(P(kLoginAndBind, "TextOrlanAccountTW/TextAreaCodeTW")));
            // Without an area code the account text has the full width of 437; the overseas test
            // expects 357 when the code stands beside it.
            EXPECT_EQ(Rect(P(kLoginAndBind, "TextOrlanAccountTW"))->SizeDelta(), (engine::Vec2{437, 49.5f}));
        };
    };
    const auto stays = [&] { EXPECT_EQ(ui->TopDialog(), "DialogBind"); };
    // The scripted rows pin how the answer is read. Code 0 is enough for a phone, while a mail
    // also needs "isactive" to be 1, for which the string "1" will do; "yes", or data that is no
    // object, counts as not activated. A code given as a string, or an answer that is an array,
    // ends in the network toast.
    const struct {
        const char* typed;
        const char* script;  // the service's answer in place of the model's; null: the model answers
        const char* asked;
        std::optional<std::string> toast;
        std::function<void()> then;
    } cases[] = {
        {"13900139000", nullptr, "13900139000", std::nullopt, phoneRegistration},
        {" 13900139000 ", nullptr, "13900139000", std::nullopt, phoneRegistration},
        {"13812345678", nullptr, "13812345678", std::nullopt, loginAndBind("13812345678")},
        {"13812345678", R"({"code":0})", "13812345678", std::nullopt, loginAndBind("13812345678")},
        {"13812345678", R"({"code":10302})", "13812345678", "帐号格式错误", stays},
        {"hijklmn@x.com", nullptr, "hijklmn@x.com", std::nullopt, loginAndBind("hijklmn@x.com")},
        {"hijklmn@x.com", R"({"code":0,"data":{"isactive":"1"}})", "hijklmn@x.com", std::nullopt,
         loginAndBind("hijklmn@x.com")},
        {"abcdefg@x.com", nullptr, "abcdefg@x.com", "该邮箱帐号未激活",
         [&] { EXPECT_EQ(ui->TopDialog(), "DialogResendMail"); }},
        {"abcdefg@x.com", R"({"code":0,"data":{"isactive":"yes"}})", "abcdefg@x.com", "该邮箱帐号未激活",
         [&] { EXPECT_EQ(ui->TopDialog(), "DialogResendMail"); }},
        {"abcdefg@x.com", R"({"code":0,"data":[1]})", "abcdefg@x.com", "该邮箱帐号未激活",
         [&] { EXPECT_EQ(ui->TopDialog(), "DialogResendMail"); }},
        {"opqrstu@x.com", nullptr, "opqrstu@x.com", std::nullopt,
         [&] {
             EXPECT_EQ(ui->TopDialog(), "DialogRegist");
             // The registration dialog can show a phone panel or a mail panel, so its name alone
             // would not prove the right one is up.
             EXPECT_TRUE(Panel<RegisterPanelMailRegister>()->Owner().ActiveInHierarchy());
         }},
        {"name1234@mk.test", nullptr, "name1234@mk.test", "你输入的7315邮箱账号不存在", stays},
        {"13812345678", R"({"code":"0"})", "13812345678", "请检查网络连接", stays},
        {"13812345678", R"([0])", "13812345678", "请检查网络连接", stays},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " " + (c.script ? c.script : "model"));
        OLUIManager::CloseAllDialog();
        // Lets the toast of the previous case run out; otherwise a case that expects none would
        // still see it.
        ui->Advance(3);
        OpenGuest();
        EXPECT_EQ(ui->Label(P(kUnbound, "ImageInputBg/InputFieldAccount/Placeholder")),
                  "请输入手机号/邮箱/Orlan帐号");
        EXPECT_FALSE(ui->Visible(P(kUnbound, "ImageInputBg/DropdownAreaCode")));
        // Leaves only this case's request for Checked, which expects exactly one account.
        ui->Web().ClearCalls();
        if (c.script) ui->Web().Script(kStatePath, AccountService::Json(c.script));
        Next(c.typed);
        EXPECT_THAT(Checked(), ::testing::ElementsAre(c.asked));
        EXPECT_EQ(ui->Toast(), c.toast);
        c.then();
    }
}

TEST_F(BindAccountJourney, AnInvalidAccountIsRefusedWithoutAsking) {
    Start(Profile::MainlandDefault);
    OpenGuest();
    // Blanks only, a number one digit short, and a name without a mail part: each is stopped
    // before the web service is asked.
    for (const char* typed : {"  ", "1381234567", "name1234"}) {
        SCOPED_TRACE(typed);
        Next(typed);
        EXPECT_NE(ui->Toast(), std::nullopt) << "the validator's code";
        // The old toast has to be gone, or the next round would pass on it without showing one of
        // its own.
        ui->Advance(3);
    }
    // Counted over all three rounds, so a single request from one of them would fail here.
    EXPECT_EQ(ui->Web().Count(kStatePath), 0u);
    EXPECT_EQ(ui->TopDialog(), "DialogBind");
}

TEST_F(BindAccountJourney, OverseasTheNumberGoesWithItsAreaCode) {
    Start(Profile::Taiwan);
    engine::Device().debugBuild = true;
    // The account is stored under a 0, the area code 886 and the number in one string. The number
    // typed first below differs from it in the last digit and is therefore unknown.
    ui->Web().AddAccount("0886912345678", {});
    ui->Game().AddAccount({"0886912345678", "abc123", "m4@mobile", "p4"});
    OpenGuest();
    EXPECT_EQ(ui->Label(P(kUnbound, "ImageInputBg/InputFieldAccount/Placeholder")),
              "请输入手机号/邮箱/Orlan帐号进行绑定");

    // Not registered: the phone registration with the code and the number.
    ui->Type(P(kUnbound, "ImageInputBg/InputFieldAccount"), "912345670");
    ASSERT_TRUE(ui->Choose(P(kUnbound, "ImageInputBg/DropdownAreaCode"), "R886")) << ui->Why();
    ASSERT_TRUE(ui->Click(P(kUnbound, "ButtonNext"))) << ui->Why();
    ASSERT_TRUE(ui->Settle());
    EXPECT_THAT(Checked(), ::testing::ElementsAre("0886912345670"));
    // The check got the joined 0886912345670, but the registration receives 886 and 912345670
    // apart, so that it can fill the area code and the number separately.
    EXPECT_EQ(Panel<RegisterPanelPhoneRegister>()->Args(),
              (RegisterPanelPhoneRegister::OpenArgs{"886", "912345670", true, true, false}));
    // Reads the whole log anew at each call. The log is not cleared in this test, so the lines of
    // both rounds add up.
    const auto accountLines = [&] {
        std::vector<std::string> out;
        for (const std::string& line : ui->Log().Messages())
            if (line.find("Bind account: ") != std::string::npos ||
                line.find("loginAndBind: ") != std::string::npos)
                out.push_back(line);
        return out;
    };
    ASSERT_EQ(accountLines().size(), 1u);
    // The line has to be there but must not hold the full number.
    EXPECT_EQ(accountLines()[0].find("912345670"), std::string::npos) << accountLines()[0];

    // Registered: the log-in-and-bind dialog shows the code beside the number, and binds both.
    OLUIManager::CloseAllDialog();
    OpenGuest();
    ui->Web().ClearCalls();
    ui->Type(P(kUnbound, "ImageInputBg/InputFieldAccount"), "912345678");
    ASSERT_TRUE(ui->Choose(P(kUnbound, "ImageInputBg/DropdownAreaCode"), "R886")) << ui->Why();
    ASSERT_TRUE(ui->Click(P(kUnbound, "ButtonNext"))) << ui->Why();
    ASSERT_TRUE(ui->Settle());
    EXPECT_THAT(Checked(), ::testing::ElementsAre("0886912345678"));
    EXPECT_EQ(ui->TopDialog(), "DialogLoginAndBind");
    EXPECT_EQ(ui->Label(P(kLoginAndBind, "TextOrlanAccountTW/TextAreaCodeTW")), "+886");
    EXPECT_EQ(ui->Label(P(kLoginAndBind, "TextOrlanAccountTW")), "912345678");
    EXPECT_EQ(Rect(P(kLoginAndBind, "TextOrlanAccountTW"))->SizeDelta(), (engine::Vec2{357, 49.5f}));
    ui->Step();
    ui->Type(P(kLoginAndBind, "InputFieldPassword"), "abc123");
    ASSERT_TRUE(ui->Click(P(kLoginAndBind, "ButtonLoginAndBind"))) << ui->Why();
    ASSERT_TRUE(ui->Settle());
    EXPECT_THAT(Binds(), ::testing::ElementsAre("0886912345678"));
    EXPECT_EQ(ui->Label("DialogRemind/RemindPanelSuccessfulBind/TextDesc1"), "0886912345678绑定成功！");
    // One line from the first round's check, then one from the second check and one from the bind,
    // makes three.
    ASSERT_EQ(accountLines().size(), 3u) << "the check's and the bind's, masked";
    for (const std::string& line : accountLines())
        EXPECT_EQ(line.find("912345678"), std::string::npos) << line;

    // A mail address: no area code, the overseas mail registration.
    OLUIManager::CloseAllDialog();
    OpenGuest();
    // No area code is chosen here: a mail address is recognised by itself, and the profile then
    // picks the TW mail panel.
    Next("opqrstu@x.com");
    EXPECT_EQ(ui->TopDialog(), "DialogRegist");
    EXPECT_TRUE(Panel<RegisterPanelMailRegisterTW>()->Owner().ActiveInHierarchy());
}

// ---- Log in and bind

TEST_F(BindAccountJourney, AGuestLogsInWithAnExistingAccountAndBindsIt) {
    Start(Profile::MainlandDefault);
    ui->Web().AddAccount("13812345678", {});
    ui->Game().AddAccount({"13812345678", "abc123", "m2@mobile", "p2"});
    OpenGuest();
    Next("13812345678");
    ASSERT_EQ(ui->TopDialog(), "DialogLoginAndBind");
    ui->Step();

    // The blank password and the one of five characters are refused in the dialog, so no request
    // goes out. The third passes those checks and is refused by the server, which is why it adds
    // one bind request.
    const struct {
        const char* password;
        const char* toast;
        size_t binds;
    } refused[] = {{"  ", "请输入密码", 0},
                   {"12345", "密码为6~16个字符", 0},
                   {"abc123", "该游戏进度已绑定Orlan帐号", 1}};
    for (const auto& c : refused) {
        SCOPED_TRACE(c.password);
        const size_t before = Binds().size();
        // Queued only when a request will really follow; an unused answer would wait and be given
        // to a later request.
        if (c.binds)
            ui->Game().ScriptNext({testkit::AccountGameServer::AccountAnswer(2, 62, "", "", "13812345678")});
        ui->Type(P(kLoginAndBind, "InputFieldPassword"), c.password);
        ASSERT_TRUE(ui->Click(P(kLoginAndBind, "ButtonLoginAndBind"))) << ui->Why();
        ASSERT_TRUE(ui->Settle());
        EXPECT_EQ(ui->Toast(), c.toast);
        EXPECT_EQ(Binds().size() - before, c.binds);
        EXPECT_EQ(ui->TopDialog(), "DialogLoginAndBind");
        ui->Advance(3);
    }
    // None of the refusals, the server's included, may call the bind delegate.
    EXPECT_EQ(bound, 0);

    // The spaces around the password do not matter: the stored one is "abc123" and the bind still
    // succeeds.
    ui->Type(P(kLoginAndBind, "InputFieldPassword"), " abc123 ");
    ASSERT_TRUE(ui->Click(P(kLoginAndBind, "ButtonLoginAndBind"))) << ui->Why();
    ASSERT_TRUE(ui->Settle());
    // The server-refused attempt and this one make two requests; the two that were stopped in the
    // dialog left no trace.
    EXPECT_THAT(Binds(), ::testing::ElementsAre("13812345678", "13812345678"));
    EXPECT_EQ(bound, 1);
    EXPECT_TRUE(OLAccountSystem::IsBindingOrlanAccount());
    EXPECT_EQ(ui->TopDialog(), "DialogRemind");
    EXPECT_EQ(ui->Label("DialogRemind/RemindPanelSuccessfulBind/TextDesc1"), "13812345678绑定成功！");
    EXPECT_FALSE(ui->Visible("DialogLoginAndBind"));
    // Beneath the notice the management dialog has already changed from the unbound to the bound
    // panel, without being opened again.
    EXPECT_TRUE(ui->Visible(P(kBound, "ImageInput/TextCurrentAccount")));
    EXPECT_EQ(ui->Label(P(kBound, "ImageInput/TextCurrentAccount")), "******5678");
    EXPECT_EQ(InputText(P(kLoginAndBind, "InputFieldPassword")), "");
}

TEST_F(BindAccountJourney, TheLogInAndBindDialogsOtherButtons) {
    Start(Profile::MainlandDefault);
    ui->Web().AddAccount("abcdefg@x.com", {});
    OpenGuest();
    Next("abcdefg@x.com");
    ASSERT_EQ(ui->TopDialog(), "DialogLoginAndBind");
    ui->Step();
    ASSERT_TRUE(ui->Click(P(kLoginAndBind, "ButtonResetPassword"))) << ui->Why();
    EXPECT_EQ(ui->TopDialog(), "DialogResetPassword");
    EXPECT_EQ(Panel<ResetPasswordPanelInputAccount>()->Args(),
              (ResetPasswordPanelInputAccount::OpenArgs{"abcdefg@x.com", "", ""}));
    EXPECT_TRUE(ui->Visible("DialogLoginAndBind")) << "it stays beneath";

    // Uncovers the log-in-and-bind dialog again before the loop opens it directly, which skips the
    // account check.
    OLUIManager::CloseDialog<DialogResetPassword>();
    for (const char* button : {"ButtonBack", "ButtonClose"}) {
        SCOPED_TRACE(button);
        OLUIManager::GetDialog<DialogLoginAndBind>()->Open("abcdefg@x.com");
        ui->Type(P(kLoginAndBind, "InputFieldPassword"), "typed1");
        ASSERT_TRUE(ui->Click(P(kLoginAndBind, button))) << ui->Why();
        EXPECT_EQ(ui->TopDialog(), "DialogBind");
        // Both ways out empty the password and hide the account, so the next opening cannot show
        // what was left behind.
        EXPECT_EQ(InputText(P(kLoginAndBind, "InputFieldPassword")), "");
        EXPECT_FALSE(ui->Visible(P(kLoginAndBind, "TextOrlanAccountTW")));
    }
    // A reopening replaces the controller: one click binds once.
    ui->Game().AddAccount({"abcdefg@x.com", "abc123", "m2@mobile", "p2"});
    OLUIManager::GetDialog<DialogLoginAndBind>()->Open("abcdefg@x.com");
    OLUIManager::GetDialog<DialogLoginAndBind>()->Open("abcdefg@x.com");
    ui->Type(P(kLoginAndBind, "InputFieldPassword"), "abc123");
    ASSERT_TRUE(ui->Click(P(kLoginAndBind, "ButtonLoginAndBind"))) << ui->Why();
    ASSERT_TRUE(ui->Settle());
    // Were the first opening's click handler still connected, the account would be listed twice.
    EXPECT_THAT(Binds(), ::testing::ElementsAre("abcdefg@x.com"));
}

// ---- Register, the change-account warning, closing

TEST_F(BindAccountJourney, RegisterOpensThePhoneRegistrationWithBinding) {
    Start(Profile::MainlandDefault);
    OpenGuest();
    ASSERT_TRUE(ui->Click(P(kUnbound, "ButtonRegister1"))) << ui->Why();
    EXPECT_EQ(ui->TopDialog(), "DialogRegist");
    // Nothing was typed, so code and number are empty; the three flags are the same as when the
    // check leads to the phone registration.
    EXPECT_EQ(Panel<RegisterPanelPhoneRegister>()->Args(),
              (RegisterPanelPhoneRegister::OpenArgs{"", "", true, true, false}));
}

TEST_F(BindAccountJourney, TheChangeAccountWarningConfirmsAfterItsCountdown) {
    Start(Profile::MainlandDefault);
    OpenGuest();
    const std::string confirm = "DialogRemindConfirm/PanelRemind/ButtonConfirm";
    const std::string cancel = "DialogRemindConfirm/PanelRemind/ButtonCancel";
    ASSERT_TRUE(ui->Click(P(kUnbound, "ButtonChangeAccount"))) << ui->Why();
    EXPECT_EQ(ui->TopDialog(), "DialogRemindConfirm");
    EXPECT_TRUE(ui->Visible("DialogRemindConfirm/RemindConfirmPanelChangeAccount1"));
    // Cancel can be pressed from the start; only confirm has to wait.
    EXPECT_FALSE(ui->Interactable(confirm)) << "the confirm button waits";
    EXPECT_EQ(ui->Label(cancel + "/Text"), "取 消");
    ASSERT_TRUE(ui->Click(cancel)) << ui->Why();
    EXPECT_EQ(ui->TopDialog(), "DialogBind") << "only the warning closes";

    ASSERT_TRUE(ui->Click(P(kUnbound, "ButtonChangeAccount"))) << ui->Why();
    // Five seconds are enough to end the countdown, after which the button carries its plain text
    // and takes the click.
    ui->Advance(5.0);
    EXPECT_EQ(ui->Label(confirm + "/Text"), "确 认");
    ASSERT_TRUE(ui->Click(confirm)) << ui->Why();
    EXPECT_EQ(ui->TopDialog(), "DialogChangeAccount");
    EXPECT_FALSE(ui->Visible("DialogRemindConfirm"));
}

TEST_F(BindAccountJourney, ClosingTheDialogEmptiesTheInputAndDropsALateAnswer) {
    Start(Profile::MainlandDefault);
    OpenGuest();
    ui->Type(P(kUnbound, "ImageInputBg/InputFieldAccount"), "13900139000");
    ASSERT_TRUE(ui->Click(kDialogClose)) << ui->Why();
    // An empty name means that no dialog is open at all.
    EXPECT_EQ(ui->TopDialog(), "");
    OpenGuest();
    EXPECT_EQ(InputText(P(kUnbound, "ImageInputBg/InputFieldAccount")), "");

    // An answer for an opening that was replaced reaches nothing.
    ui->Type(P(kUnbound, "ImageInputBg/InputFieldAccount"), "13900139000");
    ASSERT_TRUE(ui->Click(P(kUnbound, "ButtonNext"))) << ui->Why();
    OpenGuest();
    ASSERT_TRUE(ui->Settle());
    // The request did go out, and for this unknown number its answer would have opened the
    // registration. That the management dialog is still on top shows the answer was dropped.
    EXPECT_EQ(ui->Web().Count(kStatePath), 1u);
    EXPECT_EQ(ui->TopDialog(), "DialogBind");
    // The new opening's buttons work, once.
    Next("13900139000");
    // Exactly one more than before: a handler left over from the replaced opening would have sent
    // a second request.
    EXPECT_EQ(ui->Web().Count(kStatePath), 2u);
    EXPECT_EQ(ui->TopDialog(), "DialogRegist");
}

}  // namespace
}  // namespace accountuitest
