// The password reset's account step and the reset by mail as the player meets them, against the test account
// web service: the account (or, overseas, the number behind its area code) goes to the service, which names
// the account's reset methods; a mail-only account gets its reset mail and the notice with its webmail page,
// an account with both lets the player choose, a phone-only one goes on to the phone step; the service's
// refusals, its captcha and the player's typing errors end in toasts.
#include <gmock/gmock.h>

#include <string>
#include <utility>
#include <vector>

#include "accounts/olsdk/OLConfig.h"
#include "accountui/tests/LoginFixture.h"
#include "accountui/ui/DialogRemind.h"
#include "accountui/ui/DialogResetPassword.h"
#include "accountui/ui/RemindPanelFindPassword.h"
#include "accountui/ui/ResetPasswordPanelInputAccount.h"
#include "accountui/ui/ResetPasswordPhoneNumber.h"
#include "accountui/ui/ResetPasswordSelectMode.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Text.h"
#include "testkit/UiDriver.h"

namespace accountuitest {
namespace {

using Profile = AccountUiHarness::Profile;
using Pairs = std::vector<std::pair<std::string, std::string>>;
using Common::ResetPasswordPhoneNumber;
using testkit::AccountService;

// These prefixes end in "/" so that P() can append a child's name directly. Panel() cuts the last
// character to name the panel itself, so a prefix added without the slash would lose a letter
// there.
constexpr const char* kFrame = "DialogResetPassword/PanelResetPassword/";
constexpr const char* kStep = "DialogResetPassword/PanelResetPassword/ResetPasswordPanelInputAccount/";
constexpr const char* kSelect = "DialogResetPassword/PanelResetPassword/ResetPasswordSelectMode/";
constexpr const char* kNotice = "DialogRemind/RemindPanelFindPassword/";
constexpr const char* kMethod = "/urs/get_pass_method";
constexpr const char* kByMail = "/urs/get_pwd_by_mail";

std::string P(const char* panel, const char* child) {
    return std::string(panel) + child;
}

// A panel's own path (without the trailing "/").
std::string Panel(const char* panel) {
    const std::string path(panel);
    return path.substr(0, path.size() - 1);
}

// What the phone step was opened with (account, area code, number), read from the frame's own fields.
struct PhoneStepPeek : ResetPasswordPhoneNumber {
    // The pointers to members are formed through the derived struct, which is what lets protected
    // fields be named here. Their type still belongs to ResetPasswordPhoneNumber, so they apply to
    // a real step without a cast. This works only while the fields stay protected or public in the
    // base and are not redeclared in this struct.
    static std::vector<std::string> Args(ResetPasswordPhoneNumber* step) {
        return {step->*(&PhoneStepPeek::m_account), step->*(&PhoneStepPeek::m_areaCode),
                step->*(&PhoneStepPeek::m_mobile)};
    }
};

// The tests share one path: Begin sets up the service's accounts, OpenFor fills the account step,
// Next presses its button and waits for the answer, then Sent, Field and Marked read what went out
// and what is shown. Requests and opened pages add up within a test, so later checks count the
// earlier ones too unless ClearCalls comes between.
class ResetPasswordByMailJourney : public LoginTest {
protected:
    // Runs before the other helpers in each test. The accounts are picked to differ in one
    // respect: x.com has a webmail page and y.com has none, both12 has a mail address and a phone,
    // and the two numeric ones have a phone only.
    void Begin(Profile profile) {
        Start(profile, true);
        VAvivozozo::Secrets::Set(Utilities::kWebmailPagesSetting, R"({"x.com":"https://mail.x.invalid/"})");
        VAvivozozo::Secrets::Set(OLImplGS::kMakerMailSuffixSetting, "@mk.test");
        ui->Web().AddAccount("abcdefg@x.com", {});
        ui->Web().AddAccount("abcdefg@y.com", {});
        ui->Web().AddAccount("both12@x.com", {.phone = "13812345678"});
        ui->Web().AddAccount("13812345678", {.phone = "13812345678"});
        // The account key is the four-digit area code followed by the number, 0886 + 912345678,
        // while the phone field holds the number alone. The overseas test depends on the two being
        // joined this way.
        ui->Web().AddAccount("0886912345678", {.phone = "912345678"});
        ui->Web().AddAccount("name1234@mk.test", {.makerMail = true});
    }
    // The reset dialog opened for `account` as the bound management panel opens it.
    void OpenFor(const std::string& account) {
        OLUIManager::OpenDialog<DialogResetPassword>()->GetPanel<ResetPasswordPanelInputAccount>()->Open(
            account, "", "");
        ui->Step();
    }
    // The assertions leave only this helper, not the calling test, so after a failed click the
    // test runs on and reports further failures. Tests that need the request still unanswered
    // click ButtonNext themselves and call Settle later.
    void Next() {
        ASSERT_TRUE(ui->Click(P(kStep, "ButtonNext"))) << ui->Why();
        ASSERT_TRUE(ui->Settle());
    }
    // The decoded pairs of every request to `path`, without the gate, mode and signature every one carries.
    std::vector<Pairs> Sent(const char* path) const {
        // Calls and their pairs keep their order, so comparing with ElementsAre checks the order
        // of parameters and also that no extra one was sent. A further parameter common to all
        // requests would have to be filtered here or every expectation would change.
        std::vector<Pairs> out;
        for (const AccountService::Call& call : ui->Web().Calls(path)) {
            Pairs pairs;
            for (const auto& pair : call.pairs)
                if (pair.first != "gate" && pair.first != "signmode" && pair.first != "sign")
                    pairs.push_back(pair);
            out.push_back(std::move(pairs));
        }
        return out;
    }
    // Reads the input's own text rather than what is on screen, so it also works for a field whose
    // panel is hidden, such as the captcha's.
    std::string Field(const std::string& path) const {
        return testkit::UiDriver(ui->Root()).Object(path).GetComponent<engine::ui::InputField>()->Text();
    }
    // A label's text with its markup.
    std::string Marked(const std::string& path) const {
        return testkit::UiDriver(ui->Root()).Object(path).GetComponent<engine::ui::Text>()->GetText();
    }
    ResetPasswordPhoneNumber* PhoneStep() const {
        return ui->Root()->GetComponentInChildren<ResetPasswordPhoneNumber>(true);
    }
};

TEST_F(ResetPasswordByMailJourney, AMailAccountGetsItsResetMailAndTheNoticeOpensItsWebmail) {
    Begin(Profile::MainlandDefault);
    OpenFor("abcdefg@x.com");
    EXPECT_EQ(ui->TopDialog(), "DialogResetPassword");
    // The step's own mask keeps the first character and the last three of the name before the "@":
    // in abcdefg the middle "bcd" becomes one star, giving a*efg.
    EXPECT_EQ(Field(P(kStep, "ImageInputBg/InputFieldAccount")), "a*efg@x.com");
    EXPECT_FALSE(ui->Visible(P(kStep, "ImageInputBg/DropdownAreaCode")));
    EXPECT_FALSE(ui->Visible(P(kStep, "PanelVerificationCode")));

    Next();
    // The masked account left as it was stands for the account itself.
    EXPECT_THAT(Sent(kMethod), ::testing::ElementsAre(Pairs{{"acct", "abcdefg@x.com"}}));
    // A single press leads to both requests: the first reply names mail as the only method, so the
    // mail is asked for without another click.
    EXPECT_THAT(Sent(kByMail), ::testing::ElementsAre(Pairs{{"acct", "abcdefg@x.com"}}));
    EXPECT_EQ(ui->TopDialog(), "DialogRemind");
    // This is not the step's mask (a*efg) but the service's form of the address, taken from its
    // reply.
    EXPECT_EQ(ui->Label(P(kNotice, "TextAccount")), "a***@x.com");
    EXPECT_FALSE(ui->Visible("DialogResetPassword"));

    ASSERT_TRUE(ui->Click(P(kNotice, "ButtonCheckMail2"))) << ui->Why();
    EXPECT_THAT(ui->OpenedUrls(), ::testing::ElementsAre("https://mail.x.invalid/"));

    // A domain the webmail table lacks: the player is told to look by himself.
    OLUIManager::CloseDialog<DialogRemind>();
    // The first notice has been closed, so the one found on top below comes from this second run.
    OpenFor("abcdefg@y.com");
    Next();
    ASSERT_EQ(ui->TopDialog(), "DialogRemind");
    ASSERT_TRUE(ui->Click(P(kNotice, "ButtonCheckMail2"))) << ui->Why();
    EXPECT_EQ(ui->Toast(), "抱歉!未找到对应的邮箱登录地址，请自己登录邮箱查看邮件！");
    // The list of opened pages is kept for the whole test, so one unchanged entry shows that y.com
    // opened nothing.
    EXPECT_THAT(ui->OpenedUrls(), ::testing::ElementsAre("https://mail.x.invalid/"));
}

TEST_F(ResetPasswordByMailJourney, ARefusedResetMailLeavesTheStepOpen) {
    Begin(Profile::MainlandDefault);
    // Only the mail request is scripted to fail. The method request still gets the model's answer,
    // which is what brings the flow as far as asking for the mail.
    ui->Web().Script(kByMail, AccountService::Json(R"({"code":10356})"));
    OpenFor("abcdefg@x.com");
    Next();
    EXPECT_EQ(ui->Toast(), "该帐号未绑定手机号");
    EXPECT_EQ(ui->TopDialog(), "DialogResetPassword");
    EXPECT_FALSE(ui->Visible("DialogRemind"));
}

TEST_F(ResetPasswordByMailJourney, AnAccountWithBothMethodsLetsThePlayerChoose) {
    Begin(Profile::MainlandDefault);
    OpenFor("both12@x.com");
    Next();
    ASSERT_TRUE(ui->Visible(Panel(kSelect)));
    EXPECT_FALSE(ui->Visible(Panel(kStep)));
    // The mode is a static member, so it is shared by all instances of the dialog and outlives
    // each one. Going back has to reset it, which the test of the back button checks.
    EXPECT_EQ(DialogResetPassword::mode, DialogResetPassword::Mode::SelectMode);
    // Compared with its markup because the colour tag is part of the expected text. The account
    // inside it carries the step's mask, both12 becoming b*h12, unlike the mail address on the
    // button below.
    EXPECT_EQ(Marked(P(kSelect, "TextTips1")), "你正在为帐号 <color=#D93C2FFF>b*h12@x.com</color> 找回密码");
    EXPECT_EQ(ui->Label(P(kSelect, "ImageInputBg3/ButtonMode1/TextPhone")), "138****5678");
    EXPECT_EQ(ui->Label(P(kSelect, "ImageInputBg4/ButtonMode2/TextMail")), "b***@x.com");
    EXPECT_TRUE(Sent(kByMail).empty()) << "nothing is sent before the player chooses";

    // By mail: the reset mail for the plain account, then the notice with the service's address.
    ASSERT_TRUE(ui->Click(P(kSelect, "ImageInputBg4/ButtonMode2"))) << ui->Why();
    ASSERT_TRUE(ui->Settle());
    EXPECT_THAT(Sent(kByMail), ::testing::ElementsAre(Pairs{{"acct", "both12@x.com"}}));
    EXPECT_EQ(ui->TopDialog(), "DialogRemind");
    EXPECT_EQ(ui->Label(P(kNotice, "TextAccount")), "b***@x.com");
    EXPECT_FALSE(ui->Visible("DialogResetPassword"));

    // By phone: the phone step for the plain account, the number left for the player.
    OLUIManager::CloseDialog<DialogRemind>();
    // Choosing mail closed the reset dialog, so the phone branch has to start again from the
    // account step.
    OpenFor("both12@x.com");
    Next();
    ASSERT_TRUE(ui->Click(P(kSelect, "ImageInputBg3/ButtonMode1"))) << ui->Why();
    EXPECT_EQ(ui->TopDialog(), "DialogResetPassword");
    EXPECT_FALSE(ui->Visible(Panel(kSelect)));
    EXPECT_FALSE(ui->Visible(Panel(kStep)));
    EXPECT_TRUE(PhoneStep()->Owner().ActiveInHierarchy());
    // The number stays empty because the account is a mail address. For an account that is itself
    // a number, the step gets that number as its third value.
    EXPECT_THAT(PhoneStepPeek::Args(PhoneStep()), ::testing::ElementsAre("both12@x.com", "", ""));
    // The one request is the earlier mail choice; choosing the phone has added none.
    EXPECT_THAT(Sent(kByMail), ::testing::SizeIs(1));
}

TEST_F(ResetPasswordByMailJourney, BackReturnsToAnEmptyAccountStepAndThenClosesTheDialog) {
    Begin(Profile::MainlandDefault);
    // Going through the login dialog leaves it beneath the reset dialog, so there is something for
    // Back and Close to return to.
    OpenChoice();
    OpenLogin();
    ASSERT_TRUE(ui->Click(kReset)) << ui->Why();
    ui->Type(P(kStep, "ImageInputBg/InputFieldAccount"), "both12@x.com");
    Next();
    ASSERT_TRUE(ui->Visible(Panel(kSelect)));

    ASSERT_TRUE(ui->Click(P(kFrame, "ButtonBack"))) << ui->Why();
    EXPECT_FALSE(ui->Visible(Panel(kSelect)));
    EXPECT_TRUE(ui->Visible(Panel(kStep)));
    // Back clears the account instead of restoring what was typed, so the player enters it anew.
    EXPECT_EQ(Field(P(kStep, "ImageInputBg/InputFieldAccount")), "");
    EXPECT_EQ(DialogResetPassword::mode, DialogResetPassword::Mode::InputAccount);

    ASSERT_TRUE(ui->Click(P(kFrame, "ButtonBack"))) << ui->Why();
    EXPECT_EQ(ui->TopDialog(), "DialogLogin");
    EXPECT_FALSE(ui->Visible("DialogResetPassword"));

    // The close button closes too, and the step opens empty the next time.
    ASSERT_TRUE(ui->Click(kReset)) << ui->Why();
    ui->Type(P(kStep, "ImageInputBg/InputFieldAccount"), "typed@x.com");
    ASSERT_TRUE(ui->Click(P(kFrame, "ButtonClose"))) << ui->Why();
    EXPECT_EQ(ui->TopDialog(), "DialogLogin");
    ASSERT_TRUE(ui->Click(kReset)) << ui->Why();
    EXPECT_EQ(Field(P(kStep, "ImageInputBg/InputFieldAccount")), "");
}

TEST_F(ResetPasswordByMailJourney, TheServicesAnswersEndInTheirToasts) {
    struct Case {
        const char* account;
        const char* reply;  // scripted; "" for the model's
        std::string toast;
    };
    // The first two rows use the model's own answers. Empty data counts as no method, and so do
    // values of the wrong type, a number for the phone and a list for the mail. A code sent as the
    // string "0" is not taken as success: the row ends in the network toast although its data
    // names a mail address.
    const std::vector<Case> cases = {
        {"name1234@mk.test", "", "请使用7315邮箱帐号name1234@mk.test找回"},
        {"nobody@x.com", "", "帐号不存在"},
        {"abcdefg@x.com", R"({"code":0,"data":{}})", "未设置绑定邮箱和手机号码"},
        {"abcdefg@x.com", R"({"code":0,"data":{"phone":5,"email":["a"]}})", "未设置绑定邮箱和手机号码"},
        {"abcdefg@x.com", R"({"code":"0","data":{"email":"a***@x.com"}})", "请检查网络连接"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.account) + " " + c.reply);
        // Every case starts the harness afresh and tears it down at the end, so scripted replies
        // and recorded calls do not reach the next one. The framework calls TearDown once more
        // after the test body, so it has to bear a repeated call.
        Begin(Profile::MainlandDefault);
        if (*c.reply) ui->Web().Script(kMethod, AccountService::Json(c.reply));
        OpenFor(c.account);
        Next();
        EXPECT_EQ(ui->Toast(), c.toast);
        EXPECT_EQ(ui->TopDialog(), "DialogResetPassword");
        EXPECT_TRUE(ui->Visible(Panel(kStep)));
        EXPECT_TRUE(Sent(kByMail).empty());
        TearDown();
    }
}

TEST_F(ResetPasswordByMailJourney, TheServicesCaptchaMustBeAnsweredBeforeTheNextRequest) {
    Begin(Profile::MainlandDefault);
    // The service now turns down a request that comes without a captcha answer, so the first press
    // fails and its reply is what brings up the captcha panel.
    ui->Web().Set({.captchaRequired = true});
    OpenFor("abcdefg@x.com");
    Next();
    EXPECT_EQ(ui->Toast(), "非法参数");
    EXPECT_TRUE(ui->Visible(P(kStep, "PanelVerificationCode")));
    EXPECT_TRUE(ui->Visible(P(kStep, "PanelVerificationCode/ButtonChangeVerificationCode/Image")));

    Next();
    EXPECT_EQ(ui->Toast(), "请输入验证码");
    EXPECT_THAT(Sent(kMethod), ::testing::SizeIs(1)) << "nothing sent without the code";

    ui->Type(P(kStep, "PanelVerificationCode/InputFieldVerificationCode"), "ab12");
    Next();
    // An assertion rather than an expectation, because the next line indexes the second call and
    // would read past the end if it were absent.
    ASSERT_THAT(Sent(kMethod), ::testing::SizeIs(2));
    // The retry repeats the account and adds the captcha's key with the typed code, in this order.
    EXPECT_EQ(Sent(kMethod)[1], (Pairs{{"acct", "abcdefg@x.com"}, {"vkey", "V1"}, {"vcode", "ab12"}}));
    EXPECT_EQ(ui->TopDialog(), "DialogRemind");

    // Closed and opened again, the step shows no captcha and no typed code.
    OpenFor("abcdefg@x.com");
    EXPECT_FALSE(ui->Visible(P(kStep, "PanelVerificationCode")));
    // The field is read while its panel is hidden, so a code left over from the last use would be
    // noticed before the panel is shown again.
    EXPECT_EQ(Field(P(kStep, "PanelVerificationCode/InputFieldVerificationCode")), "");
}

TEST_F(ResetPasswordByMailJourney, MainlandTypingErrorsAreToastedAndSendNothing) {
    struct Case {
        const char* typed;
        const char* toast;  // "" when sent
        const char* sent;
    };
    const Case cases[] = {
        {"", "请输入帐号", ""},
        {"   ", "请输入帐号", ""},
        {"abc", "请输入正确的帐号", ""},
        {"1234", "请输入正确的帐号", ""},
        {" abcdefg@x.com ", "", "abcdefg@x.com"},
    };
    Begin(Profile::MainlandDefault);
    OpenFor("");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("typed '") + c.typed + "'");
        // The cases share one harness, so the calls are cleared to let each case count only its
        // own requests.
        ui->Web().ClearCalls();
        OpenFor("");
        ui->Type(P(kStep, "ImageInputBg/InputFieldAccount"), c.typed);
        ASSERT_TRUE(ui->Click(P(kStep, "ButtonNext"))) << ui->Why();
        ASSERT_TRUE(ui->Settle());
        if (*c.toast) {
            EXPECT_EQ(ui->Toast(), c.toast);
            EXPECT_TRUE(Sent(kMethod).empty());
        } else {
            EXPECT_THAT(Sent(kMethod), ::testing::ElementsAre(Pairs{{"acct", c.sent}}));
        }
    }
}

