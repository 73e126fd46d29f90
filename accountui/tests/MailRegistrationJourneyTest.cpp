// Registration by mail as the player meets it, against the test account web service and game server: on
// mainland builds the address is checked, a free one is signed up with the phone from step 2 bound to it and
// the activation mail can be sent again from the notice; a known one leads to the login-and-bind dialog or,
// not activated yet, to the resend dialog. Overseas the address is signed up at once, with an image code
// once the service asks for one, or registered and bound to the current mobile account after a question.
#include <gmock/gmock.h>

#include <memory>
#include <string>
#include <vector>

#include "accounts/olsdk/OLDelegate.h"
#include "accounts/plinth/TaiwanAreaCodeFacade.h"
#include "accounts/plinth/Utilities.h"
#include "accountui/UiUtils.h"
#include "accountui/tests/AccountUiFixture.h"
#include "accountui/tests/WidgetFixture.h"
#include "accountui/ui/DialogBind.h"
#include "accountui/ui/DialogLoginAndBind.h"
#include "accountui/ui/DialogRegist.h"
#include "accountui/ui/DialogRemind.h"
#include "accountui/ui/DialogRemindConfirm.h"
#include "accountui/ui/DialogResendMail.h"
#include "accountui/ui/DialogService.h"
#include "accountui/ui/RegisterPanelMailRegister.h"
#include "accountui/ui/RegisterPanelMailRegister2.h"
#include "accountui/ui/RegisterPanelMailRegisterTW.h"
#include "accountui/ui/RemindPanelRegisterSuccessfullyEmail.h"
#include "accountui/ui/RemindPanelRegisterSuccessfullyEmailWithoutActive.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "testkit/UiDriver.h"

