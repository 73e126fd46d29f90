// The login choice and the service-terms dialog as the player meets them: the terms asked first on mainland
// builds without a saved account (agree ticks the toggle, refuse unticks it and the login buttons refuse),
// the guest login, the terms page, the overseas choice without terms, the account button with and without
// the companion app, and the companion app's answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "accounts/olsdk/OLConfig.h"
#include "accountui/tests/LoginFixture.h"
#include "accountui/ui/DialogService.h"
#include "engine/device/Device.h"

namespace accountuitest {
namespace {

using Profile = AccountUiHarness::Profile;
using KVPublic::OlSdk::OLAccountSystem;
using KVPublic::OlSdk::OLConfig;

class LoginChoiceTest : public LoginTest {};

TEST_F(LoginChoiceTest, MainlandWithoutASavedAccountAsksForTheTermsAndTheAnswerSetsTheToggle) {
    Start(Profile::MainlandDefault, false);
    OpenChoice();
    EXPECT_EQ(ui->TopDialog(), "DialogService");
    EXPECT_TRUE(ui->Visible("loginchoice"));
    EXPECT_EQ(ui->MaskIndex(), ui->IndexOf("DialogService") - 1);
    EXPECT_FALSE(ui->Click(kGuestButton)) << "the terms dialog stands in front";

    ASSERT_TRUE(ui->Click(kRefuse)) << ui->Why();
    EXPECT_FALSE(Terms()->IsOn());
    EXPECT_EQ(ui->TopDialog(), "loginchoice");
    EXPECT_EQ(ui->MaskIndex(), -1);
    for (const char* button : {kGuestButton, kAccountButton}) {
        ASSERT_TRUE(ui->Click(button)) << ui->Why();
        EXPECT_EQ(ui->Toast(), "请先阅读并勾选同意服务条款") << button;
    }
    ui->Settle();
    EXPECT_EQ(ui->Web().Count("/mpf/ios_getidentifier"), 0u);
    EXPECT_EQ(ui->TopDialog(), "loginchoice") << "no login dialog without the terms";

    // Asked again at the next opening; agreeing ticks the toggle.
    OpenChoice();
    EXPECT_EQ(ui->TopDialog(), "DialogService");
    ASSERT_TRUE(ui->Click(kAgree)) << ui->Why();
    EXPECT_TRUE(Terms()->IsOn());
    EXPECT_EQ(ui->TopDialog(), "loginchoice");
    EXPECT_EQ(ui->MaskIndex(), -1);

    // Ticking the box by hand works as agreeing.
    ASSERT_TRUE(ui->Tap(kTermsToggle));
    EXPECT_FALSE(Terms()->IsOn());
    ASSERT_TRUE(ui->Tap(kTermsToggle));
    ASSERT_TRUE(ui->Click(kAccountButton)) << ui->Why();
    EXPECT_EQ(ui->TopDialog(), "DialogLogin");
}

TEST_F(LoginChoiceTest, GuestLoginAfterTheTerms) {
    Start(Profile::MainlandDefault, false);
    OpenChoice();
    ASSERT_TRUE(ui->Click(kAgree)) << ui->Why();
    ASSERT_TRUE(ui->Click(kGuestButton)) << ui->Why();
    ASSERT_TRUE(ui->Settle());
    const auto calls = ui->Web().Calls("/mpf/ios_getidentifier");
    ASSERT_EQ(calls.size(), 1u);
    const std::vector<std::string> names = calls[0].Names();
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()),
              (std::set<std::string>{"gate", "signmode", "sign"}));
    ASSERT_EQ(ui->Logins().size(), 1u);
    const std::string login = ui->Logins()[0];
    ASSERT_EQ(login.find(' '), std::string("abcd1234efgh@mobile").size()) << login;
    EXPECT_EQ(login.substr(0, login.find(' ')), "abcd1234efgh@mobile");
    const std::string password = login.substr(login.find(' ') + 1);
    EXPECT_EQ(password.size(), 16u);
    EXPECT_EQ(password.find_first_not_of("abcdef1234567890"), std::string::npos) << password;
    EXPECT_EQ(Permission("abcd1234efgh@mobile"), 1);
}

TEST_F(LoginChoiceTest, WithASavedAccountNothingIsAskedAndTheToggleKeepsTheTemplatesState) {
    Start(Profile::MainlandDefault, true);
    OpenChoice();
    EXPECT_EQ(ui->TopDialog(), "loginchoice");
    EXPECT_EQ(ui->MaskIndex(), -1);
    EXPECT_TRUE(ui->Visible(kTermsToggle));
    EXPECT_TRUE(ui->Visible(kTermsLink));
    EXPECT_TRUE(Terms()->IsOn()) << "authored on";
}

