// Registration by phone as the player meets it, against the test account web service and the test game
// server: from the login dialog on a mainland build (the number, its SMS code, the new password, the notice
// with its login button), the refusals and the checks that stop a step, Back and Close, the terms page, the
// register-and-bind of a guest, and the overseas step with its area code and the SMS key the service answers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "accounts/olsdk/OLConfig.h"
#include "accounts/olsdk/OLDelegate.h"
#include "accountui/tests/LoginFixture.h"
#include "accountui/ui/BindPanelBound.h"
#include "accountui/ui/DialogRegist.h"
#include "accountui/ui/DialogRemindConfirm.h"
#include "accountui/ui/DialogService.h"
#include "accountui/ui/RegisterPanelMailRegister2.h"
#include "accountui/ui/RegisterPanelPhoneRegister.h"
#include "accountui/ui/RegisterPanelPhoneRegister2.h"
#include "accountui/ui/RemindConfirmPanelRegAndBind.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "framework/Secrets.h"

namespace accountuitest {
namespace {

using KVPublic::OlSdk::OLDelegate;
using testkit::AccountService;

// Object paths as the harness looks them up from the UI root. Both step panels lie under the
// frame, and the frame holds the Back and Close buttons they share, so those are reached with
// P(kFrame, ...) whichever step is shown.
constexpr const char* kFrame = "DialogRegist/PanelRegister";
constexpr const char* kStep1 = "DialogRegist/PanelRegister/RegisterPanelPhoneRegister";
constexpr const char* kStep2 = "DialogRegist/PanelRegister/RegisterPanelPhoneRegister2";
// The notice is a panel of DialogRemind, not of DialogRegist, so it can be shown while the
// registration dialog is already closed.
constexpr const char* kNotice = "DialogRemind/RemindPanelRegisterSuccessfullyMobile";

// Puts the slash in itself, so the path constants above must end without one: P(kStep1,
// "ButtonNext") becomes the step's path, a slash and ButtonNext.
std::string P(const char* at, const char* child) {
    return std::string(at) + "/" + child;
}

// Adds the registration steps to the login fixture. The helpers type, click and wait for the
// answers, while the tests judge the outcome. An ASSERT inside a helper only leaves that helper:
// the failure is recorded, but the test runs on, so later failures in the same test may just
// follow from the first.
class PhoneRegistrationJourney : public LoginTest {
protected:
    // Both handlers are static and capture this fixture, so TearDown has to take them out again
    // before the fixture goes away. The two counters are not set back here, so a test that calls
    // Begin more than once would add up the calls of all its rounds.
    void Begin(AccountUiHarness::Profile profile) {
        Start(profile, true);
        OLDelegate::OnRegistered = [this] { ++registered; };
        OLDelegate::OnBindOrlanAccount = [this] { ++bound; };
    }
    // Undoes the static state first and then lets the login fixture clean up. Tests that go
    // through several profiles also call it by hand after each round, and the framework calls it
    // once more at the end, so it has to stand being run twice in a row.
    void TearDown() override {
        OLDelegate::OnRegistered = {};
        OLDelegate::OnBindOrlanAccount = {};
        // The mode is static and the mail button leaves it at Level2; without this line the next
        // test would start from that level.
        DialogRegist::mode = DialogRegist::Mode::Level1;
        LoginTest::TearDown();
    }
    // The login dialog's register button, one frame on.
    void RegisterFromLogin() {
        OpenChoice();
        OpenLogin();
        ASSERT_TRUE(ui->Click(kRegister)) << ui->Why();
        ui->Step();
        ASSERT_EQ(ui->TopDialog(), "DialogRegist");
    }
    // Step 1 opened as the account management's register button opens it (register and bind), one frame on.
    void RegisterFromManagement() {
        // The first of the three flags asks for register-and-bind. It is what later makes step 2
        // offer ButtonRegAndBind in place of ButtonReg.
        OLUIManager::OpenDialog<DialogRegist>()->GetPanel<RegisterPanelPhoneRegister>()->Open("", "", true,
                                                                                              true, false);
        ui->Step();
    }
    // Types the number (mainland input), asks for a code and waits for the answer.
    void RequestCode(const std::string& number, const char* input = "InputFieldPhoneNumber") {
        // Overseas tests pass InputFieldPhoneNumberTw, because the mainland input is hidden there.
        // The click also starts the cooldown that the voice code button waits for.
        ui->Type(P(kStep1, input), number);
        ASSERT_TRUE(ui->Click(P(kStep1, "ButtonGetVerificationCode"))) << ui->Why();
        ASSERT_TRUE(ui->Settle());
    }
    // Says nothing about where the journey stands afterwards: the same helper serves checks that
    // lead to step 2 and checks that are refused on step 1, so the caller has to look at the
    // visible panel.
    void Next(const std::string& code) {
        ui->Type(P(kStep1, "InputFieldVerificationCode2"), code);
        ASSERT_TRUE(ui->Click(P(kStep1, "ButtonNext"))) << ui->Why();
        ASSERT_TRUE(ui->Settle());
    }
    // Step 2 shows just one of its two buttons, depending on how the registration was opened, so a
    // register-and-bind test has to name ButtonRegAndBind.
    void Register(const std::string& password, const char* button = "ButtonReg") {
        ui->Type(P(kStep2, "InputFieldPassword"), password);
        ASSERT_TRUE(ui->Click(P(kStep2, button))) << ui->Why();
        ASSERT_TRUE(ui->Settle());
    }
    std::string Param(const char* path, const char* name) const {
        const auto calls = ui->Web().Calls(path);
        return calls.empty() ? "<no request>" : calls.back().Param(name).value_or("<absent>");
    }
    // A label's text with its markup, as set.
    std::string Marked(const std::string& path) const {
        // The path must lead to an object that carries a Text, since both results are used at
        // once. Visibility does not matter.
        return ui->Root()->Find(path)->GetComponent<engine::ui::Text>()->GetText();
    }
    // Reads the field's value even while its panel is hidden, which the tests use to look at step
    // 1 from step 2 and the other way round.
    std::string InputText(const std::string& path) const {
        return ui->Root()->Find(path)->GetComponent<engine::ui::InputField>()->Text();
    }
    // Lists the account requests in the order sent, as "1 13812345678": the server_api number, a
    // blank, the account. Requests with a negative number are left out. Tests compare the whole
    // list, so an extra request fails them as much as a missing one.
    std::vector<std::string> GameSent() const {
        std::vector<std::string> out;
        for (const auto& r : ui->Game().Requests())
            if (r.serverApi >= 0) out.push_back(std::to_string(r.serverApi) + " " + r.account);
        return out;
    }