TEST_F(ResetPasswordByMailJourney, MainlandPhoneOnlyAccountGoesOnToThePhoneStep) {
    Begin(Profile::MainlandDefault);
    OpenFor("13812345678");
    // A number is masked differently from a mail address: all but the last four digits become
    // stars, six of them for these eleven digits.
    EXPECT_EQ(Field(P(kStep, "ImageInputBg/InputFieldAccount")), "******5678");
    Next();
    EXPECT_THAT(Sent(kMethod), ::testing::ElementsAre(Pairs{{"acct", "13812345678"}}));
    EXPECT_EQ(ui->TopDialog(), "DialogResetPassword");
    EXPECT_FALSE(ui->Visible(Panel(kStep)));
    EXPECT_TRUE(PhoneStep()->Owner().ActiveInHierarchy());
    // The account is itself the phone number, so it is passed on in both places; the mainland flow
    // has no area code to give.
    EXPECT_THAT(PhoneStepPeek::Args(PhoneStep()), ::testing::ElementsAre("13812345678", "", "13812345678"));
}

TEST_F(ResetPasswordByMailJourney, OverseasTheNumberGoesWithItsAreaCodeFromTheLoginDialog) {
    Begin(Profile::Taiwan);
    OpenChoice();
    OpenLogin();
    ui->Type(kAccountInput, "912345678");
    ASSERT_TRUE(ui->Choose(kAreaCode, "R886")) << ui->Why();
    ASSERT_TRUE(ui->Click(kReset)) << ui->Why();
    // The account brought over from the login dialog appears in plain, whereas the one given by
    // OpenFor is masked.
    EXPECT_EQ(Field(P(kStep, "ImageInputBg/InputFieldAccount")), "912345678");
    EXPECT_TRUE(ui->Visible(P(kStep, "ImageInputBg/DropdownAreaCode")));
    EXPECT_EQ(ui->Label(P(kStep, "ImageInputBg/DropdownAreaCode/Label")), "+886");
    EXPECT_EQ(ui->Label(P(kStep, "ImageInputBg/InputFieldAccount/Placeholder")),
              "请输入手机号/邮箱/Orlan帐号");

    Next();
    // The code is padded to four digits and put before the number: +886 gives 0886, and 0886 +
    // 912345678 gives 0886912345678.
    EXPECT_THAT(Sent(kMethod), ::testing::ElementsAre(Pairs{{"acct", "0886912345678"}}));
    EXPECT_EQ(ui->TopDialog(), "DialogResetPassword");
    EXPECT_TRUE(PhoneStep()->Owner().ActiveInHierarchy());
    // The phone step gets the joined account and also its two parts, so it need not split them
    // again.
    EXPECT_THAT(PhoneStepPeek::Args(PhoneStep()),
                ::testing::ElementsAre("0886912345678", "0886", "912345678"));
}