TEST_F(LoginChoiceTest, WithoutTheSavedAccountHandlerTheTermsAreAskedWithOneWarning) {
    Start(Profile::MainlandDefault, std::nullopt);
    for (int i = 0; i < 2; ++i) {
        OpenChoice();
        EXPECT_EQ(ui->TopDialog(), "DialogService");
        ASSERT_TRUE(ui->Click(kAgree)) << ui->Why();
    }
    size_t warnings = 0;
    for (const std::string& line : ui->Log().Messages(engine::log::Type::Warning))
        warnings += line.find("SavedLocalMobileAccountHandler") != std::string::npos;
    EXPECT_EQ(warnings, 1u);
}

TEST_F(LoginChoiceTest, BothTermsLinksOpenTheAgreementPageOfTheSite) {
    Start(Profile::MainlandDefault, false);
    OpenChoice();
    const std::string page =
        VAvivozozo::Secrets::Get(KVPublic::OlSdk::Plinth::UI::DialogService::kSiteSetting) +
        "/html/service-agreement.html";
    ASSERT_TRUE(ui->Click(kServiceLink)) << ui->Why();
    EXPECT_EQ(ui->TopDialog(), "DialogService") << "the link keeps the question open";
    ASSERT_TRUE(ui->Click(kAgree)) << ui->Why();
    ASSERT_TRUE(ui->Click(kTermsLink)) << ui->Why();
    EXPECT_EQ(ui->OpenedUrls(), (std::vector<std::string>{page, page}));
    EXPECT_TRUE(Terms()->IsOn()) << "the link is not the box";

    // Without the site's setting the link opens nothing and says why.
    VAvivozozo::Secrets::Set(KVPublic::OlSdk::Plinth::UI::DialogService::kSiteSetting, "");
    ASSERT_TRUE(ui->Click(kTermsLink)) << ui->Why();
    EXPECT_EQ(ui->OpenedUrls().size(), 2u);
    EXPECT_TRUE(ui->Log().Contains(KVPublic::OlSdk::Plinth::UI::DialogService::kSiteSetting));
}

TEST_F(LoginChoiceTest, OverseasHasNoTermsAndBothButtonsWorkAtOnce) {
    Start(Profile::Taiwan, false);
    OpenChoice();
    EXPECT_EQ(ui->TopDialog(), "loginchoice");
    EXPECT_FALSE(ui->Visible(kTermsToggle));
    EXPECT_FALSE(ui->Visible(kTermsLink));
    EXPECT_FALSE(ui->Visible("Mask")) << "the login choice alone";
    ASSERT_TRUE(ui->Click(kGuestButton)) << ui->Why();
    ASSERT_TRUE(ui->Settle());
    ASSERT_EQ(ui->Logins().size(), 1u);
    EXPECT_EQ(ui->Logins()[0].substr(0, ui->Logins()[0].find(' ')), "abcd1234efgh@mobile");

    // The account button needs no terms either; the mask stands just beneath the login dialog until it
    // closes.
    OpenLogin();
    EXPECT_EQ(ui->TopDialog(), "DialogLogin");
    EXPECT_EQ(ui->MaskIndex(), ui->IndexOf("DialogLogin") - 1);
    ASSERT_TRUE(ui->Click(kClose)) << ui->Why();
    EXPECT_EQ(ui->TopDialog(), "loginchoice");
    EXPECT_EQ(ui->MaskIndex(), -1);
}

// A new controller at each opening: the buttons never carry the handlers of an earlier one.
TEST_F(LoginChoiceTest, EachOpeningAttachesTheButtonsOnce) {
    Start(Profile::Taiwan, false);
    OpenChoice();
    OpenChoice();
    OLAccountSystem::CloseAllDialog();
    OpenChoice();
    ASSERT_TRUE(ui->Click(kGuestButton)) << ui->Why();
    ASSERT_TRUE(ui->Settle());
    EXPECT_EQ(ui->Web().Count("/mpf/ios_getidentifier"), 1u);
    EXPECT_EQ(ui->Logins().size(), 1u);
}

