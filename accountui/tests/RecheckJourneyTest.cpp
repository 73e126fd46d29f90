// The password re-check and the account change as the player meets them, against the test game server: the
// server asks again for the password, the dialog sends it and logs in with it; the change-account dialog
// switches the game to another account; the guest's change-account warning points at where roles are found.
#include <gmock/gmock.h>

#include <functional>
#include <string>
#include <vector>

#include "accounts/olsdk/OLAccountSystem.h"
#include "accounts/olsdk/OLConfig.h"
#include "accounts/olsdk/OLDelegate.h"
#include "accounts/plinth/Utilities.h"
#include "accountui/tests/AccountUiFixture.h"
#include "accountui/tests/WidgetFixture.h"
#include "accountui/ui/DialogChangeAccount.h"
#include "accountui/ui/DialogRegist.h"
#include "accountui/ui/DialogRemindConfirm.h"
#include "accountui/ui/DialogResetPassword.h"
#include "accountui/ui/DialogVerfication.h"
#include "accountui/ui/RegisterPanelPhoneRegister.h"
#include "accountui/ui/RemindConfirmPanelChangeAccount1.h"
#include "accountui/ui/ResetPasswordPanelInputAccount.h"
#include "engine/ui/InputField.h"
#include "testkit/UiDriver.h"

namespace accountuitest {
namespace {

using KVPublic::OlSdk::OLAccountSystem;
using KVPublic::OlSdk::OLDelegate;
using Request = testkit::AccountGameServer::Request;

// These prefixes end with a slash, because P() below adds none.
constexpr const char* kRecheck = "DialogVerfication/PanelVerification/";
constexpr const char* kChange = "DialogChangeAccount/PanelChangeAccount/";

// Joins the two parts as they are, so a panel given without its closing slash would lead to a
// wrong path.
std::string P(const char* panel, const char* child) {
    return std::string(panel) + child;
}

// Each test calls Start() with its profile first, since there is no harness before that. What the
// game receives is looked at in three places: Sent() for the requests, ui->Logins() for logins,
// and switches for account changes.
class RecheckJourney : public ::testing::Test {
protected:
    void Start(AccountUiHarness::Profile profile) {
        ui = HarnessWithAreaCodes(profile);
        // The first two fields are what a request must match, the last two are what the game is
        // handed afterwards: a login as 13800138000 shows up as "m1@mobile p1".
        ui->Game().AddAccount({"13800138000", "abc123", "m1@mobile", "p1"});
        ui->Game().AddAccount({"name1234", "abc123", "m3@mobile", "p3"});
        // Account changes are noted apart from logins, so a test can tell which of the two the
        // game was given.
        OLDelegate::SwitchMobileAccountHandler = [this](const std::string& user, const std::string& pwd) {
            switches.push_back(user + " " + pwd);
        };
    }
    // The harness goes first, then the static state that would outlive it: the warning's tip
    // button and text, which the last test changes, and the loader of the area codes, which goes
    // back to the JSON one.
    void TearDown() override {
        ui.reset();
        AccountUiTest::Clear();
        RemindConfirmPanelChangeAccount1::SetTipButtonActive(true);
        RemindConfirmPanelChangeAccount1::SetTipContent("");
        TaiwanAreaCodeFacade::UseLoader(std::make_shared<AreaCodeJsonLoader>());
    }

    // The server asks again; one frame hands the ask over, one more starts the dialog's buttons.
    void Recheck(const std::string& account) {
        ui->SendRecheck(account);
        ui->Step(2);
    }
    // Reads any input field by its path; the change-account tests use it for the account field as
    // well. It gives the text as typed, blanks included.
    std::string Password(const std::string& path) const {
        return testkit::UiDriver(ui->Root()).Object(path).GetComponent<engine::ui::InputField>()->Text();
    }
    // The account requests the game server got since `from`, as "<server_api> <account>".
    std::vector<std::string> Sent(size_t from = 0) const {
        // from counts all requests, not only the listed ones, so callers pass the size of
        // Requests() taken before the click. Requests with a negative server_api are passed over.
        std::vector<std::string> out;
        const std::vector<Request> all = ui->Game().Requests();
        for (size_t i = from; i < all.size(); ++i)
            if (all[i].serverApi >= 0) out.push_back(std::to_string(all[i].serverApi) + " " + all[i].account);
        return out;
    }
    // Built with the product's own encoder, so the comparison shows which password was sent; it
    // does not test the encoding itself.
    static engine::Bytes Encoded(std::string_view password) {
        const auto encoded = Utilities::EncodeOrlanPassword(password);
        return engine::Bytes(encoded.begin(), encoded.end());
    }

