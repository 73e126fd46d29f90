// The account UI's journeys joined up, as a player makes them from the login dialog or the management dialog
// with clicks, typing, choices and waits only, against the test account web service and the test game server:
// registering by mail from the phone step until the resend dialog sends the activation mail again; a guest
// registering with binding from the unbound management panel; the password reset from the login dialog by
// phone and by mail, on mainland and overseas builds.
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "accounts/olsdk/OLAccountSystem.h"
#include "accounts/olsdk/OLDelegate.h"
#include "accounts/plinth/Utilities.h"
#include "accountui/tests/LoginFixture.h"
#include "accountui/ui/BindPanelBound.h"
#include "accountui/ui/DialogRegist.h"
#include "accountui/ui/DialogResetPassword.h"
#include "engine/crypto/Crypto.h"
#include "engine/text/Text.h"
#include "engine/ui/InputField.h"
#include "framework/Secrets.h"

namespace accountuitest {
namespace {

using KVPublic::OlSdk::OLAccountSystem;
using KVPublic::OlSdk::OLDelegate;
using Profile = AccountUiHarness::Profile;

constexpr const char* kPhoneStep1 = "DialogRegist/PanelRegister/RegisterPanelPhoneRegister/";
constexpr const char* kPhoneStep2 = "DialogRegist/PanelRegister/RegisterPanelPhoneRegister2/";
constexpr const char* kMailStep1 = "DialogRegist/PanelRegister/RegisterPanelMailRegister/";
constexpr const char* kResend = "DialogResendMail/Panel_ResendMail/";
constexpr const char* kUnbound = "DialogBind/BindPanelUnBound/";
constexpr const char* kAccountStep = "DialogResetPassword/PanelResetPassword/ResetPasswordPanelInputAccount/";
constexpr const char* kSelect = "DialogResetPassword/PanelResetPassword/ResetPasswordSelectMode/";
constexpr const char* kPhone =
    "DialogResetPassword/PanelResetPassword/ResetPasswordPhoneNumber/PanelInputPhone/";
constexpr const char* kNew =
    "DialogResetPassword/PanelResetPassword/ResetPasswordPhoneNumber/PanelInputNewPassword/";
constexpr const char* kMailNotice = "DialogRemind/RemindPanelFindPassword/";
constexpr const char* kRemindClose = "DialogRemind/PanelRemind/ButtonClose";
constexpr const char* kMail = "abcdefg@x.com";
constexpr const char* kAbc123Md5 = "e99a18c428cb38d5f260853678922e03";

std::string P(const char* panel, const char* child) {
    return std::string(panel) + child;
}

std::string Md5(std::string_view text) {
    return engine::text::HexLower(engine::crypto::Md5(engine::AsBytes(text)));
}

class AccountJourneys : public LoginTest {
protected:
    void Begin(Profile profile) {
        Start(profile, true);
        VAvivozozo::Secrets::Set(OLImplGS::kMakerMailSuffixSetting, "@mk.test");
        VAvivozozo::Secrets::Set(Utilities::kWebmailPagesSetting, R"({"x.com":"https://mail.x.invalid/"})");
        OLDelegate::OnRegistered = [this] { events.push_back("registered"); };
        OLDelegate::OnBindOrlanAccount = [this] { events.push_back("bound"); };
    }
    void TearDown() override {
        OLDelegate::OnRegistered = {};
        OLDelegate::OnBindOrlanAccount = {};
        DialogRegist::mode = DialogRegist::Mode::Level1;
        DialogResetPassword::mode = DialogResetPassword::Mode::InputAccount;
        LoginTest::TearDown();
        VAvivozozo::Secrets::Reset();
    }
    // The login dialog as the player reaches it: the login choice, then its account button.
    void ToLogin() {
        OpenChoice();
        OpenLogin();
        ASSERT_EQ(ui->TopDialog(), "DialogLogin");
    }
    void Press(const std::string& path) {
        ASSERT_TRUE(ui->Click(path)) << path << ": " << ui->Why();
        ASSERT_TRUE(ui->Settle());
        ui->Step();
    }
    std::string Field(const std::string& path) const {
        return ui->Root()->Find(path)->GetComponent<engine::ui::InputField>()->Text();
    }
    std::string Param(const char* path, const char* name) const {
        const auto calls = ui->Web().Calls(path);
        return calls.empty() ? "<no request>" : calls.back().Param(name).value_or("<absent>");
    }

    std::vector<std::string> events;
};

TEST_F(AccountJourneys, AMailNotActivatedYetGetsItsActivationMailAgainFromTheResendDialog) {
    Begin(Profile::MainlandDefault);
    ui->Web().AddAccount(kMail, {kAbc123Md5, false});
    ToLogin();
    Press(kRegister);
    ASSERT_EQ(ui->TopDialog(), "DialogRegist");
    ASSERT_TRUE(ui->Visible(P(kPhoneStep1, "ButtonMailRegister")));
    Press(P(kPhoneStep1, "ButtonMailRegister"));
    ASSERT_TRUE(ui->Visible(P(kMailStep1, "ButtonNext")));
    EXPECT_FALSE(ui->Visible(P(kPhoneStep1, "ButtonMailRegister")));

    ui->Type(P(kMailStep1, "InputFieldMailBox"), kMail);
    ui->Type(P(kMailStep1, "InputFieldPassword1"), "abc123");
    Press(P(kMailStep1, "ButtonNext"));
    EXPECT_EQ(Param("/urs/isexist_acct", "acct"), kMail);
    EXPECT_EQ(ui->Toast(), "该邮箱帐号未激活");
    ASSERT_EQ(ui->TopDialog(), "DialogResendMail");
    EXPECT_EQ(Field(P(kResend, "InputFieldMail")), kMail);
    EXPECT_EQ(ui->Web().Count("/urs/reg_acct"), 0u) << "a known address is not signed up again";

    ui->Advance(3);
    Press(P(kResend, "ButtonSend"));
    ASSERT_EQ(ui->Web().Count("/urs/resend_active_mail"), 1u);
    EXPECT_EQ(Param("/urs/resend_active_mail", "acct"), kMail);
    EXPECT_EQ(ui->Toast(), "邮件发送成功，请注意查收");
    EXPECT_FALSE(ui->Interactable(P(kResend, "ButtonSend")));

    // Back closes the resend dialog; the mail registration is still there beneath it.
    Press(P(kResend, "ButtonBack"));
    EXPECT_EQ(ui->TopDialog(), "DialogRegist");
    EXPECT_TRUE(ui->Visible(P(kMailStep1, "ButtonNext")));
    EXPECT_TRUE(events.empty());
}

TEST_F(AccountJourneys, AGuestRegistersAPhoneAccountAndBindsItFromTheManagementDialog) {
    Begin(Profile::MainlandDefault);
    AccessAuthentication::SetCurrent(std::make_shared<AccessAuthentication>(std::nullopt, "g1@mobile", "gp"));
    OLAccountSystem::OpenManageDialogDefault();
    ui->Step();
    ASSERT_EQ(ui->TopDialog(), "DialogBind");
    ASSERT_TRUE(ui->Visible(P(kUnbound, "ButtonNext")));

    Press(P(kUnbound, "ButtonRegister1"));
    ASSERT_EQ(ui->TopDialog(), "DialogRegist");
    ui->Type(P(kPhoneStep1, "InputFieldPhoneNumber"), "13812345678");
    Press(P(kPhoneStep1, "ButtonGetVerificationCode"));
    EXPECT_EQ(Param("/common/send_smscode", "phone"), "13812345678");
    ui->Type(P(kPhoneStep1, "InputFieldVerificationCode2"), "123456");
    Press(P(kPhoneStep1, "ButtonNext"));
    ASSERT_TRUE(ui->Visible(P(kPhoneStep2, "ButtonRegAndBind")));
    EXPECT_FALSE(ui->Visible(P(kPhoneStep2, "ButtonReg"))) << "a guest's registration binds";

    ui->Type(P(kPhoneStep2, "InputFieldPassword"), "abc123");
    Press(P(kPhoneStep2, "ButtonRegAndBind"));
    ASSERT_TRUE(ui->Web().FindAccount("13812345678"));
    EXPECT_EQ(ui->Web().FindAccount("13812345678")->passMd5, kAbc123Md5);
    std::vector<std::string> sent;
    for (const auto& r : ui->Game().Requests())
        if (r.serverApi >= 0) sent.push_back(std::to_string(r.serverApi) + " " + r.account);
    EXPECT_EQ(sent, std::vector<std::string>{"2 13812345678"});
    EXPECT_EQ(events, (std::vector<std::string>{"registered", "bound"}));
    EXPECT_FALSE(ui->Visible("DialogRegist"));
    EXPECT_TRUE(ui->Root()->GetComponentInChildren<BindPanelBound>(true)->Owner().ActiveInHierarchy())
        << "the management dialog shows the account now bound";
    EXPECT_EQ(ui->TopDialog(), "DialogRemind");
    EXPECT_TRUE(ui->Visible("DialogRemind/RemindPanelSuccessfulBind"));
}

// The reset from the login dialog's button: the account typed on the account step, the phone step's code and
// the new password; mainland with its own number input, overseas with the area code of the login dialog.
TEST_F(AccountJourneys, APlayerResetsThePasswordByPhoneFromTheLoginDialog) {
    const struct {
        const char* name;
        Profile profile;
        const char* account;    // as the service knows it
        const char* phone;      // the account's number, as the service knows it
        const char* typed;      // what the player types on the login dialog, "" for the account step
        const char* areaCode;   // chosen on the login dialog, or none
        const char* sentPhone;  // the number the code is asked for
    } cases[] = {
        {"mainland", Profile::MainlandDefault, "13812345678", "13812345678", "", nullptr, "13812345678"},
        {"overseas", Profile::Taiwan, "0886912345678", "912345678", "912345678", "R886", "0886912345678"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Begin(c.profile);
        ui->Web().AddAccount(c.account, {Md5("old123"), true, c.phone});
        ToLogin();
        if (*c.typed) {
            ui->Type(kAccountInput, c.typed);
            if (c.areaCode) {
                ASSERT_TRUE(ui->Choose(kAreaCode, c.areaCode)) << ui->Why();
            }
        }
        Press(kReset);
        ASSERT_EQ(ui->TopDialog(), "DialogResetPassword");
        if (!*c.typed) ui->Type(P(kAccountStep, "ImageInputBg/InputFieldAccount"), c.account);
        Press(P(kAccountStep, "ButtonNext"));
        EXPECT_EQ(Param("/urs/get_pass_method", "acct"), c.account);
        ui->Step(2);
        ASSERT_TRUE(ui->Visible(P(kPhone, "ButtonNext")));
        EXPECT_EQ(Field(P(kPhone, "InputFieldPhoneNumber")), "******5678");

        Press(P(kPhone, "ButtonGetVerificationCode"));
        EXPECT_EQ(Param("/common/send_smscode", "phone"), c.sentPhone);
        EXPECT_EQ(ui->Toast(), "短信已发送成功, 请注意查收");
        ui->Type(P(kPhone, "InputFieldVerificationCode"), "123456");
        Press(P(kPhone, "ButtonNext"));
        ASSERT_TRUE(ui->Visible(P(kNew, "ButtonConfirm")));
        ui->Type(P(kNew, "InputFieldPassword"), "abc123");
        Press(P(kNew, "ButtonConfirm"));
        EXPECT_EQ(Param("/urs/modify_password_by_mobile", "acct"), c.account);
        EXPECT_EQ(ui->Web().FindAccount(c.account)->passMd5, kAbc123Md5);
        EXPECT_EQ(ui->TopDialog(), "DialogRemind");
        EXPECT_TRUE(ui->Visible("DialogRemind/RemindPanelResetPassword"));
        EXPECT_FALSE(ui->Visible("DialogResetPassword"));
        EXPECT_TRUE(ui->Visible("DialogLogin")) << "the login dialog stays beneath";

        TearDown();
    }
}

// The reset by mail from the login dialog's button: a mail-only account gets its mail at once; an account
// with both methods lets the player choose, mail or phone.
TEST_F(AccountJourneys, APlayerResetsThePasswordByMailFromTheLoginDialog) {
    for (const Profile profile : {Profile::MainlandDefault, Profile::Taiwan}) {
        SCOPED_TRACE(profile == Profile::Taiwan ? "overseas" : "mainland");
        Begin(profile);
        ui->Web().AddAccount(kMail, {});
        ui->Web().AddAccount("both12@x.com", {.phone = "13812345678"});
        ToLogin();
        Press(kReset);
        ASSERT_EQ(ui->TopDialog(), "DialogResetPassword");
        ui->Type(P(kAccountStep, "ImageInputBg/InputFieldAccount"), kMail);
        Press(P(kAccountStep, "ButtonNext"));
        EXPECT_EQ(Param("/urs/get_pwd_by_mail", "acct"), kMail);
        ASSERT_EQ(ui->TopDialog(), "DialogRemind");
        EXPECT_EQ(ui->Label(P(kMailNotice, "TextAccount")), "a***@x.com");
        Press(P(kMailNotice, "ButtonCheckMail2"));
        EXPECT_THAT(ui->OpenedUrls(), ::testing::ElementsAre("https://mail.x.invalid/"));
        EXPECT_TRUE(ui->Visible("DialogLogin"));

        // Both methods: the choice, by mail first, then by phone from a new reset.
        Press(kRemindClose);
        ASSERT_EQ(ui->TopDialog(), "DialogLogin");
        Press(kReset);
        ui->Type(P(kAccountStep, "ImageInputBg/InputFieldAccount"), "both12@x.com");
        Press(P(kAccountStep, "ButtonNext"));
        ASSERT_TRUE(ui->Visible(P(kSelect, "ImageInputBg4/ButtonMode2")));
        EXPECT_EQ(ui->Web().Count("/urs/get_pwd_by_mail"), 1u) << "nothing is sent before the choice";
        Press(P(kSelect, "ImageInputBg4/ButtonMode2"));
        EXPECT_EQ(ui->Web().Count("/urs/get_pwd_by_mail"), 2u);
        EXPECT_EQ(Param("/urs/get_pwd_by_mail", "acct"), "both12@x.com");
        ASSERT_EQ(ui->TopDialog(), "DialogRemind");

        Press(kRemindClose);
        Press(kReset);
        ui->Type(P(kAccountStep, "ImageInputBg/InputFieldAccount"), "both12@x.com");
        Press(P(kAccountStep, "ButtonNext"));
        Press(P(kSelect, "ImageInputBg3/ButtonMode1"));
        ui->Step(2);
        EXPECT_EQ(ui->TopDialog(), "DialogResetPassword");
        ASSERT_TRUE(ui->Visible(P(kPhone, "ButtonNext")));
        EXPECT_EQ(ui->Web().Count("/urs/get_pwd_by_mail"), 2u);
        TearDown();
    }
}

}  // namespace
}  // namespace accountuitest