// The account button opens the login dialog, and starts the companion login only when the game enabled it
// and the app is installed and supported, asked in that order, each only when the one before holds (after
// both were asked for the log).
TEST_F(LoginChoiceTest, AccountButtonAsksTheCompanionAppInOrder) {
    const std::string installed = "static IsOLAppInstalled()", supported = "static IsOLAppSupported()",
                      login = "static LoginOL()";
    struct Case {
        bool enabled, installed, supported;
        std::vector<std::string> calls;
    };
    const std::vector<Case> cases = {
        {true, true, true, {installed, supported, installed, supported, login}},
        {true, true, false, {installed, supported, installed, supported}},
        {true, false, true, {installed, supported, installed}},
        {false, true, true, {installed, supported}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.enabled << c.installed << c.supported);
        Start(Profile::MainlandDefault, true);
        engine::Device().debugBuild = true;
        FakeCompanion& app = ui->Companion();
        app.installed = c.installed;
        app.supported = c.supported;
        OLConfig::EnableOLAuth = c.enabled;
        OpenChoice();
        const size_t before = app.Calls().size();
        OpenLogin();
        EXPECT_EQ(ui->TopDialog(), "DialogLogin");
        const std::vector<std::string> calls = app.Calls();
        EXPECT_EQ(std::vector<std::string>(calls.begin() + static_cast<std::ptrdiff_t>(before), calls.end()),
                  c.calls);
        const auto lines = ui->Log().Messages();
        auto has = [&](const std::string& line) {
            return std::find(lines.begin(), lines.end(), line) != lines.end();
        };
        EXPECT_TRUE(has(std::string("OLAPP install？ +") + (c.installed ? "True" : "False")));
        EXPECT_TRUE(has(std::string("OLAPP support？ +") + (c.supported ? "True" : "False")));
        EXPECT_TRUE(has("OLAPP debugInfo: "));
        TearDown();
    }
}

// The game never initialised the companion-app facade: the account button still opens the login dialog.
TEST_F(LoginChoiceTest, AccountButtonWithoutTheCompanionFacadeOpensTheLoginDialog) {
    Start(Profile::MainlandDefault, true);
    OpenChoice();
    OpenLogin();
    EXPECT_EQ(ui->TopDialog(), "DialogLogin");
    EXPECT_TRUE(ui->Log().Contains("companion-app login is not initialised"));
    EXPECT_FALSE(ui->Log().Contains("OLAPP install"));
}

TEST_F(LoginChoiceTest, CompanionAppAnswers) {
    Start(Profile::MainlandDefault, true);
    FakeCompanion& app = ui->Companion();
    OpenChoice();
    OpenLogin();
    ASSERT_EQ(app.LoginCalls(), 1u);

    // Refused, after the player closed the login dialog: it opens again, with the toast.
    ASSERT_TRUE(ui->Click(kClose)) << ui->Why();
    EXPECT_EQ(ui->TopDialog(), "loginchoice");
    app.Answer(R"({"resultType":-1})");
    ui->Step();
    EXPECT_EQ(ui->Toast(), "你取消了Orlan授权登录");
    EXPECT_EQ(ui->TopDialog(), "DialogLogin");

    // Results other than refused and accepted change nothing; one answer per login only.
    ASSERT_TRUE(ui->Click(kClose)) << ui->Why();
    OpenLogin();
    ASSERT_EQ(app.LoginCalls(), 2u);
    app.Answer(R"({"resultType":3,"mobileUser":"u1@mobile","mobilePassword":"p1"})");
    ui->Step();
    ASSERT_TRUE(ui->Settle());
    EXPECT_TRUE(ui->Logins().empty());

    ASSERT_TRUE(ui->Click(kClose)) << ui->Why();
    OpenLogin();
    app.Answer(R"({"resultType":0,"mobileUser":"u1@mobile","mobilePassword":"p1"})");
    ui->Step();
    EXPECT_EQ(ui->Toast(), "Orlan授权成功");
    EXPECT_EQ(ui->TopDialog(), "DialogService") << "the terms of a new mobile account";
    ui->Step();
    ASSERT_TRUE(ui->Click(kAgree)) << ui->Why();
    EXPECT_EQ(ui->Logins(), (std::vector<std::string>{"u1@mobile p1"}));
    app.Answer(R"({"resultType":0,"mobileUser":"u1@mobile","mobilePassword":"p1"})");
    ASSERT_TRUE(ui->Settle());
    EXPECT_EQ(ui->Logins().size(), 1u) << "a repeated answer logs in nobody";
}

}  // namespace
}  // namespace accountuitest