TEST_F(ResetPasswordByMailJourney, OverseasTypingErrorsRaiseTheirCodesAndSendNothing) {
    struct Case {
        const char* region;  // "" keeps the dropdown's choice
        const char* typed;
        std::string toast;  // "" when sent
        const char* sent;
    };
    // The chosen region decides both the check and the prefix. Under R86 eight digits are refused,
    // and a valid number goes out with no prefix. Under R852 the same count of digits passes and
    // 0852 + 51234567 is sent. A mail address goes out unchanged whatever the dropdown shows.
    const std::vector<Case> cases = {
        {"", "", "请输入帐号", ""},
        {"", "abc", "请输入正确的帐号", ""},
        {"R86", "12345678", "请输入正确的手机号", ""},
        {"R86", "13812345678", "", "13812345678"},
        {"R852", "51234567", "", "085251234567"},
        {"", "abcdefg@x.com", "", "abcdefg@x.com"},
    };
    Begin(Profile::Taiwan);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.region) + " '" + c.typed + "'");
        ui->Web().ClearCalls();
        OpenFor("");
        ui->Type(P(kStep, "ImageInputBg/InputFieldAccount"), c.typed);
        if (*c.region) {
            ASSERT_TRUE(ui->Choose(P(kStep, "ImageInputBg/DropdownAreaCode"), c.region)) << ui->Why();
        }
        ASSERT_TRUE(ui->Click(P(kStep, "ButtonNext"))) << ui->Why();
        ASSERT_TRUE(ui->Settle());
        if (!c.toast.empty()) {
            EXPECT_EQ(ui->Toast(), c.toast);
            EXPECT_TRUE(Sent(kMethod).empty());
        } else {
            EXPECT_THAT(Sent(kMethod), ::testing::ElementsAre(Pairs{{"acct", c.sent}}));
        }
        OLUIManager::CloseAllDialog();
    }

    // A caption without a readable code counts as no code: the number goes alone, not behind "0000".
    ui->Web().ClearCalls();
    OpenFor("");
    ui->Type(P(kStep, "ImageInputBg/InputFieldAccount"), "912345678");
    // Setting the caption directly leaves the dropdown's selection alone, which shows that the
    // area code is read from the caption's text.
    testkit::UiDriver(ui->Root())
        .Object(P(kStep, "ImageInputBg/DropdownAreaCode"))
        .GetComponent<engine::ui::Dropdown>()
        ->captionText->SetText("?");
    Next();
    EXPECT_THAT(Sent(kMethod), ::testing::ElementsAre(Pairs{{"acct", "912345678"}}));
}