    // Counted by the handlers set in Begin. Each test gets a new fixture object and so starts from
    // zero.
    int registered = 0;
    int bound = 0;
};

TEST_F(PhoneRegistrationJourney, MainlandFromTheLoginDialogRegistersThenLogsInFromTheNotice) {
    Begin(AccountUiHarness::Profile::MainlandDefault);
    // Differs from the 123456 used by the other tests, so the codes compared below can only come
    // from what this test types.
    ui->Web().SetSmsCode("654321");
    // The login at the end is answered from this entry: account and password must match those
    // registered below, and the last two fields come back from Logins() as "m2@mobile p2".
    ui->Game().AddAccount({"13812345678", "abc123", "m2@mobile", "p2"});
    RegisterFromLogin();
    // The mainland step has its own number input and neither the overseas input nor the area
    // codes. The voice code button stays hidden until a first cooldown has run out.
    EXPECT_TRUE(ui->Visible(P(kStep1, "InputFieldPhoneNumber")));
    EXPECT_FALSE(ui->Visible(P(kStep1, "InputFieldPhoneNumberTw")));
    EXPECT_FALSE(ui->Visible(P(kStep1, "DropdownAreaCodeTw")));
    EXPECT_FALSE(ui->Visible(P(kStep1, "ButtonNoGetSMS")));

    RequestCode("13812345678");
    // On the mainland the number goes out as typed, with no area code in front. useMore and
    // useAction also differ from the overseas request, which sends True and 0.
    EXPECT_EQ(Param("/common/send_smscode", "phone"), "13812345678");
    EXPECT_EQ(Param("/common/send_smscode", "type"), "1");
    EXPECT_EQ(Param("/common/send_smscode", "useMore"), "False");
    EXPECT_EQ(Param("/common/send_smscode", "useAction"), "-1");

    // Written out instead of calling Next(), because the second click has to come before Settle(),
    // while the first request is still waiting for its answer.
    ui->Type(P(kStep1, "InputFieldVerificationCode2"), "654321");
    ASSERT_TRUE(ui->Click(P(kStep1, "ButtonNext"))) << ui->Why();
    EXPECT_FALSE(ui->Click(P(kStep1, "ButtonNext"))) << "the loading indicator covers a pending step";
    ASSERT_TRUE(ui->Settle());
    // The mainland step checks the code under the number, never under the key the request answered.
    EXPECT_EQ(Param("/common/checksms", "smskey"), "13812345678");
    EXPECT_EQ(Param("/common/checksms", "smscode"), "654321");
    // Once the code is accepted, the service is asked whether the number is taken as an account
    // name; only a free number leads on to step 2.
    EXPECT_EQ(Param("/urs/isexist_acct", "acct"), "13812345678");
    EXPECT_EQ(Param("/urs/isexist_acct", "checkactive"), "1");
    ASSERT_TRUE(ui->Visible(kStep2));
    EXPECT_FALSE(ui->Visible(kStep1));
    // The number sits inside colour markup, so the text is compared as set, with its tags.
    EXPECT_EQ(Marked(P(kStep2, "TextTips")),
              "你正在注册帐号  <color=#D93C2FFF>13812345678</color> 请为你的帐号设置密码");
    EXPECT_TRUE(ui->Visible(P(kStep2, "ButtonReg")));
    EXPECT_FALSE(ui->Visible(P(kStep2, "ButtonRegAndBind")));

    Register("abc123");
    // With exactly one sign-up sent, the parameters read below are known to belong to it.
    ASSERT_EQ(ui->Web().Count("/urs/reg_acct"), 1u);
    EXPECT_EQ(Param("/urs/reg_acct", "acct"), "13812345678");
    // The password does not go out as typed: this is the form in which the request carries abc123.
    EXPECT_EQ(Param("/urs/reg_acct", "pass"), "e99a18c428cb38d5f260853678922e03");
    EXPECT_EQ(Param("/urs/reg_acct", "phone"), "13812345678");
    // The code typed on step 1 is sent a second time with the sign-up, so step 2 has to carry it
    // along with the number.
    EXPECT_EQ(Param("/urs/reg_acct", "vcode"), "654321");
    EXPECT_EQ(registered, 1);
    EXPECT_FALSE(ui->Visible("DialogRegist"));
    ASSERT_EQ(ui->TopDialog(), "DialogRemind");
    EXPECT_EQ(ui->Label(P(kNotice, "TextDesc9")), "13812345678注册成功！");
    EXPECT_EQ(ui->Label(P(kNotice, "TextDesc10")), "该手机号可登录游戏和7315邮箱");

    // A mobile account the device has not seen: no terms asked of it in this journey.
    KVPublic::OlSdk::OLAccountSystem::SetSavedLocalMobileAccountHandler([] { return false; });
    // Nothing is typed again: the notice's button logs in with the number and the password just
    // registered.
    ASSERT_TRUE(ui->Click(P(kNotice, "ButtonLogin"))) << ui->Why();
    ASSERT_TRUE(ui->Settle());
    // A single login request, and no bind, since this registration was opened from the login
    // dialog.
    EXPECT_EQ(GameSent(), std::vector<std::string>{"1 13812345678"});
    ASSERT_FALSE(ui->Logins().empty());
    EXPECT_EQ(ui->Logins().back(), "m2@mobile p2");
}

// Each case lets the service refuse at one point of the journey and checks the toast, the step
// still shown and the inputs. For "too many sign-ups" only /urs/reg_acct is scripted, so the code
// check and the account question are answered by the model and the journey gets as far as step 2
// before it is refused.
TEST_F(PhoneRegistrationJourney, RefusalsOfTheServiceLeaveTheStepAsItWas) {
    Begin(AccountUiHarness::Profile::MainlandDefault);
    RegisterFromManagement();
    // The code is requested once for all the cases; the loop only types the number and the code
    // anew, because closing the dialog empties the inputs.
    RequestCode("13812345678");
    const struct {
        const char* what;
        const char* path;  // scripted; "" when the model answers
        const char* reply;
        bool existing;  // the number is registered already
        const char* toast;
        const char* stays;  // the step still shown
    } cases[] = {
        {"wrong code", "/common/checksms", R"({"code":10101})", false, "验证码不正确", kStep1},
        {"check without a code", "/common/checksms", R"({"code":"0"})", false, "请检查网络连接", kStep1},
        {"bad account", "/urs/isexist_acct", R"({"code":10302})", false, "帐号格式错误", kStep1},
        {"too many sign-ups", "/urs/reg_acct", R"({"code":10320})", false, "注册过于频繁，限制注册", kStep2},
        {"registered already", "", "", true, "该帐号已被注册，请直接登录", kStep1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A reply scripted for one case must not answer in the next: a refused code check left in
        // place would stop "bad account" before its own question is asked.
        ui->Web().ClearScripts();
        if (*c.path) ui->Web().Script(c.path, AccountService::Json(c.reply));
        // Nothing in the loop takes this account out again, so a case that needs a free number has
        // to come before this one.
        if (c.existing) ui->Web().AddAccount("13812345678", {"x", true, "13812345678"});
        OLUIManager::CloseAllDialog();
        ui->Advance(4);  // the toast of the case before has gone
        RegisterFromManagement();
        ui->Type(P(kStep1, "InputFieldPhoneNumber"), "13812345678");
        Next("123456");
        // Compared as strings, because two char pointers would be compared by address.
        if (std::string(c.stays) == kStep2) Register("abc123", "ButtonRegAndBind");
        EXPECT_EQ(ui->Toast(), c.toast);
        EXPECT_TRUE(ui->Visible(c.stays));
        EXPECT_EQ(ui->TopDialog(), "DialogRegist");
        // Step 1 keeps its values in the sign-up case too, where it is hidden behind step 2.
        EXPECT_EQ(InputText(P(kStep1, "InputFieldPhoneNumber")), "13812345678");
        EXPECT_EQ(InputText(P(kStep1, "InputFieldVerificationCode2")), "123456");
        if (std::string(c.stays) == kStep2) {
            EXPECT_EQ(InputText(P(kStep2, "InputFieldPassword")), "abc123");
        }
    }
    // OnRegistered tells that a sign-up was answered, not that it succeeded: four of the five
    // cases end on step 1, the fifth reaches /urs/reg_acct and is refused, and that still counts
    // as one call.
    EXPECT_EQ(registered, 1) << "only the refused sign-up was answered";
    EXPECT_EQ(bound, 0);
}

// Every check here is local: the toast is there right after the click, before any Settle(). In the
// third row the blanks around the number do no harm, while a code made of a blank counts as no
// code. The second row has eleven digits and is still refused as a phone number.
TEST_F(PhoneRegistrationJourney, ChecksStopAStepBeforeAnythingIsSent) {
    Begin(AccountUiHarness::Profile::MainlandDefault);
    RegisterFromLogin();
    const struct {
        const char* number;
        const char* code;
        const char* toast;
    } step1[] = {
        {"", "123456", "请输入手机号"},
        {"12812345678", "123456", "请输入正确的手机号"},
        {" 13812345678 ", " ", "请输入验证码"},
    };
    for (const auto& c : step1) {
        SCOPED_TRACE(c.toast);
        ui->Type(P(kStep1, "InputFieldPhoneNumber"), c.number);
        ui->Type(P(kStep1, "InputFieldVerificationCode2"), c.code);
        ASSERT_TRUE(ui->Click(P(kStep1, "ButtonNext"))) << ui->Why();
        EXPECT_EQ(ui->Toast(), c.toast);
    }
    // Waiting first gives a request that slipped through the time to arrive, so that a count of
    // zero really means nothing was sent.
    ASSERT_TRUE(ui->Settle());
    EXPECT_EQ(ui->Web().Calls().size(), 0u);

    // Blanks around the number and the code are not part of them.
    RequestCode(" 13812345678 ");
    Next(" 123456 ");
    ASSERT_TRUE(ui->Visible(kStep2));
    EXPECT_EQ(Param("/urs/isexist_acct", "acct"), "13812345678");
    // abc_12 has six characters, so its length is fine and the underscore alone is what gets it
    // refused.
    const std::pair<const char*, const char*> passwords[] = {{"", "请输入密码"},
                                                             {"abc_12", "密码只能由6-16个的数字或字母组成"}};
    for (const auto& [password, toast] : passwords) {
        ui->Type(P(kStep2, "InputFieldPassword"), password);
        ASSERT_TRUE(ui->Click(P(kStep2, "ButtonReg"))) << ui->Why();
        EXPECT_EQ(ui->Toast(), toast);
    }
    // Waits for the same reason as above before counting the sign-ups.
    ASSERT_TRUE(ui->Settle());
    EXPECT_EQ(ui->Web().Count("/urs/reg_acct"), 0u);

    // The voice code is offered once the first cooldown has run out, which it does with the dialog closed
    // too.
    ASSERT_TRUE(ui->Click(P(kFrame, "ButtonBack"))) << ui->Why();
    // The cooldown started by the code request above is still running, so coming back to step 1
    // does not offer the voice code yet.
    EXPECT_FALSE(ui->Visible(P(kStep1, "ButtonNoGetSMS")));
    OLUIManager::CloseAllDialog();
    // The clock moves on past the cooldown with no dialog open; the step opened next must find it
    // run out.
    ui->Advance(61);
    RegisterFromManagement();
    EXPECT_TRUE(ui->Visible(P(kStep1, "ButtonNoGetSMS")));
}

TEST_F(PhoneRegistrationJourney, BackFollowsTheStepShownLastAndClosingEmptiesEveryInput) {
    Begin(AccountUiHarness::Profile::MainlandDefault);
    RegisterFromLogin();
    RequestCode("13812345678");
    Next("123456");
    ASSERT_TRUE(ui->Visible(kStep2));
    // Typed but never submitted, so that the closing below has a password to clear.
    ui->Type(P(kStep2, "InputFieldPassword"), "abc123");

    // Back from step 2 only changes the panel: the dialog stays open and step 1 keeps what was
    // typed.
    ASSERT_TRUE(ui->Click(P(kFrame, "ButtonBack"))) << ui->Why();
    EXPECT_TRUE(ui->Visible(kStep1));
    EXPECT_FALSE(ui->Visible(kStep2));
    EXPECT_EQ(InputText(P(kStep1, "InputFieldPhoneNumber")), "13812345678");
    EXPECT_EQ(InputText(P(kStep1, "InputFieldVerificationCode2")), "123456");

    // On step 1 there is no earlier step, so the same button now closes the dialog and the login
    // dialog beneath it is on top again.
    ASSERT_TRUE(ui->Click(P(kFrame, "ButtonBack"))) << ui->Why();
    EXPECT_FALSE(ui->Visible("DialogRegist"));
    EXPECT_EQ(ui->TopDialog(), "DialogLogin");
    // The login dialog is still open, so its button is clicked directly; RegisterFromLogin() would
    // open the dialogs from the start.
    ASSERT_TRUE(ui->Click(kRegister)) << ui->Why();
    EXPECT_EQ(InputText(P(kStep1, "InputFieldPhoneNumber")), "");
    EXPECT_EQ(InputText(P(kStep1, "InputFieldVerificationCode2")), "");
    EXPECT_EQ(InputText(P(kStep2, "InputFieldPassword")), "")
        << "no password waits for the next registration";

    // After mainland mail step 2, Back goes to mail step 1; the close button closes from any step.
    OLUIManager::GetDialog<DialogRegist>()->GetPanel<RegisterPanelMailRegister2>()->Open("a@x.com", "abc123",
                                                                                         false, true, true);
    // The phone step was the one opened from the login dialog, yet Back leads to the mail step: it
    // goes by the panel shown last.
    ASSERT_TRUE(ui->Click(P(kFrame, "ButtonBack"))) << ui->Why();
    EXPECT_TRUE(ui->Visible(P(kFrame, "RegisterPanelMailRegister")));
    EXPECT_FALSE(ui->Visible(P(kFrame, "RegisterPanelMailRegister2")));
    ASSERT_TRUE(ui->Click(P(kFrame, "ButtonClose"))) << ui->Why();
    EXPECT_EQ(ui->TopDialog(), "DialogLogin");
}

TEST_F(PhoneRegistrationJourney, TermsOpenTheSiteOfTheVariant) {
    for (const bool overseas : {false, true}) {
        SCOPED_TRACE(overseas ? "overseas" : "mainland");
        Begin(overseas ? AccountUiHarness::Profile::Taiwan : AccountUiHarness::Profile::MainlandDefault);
        // Both sites are set in both rounds, so reading the wrong setting gives the other
        // variant's address and fails the comparison.
        VAvivozozo::Secrets::Set(DialogService::kSiteSetting, "https://cn.site.test");
        VAvivozozo::Secrets::Set(DialogService::kOverseasSiteSetting, "https://tw.site.test");
        // Step 2 is opened directly with a number and a code, since the terms button needs nothing
        // from step 1.
        OLUIManager::OpenDialog<DialogRegist>()->GetPanel<RegisterPanelPhoneRegister2>()->Open(
            "13812345678", "1", false, true, false);
        ASSERT_TRUE(ui->Click(P(kStep2, "ButtonTerms"))) << ui->Why();
        ASSERT_FALSE(ui->OpenedUrls().empty());
        // The variants differ in the site and also in the path below it.
        EXPECT_EQ(ui->OpenedUrls().back(),
                  overseas ? "https://tw.site.test/fenm/xieyi.html" : "https://cn.site.test/html/xieyi.html");
        // Ends this round so that the next Begin() starts afresh with the other profile. If an
        // ASSERT leaves the test earlier, the framework's own call does the cleaning.
        TearDown();
    }
}

// The same two steps as a plain registration, but the end differs: the game server gets a bind in
// place of a login, and the player lands on the bound panel with the bind notice over it.
TEST_F(PhoneRegistrationJourney, AGuestRegistersAndBindsAtOnce) {
    Begin(AccountUiHarness::Profile::MainlandDefault);
    RegisterFromManagement();
    RequestCode("13812345678");
    Next("123456");
    ASSERT_TRUE(ui->Visible(kStep2));
    EXPECT_FALSE(ui->Visible(P(kStep2, "ButtonReg")));
    EXPECT_TRUE(ui->Visible(P(kStep2, "ButtonRegAndBind")));

    Register("abc123", "ButtonRegAndBind");
    // One request registers and binds the number with the game; no login request follows it.
    EXPECT_EQ(GameSent(), std::vector<std::string>{"2 13812345678"});
    EXPECT_EQ(bound, 1);
    EXPECT_FALSE(ui->Visible("DialogRegist"));
    EXPECT_TRUE(ui->Visible("DialogBind"));
    EXPECT_TRUE(ui->Root()->GetComponentInChildren<BindPanelBound>(true)->Owner().ActiveInHierarchy());
    // DialogBind is open as well, but beneath: the reminder has to be the top dialog.
    ASSERT_EQ(ui->TopDialog(), "DialogRemind");
    EXPECT_TRUE(ui->Visible("DialogRemind/RemindPanelSuccessfulBind"));
    // Both outcomes use DialogRemind, so the panel of the plain registration must be ruled out by
    // name.
    EXPECT_FALSE(ui->Visible(kNotice));
}

TEST_F(PhoneRegistrationJourney, OverseasUsesTheAreaCodeAndTheKeyIssuedForTheNumberShown) {
    Begin(AccountUiHarness::Profile::Taiwan);
    RegisterFromLogin();
    EXPECT_FALSE(ui->Visible(P(kStep1, "InputFieldPhoneNumber")));
    EXPECT_TRUE(ui->Visible(P(kStep1, "InputFieldPhoneNumberTw")));
    EXPECT_TRUE(ui->Visible(P(kStep1, "DropdownAreaCodeTw")));
    ASSERT_TRUE(ui->Choose(P(kStep1, "DropdownAreaCodeTw"), "R886")) << ui->Why();

    RequestCode("912345678", "InputFieldPhoneNumberTw");
    // The area code goes in front of the number with a leading zero: R886 and 912345678 give
    // 0886912345678.
    EXPECT_EQ(Param("/common/send_smscode", "phone"), "0886912345678");
    EXPECT_EQ(Param("/common/send_smscode", "useMore"), "True");
    EXPECT_EQ(Param("/common/send_smscode", "useAction"), "0");
    // The key the request answered is the one checked.
    Next("123456");
    EXPECT_EQ(Param("/common/checksms", "smskey"), "K1");
    ASSERT_TRUE(ui->Visible(kStep2));
    // Back to step 1, where the key K1 is still the one issued for the number shown.
    ASSERT_TRUE(ui->Click(P(kFrame, "ButtonBack"))) << ui->Why();

    // A key belongs to the number and the area code it was issued for: once either changes, the number
    // shown is checked under itself, also after going back to the first number.
    const struct {
        const char* option;
        const char* number;
        const char* key;
    } changes[] = {
        {"R886", "912345679", "0886912345679"},
        {"R852", "912345678", "0852912345678"},
        {"R886", "912345678", "0886912345678"},
    };
    // No new code is requested in this loop. The first row changes the number, the second has the
    // first number under another area code, and the third restores both. Even then the number
    // itself is sent, not K1: a key once dropped does not come back. Neighbouring rows expect
    // different keys, so a check that was not sent would show.
    for (const auto& c : changes) {
        SCOPED_TRACE(c.key);
        ASSERT_TRUE(ui->Choose(P(kStep1, "DropdownAreaCodeTw"), c.option)) << ui->Why();
        ui->Type(P(kStep1, "InputFieldPhoneNumberTw"), c.number);
        Next("123456");
        EXPECT_EQ(Param("/common/checksms", "smskey"), c.key);
    }
    // The last row is the one number for which a code was requested, and with it the journey goes
    // on to step 2.
    EXPECT_EQ(Param("/urs/isexist_acct", "acct"), "0886912345678");
    ASSERT_TRUE(ui->Visible(kStep2));
    EXPECT_EQ(Marked(P(kStep2, "TextTips")),
              "你正在注册帐号  <color=#D93C2FFF>0886912345678</color> 请为你的帐号设置密码");

    // From here on the account and the phone are both the full number with its area code, as shown
    // in the notice too.
    Register("abc123");
    EXPECT_EQ(Param("/urs/reg_acct", "acct"), "0886912345678");
    EXPECT_EQ(Param("/urs/reg_acct", "phone"), "0886912345678");
    ASSERT_EQ(ui->TopDialog(), "DialogRemind");
    EXPECT_EQ(ui->Label(P(kNotice, "TextDesc9")), "0886912345678注册成功！");
    // The overseas text promises the game only, while the mainland one also names the mailbox.
    EXPECT_EQ(ui->Label(P(kNotice, "TextDesc10")), "该手机号可登录游戏");
    EXPECT_TRUE(ui->Visible(P(kNotice, "ButtonLogin")));
}

// When the answer brings no key, the account name stands in for it. R886 gives 0886912345678, but
// 86 adds nothing in front, so 13812345678 stays as typed. The same string must then appear in the
// code request, the code check and the account question.
TEST_F(PhoneRegistrationJourney, OverseasWithoutAKeyChecksUnderTheAccountAndUnder86TheNumberAlone) {
    const struct {
        const char* option;
        const char* number;
        const char* account;
    } cases[] = {
        {"R886", "912345678", "0886912345678"},
        {"R86", "13812345678", "13812345678"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        Begin(AccountUiHarness::Profile::Taiwan);
        // Has to be set in every round, after Begin() and before the code is requested.
        ui->Web().Set({.omitSmsKey = true});
        RegisterFromLogin();
        ASSERT_TRUE(ui->Choose(P(kStep1, "DropdownAreaCodeTw"), c.option)) << ui->Why();
        RequestCode(c.number, "InputFieldPhoneNumberTw");
        EXPECT_EQ(Param("/common/send_smscode", "phone"), c.account);
        Next("123456");
        EXPECT_EQ(Param("/common/checksms", "smskey"), c.account);
        EXPECT_EQ(Param("/urs/isexist_acct", "acct"), c.account);
        EXPECT_TRUE(ui->Visible(kStep2));
        TearDown();
    }
}

TEST_F(PhoneRegistrationJourney, TheMailButtonOpensTheMailPanelOfTheVariant) {
    for (const bool overseas : {false, true}) {
        SCOPED_TRACE(overseas ? "overseas" : "mainland");
        Begin(overseas ? AccountUiHarness::Profile::Taiwan : AccountUiHarness::Profile::MainlandDefault);
        RegisterFromManagement();
        ASSERT_TRUE(ui->Click(P(kStep1, "ButtonMailRegister"))) << ui->Why();
        EXPECT_FALSE(ui->Visible(kStep1));
        // Both panels are checked in both rounds, so opening the wrong one, or both at once,
        // fails.
        EXPECT_EQ(ui->Visible(P(kFrame, "RegisterPanelMailRegister")), !overseas);
        EXPECT_EQ(ui->Visible(P(kFrame, "RegisterPanelMailRegisterTW")), overseas);
        // Static state that outlives the dialog; TearDown() sets it back to Level1.
        EXPECT_EQ(DialogRegist::mode, DialogRegist::Mode::Level2);
        TearDown();
    }
}

TEST_F(PhoneRegistrationJourney, TheRegisterAndBindQuestionShowsTheAddressInRed) {
    Begin(AccountUiHarness::Profile::MainlandDefault);
    OLUIManager::OpenDialog<DialogRemindConfirm>()->GetPanel<RemindConfirmPanelRegAndBind>()->Open(
        "a<b@x.com");
    // The address holds a less-than sign followed by b, which rich text could take for the start
    // of a tag. The zero-width space put in after the sign keeps it plain text, so the player sees
    // the address as typed, inside the red markup.
    EXPECT_EQ(Marked("DialogRemindConfirm/RemindConfirmPanelRegAndBind/TextDesc3"),
              "<color=#D93C2FFF>a<\u200Bb@x.com</color>\n<color=#323232FF>请确认该邮箱地址是否正确</color>");
}

}  // namespace
}  // namespace accountuitest
