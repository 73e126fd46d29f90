// The way in, as a player takes it on a mainland build against the test account web service and the test
// game server: the login choice asks for the service terms, the player agrees and plays as a guest; later,
// with the guest account saved, the player logs in with an account, first with a wrong password (the toast
// says so, nobody is logged in), then with the right one, and accepts the terms for that mobile account.
#include <gtest/gtest.h>

#include <string>

#include "accountui/tests/LoginFixture.h"

namespace accountuitest {
namespace {

using KVPublic::OlSdk::OLAccountSystem;

class LoginJourneyTest : public LoginTest {};

TEST_F(LoginJourneyTest, TermsGuestThenAccountWithAWrongPasswordFirst) {
    bool saved = false;
    Start(AccountUiHarness::Profile::MainlandDefault, std::nullopt);
    OLAccountSystem::SetSavedLocalMobileAccountHandler([&saved] { return saved; });

    // First start: the terms come first.
    OpenChoice();
    ASSERT_EQ(ui->TopDialog(), "DialogService");
    ASSERT_TRUE(ui->Click(kAgree)) << ui->Why();
    EXPECT_EQ(ui->TopDialog(), "loginchoice");
    EXPECT_EQ(ui->MaskIndex(), -1);

    ASSERT_TRUE(ui->Click(kGuestButton)) << ui->Why();
    EXPECT_FALSE(ui->Click(kAccountButton)) << "the loading indicator covers the choice";
    ASSERT_TRUE(ui->Settle());
    ASSERT_EQ(ui->Logins().size(), 1u);
    const std::string guest = ui->Logins()[0].substr(0, ui->Logins()[0].find(' '));
    EXPECT_EQ(guest, "abcd1234efgh@mobile");
    EXPECT_EQ(Permission(guest), 1);
    OLAccountSystem::CloseAllDialog();  // the game goes on

    // Next start: the game has saved the guest account, so the terms are not asked again.
    saved = true;
    OpenChoice();
    EXPECT_EQ(ui->TopDialog(), "loginchoice");
    OpenLogin();
    LogIn("13800138000", "wrong1");
    ASSERT_TRUE(ui->Settle());
    EXPECT_EQ(ui->Toast(), "帐号或密码错误");
    EXPECT_EQ(ui->TopDialog(), "DialogLogin");
    EXPECT_EQ(ui->Logins().size(), 1u);

    ui->Type(kPasswordInput, "abc123");
    ASSERT_TRUE(ui->Click(kLogin)) << ui->Why();
    ASSERT_TRUE(ui->Settle());
    ASSERT_EQ(ui->TopDialog(), "DialogService") << "a mobile account new to this device";
    ASSERT_TRUE(ui->Click(kAgree)) << ui->Why();
    ASSERT_EQ(ui->Logins().size(), 2u);
    EXPECT_EQ(ui->Logins()[1], "m1@mobile p1");
    EXPECT_EQ(Permission("m1@mobile"), 1);
    OLAccountSystem::CloseAllDialog();
    EXPECT_EQ(ui->TopDialog(), "");
    EXPECT_EQ(ui->MaskIndex(), -1);
}

}  // namespace
}  // namespace accountuitest