    std::unique_ptr<AccountUiHarness> ui;
    std::vector<std::string> switches;
};

// One click leads to two requests: first 4 with the password asked for, then 1, the login with the
// same password. The second half makes sure that no typed password is left over for a later
// re-check.
TEST_F(RecheckJourney, TheServersRecheckSendsThePasswordAndLogsInWithIt) {
    Start(AccountUiHarness::Profile::MainlandDefault);
    Recheck("13800138000");
    EXPECT_EQ(ui->TopDialog(), "DialogVerfication");
    EXPECT_EQ(ui->Label(P(kRecheck, "TextAccount")), "13800138000");

    // The blanks are there to be cut off: what arrives below is the encoding of abc123 alone.
    ui->Type(P(kRecheck, "InputFieldPassword"), " abc123 ");
    ASSERT_TRUE(ui->Click(P(kRecheck, "ButtonNext"))) << ui->Why();
    ASSERT_TRUE(ui->Settle());
    EXPECT_THAT(Sent(), ::testing::ElementsAre("4 13800138000", "1 13800138000"));
    // Goes over all requests without the filter of Sent(), so each one the server got must carry
    // this password.
    for (const Request& r : ui->Game().Requests())
        EXPECT_EQ(r.password, Encoded("abc123")) << "server_api " << r.serverApi;
    EXPECT_NE(ui->TopDialog(), "DialogVerfication");
    EXPECT_THAT(ui->Logins(), ::testing::ElementsAre("m1@mobile p1"));

    // The next re-check opens empty, whatever was typed before, and so does one after a close.
    Recheck("13800138000");
    EXPECT_EQ(Password(P(kRecheck, "InputFieldPassword")), "");
    ui->Type(P(kRecheck, "InputFieldPassword"), "typed1");
    // The dialog is still open with typed1 in it, so clearing on close would not be enough here:
    // the opening itself has to empty the field.
    Recheck("13800138000");
    EXPECT_EQ(Password(P(kRecheck, "InputFieldPassword")), "") << "a re-check over an open one";
    ui->Type(P(kRecheck, "InputFieldPassword"), "typed2");
    ASSERT_TRUE(ui->Click(P(kRecheck, "ButtonClose")));
    Recheck("13800138000");
    EXPECT_EQ(Password(P(kRecheck, "InputFieldPassword")), "");
    // The text drawn on screen is a separate object from the field's value and has to be empty
    // too.
    EXPECT_EQ(ui->Label(P(kRecheck, "InputFieldPassword/Text")), "");
}

TEST_F(RecheckJourney, AMakerMailAccountIsShownAndSentWithoutItsSuffix) {
    Start(AccountUiHarness::Profile::MainlandDefault);
    VAvivozozo::Secrets::Set(OLImplGS::kMakerMailSuffixSetting, "@mk.test");
    Recheck("name1234@mk.test");
    EXPECT_EQ(ui->Label(P(kRecheck, "TextAccount")), "name1234");
    ui->Type(P(kRecheck, "InputFieldPassword"), "abc123");
    ASSERT_TRUE(ui->Click(P(kRecheck, "ButtonNext")));
    ASSERT_TRUE(ui->Settle());
    // The shortened name is used in both requests, not just on the label.
    EXPECT_THAT(Sent(), ::testing::ElementsAre("4 name1234", "1 name1234"));
    EXPECT_THAT(ui->Logins(), ::testing::ElementsAre("m3@mobile p3"));
}

// The first two passwords are stopped in the dialog: blanks alone count as empty, and 12345 is one
// character short. abc124 has a valid form, so it is sent with 4 and refused by the server, and no
// login with 1 may follow.
TEST_F(RecheckJourney, ARefusedPasswordIsAToastAndTheDialogStaysWithItsInput) {
    Start(AccountUiHarness::Profile::MainlandDefault);
    Recheck("13800138000");
    const struct {
        const char* password;
        const char* toast;
        std::vector<std::string> sent;
    } cases[] = {
        {"  ", "请输入密码", {}},
        {"12345", "密码为6~16个字符", {}},
        {"abc124", "帐号或密码错误", {"4 13800138000"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.password);
        // Taken anew in each case, so Sent(before) lists only what this click caused.
        const size_t before = ui->Game().Requests().size();
        ui->Type(P(kRecheck, "InputFieldPassword"), c.password);
        ASSERT_TRUE(ui->Click(P(kRecheck, "ButtonNext"))) << ui->Why();
        ASSERT_TRUE(ui->Settle());
        EXPECT_EQ(ui->Toast(), c.toast);
        EXPECT_EQ(Sent(before), c.sent);
        EXPECT_EQ(ui->TopDialog(), "DialogVerfication");
        // The field keeps the text exactly as typed, even the two blanks: trimming applies to the
        // value that is checked, not to the input.
        EXPECT_EQ(Password(P(kRecheck, "InputFieldPassword")), c.password);
        // Lets the toast pass, so the next case cannot read the one shown here.
        ui->Advance(3);
    }
    EXPECT_TRUE(ui->Logins().empty());
}

TEST_F(RecheckJourney, ClosingCallsTheGamesCloseHandlerOnce) {
    Start(AccountUiHarness::Profile::MainlandDefault);
    int closed = 0;
    // The handler holds a reference to the local counter, so it must not stay set beyond this
    // test; the null handler set further down replaces it.
    OLAccountSystem::SetOnCloseDialogVerificationDelegate([&] { ++closed; });
    Recheck("13800138000");
    ASSERT_TRUE(ui->Click(P(kRecheck, "ButtonClose")));
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(ui->TopDialog(), "");

    // Having no handler is allowed: the dialog must still close, and the old handler must not be
    // called again.
    OLAccountSystem::SetOnCloseDialogVerificationDelegate(nullptr);
    Recheck("13800138000");
    ASSERT_TRUE(ui->Click(P(kRecheck, "ButtonClose")));
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(ui->TopDialog(), "");
}

// The re-check dialog's way out to the other dialogs: each opens over it, the registration afresh.
TEST_F(RecheckJourney, TheOtherButtonsOpenTheirDialogsOverTheRecheck) {
    Start(AccountUiHarness::Profile::MainlandDefault);
    Recheck("13800138000");
    // An earlier opening asked for a register-and-bind: the re-check's registration does not keep it.
    auto* step1 = OLUIManager::GetDialog<DialogRegist>()->GetPanel<RegisterPanelPhoneRegister>();
    // Leaves a number and the register-and-bind flag behind in the panel, which the registration
    // opened from the re-check has to replace.
    step1->Open("", "13812345678", true, false, true);
    const struct {
        const char* button;
        const char* dialog;
    } cases[] = {
        {"ButtonRegister", "DialogRegist"},
        {"ButtonResetPassword", "DialogResetPassword"},
        {"ButtonChangeAccount", "DialogChangeAccount"},
    };
    // Every button must bring its dialog to the top, with the mask directly beneath it, so that
    // the re-check under the mask is covered.
    for (const auto& c : cases) {
        ASSERT_TRUE(ui->Click(P(kRecheck, c.button))) << c.button << ": " << ui->Why();
        EXPECT_EQ(ui->TopDialog(), c.dialog);
        EXPECT_EQ(ui->MaskIndex(), ui->IndexOf(c.dialog) - 1);
        // Brings the re-check to the top again; otherwise the dialog just opened would lie over
        // the next button.
        OLUIManager::GetDialog<DialogVerfication>()->Open("13800138000");
    }
    // Compared with the earlier opening, the number is gone and the first flag is false again, so
    // step 2 would register without binding.
    EXPECT_EQ(step1->Args(), (RegisterPanelPhoneRegister::OpenArgs{"", "", false, true, false}));
    EXPECT_TRUE(step1->Owner().ActiveInHierarchy());
    auto* reset = OLUIManager::GetDialog<DialogResetPassword>()->GetPanel<ResetPasswordPanelInputAccount>();
    EXPECT_EQ(reset->Args(), (ResetPasswordPanelInputAccount::OpenArgs{"", "", ""}));
}

// The review profile offers registration but no password reset and no area codes. The result of
// the request must reach the switch handler, not the login handler, and every dialog closes.
TEST_F(RecheckJourney, TheReviewSwitchChangesTheGameToTheOtherAccountAndClosesEveryDialog) {
    Start(AccountUiHarness::Profile::MainlandReview);
    ui->Game().AddAccount({"13900139000", "abc123", "m2@mobile", "p2"});
    OLAccountSystem::OpenSwitchDialogReview();
    ui->Step();
    EXPECT_FALSE(ui->Visible(P(kChange, "ButtonResetPassword")));
    EXPECT_TRUE(ui->Visible(P(kChange, "ButtonRegister")));
    EXPECT_FALSE(ui->Visible(P(kChange, "ImageInputBg/DropdownAreaCode")));
    EXPECT_EQ(ui->Label(P(kChange, "ImageInputBg/InputFieldAccount/Placeholder")),
              "请输入手机号/邮箱/Orlan帐号");

    // Opened twice: the newest controller's actions alone run.
    OLUIManager::OpenDialog<DialogChangeAccount>();
    // The blanks around the account are not sent, as the request below shows.
    ui->Type(P(kChange, "ImageInputBg/InputFieldAccount"), " 13900139000 ");
    ui->Type(P(kChange, "InputFieldPassword"), "abc123");
    ASSERT_TRUE(ui->Click(P(kChange, "ButtonConfirm"))) << ui->Why();
    ASSERT_TRUE(ui->Settle());
    // Exactly one request, although the dialog was opened twice: if the buttons still ran the
    // first opening's actions too, the account would be sent twice.
    EXPECT_THAT(Sent(), ::testing::ElementsAre("1 13900139000"));
    EXPECT_EQ(ui->TopDialog(), "");
    EXPECT_THAT(switches, ::testing::ElementsAre("m2@mobile p2"));
    EXPECT_TRUE(ui->Logins().empty());

    // Closing emptied both inputs.
    OLAccountSystem::OpenSwitchDialogReview();
    // Read after opening the dialog again, so this is what the player would find there.
    EXPECT_EQ(Password(P(kChange, "ImageInputBg/InputFieldAccount")), "");
    EXPECT_EQ(Password(P(kChange, "InputFieldPassword")), "");
}

// Each of the first five rows has a single fault, found before anything is sent, and the toast
// names the field at fault. The last row passes those checks: it is sent with 1 and refused by the
// server, which must neither close the dialog nor switch the account.
TEST_F(RecheckJourney, TheChangeAccountDialogRefusesBeforeSendingAndStaysOnARefusal) {
    Start(AccountUiHarness::Profile::MainlandDefault);
    OLUIManager::OpenDialog<DialogChangeAccount>();
    const struct {
        const char* account;
        const char* password;
        const char* toast;
        std::vector<std::string> sent;
    } cases[] = {
        {"", "abc123", "请输入帐号", {}},
        {"12812345678", "abc123", "请输入正确的手机号", {}},
        {"abc", "abc123", "请输入正确的帐号", {}},
        {"13800138000", "", "请输入密码", {}},
        {"13800138000", "12345", "密码为6~16个字符", {}},
        {"13800138000", "abc124", "帐号或密码错误", {"1 13800138000"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.account) + " / " + c.password);
        // Marks where this case's requests begin, so the empty lists really prove that nothing was
        // sent.
        const size_t before = ui->Game().Requests().size();
        ui->Type(P(kChange, "ImageInputBg/InputFieldAccount"), c.account);
        ui->Type(P(kChange, "InputFieldPassword"), c.password);
        ASSERT_TRUE(ui->Click(P(kChange, "ButtonConfirm"))) << ui->Why();
        ASSERT_TRUE(ui->Settle());
        EXPECT_EQ(ui->Toast(), c.toast);
        EXPECT_EQ(Sent(before), c.sent);
        EXPECT_EQ(ui->TopDialog(), "DialogChangeAccount");
        ui->Advance(3);
    }
    EXPECT_TRUE(switches.empty());

    // Back and close both only close.
    for (const char* button : {"ButtonBack", "ButtonClose"}) {
        // Opened in each round, since the button clicked in the round before has closed it.
        OLUIManager::OpenDialog<DialogChangeAccount>();
        ASSERT_TRUE(ui->Click(P(kChange, button))) << button;
        EXPECT_EQ(ui->TopDialog(), "") << button;
    }
}

// The area code is handled in two ways: the request joins it to the number as 0886912345678, while
// the reset step gets 0886 and 912345678 apart. A mail account has no area code at all.
TEST_F(RecheckJourney, OverseasTheAccountGoesWithItsAreaCodeAndTheResetStepGetsTheNumber) {
    Start(AccountUiHarness::Profile::Taiwan);
    ui->Game().AddAccount({"0886912345678", "abc123", "m4@mobile", "p4"});
    OLUIManager::OpenDialog<DialogChangeAccount>();
    ui->Step();
    // With nothing typed yet there are no area codes to choose from; they appear once the input
    // holds digits.
    EXPECT_FALSE(ui->Visible(P(kChange, "ImageInputBg/DropdownAreaCode")));
    EXPECT_TRUE(ui->Visible(P(kChange, "ButtonResetPassword")));

    ui->Type(P(kChange, "ImageInputBg/InputFieldAccount"), "912345678");
    EXPECT_TRUE(ui->Visible(P(kChange, "ImageInputBg/DropdownAreaCode"))) << "digits show the area codes";
    // Has to follow the typing, as the dropdown is hidden until then.
    ASSERT_TRUE(ui->Choose(P(kChange, "ImageInputBg/DropdownAreaCode"), "R886")) << ui->Why();
    ui->Type(P(kChange, "InputFieldPassword"), "abc123");

    ASSERT_TRUE(ui->Click(P(kChange, "ButtonResetPassword"))) << ui->Why();
    auto* reset = OLUIManager::GetDialog<DialogResetPassword>()->GetPanel<ResetPasswordPanelInputAccount>();
    EXPECT_EQ(reset->Args(), (ResetPasswordPanelInputAccount::OpenArgs{"", "0886", "912345678"}));
    // The reset dialog lies over this one and has to go before the confirm button can be clicked;
    // the inputs typed above are still in place.
    OLUIManager::CloseDialog<DialogResetPassword>();

    ASSERT_TRUE(ui->Click(P(kChange, "ButtonConfirm"))) << ui->Why();
    ASSERT_TRUE(ui->Settle());
    EXPECT_THAT(Sent(), ::testing::ElementsAre("1 0886912345678"));
    // The switch hands over the account's game login, not the number that was typed.
    EXPECT_THAT(switches, ::testing::ElementsAre("m4@mobile p4"));

    // A mail account: no area code, the whole account to the reset step.
    OLUIManager::OpenDialog<DialogChangeAccount>();
    ui->Type(P(kChange, "ImageInputBg/InputFieldAccount"), "abcdefg@x.com");
    EXPECT_FALSE(ui->Visible(P(kChange, "ImageInputBg/DropdownAreaCode")));
    ASSERT_TRUE(ui->Click(P(kChange, "ButtonResetPassword"))) << ui->Why();
    // The panel pointer fetched earlier is used again after its dialog was closed and opened, so
    // the panel object has to live on between the two.
    EXPECT_EQ(reset->Args(), (ResetPasswordPanelInputAccount::OpenArgs{"", "", "abcdefg@x.com"}));
}

// The two settings take effect at different moments: the text is read when the tip is clicked, the
// button's visibility is applied when the panel opens. Both are static, so TearDown() has to set
// them back.
TEST_F(RecheckJourney, TheChangeAccountWarningsTipIsTheGamesTextOrTheBuiltInOne) {
    Start(AccountUiHarness::Profile::MainlandDefault);
    // Opens the dialog with confirm and cancel actions that do nothing, then the warning panel in
    // it, and runs a frame so that its buttons react.
    auto open = [&] {
        OLUIManager::GetDialog<DialogRemindConfirm>()->Open([] {}, [] {}, true, "确 认", "取 消");
        OLUIManager::GetDialog<DialogRemindConfirm>()->OpenPanel<RemindConfirmPanelChangeAccount1>();
        ui->Step();
    };
    const std::string tip = "DialogRemindConfirm/RemindConfirmPanelChangeAccount1/ButtonTips1";
    open();
    ASSERT_TRUE(ui->Click(tip)) << ui->Why();
    EXPECT_EQ(ui->Toast(), "可在【系统】图标->【帐号管理】中找回≥10级的游客角色");

    OLAccountSystem::SetChangeAccountTipMessage("X");
    ASSERT_TRUE(ui->Click(tip)) << "the text takes effect at the next click";
    EXPECT_EQ(ui->Toast(), "X");

    OLAccountSystem::SetChangeAccountTipButtonActive(false);
    EXPECT_TRUE(ui->Visible(tip)) << "the switch takes effect at the next opening";
    // Closed first, so that the next open() is a new opening, which is when the hidden button
    // shows.
    OLUIManager::CloseAllDialog();
    open();
    EXPECT_FALSE(ui->Visible(tip));
    OLAccountSystem::SetChangeAccountTipButtonActive(true);
    // Opened again without closing, which shows that the switch is also applied when the dialog is
    // already open.
    open();
    EXPECT_TRUE(ui->Visible(tip));
}

}  // namespace
}  // namespace accountuitest