TEST_F(ResetPasswordByMailJourney, APressWhileTheRequestIsOutIsRefused) {
    Begin(Profile::MainlandDefault);
    OpenFor("abcdefg@x.com");
    // There is no Settle after this click, so the request is still out when the second press is
    // tried.
    ASSERT_TRUE(ui->Click(P(kStep, "ButtonNext"))) << ui->Why();
    EXPECT_FALSE(ui->Click(P(kStep, "ButtonNext"))) << "the loading indicator covers the step";
    ASSERT_TRUE(ui->Settle());
    EXPECT_THAT(Sent(kMethod), ::testing::SizeIs(1));
}

TEST_F(ResetPasswordByMailJourney, AReplyForAStepOpenedSinceIsDropped) {
    Begin(Profile::MainlandDefault);
    OpenFor("abcdefg@x.com");
    ASSERT_TRUE(ui->Click(P(kStep, "ButtonNext"))) << ui->Why();
    // The game closes the account dialogs while the request is out, and the reset dialog opens anew.
    OLUIManager::CloseAllDialog();
    // The order matters: the new step is open before Settle delivers the old reply. The old
    // account has mail only, so a reply still acted on would send a reset mail and raise the
    // notice, which the checks below would catch.
    OpenFor("both12@x.com");
    ASSERT_TRUE(ui->Settle());
    EXPECT_THAT(Sent(kMethod), ::testing::SizeIs(1));
    EXPECT_TRUE(Sent(kByMail).empty()) << "the earlier step's reply asks for nothing";
    EXPECT_FALSE(ui->Visible("DialogRemind"));
    EXPECT_TRUE(ui->Visible(Panel(kStep)));
    // The new step keeps its own account, so the late reply has neither cleared nor replaced it.
    EXPECT_EQ(Field(P(kStep, "ImageInputBg/InputFieldAccount")), "b*h12@x.com");
}

}  // namespace
}  // namespace accountuitest