namespace accountuitest {
namespace {

using KVPublic::OlSdk::OLDelegate;
using testkit::AccountService;

// The prefixes are paths from the UI root and end with a slash, so that P can append a control's
// name or a deeper path such as "PanelVerificationCode/ButtonChangeVerificationCode/Image".
constexpr const char* kStep1 = "DialogRegist/PanelRegister/RegisterPanelMailRegister/";
constexpr const char* kStep2 = "DialogRegist/PanelRegister/RegisterPanelMailRegister2/";
constexpr const char* kOverseas = "DialogRegist/PanelRegister/RegisterPanelMailRegisterTW/";
constexpr const char* kNotice = "DialogRemind/RemindPanelRegisterSuccessfullyEmail/";
constexpr const char* kNoticeTw = "DialogRemind/RemindPanelRegisterSuccessfullyEmailWithoutActive/";
constexpr const char* kResend = "DialogResendMail/Panel_ResendMail/";
constexpr const char* kMail = "abcdefg@x.com";
// What the service must receive as "pass" when "abc123" is typed: the password goes out as
// lower-case MD5 hex, never as typed. The same value seeds accounts in the web model, which stores
// what the client would send.
constexpr const char* kAbc123Md5 = "e99a18c428cb38d5f260853678922e03";

// Returns a std::string because two C strings cannot be added; the result feeds both the driver
// calls and the helpers below.
std::string P(const char* panel, const char* child) {
    return std::string(panel) + child;
}

// Fixture of the mail journeys. Each test calls Start with its profile, opens a panel directly
// through the dialog manager, and then acts only through the controls. What came of it is read
// from the web model, the game server, the toasts and the `events` list.
class MailRegistrationJourney : public ::testing::Test {
protected:
    // Must run before anything else in a test, since it creates `ui`. The two delegates are static
    // and capture this fixture, so TearDown has to clear them before the fixture goes away.
    void Start(AccountUiHarness::Profile profile) {
        ui = HarnessWithAreaCodes(profile);
        VAvivozozo::Secrets::Set(OLImplGS::kMakerMailSuffixSetting, "@mk.test");
        VAvivozozo::Secrets::Set(Utilities::kWebmailPagesSetting, R"({"x.com": "https://mail.x.invalid/"})");
        // The two sites differ so that the terms tests can tell which one a panel opened.
        VAvivozozo::Secrets::Set(DialogService::kSiteSetting, "https://passport.test");
        VAvivozozo::Secrets::Set(DialogService::kOverseasSiteSetting, "https://passport-tw.test");
        OLDelegate::OnRegistered = [this] { events.push_back("registered"); };
        OLDelegate::OnBindOrlanAccount = [this] { events.push_back("bound"); };
    }
    // The player goes first, while the delegates and settings it was running with are still in
    // place. After that the static state is put back: the delegates, the area-code loader that the
    // harness replaced, and the settings, so that nothing carries over into the next test.
    void TearDown() override {
        ui.reset();
        AccountUiTest::Clear();
        OLDelegate::OnRegistered = {};
        OLDelegate::OnBindOrlanAccount = {};
        TaiwanAreaCodeFacade::UseLoader(std::make_shared<AreaCodeJsonLoader>());
        VAvivozozo::Secrets::Reset();
    }

    // Mail step 1 as the phone step's mail button opens it, one frame on.
    void OpenStep1() {
        // OpenDialog shows the dialog and GetPanel picks the panel, but the panel fills itself
        // only in its own Open. The frame after it lets the controls' handlers attach before a
        // test presses anything.
        OLUIManager::OpenDialog<DialogRegist>()->GetPanel<RegisterPanelMailRegister>()->Open();
        ui->Step();
    }
    // The overseas panel as the phone step's mail button (or the unbound management panel) opens it.
    void OpenOverseas(const std::string& acct, bool regAndBind, bool fromLogin) {
        // The third argument is the opposite of `regAndBind`, so a test gets either the plain
        // register button or the register-and-bind button. `fromLogin` decides whether the notice
        // after a sign-up offers to log in.
        OLUIManager::OpenDialog<DialogRegist>()->GetPanel<RegisterPanelMailRegisterTW>()->Open(
            acct, regAndBind, !regAndBind, fromLogin);
        ui->Step();
    }
    // Clicks, then runs until the requests the click started are answered, so callers can check
    // the outcome at once. A failed ASSERT leaves only this helper and not the test, so later
    // checks may still run and fail as well.
    void Press(const std::string& path) {
        ASSERT_TRUE(ui->Click(path)) << ui->Why();
        ASSERT_TRUE(ui->Settle());
    }
    // Reads the text the input holds rather than the label drawn for it, which shows asterisks
    // while a password is masked.
    std::string Field(const std::string& path) const {
        return testkit::UiDriver(ui->Root()).Object(path).GetComponent<engine::ui::InputField>()->Text();
    }
    // A label's text with its markup.
    std::string Marked(const std::string& path) const {
        // Needed where the colour tag is part of what is checked, as in the tip of step 2.
        return testkit::UiDriver(ui->Root()).Object(path).GetComponent<engine::ui::Text>()->GetText();
    }
    // Asks for the dialog's own active flag, so a dialog lying beneath another still counts,
    // unlike with TopDialog. One that is not found under the root counts as inactive.
    bool Active(const char* dialog) const {
        engine::GameObject* o = ui->Root()->Find(dialog);
        return o && o->ActiveSelf();
    }
    // The decoded pairs of one request, without the signature's.
    static std::vector<std::pair<std::string, std::string>> Pairs(const AccountService::Call& call) {
        // Keeps the order of the request, so a test may check it with ElementsAre or ignore it
        // with UnorderedElementsAre. As everything but the three signature pairs stays in, either
        // matcher also fails on a parameter that should not have been sent.
        std::vector<std::pair<std::string, std::string>> out;
        for (const auto& pair : call.pairs)
            if (pair.first != "gate" && pair.first != "signmode" && pair.first != "sign") out.push_back(pair);
        return out;
    }
    using Pair = std::pair<std::string, std::string>;

    std::unique_ptr<AccountUiHarness> ui;
    // Delegate calls in the order they came, one word each.
    std::vector<std::string> events;
};

TEST_F(MailRegistrationJourney, AMainlandPlayerRegistersByMailBindsAPhoneAndResendsTheMail) {
    Start(AccountUiHarness::Profile::MainlandDefault);
    OpenStep1();
    EXPECT_TRUE(ui->Visible(P(kStep1, "ButtonNoGetMail")));
    EXPECT_EQ(DialogRegist::mode, DialogRegist::Mode::Level2);
    // The blanks around the address are deliberate: the request below must carry it trimmed.
    ui->Type(P(kStep1, "InputFieldMailBox"), " abcdefg@x.com ");
    ui->Type(P(kStep1, "InputFieldPassword1"), "abc123");
    // The password shows masked until the player asks to see it.
    EXPECT_EQ(ui->Label(P(kStep1, "InputFieldPassword1/Text")), "******");
    Press(P(kStep1, "ButtonViewPassword1"));
    EXPECT_EQ(ui->Label(P(kStep1, "InputFieldPassword1/Text")), "abc123");
    Press(P(kStep1, "ButtonNext"));
    ASSERT_EQ(ui->Web().Count("/urs/isexist_acct"), 1u);
    // "checkactive" asks the service to report the activation state along with the existence,
    // which is what step 1 uses to choose between the login-and-bind and the resend dialog.
    EXPECT_THAT(Pairs(ui->Web().Calls("/urs/isexist_acct")[0]),
                ::testing::ElementsAre(Pair{"acct", kMail}, Pair{"checkactive", "1"}));

    // The address is free: step 2, with the masked address in the tip and "+86" chosen.
    EXPECT_EQ(ui->TopDialog(), "DialogRegist");
    EXPECT_TRUE(ui->Visible(P(kStep2, "TextTips3")));
    EXPECT_FALSE(ui->Visible(P(kStep1, "ButtonNext")));
    EXPECT_EQ(DialogRegist::mode, DialogRegist::Mode::Level3);
    // The mask keeps the first letter and the last three of the name and puts a single star for
    // the rest, however many letters that is: "abcdefg" becomes "a*efg", with "bcd" behind the
    // star. The domain stays readable.
    EXPECT_EQ(Marked(P(kStep2, "TextTips3")),
              "你正在注册帐号  <color=#D93C2FFF>a*efg@x.com</color> "
              "\n请为你的帐号添加绑定手机，该手机可用于修改密码");
    EXPECT_EQ(ui->Label(P(kStep2, "DropdownAreaCodeTw/Label")), "+86");
    ASSERT_TRUE(ui->Choose(P(kStep2, "DropdownAreaCodeTw"), "R86")) << ui->Why();
    ui->Type(P(kStep2, "InputFieldPhoneNumberTw"), "13812345678");
    Press(P(kStep2, "ButtonGetVerificationCode"));
    ASSERT_EQ(ui->Web().Count("/common/send_smscode"), 1u);
    const AccountService::Call sms = ui->Web().Calls("/common/send_smscode")[0];
    EXPECT_EQ(sms.Param("phone"), "13812345678");
    EXPECT_EQ(sms.Param("useMore"), "True");
    EXPECT_EQ(sms.Param("useAction"), "0");
    ui->Type(P(kStep2, "InputFieldVerificationCode2"), "123456");
    // Time for anything the code request showed to go away, because the check after the
    // registration expects no toast at all.
    ui->Advance(3);
    Press(P(kStep2, "ButtonReg"));

    // Only the address and the password are signed up; then the phone is bound with the key and the code.
    ASSERT_EQ(ui->Web().Count("/urs/reg_acct"), 1u);
    EXPECT_THAT(Pairs(ui->Web().Calls("/urs/reg_acct")[0]),
                ::testing::ElementsAre(Pair{"acct", kMail}, Pair{"pass", kAbc123Md5}));
    ASSERT_EQ(ui->Web().Count("/urs/set_bind_phone"), 1u);
    // "K1" is the key the model handed out with its first text message, and "86" is the chosen
    // area code without its plus sign. The phone number goes without a prefix, the code being a
    // pair of its own.
    EXPECT_THAT(Pairs(ui->Web().Calls("/urs/set_bind_phone")[0]),
                ::testing::UnorderedElementsAre(Pair{"acct", kMail}, Pair{"phone", "13812345678"},
                                                Pair{"smskey", "K1"}, Pair{"smscode", "123456"},
                                                Pair{"phonecode", "86"}));
    ASSERT_TRUE(ui->Web().FindAccount(kMail));
    EXPECT_EQ(ui->Web().FindAccount(kMail)->phone, "13812345678");
    EXPECT_EQ(ui->Toast(), std::nullopt);
    EXPECT_EQ(ui->TopDialog(), "DialogRemind");
    // A finished registration closes its dialog, so closing the notice does not lead back to the
    // filled-in form.
    EXPECT_FALSE(Active("DialogRegist"));
    EXPECT_EQ(ui->Label(P(kNotice, "TextMail")), kMail);

    // The activation mail again: sent once, then refused with a toast for 60 seconds.
    Press(P(kNotice, "ButtonResendMail"));
    ASSERT_EQ(ui->Web().Count("/urs/resend_active_mail"), 1u);
    EXPECT_EQ(ui->Web().Calls("/urs/resend_active_mail")[0].Param("acct"), kMail);
    EXPECT_EQ(ui->Toast(), "邮件发送成功，请注意查收");
    // Half of the 60 seconds: the press is answered with a toast on the client and the request
    // count stays at 1. The next 30 seconds complete the minute counted from the first mail, so
    // the third press sends again, which shows that the refused press did not restart the wait.
    ui->Advance(30);
    Press(P(kNotice, "ButtonResendMail"));
    EXPECT_EQ(ui->Toast(), "验证邮件已经发送, 请登录邮箱查看");
    EXPECT_EQ(ui->Web().Count("/urs/resend_active_mail"), 1u);
    ui->Advance(30);
    Press(P(kNotice, "ButtonResendMail"));
    EXPECT_EQ(ui->Web().Count("/urs/resend_active_mail"), 2u);

    // The webmail page of the address; an address the table lacks gets a toast.
    Press(P(kNotice, "ButtonCheckMail"));
    EXPECT_THAT(ui->OpenedUrls(), ::testing::ElementsAre("https://mail.x.invalid/"));
    ui->Advance(3);
    // Opens the notice for another address directly, without a registration, to reach the case of
    // a domain missing from the table. The count of opened pages staying at 1 shows that nothing
    // was opened for it.
    OLUIManager::GetDialog<DialogRemind>()->GetPanel<RemindPanelRegisterSuccessfullyEmail>()->Open("a@y.com");
    Press(P(kNotice, "ButtonCheckMail"));
    EXPECT_EQ(ui->Toast(), "抱歉!未找到对应的邮箱登录地址，请自己登录邮箱查看邮件！");
    EXPECT_EQ(ui->OpenedUrls().size(), 1u);
}

TEST_F(MailRegistrationJourney, MainlandStep1RefusesBadInputBeforeAnyRequest) {
    Start(AccountUiHarness::Profile::MainlandDefault);
    OpenStep1();
    // Each row spoils one input only, so its toast names that input's check. "abc_12" is long
    // enough with six characters and fails for the underscore alone; the phone number shows that
    // an account which is not a mail address is refused here.
    const struct {
        const char* mail;
        const char* password;
        const char* toast;
    } cases[] = {
        {"  ", "abc123", "请输入你的邮箱"},
        {"abc", "abc123", "请输入正确的帐号"},
        {"13812345678", "abc123", "请输入正确的帐号"},
        {kMail, " ", "请输入密码"},
        {kMail, "abc_12", "密码只能由6-16个的数字或字母组成"},
        {"name1234@mk.test", "abc123", "请到7315邮箱网页上注册7315邮箱帐号"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mail + std::string(" / ") + c.password);
        ui->Type(P(kStep1, "InputFieldMailBox"), c.mail);
        ui->Type(P(kStep1, "InputFieldPassword1"), c.password);
        Press(P(kStep1, "ButtonNext"));
        EXPECT_EQ(ui->Toast(), c.toast);
        EXPECT_EQ(ui->TopDialog(), "DialogRegist");
        EXPECT_TRUE(ui->Visible(P(kStep1, "ButtonNext")));
        ui->Advance(3);
    }
    // Counted once after the loop, over every path of the service, so one request from any row
    // fails the test.
    EXPECT_EQ(ui->Web().Calls().size(), 0u);
}

TEST_F(MailRegistrationJourney, MainlandStep1FollowsTheServicesAnswerForAKnownAddress) {
    Start(AccountUiHarness::Profile::MainlandDefault);
    // The rows pin how the answer is read. "isactive" may be a number or a text, and when it is
    // missing or unreadable the address counts as not activated, which leads to the resend dialog.
    // "code" is strict: the text "0" is not taken for success and ends as a connection error, even
    // with "isactive":1 beside it.
    const struct {
        const char* name;
        const char* reply;  // scripted, or "" for the model's answer for an account not activated
        const char* dialog;
        const char* toast;
    } cases[] = {
        {"activated", R"({"code":0,"data":{"isactive":1}})", "DialogLoginAndBind", nullptr},
        {"activated, as a text", R"({"code":0,"data":{"isactive":"1"}})", "DialogLoginAndBind", nullptr},
        {"not activated (the model)", "", "DialogResendMail", "该邮箱帐号未激活"},
        {"without data", R"({"code":0})", "DialogResendMail", "该邮箱帐号未激活"},
        {"an unreadable flag", R"({"code":0,"data":{"isactive":"yes"}})", "DialogResendMail",
         "该邮箱帐号未激活"},
        {"a refusal", R"({"code":10302})", "DialogRegist", "帐号格式错误"},
        {"no integer code", R"({"code":"0","data":{"isactive":1}})", "DialogRegist", "请检查网络连接"},
    };
    // The false marks the account as not activated. Only the row without a scripted reply gets its
    // answer from this account.
    ui->Web().AddAccount(kMail, {kAbc123Md5, false});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OLUIManager::CloseAllDialog();
        OpenStep1();
        // A scripted reply takes the place of the model's for one call, so the model's row must
        // script nothing to get the model's own answer after the two scripted rows before it.
        if (*c.reply) ui->Web().Script("/urs/isexist_acct", AccountService::Json(c.reply));
        ui->Type(P(kStep1, "InputFieldMailBox"), kMail);
        ui->Type(P(kStep1, "InputFieldPassword1"), "abc123");
        Press(P(kStep1, "ButtonNext"));
        EXPECT_EQ(ui->TopDialog(), c.dialog);
        EXPECT_EQ(ui->Toast(), c.toast ? std::optional<std::string>(c.toast) : std::nullopt);
        // The registration stays beneath, on step 1.
        EXPECT_TRUE(Active("DialogRegist"));
        // The dialog being active does not say which of its panels shows, so step 1 is checked
        // through its own button.
        EXPECT_TRUE(ui->Root()->Find(P(kStep1, "ButtonNext"))->ActiveInHierarchy());
        if (std::string(c.dialog) == "DialogResendMail") {
            EXPECT_EQ(Field(P(kResend, "InputFieldMail")), kMail);
        }
        ui->Advance(3);
    }
}

TEST_F(MailRegistrationJourney, MainlandStep2ChecksThePhoneAndReportsRefusals) {
    Start(AccountUiHarness::Profile::MainlandDefault);
    // Opening step 2 directly skips the existence request of step 1, so the count of zero requests
    // below speaks for this step's checks alone.
    OLUIManager::OpenDialog<DialogRegist>()->GetPanel<RegisterPanelMailRegister2>()->Open(
        kMail, "abc123", false, false, false);
    ui->Step();
    // The third row has a valid phone and a blank code, so it gets past the phone checks and
    // reaches the check of the code.
    const struct {
        const char* phone;
        const char* code;
        const char* toast;
    } checks[] = {
        {" ", "123456", "请输入手机号"},
        {"12345", "123456", "请输入正确的手机号"},
        {"13812345678", " ", "请输入验证码"},
    };
    for (const auto& c : checks) {
        SCOPED_TRACE(c.phone);
        ui->Type(P(kStep2, "InputFieldPhoneNumberTw"), c.phone);
        ui->Type(P(kStep2, "InputFieldVerificationCode2"), c.code);
        Press(P(kStep2, "ButtonReg"));
        EXPECT_EQ(ui->Toast(), c.toast);
        ui->Advance(3);
    }
    EXPECT_EQ(ui->Web().Calls().size(), 0u);

    // The terms of the mainland site.
    Press(P(kStep2, "ButtonTerms"));
    EXPECT_THAT(
        ui->OpenedUrls(),
        ::testing::ElementsAre(VAvivozozo::Secrets::Get(DialogService::kSiteSetting) + "/html/xieyi.html"));

    // A refused sign-up: the step stays with its inputs, nothing is bound.
    ui->Web().AddAccount(kMail, {kAbc123Md5, false});
    ui->Type(P(kStep2, "InputFieldPhoneNumberTw"), "13812345678");
    ui->Type(P(kStep2, "InputFieldVerificationCode2"), "123456");
    Press(P(kStep2, "ButtonReg"));
    EXPECT_EQ(ui->Toast(), "该帐号已被注册, 请登录邮箱进行验证");
    EXPECT_EQ(ui->TopDialog(), "DialogRegist");
    EXPECT_EQ(Field(P(kStep2, "InputFieldPhoneNumberTw")), "13812345678");
    EXPECT_EQ(ui->Web().Count("/urs/set_bind_phone"), 0u);
    ui->Advance(3);
}

TEST_F(MailRegistrationJourney, MainlandStep2BindsWithTheKeyOfTheNumberItWasAskedFor) {
    Start(AccountUiHarness::Profile::MainlandDefault);
    // The value sent as "smskey" when there is no key for the number being bound. It is set here
    // so that the rows can tell it from the model's "K1" and "K2".
    VAvivozozo::Secrets::Set(KVPublic::OlSdk::Plinth::UiUtils::kSmsKeyPlaceholderSetting, "000000");
    // A key belongs to the number it was requested for. In the second row the code is asked for
    // ...678 and the number then changed to ...679, so the key "K1" is dropped and the placeholder
    // goes out. The third row makes the second code request of the test, hence "K2", and fails for
    // its wrong code only.
    const struct {
        const char* name;
        bool askCode;
        const char* numberAfterAsking;  // typed after the code request, or null
        const char* code;
        const char* smskey;
        const char* toast;  // over the notice
    } cases[] = {
        {"no code asked for", false, nullptr, "123456", "000000", "验证码不正确"},
        {"the number changed after asking", true, "13812345679", "123456", "000000", "验证码不正确"},
        {"a wrong code", true, nullptr, "654321", "K2", "验证码不正确"},
    };
    // Whether an earlier row has asked for a code. The wait between two code requests outlasts the
    // closing of the dialog, so the third row has to sit it out, while the second, the first to
    // ask, need not.
    bool asked = false;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the count of one bind request would hold for the first row only, and index
        // 0 would keep pointing at that row's request.
        ui->Web().ClearCalls();
        const std::string mail = "m" + std::to_string(&c - cases) + "bcdefg@x.com";
        OLUIManager::CloseAllDialog();
        OLUIManager::OpenDialog<DialogRegist>()->GetPanel<RegisterPanelMailRegister2>()->Open(
            mail, "abc123", false, false, false);
        ui->Step();
        ui->Type(P(kStep2, "InputFieldPhoneNumberTw"), "13812345678");
        if (c.askCode) {
            if (asked) ui->Advance(61);  // the cooldown of the earlier request
            asked = true;
            Press(P(kStep2, "ButtonGetVerificationCode"));
            ui->Advance(3);
        }
        if (c.numberAfterAsking) ui->Type(P(kStep2, "InputFieldPhoneNumberTw"), c.numberAfterAsking);
        ui->Type(P(kStep2, "InputFieldVerificationCode2"), c.code);
        Press(P(kStep2, "ButtonReg"));
        ASSERT_EQ(ui->Web().Count("/urs/set_bind_phone"), 1u);
        const AccountService::Call bind = ui->Web().Calls("/urs/set_bind_phone")[0];
        EXPECT_EQ(bind.Param("smskey"), c.smskey);
        // The registration took place: the notice shows, the refused bind is told over it.
        EXPECT_EQ(ui->TopDialog(), "DialogRemind");
        EXPECT_EQ(ui->Label(P(kNotice, "TextMail")), mail);
        EXPECT_EQ(ui->Toast(), c.toast);
        // The account exists, with no phone: a refused bind does not undo the sign-up.
        EXPECT_EQ(ui->Web().FindAccount(mail)->phone, "");
        ui->Advance(3);
    }
}

TEST_F(MailRegistrationJourney, AnOverseasPlayerSignsUpWithTheImageCodeTheServiceAsksFor) {
    Start(AccountUiHarness::Profile::Taiwan);
    // Makes the model refuse sign-ups that come without an image code. The panel does not know
    // this beforehand and learns it from the first refusal.
    ui->Web().Set({.captchaRequired = true});
    OpenOverseas("", false, true);
    EXPECT_TRUE(ui->Visible(P(kOverseas, "ButtonRegister")));
    EXPECT_FALSE(ui->Visible(P(kOverseas, "ButtonRegisterAndBind")));
    EXPECT_FALSE(ui->Visible(P(kOverseas, "PanelVerificationCode")));
    ui->Type(P(kOverseas, "InputFieldMailBox"), kMail);
    // The blanks must be trimmed before hashing, or "pass" would not equal the hash of "abc123"
    // below.
    ui->Type(P(kOverseas, "InputFieldPassword1"), " abc123 ");
    Press(P(kOverseas, "ButtonRegister"));
    ASSERT_EQ(ui->Web().Count("/urs/reg_acct"), 1u);
    EXPECT_THAT(Pairs(ui->Web().Calls("/urs/reg_acct")[0]),
                ::testing::ElementsAre(Pair{"acct", kMail}, Pair{"pass", kAbc123Md5}));
    EXPECT_EQ(ui->Toast(), "非法参数");
    EXPECT_TRUE(ui->Visible(P(kOverseas, "PanelVerificationCode/ButtonChangeVerificationCode/Image")));
    ui->Advance(3);

    // Once the code panel shows, an empty code is stopped on the client: the toast asks for it and
    // the request count stays at 1.
    Press(P(kOverseas, "ButtonRegister"));
    EXPECT_EQ(ui->Toast(), "请输入验证码");
    EXPECT_EQ(ui->Web().Count("/urs/reg_acct"), 1u);
    ui->Advance(3);

    ui->Type(P(kOverseas, "PanelVerificationCode/InputFieldVerificationCode"), "ab12");
    Press(P(kOverseas, "ButtonRegister"));
    ASSERT_EQ(ui->Web().Count("/urs/reg_acct"), 2u);
    // "V1" is the key of the image the model served, sent together with the typed code so that the
    // service can match the two.
    EXPECT_THAT(Pairs(ui->Web().Calls("/urs/reg_acct")[1]),
                ::testing::UnorderedElementsAre(Pair{"acct", kMail}, Pair{"pass", kAbc123Md5},
                                                Pair{"vkey", "V1"}, Pair{"vcode", "ab12"}));
    EXPECT_EQ(ui->TopDialog(), "DialogRemind");
    EXPECT_FALSE(Active("DialogRegist"));
    EXPECT_EQ(ui->Label(P(kNoticeTw, "TextMailDesc")), "abcdefg@x.com注册成功！");
    // Two entries for two sign-up requests, of which only the second made an account, so the
    // number of these calls is not the number of registrations.
    EXPECT_EQ(events, (std::vector<std::string>{"registered", "registered"}));

    // Opened from the login dialog, the notice logs in with the new account.
    ui->Game().AddAccount({kMail, "abc123", "m9@mobile", "p9"});
    Press(P(kNoticeTw, "ButtonLogin"));
    EXPECT_THAT(ui->Logins(), ::testing::ElementsAre("m9@mobile p9"));
    // Its password is forgotten once the notice closes.
    auto* notice =
        OLUIManager::GetDialog<DialogRemind>()->GetPanel<RemindPanelRegisterSuccessfullyEmailWithoutActive>();
    EXPECT_TRUE(notice->HoldsPassword());
    OLUIManager::CloseDialog<DialogRemind>();
    EXPECT_FALSE(notice->HoldsPassword());

    // Opened otherwise, no login button; the overseas terms.
    OpenOverseas("", false, false);
    Press(P(kOverseas, "ButtonTerms"));
    EXPECT_EQ(ui->OpenedUrls().back(), "https://passport-tw.test/fenm/xieyi.html");
    ui->Type(P(kOverseas, "InputFieldMailBox"), "hijklmn@x.com");
    ui->Type(P(kOverseas, "InputFieldPassword1"), "abc123");
    // The service still demands an image code, so it is typed before the first press this time and
    // one press is enough.
    ui->Type(P(kOverseas, "PanelVerificationCode/InputFieldVerificationCode"), "ab12");
    Press(P(kOverseas, "ButtonRegister"));
    EXPECT_EQ(ui->Label(P(kNoticeTw, "TextMailDesc")), "hijklmn@x.com注册成功！");
    EXPECT_FALSE(ui->Visible(P(kNoticeTw, "ButtonLogin")));
}

TEST_F(MailRegistrationJourney, OverseasChecksComeBeforeAnyRequest) {
    Start(AccountUiHarness::Profile::Taiwan);
    OpenOverseas("", false, false);
    const struct {
        const char* mail;
        const char* password;
        const char* toast;
    } cases[] = {
        {"", "abc123", "请输入你的邮箱"},
        {"abc", "abc123", "请输入正确的帐号"},
        {kMail, "", "请输入密码"},
        {kMail, "abc_12", "密码只能由6-16个的数字或字母组成"},
        {"name1234@mk.test", "abc123", "请到7315邮箱网页上注册7315邮箱帐号"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mail);
        ui->Type(P(kOverseas, "InputFieldMailBox"), c.mail);
        ui->Type(P(kOverseas, "InputFieldPassword1"), c.password);
        Press(P(kOverseas, "ButtonRegister"));
        EXPECT_EQ(ui->Toast(), c.toast);
        ui->Advance(3);
    }
    EXPECT_EQ(ui->Web().Calls().size(), 0u);

    // Taking another panel of the dialog empties the overseas inputs.
    ui->Type(P(kOverseas, "InputFieldMailBox"), kMail);
    ui->Type(P(kOverseas, "InputFieldPassword1"), "abc123");
    // Called for its effect alone: getting a panel makes it the dialog's current one, and the
    // panel left behind clears its inputs.
    OLUIManager::GetDialog<DialogRegist>()->GetPanel<RegisterPanelMailRegister>();
    EXPECT_EQ(Field(P(kOverseas, "InputFieldMailBox")), "");
    EXPECT_EQ(Field(P(kOverseas, "InputFieldPassword1")), "");
}

TEST_F(MailRegistrationJourney, AnOverseasPlayerRegistersAndBindsAfterConfirmingTheAddress) {
    Start(AccountUiHarness::Profile::Taiwan);
    OpenOverseas(kMail, true, false);
    EXPECT_FALSE(ui->Visible(P(kOverseas, "ButtonRegister")));
    EXPECT_TRUE(ui->Visible(P(kOverseas, "ButtonRegisterAndBind")));
    EXPECT_EQ(Field(P(kOverseas, "InputFieldMailBox")), kMail);
    ui->Type(P(kOverseas, "InputFieldPassword1"), "abc123");

    Press(P(kOverseas, "ButtonRegisterAndBind"));
    EXPECT_EQ(ui->TopDialog(), "DialogRemindConfirm");
    EXPECT_EQ(ui->Label("DialogRemindConfirm/PanelRemind/ButtonConfirm/Text"), "确认正确");
    EXPECT_EQ(ui->Label("DialogRemindConfirm/PanelRemind/ButtonCancel/Text"), "输入有误");
    EXPECT_TRUE(ui->Visible("DialogRemindConfirm/RemindConfirmPanelRegAndBind"));
    // Declining must leave both servers untouched, since register-and-bind goes to the game server
    // while the plain sign-up goes to the web service.
    Press("DialogRemindConfirm/PanelRemind/ButtonCancel");
    EXPECT_EQ(ui->TopDialog(), "DialogRegist");
    EXPECT_TRUE(ui->Game().Requests().empty());
    EXPECT_EQ(ui->Web().Calls().size(), 0u);

    Press(P(kOverseas, "ButtonRegisterAndBind"));
    Press("DialogRemindConfirm/PanelRemind/ButtonConfirm");
    ASSERT_EQ(ui->Game().Requests().size(), 1u);
    EXPECT_EQ(ui->Game().Requests()[0].serverApi, 5);
    EXPECT_EQ(ui->Game().Requests()[0].account, kMail);
    // The order matters: the registration is reported before the binding.
    EXPECT_EQ(events, (std::vector<std::string>{"registered", "bound"}));
    EXPECT_FALSE(Active("DialogRegist"));
    EXPECT_FALSE(Active("DialogRemindConfirm"));
    // The bind dialog is opened beneath the success notice, so it is active without being the top
    // one.
    EXPECT_TRUE(Active("DialogBind"));
    EXPECT_EQ(ui->TopDialog(), "DialogRemind");
    EXPECT_TRUE(ui->Visible("DialogRemind/RemindPanelSuccessfulBind"));

    // A refused register-and-bind leaves the panel as it was.
    ui->Game().SetRegisterCode(62);
    OLUIManager::CloseAllDialog();
    events.clear();
    OpenOverseas(kMail, true, false);
    ui->Type(P(kOverseas, "InputFieldPassword1"), "abc123");
    Press(P(kOverseas, "ButtonRegisterAndBind"));
    Press("DialogRemindConfirm/PanelRemind/ButtonConfirm");
    EXPECT_EQ(ui->TopDialog(), "DialogRegist");
    EXPECT_TRUE(ui->Visible(P(kOverseas, "ButtonRegisterAndBind")));
    EXPECT_FALSE(Active("DialogBind"));
    // Only "bound" is ruled out; the test leaves open whether "registered" is reported for a
    // refused attempt.
    EXPECT_THAT(events, ::testing::Not(::testing::Contains("bound")));
}

TEST_F(MailRegistrationJourney, TheResendDialogTakesOnlyAMailAddressAndCoolsDown) {
    Start(AccountUiHarness::Profile::MainlandDefault);
    ui->Web().AddAccount(kMail, {kAbc123Md5, false});
    // A phone number is not taken over as the address: the dialog opens with an empty input.
    // Opening it again with a mail address, while it is still open, fills the input.
    OLUIManager::GetDialog<DialogResendMail>()->Open("13812345678");
    ui->Step();
    EXPECT_EQ(ui->TopDialog(), "DialogResendMail");
    EXPECT_EQ(Field(P(kResend, "InputFieldMail")), "");
    OLUIManager::GetDialog<DialogResendMail>()->Open(kMail);
    ui->Step();
    EXPECT_EQ(Field(P(kResend, "InputFieldMail")), kMail);

    Press(P(kResend, "ButtonSend"));
    ASSERT_EQ(ui->Web().Count("/urs/resend_active_mail"), 1u);
    EXPECT_EQ(ui->Web().Calls("/urs/resend_active_mail")[0].Param("acct"), kMail);
    EXPECT_EQ(ui->Toast(), "邮件发送成功，请注意查收");
    // Unlike the notice, which answers an early press with a toast, this dialog disables its send
    // button during the wait.
    EXPECT_FALSE(ui->Interactable(P(kResend, "ButtonSend")));

    // The cooldown runs on while the dialog is closed; back and close both close it.
    Press(P(kResend, "ButtonBack"));
    EXPECT_FALSE(Active("DialogResendMail"));
    // The whole wait passes while the dialog is closed; had it stopped on closing, the button
    // would still be disabled after reopening.
    ui->Advance(60);
    OLUIManager::GetDialog<DialogResendMail>()->Open(kMail);
    ui->Step();
    EXPECT_TRUE(ui->Interactable(P(kResend, "ButtonSend")));
    Press(P(kResend, "ButtonClose"));
    EXPECT_FALSE(Active("DialogResendMail"));

    // Mail step 1's did-not-get-the-mail button opens it for the address as typed.
    OpenStep1();
    // Only the address is typed: this button needs no password and does not ask the service first.
    ui->Type(P(kStep1, "InputFieldMailBox"), kMail);
    Press(P(kStep1, "ButtonNoGetMail"));
    EXPECT_EQ(ui->TopDialog(), "DialogResendMail");
    EXPECT_EQ(Field(P(kResend, "InputFieldMail")), kMail);
}

}  // namespace
}  // namespace accountuitest
