// The login dialog as the player meets it, against the test game server: what a login sends, the game
// server's refusals and a lost connection as toasts, the input checks that send nothing, the overseas account
// with its area code, the variants and the review profile, the show-password button, and a dialog that opens
// empty after closing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "accounts/olsdk/OLConfig.h"
#include "accountui/tests/LoginFixture.h"
#include "accountui/ui/DialogRegist.h"
#include "accountui/ui/DialogResetPassword.h"
#include "accountui/ui/RegisterPanelPhoneRegister.h"
#include "accountui/ui/ResetPasswordPanelInputAccount.h"
#include "engine/device/Device.h"
#include "engine/ui/Dropdown.h"
#include "testkit/accounts/AccountGameServer.h"

namespace accountuitest {
namespace {

using Profile = AccountUiHarness::Profile;
using KVPublic::OlSdk::OLAccountSystem;
using KVPublic::OlSdk::OLConfig;

class LoginDialogTest : public LoginTest {
protected:
    // The login dialog over the login choice, as the player reaches it (a saved account: no terms first).
    void Reach(Profile profile) {
        Start(profile, true);
        OpenChoice();
        OpenLogin();
        ASSERT_EQ(ui->TopDialog(), "DialogLogin");
    }
};

TEST_F(LoginDialogTest, MainlandLoginSendsTheTrimmedAccountAndPasswordToTheGameServer) {
    Reach(Profile::MainlandDefault);
    LogIn(" 13800138000", " abc123 ");
    EXPECT_EQ(ui->TopDialog(), "OLUILoading") << "the loading indicator until the answer";
    ASSERT_EQ(GameRequests(), 1u);
    EXPECT_EQ(LastGameRequestHex(), "070E010B3133383030313338303030109EA9814C82BC835D2F0658638729E23002");
    ASSERT_TRUE(ui->Settle());
    // "m1@mobile" has not accepted the terms yet: the permission step asks.
    EXPECT_EQ(ui->TopDialog(), "DialogService");
    EXPECT_TRUE(ui->Logins().empty());
    ui->Step();
    ASSERT_TRUE(ui->Click(kAgree)) << ui->Why();
    EXPECT_EQ(ui->Logins(), (std::vector<std::string>{"m1@mobile p1"}));
    EXPECT_EQ(Permission("m1@mobile"), 1);
    EXPECT_EQ(ui->TopDialog(), "DialogLogin") << "closing the dialogs after a login is the game's";
}

TEST_F(LoginDialogTest, GameServerRefusalsAndALostConnectionAreToasts) {
    using testkit::AccountGameServer;
    struct Case {
        const char* name;
        std::string password;
        std::optional<engine::Bytes> answer;  // in place of the model's
        bool disconnected;
        std::string toast;
    };
    const std::vector<Case> cases = {
        {"wrong password", "abc124", {}, false, "帐号或密码错误"},
        {"no credentials", "abc123", AccountGameServer::AccountAnswer(1, 0, "", "", ""), false,
         "Orlan帐号不存在"},
        {"disconnected", "abc123", {}, true, "请检查网络连接"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reach(Profile::MainlandDefault);
        if (c.answer) ui->Game().ScriptNext({*c.answer});
        ui->GameNet().SetConnected(!c.disconnected);
        LogIn("13800138000", c.password);
        if (c.disconnected) {
            EXPECT_EQ(ui->Toast(), c.toast) << "at once";
            EXPECT_EQ(ui->TopDialog(), "DialogLogin") << "the loading indicator opened and closed";
        }
        ASSERT_TRUE(ui->Settle());
        EXPECT_EQ(ui->Toast(), c.toast);
        EXPECT_EQ(ui->TopDialog(), "DialogLogin");
        EXPECT_TRUE(ui->Logins().empty());
        EXPECT_EQ(Input(kAccountInput)->Text(), "13800138000") << "the input stays for another try";
        TearDown();
    }
}

TEST_F(LoginDialogTest, MainlandInputChecksSendNothing) {
    Reach(Profile::MainlandDefault);
    struct Case {
        std::string account, password, toast;
    };
    const std::vector<Case> cases = {
        {"", "abc123", "请输入帐号"},
        {"   ", "abc123", "请输入帐号"},
        {"12812345678", "abc123", "请输入正确的手机号"},
        {"abc", "abc123", "请输入正确的帐号"},
        {"１３８００１３８０００", "abc123", "请输入正确的帐号"},  // digits, but not ASCII ones
        {"13800138000", "", "请输入密码"},
        {"13800138000", "  ", "请输入密码"},
        {"13800138000", "12345", "密码为6~16个字符"},
    };
    for (const Case& c : cases) {
        LogIn(c.account, c.password);
        EXPECT_EQ(ui->Toast(), c.toast) << "'" << c.account << "' '" << c.password << "'";
        EXPECT_EQ(ui->TopDialog(), "DialogLogin");
    }
    ASSERT_TRUE(ui->Settle());
    EXPECT_EQ(GameRequests(), 0u);
}

// Overseas: the area-code dropdown shows while the account is all digits, and the account sent is the code
// padded to four digits and the number, the number alone under +86, the text alone without a dropdown.
TEST_F(LoginDialogTest, OverseasAccountWithItsAreaCode) {
    Reach(Profile::Taiwan);
    engine::Device().debugBuild = true;
    EXPECT_FALSE(ui->Visible(kAreaCode)) << "hidden until digits are typed";
    struct Case {
        std::string region, account;  // region "": no dropdown
        std::string sent;             // "" with `toast`: nothing sent
        std::string toast;
    };
    const std::vector<Case> cases = {
        {"R886", "912345678", "0886912345678", ""}, {"R852", "51234567", "085251234567", ""},
        {"R86", "13812345678", "13812345678", ""},  {"R86", "12345678", "", "请输入正确的手机号"},
        {"", "abcdefg@x.com", "abcdefg@x.com", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.region + " " + c.account);
        const size_t before = GameRequests();
        ui->Type(kAccountInput, c.account);
        EXPECT_EQ(ui->Visible(kAreaCode), !c.region.empty());
        if (!c.region.empty()) {
            ASSERT_TRUE(ui->Choose(kAreaCode, c.region)) << ui->Why();
        }
        ui->Type(kPasswordInput, "abc123");
        ASSERT_TRUE(ui->Click(kLogin)) << ui->Why();
        if (c.sent.empty()) {
            EXPECT_EQ(ui->Toast(), c.toast);
            EXPECT_EQ(GameRequests(), before);
        } else {
            ASSERT_EQ(GameRequests(), before + 1);
            EXPECT_EQ(ui->Game().Requests().back().account, c.sent);
            EXPECT_EQ(ui->Game().Requests().back().n, static_cast<int32_t>(c.sent.size()));
        }
        ASSERT_TRUE(ui->Settle());
    }
    EXPECT_TRUE(ui->Log().Contains("Login account: ")) << "a debug build logs the account";
    EXPECT_FALSE(ui->Log().Contains("912345678")) << "masked";
}

TEST_F(LoginDialogTest, VariantsAndTheReviewProfile) {
    struct Case {
        Profile profile;
        bool overseas, review;
    };
    for (const Case& c : {Case{Profile::MainlandDefault, false, false}, Case{Profile::Taiwan, true, false},
                          Case{Profile::MainlandReview, false, true}}) {
        SCOPED_TRACE(static_cast<int>(c.profile));
        Start(c.profile, true);
        OLAccountSystem::OpenSignInDialogReview();
        EXPECT_EQ(ui->TopDialog(), "DialogLogin");
        EXPECT_EQ(ui->Visible("DialogLogin/PanelLogin/ImageLogo"), !c.overseas);
        EXPECT_EQ(ui->Visible("DialogLogin/PanelLogin/ImageLogoTradi"), c.overseas);
        for (const char* button : {kClose, kReset, kRegister})
            EXPECT_EQ(ui->Visible(button), !c.review) << button;
        EXPECT_TRUE(ui->Visible(kLogin));
        EXPECT_EQ(ui->Label("DialogLogin/PanelLogin/ImageInputBg/InputFieldAccount/Placeholder"),
                  "请输入手机号/邮箱/Orlan帐号");
        TearDown();
    }
}

// The controller is built once, when the dialog is first shown: a profile applied later leaves its variant.
TEST_F(LoginDialogTest, TheVariantStaysWhenTheProfileChangesLater) {
    Reach(Profile::MainlandDefault);
    ASSERT_TRUE(ui->Click(kClose)) << ui->Why();
    OLConfig::IsOverseaVersion = true;
    OpenLogin();
    ui->Type(kAccountInput, "13800138000");
    EXPECT_FALSE(ui->Visible(kAreaCode));
    EXPECT_TRUE(ui->Visible("DialogLogin/PanelLogin/ImageLogo"));
}

TEST_F(LoginDialogTest, ShowPasswordButtonShowsWhatWasTyped) {
    Reach(Profile::MainlandDefault);
    ui->Type(kPasswordInput, "abc123");
    EXPECT_EQ(ui->Label(kPasswordInput), "******");
    ASSERT_TRUE(ui->Click(kViewPassword)) << ui->Why();
    EXPECT_EQ(ui->Label(kPasswordInput), "abc123");
    ASSERT_TRUE(ui->Click(kViewPassword)) << ui->Why();
    EXPECT_EQ(ui->Label(kPasswordInput), "******");
}

TEST_F(LoginDialogTest, ClosingEmptiesBothInputsAndReopeningAttachesOnce) {
    Reach(Profile::MainlandDefault);
    ui->Type(kAccountInput, "13800138000");
    ui->Type(kPasswordInput, "abc123");
    ASSERT_TRUE(ui->Click(kClose)) << ui->Why();
    EXPECT_EQ(ui->TopDialog(), "loginchoice");
    OpenLogin();
    OLAccountSystem::OpenSignInDialogReview();  // opened again while open
    EXPECT_EQ(Input(kAccountInput)->Text(), "");
    EXPECT_EQ(Input(kPasswordInput)->Text(), "");
    LogIn("13800138000", "abc124");
    EXPECT_EQ(GameRequests(), 1u) << "one press, one request";
    ASSERT_TRUE(ui->Settle());
    EXPECT_EQ(ui->Toast(), "帐号或密码错误");
}

// The reset button opens the reset dialog on its account step (overseas with what was typed), the register
// button the registration's first step over the login dialog, as the login dialog's own.
TEST_F(LoginDialogTest, ResetAndRegisterOpenTheirDialogsFirstSteps) {
    using KVPublic::OlSdk::Plinth::UI::DialogResetPassword;
    using KVPublic::OlSdk::Plinth::UI::RegisterPanelPhoneRegister;
    using KVPublic::OlSdk::Plinth::UI::ResetPasswordPanelInputAccount;
    using ResetArgs = ResetPasswordPanelInputAccount::OpenArgs;
    struct Case {
        Profile profile;
        std::string region, account;
        ResetArgs reset;
    };
    const std::vector<Case> cases = {
        {Profile::MainlandDefault, "", "13800138000", {"", "", ""}},
        {Profile::Taiwan, "R852", "51234567", {"", "0852", "51234567"}},
        {Profile::Taiwan, "R86", "13812345678", {"", "86", "13812345678"}},
        {Profile::Taiwan, "", "abcdefg@x.com", {"", "", "abcdefg@x.com"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.region + " " + c.account);
        Reach(c.profile);
        ui->Type(kAccountInput, c.account);
        if (!c.region.empty()) {
            ASSERT_TRUE(ui->Choose(kAreaCode, c.region)) << ui->Why();
        }
        ASSERT_TRUE(ui->Click(kReset)) << ui->Why();
        EXPECT_EQ(ui->TopDialog(), "DialogResetPassword");
        EXPECT_EQ(ui->MaskIndex(), ui->IndexOf("DialogResetPassword") - 1);
        auto* step = ui->Root()->GetComponentInChildren<ResetPasswordPanelInputAccount>(true);
        EXPECT_TRUE(step->Owner().ActiveInHierarchy());
        EXPECT_EQ(step->Args(), c.reset);
        OLUIManager::CloseDialog<DialogResetPassword>();

        ASSERT_TRUE(ui->Click(kRegister)) << ui->Why();
        EXPECT_EQ(ui->TopDialog(), "DialogRegist");
        EXPECT_TRUE(ui->Visible("DialogLogin")) << "the login dialog stays beneath";
        EXPECT_EQ(ui->MaskIndex(), ui->IndexOf("DialogRegist") - 1);
        auto* first = ui->Root()->GetComponentInChildren<RegisterPanelPhoneRegister>(true);
        EXPECT_TRUE(first->Owner().ActiveInHierarchy());
        EXPECT_EQ(first->Args(), (RegisterPanelPhoneRegister::OpenArgs{"", "", false, true, true}));
        TearDown();
    }
}

}  // namespace
}  // namespace accountuitest
