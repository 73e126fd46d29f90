// The password reset by phone as the player meets it, against the test account web service: the phone
// sub-step opened for the account (the known number masked), the SMS code asked for and checked, the new
// password sent with it, the notice; overseas with the area code, mainland with its own code widgets.
#include <gmock/gmock.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "accounts/olsdk/OLConfig.h"
#include "accountui/tests/AccountUiFixture.h"
#include "accountui/tests/WidgetFixture.h"
#include "accountui/ui/DialogLogin.h"
#include "accountui/ui/DialogRemind.h"
#include "accountui/ui/DialogResetPassword.h"
#include "accountui/ui/RemindPanelResetPassword.h"
#include "accountui/ui/ResetPasswordPanelInputAccount.h"
#include "accountui/ui/ResetPasswordPhoneNumber.h"
#include "engine/crypto/Crypto.h"
#include "engine/text/Text.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "testkit/UiDriver.h"

namespace accountuitest {
namespace {

using Common::ResetPasswordPhoneNumber;
using testkit::AccountService;
using Pairs = std::vector<std::pair<std::string, std::string>>;

// The panel paths end in a slash because P appends the child's name without adding a separator.
// kBack is a complete path and is pressed as it stands.
constexpr const char* kPanel = "DialogResetPassword/PanelResetPassword/ResetPasswordPhoneNumber/";
constexpr const char* kPhone =
    "DialogResetPassword/PanelResetPassword/ResetPasswordPhoneNumber/PanelInputPhone/";
constexpr const char* kAccount = "DialogResetPassword/PanelResetPassword/ResetPasswordPanelInputAccount/";
constexpr const char* kBack = "DialogResetPassword/PanelResetPassword/ButtonBack";
constexpr const char* kNew =
    "DialogResetPassword/PanelResetPassword/ResetPasswordPhoneNumber/PanelInputNewPassword/";

std::string P(const char* panel, const char* child) {
    return std::string(panel) + child;
}

// The digest as lower-case hex, the form in which the test service's accounts hold their passwords
// and in which passMd5 is compared.
std::string Md5(std::string_view text) {
    return engine::text::HexLower(engine::crypto::Md5(engine::AsBytes(text)));
}

// There is no SetUp: each test calls Start with the variant it needs, and ui is null until then.
// Tests that run several cases destroy the harness and call AccountUiTest::Clear themselves before
// they Start again.
class ResetByPhoneJourney : public ::testing::Test {
protected:
    void Start(AccountUiHarness::Profile profile) {
        ui = HarnessWithAreaCodes(profile);
        ui->Step();
    }
    // The harness goes first, then the state that outlives it. The dialog's mode and the area code
    // loader are static, so without these lines the next test would begin on the sub-step and with
    // the loader this one left. A test that has already reset ui is fine here, as resetting an
    // empty unique_ptr does nothing.
    void TearDown() override {
        ui.reset();
        AccountUiTest::Clear();
        DialogResetPassword::mode = DialogResetPassword::Mode::InputAccount;
        TaiwanAreaCodeFacade::UseLoader(std::make_shared<AreaCodeJsonLoader>());
    }

    // The reset dialog on its phone step, as the account step's reply or the choice panel opens it.
    ResetPasswordPhoneNumber* OpenByPhone(const std::string& acct, const std::string& areaCode,
                                          const std::string& mobile) {
        // Goes past the account step by handing the panel its account directly. An empty mobile
        // means that no number is known and the player has to type one. The two frames let the
        // panel settle before a test touches it.
        auto* panel = OLUIManager::OpenDialog<DialogResetPassword>()->GetPanel<ResetPasswordPhoneNumber>();
        panel->Open(acct, areaCode, mobile);
        ui->Step(2);
        return panel;
    }
    // The path must name an object that carries an InputField, since the result is dereferenced
    // unchecked. Objects on a hidden panel can be read as well, which the Back test relies on.
    engine::ui::InputField& Input(const std::string& path) const {
        return *testkit::UiDriver(ui->Root()).Object(path).GetComponent<engine::ui::InputField>();
    }
    // A label's text with its markup.
    std::string Marked(const std::string& path) const {
        return testkit::UiDriver(ui->Root()).Object(path).GetComponent<engine::ui::Text>()->GetText();
    }
    // The parameters of the latest call to the path, in the order sent, which the comparisons
    // check too. The gate and signing pairs are left out so that a test lists only what the step
    // itself sends. Without a call the result is empty, so an expectation of pairs fails instead
    // of back() being called on an empty list.
    Pairs Sent(std::string_view path) const {
        const auto calls = ui->Web().Calls(path);
        if (calls.empty()) return {};
        Pairs out;
        for (const auto& pair : calls.back().pairs)
            if (pair.first != "gate" && pair.first != "signmode" && pair.first != "sign") out.push_back(pair);
        return out;
    }
    // The error and exception lines so far.
    std::vector<std::string> Problems() const {
        // All error lines come first and the exception lines after them, so the result is not in
        // order of time.
        std::vector<std::string> out = ui->Log().Messages(engine::log::Type::Error);
        for (std::string& line : ui->Log().Messages(engine::log::Type::Exception))
            out.push_back(std::move(line));
        return out;
    }
    // Clicks and then settles, so the reply to a request has been handled when this returns. A
    // test that needs the request still under way calls ui->Click itself. A failed ASSERT leaves
    // only this helper, and the calling test goes on.
    void Press(const std::string& path) {
        ASSERT_TRUE(ui->Click(path)) << path << ": " << ui->Why();
        ASSERT_TRUE(ui->Settle());
    }
    // A code asked for, typed and checked: the new-password sub-step.
    void ProveNumber() {
        // Needs a phone number already in place, known or typed, and a get-code button that is not
        // cooling down. It does not check that the new-password sub-step was reached, because one
        // test scripts a refusal of the code.
        Press(P(kPhone, "ButtonGetVerificationCode"));
        ui->Type(P(kPhone, "InputFieldVerificationCode"), "123456");
        Press(P(kPhone, "ButtonNext"));
    }

    std::unique_ptr<AccountUiHarness> ui;
};

TEST_F(ResetByPhoneJourney, OverseasThePlayerProvesTheKnownNumberAndSetsANewPassword) {
    Start(AccountUiHarness::Profile::Taiwan);
    // The account is keyed by the number with its area code, 0886 followed by 912345678, while its
    // phone is stored without the code.
    ui->Web().AddAccount("0886912345678", {Md5("old123"), true, "912345678"});
    OLUIManager::OpenDialog<DialogLogin>();
    ui->Step();
    // The reset as the overseas login dialog opens it for a number with its area code; the account has a
    // phone only.
    OLUIManager::OpenDialog<DialogResetPassword>()->GetPanel<ResetPasswordPanelInputAccount>()->Open(
        "", "+886", "912345678");
    ui->Step(2);
    Press(P(kAccount, "ButtonNext"));
    // The account name is built from the two parts given to Open: the plus of "+886" becomes a 0
    // and the number follows, giving 0886912345678.
    EXPECT_EQ(Sent("/urs/get_pass_method"), (Pairs{{"acct", "0886912345678"}}));
    ui->Step(2);

    // Only the last four digits are shown. The six stars do not tell the length: this number hides
    // five digits, and the eleven-digit mainland number, which hides seven, gets six stars as
    // well.
    EXPECT_EQ(Input(P(kPhone, "InputFieldPhoneNumber")).Text(), "******5678");
    EXPECT_EQ(ui->Label(P(kPhone, "DropdownAreaCode/Label")), "+886");
    EXPECT_EQ(Marked(P(kPhone, "TextTips3")), "你正在为帐号  <color=#D93C2FFF>******5678</color>  找回密码");
    EXPECT_FALSE(ui->Visible(P(kPhone, "ButtonNoGetSMS"))) << "no voice code overseas";
    EXPECT_FALSE(ui->Visible(P(kPanel, "PanelInputNewPassword")));
    EXPECT_EQ(DialogResetPassword::mode, DialogResetPassword::Mode::InputPhone);

    Press(P(kPhone, "ButtonGetVerificationCode"));
    // The number goes out with its area code. ElementsAre also fixes the order of the pairs. The
    // last two values differ by variant: True and 1 here, False and -1 on the mainland.
    EXPECT_THAT(
        Sent("/common/send_smscode"),
        ::testing::ElementsAre(::testing::Pair("phone", "0886912345678"), ::testing::Pair("type", "1"),
                               ::testing::Pair("useMore", "True"), ::testing::Pair("useAction", "1")));
    EXPECT_EQ(ui->Toast(), "短信已发送成功, 请注意查收");
    // Typed with spaces on both sides to show that they are cut off before the code is sent. K1 is
    // the key the service gave out when the code was asked for.
    ui->Type(P(kPhone, "InputFieldVerificationCode"), " 123456 ");
    Press(P(kPhone, "ButtonNext"));
    EXPECT_EQ(Sent("/common/checksms"), (Pairs{{"smskey", "K1"}, {"smscode", "123456"}}));
    EXPECT_FALSE(ui->Visible(P(kPanel, "PanelInputPhone")));
    EXPECT_EQ(Marked(P(kNew, "TextTips3")), "你正在为帐号  <color=#D93C2FFF>******5678</color>  设置新密码");
    EXPECT_EQ(DialogResetPassword::mode, DialogResetPassword::Mode::InputNewPassword);

    // The field shows one star per character, six for "abc123", until the view button is pressed.
    ui->Type(P(kNew, "InputFieldPassword"), "abc123");
    EXPECT_EQ(ui->Label(P(kNew, "InputFieldPassword/Text")), "******") << "the new password is hidden";
    Press(P(kNew, "ButtonViewPassword"));
    EXPECT_EQ(ui->Label(P(kNew, "InputFieldPassword/Text")), "abc123");
    Press(P(kNew, "ButtonConfirm"));
    // The phone goes without its area code here, unlike in the request for the SMS code, while
    // acct keeps it. The code and its key are sent a second time with the password, so both have
    // to survive the change of sub-step.
    EXPECT_EQ(Sent("/urs/modify_password_by_mobile"), (Pairs{{"acct", "0886912345678"},
                                                             {"phone", "912345678"},
                                                             {"pass", "e99a18c428cb38d5f260853678922e03"},
                                                             {"smscode", "123456"},
                                                             {"smskey", "K1"}}));
    EXPECT_EQ(ui->Web().FindAccount("0886912345678")->passMd5, Md5("abc123"));
    EXPECT_EQ(ui->TopDialog(), "DialogRemind");
    EXPECT_TRUE(ui->Visible("DialogRemind/RemindPanelResetPassword"));
    EXPECT_FALSE(ui->Visible("DialogResetPassword"));
    EXPECT_TRUE(ui->Visible("DialogLogin")) << "the account dialogs opened before stay";
}

TEST_F(ResetByPhoneJourney, WithoutAReceivedKeyTheCheckUsesTheNumberWithItsAreaCode) {
    // In each row the key equals the number the code was sent to. A picked R86 adds nothing:
    // 13812345678 goes out as typed, whereas the known 912345678 with 0886 becomes 0886912345678.
    const struct {
        const char* what;
        AccountUiHarness::Profile profile;
        const char* acct;
        const char* areaCode;
        const char* mobile;
        const char* choose;  // the area code the player picks ("" none)
        const char* typed;   // the number the player types ("" none)
        const char* phone;   // sent to ask for the code and to change the password
        const char* smskey;
    } cases[] = {
        {"the known overseas number", AccountUiHarness::Profile::Taiwan, "0886912345678", "0886", "912345678",
         "", "", "0886912345678", "0886912345678"},
        {"a mainland number typed overseas", AccountUiHarness::Profile::Taiwan, "13812345678", "", "", "R86",
         "13812345678", "13812345678", "13812345678"},
        {"the known mainland number", AccountUiHarness::Profile::MainlandDefault, "13812345678", "",
         "13812345678", "", "", "13812345678", "13812345678"},
        {"a mainland number typed", AccountUiHarness::Profile::MainlandDefault, "abcdefg@x.com", "", "", "",
         "13812345678", "13812345678", "13812345678"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Start(c.profile);
        // The reply to the code request now carries no key, which forces the fallback to the
        // number. It has to be set before ProveNumber asks for the code.
        ui->Web().Set({.omitSmsKey = true});
        OpenByPhone(c.acct, c.areaCode, c.mobile);
        // An empty string in the row skips the step, leaving the area code or the number as the
        // panel filled it in.
        if (*c.choose) {
            ASSERT_TRUE(ui->Choose(P(kPhone, "DropdownAreaCode"), c.choose)) << ui->Why();
        }
        if (*c.typed) ui->Type(P(kPhone, "InputFieldPhoneNumber"), c.typed);
        ProveNumber();
        EXPECT_EQ(ui->Web().Calls("/common/send_smscode").back().Param("phone"), c.phone);
        EXPECT_EQ(Sent("/common/checksms"), (Pairs{{"smskey", c.smskey}, {"smscode", "123456"}}));
        EXPECT_TRUE(ui->Visible(P(kPanel, "PanelInputNewPassword")));
        // Each case gets a harness and web service of its own, so the calls read above belong to
        // that case alone. The order is the same as in TearDown.
        ui.reset();
        AccountUiTest::Clear();
    }
}

// The checks of both sub-steps, in both variants: a toast, nothing sent, the sub-step stays.
class ResetByPhoneChecks : public ResetByPhoneJourney,
                           public ::testing::WithParamInterface<AccountUiHarness::Profile> {};

TEST_P(ResetByPhoneChecks, WrongInputAndRefusalsAreToastsAndTheSubStepStays) {
    Start(GetParam());
    ui->Web().AddAccount("13812345678", {Md5("old123"), true, "13812345678"});
    OpenByPhone("13812345678", "", "");
    if (KVPublic::OlSdk::OLConfig::IsOverseaVersion) {
        // The test number is a mainland one, so overseas its area code must be picked first. The
        // mainland variant shows no dropdown.
        ASSERT_TRUE(ui->Choose(P(kPhone, "DropdownAreaCode"), "R86")) << ui->Why();
    }
    // Each row has one wrong input beside a good one, so the toast can be traced to it. A single
    // space counts as empty, and "1234" is filled in but is no valid number.
    const struct {
        const char* number;
        const char* code;
        const char* toast;
    } phoneCases[] = {
        {" ", "123456", "请输入手机号"},
        {"13812345678", " ", "请输入验证码"},
        {"1234", "123456", "请输入正确的手机号"},
    };
    for (const auto& c : phoneCases) {
        SCOPED_TRACE(c.toast);
        ui->Type(P(kPhone, "InputFieldPhoneNumber"), c.number);
        ui->Type(P(kPhone, "InputFieldVerificationCode"), c.code);
        Press(P(kPhone, "ButtonNext"));
        EXPECT_EQ(ui->Toast(), c.toast);
        EXPECT_EQ(ui->Web().Count("/common/checksms"), 0u);
        EXPECT_TRUE(ui->Visible(P(kPanel, "PanelInputPhone")));
    }

    ui->Type(P(kPhone, "InputFieldPhoneNumber"), "13812345678");
    // The scripted answer serves one call only: the first check is refused as expired, and the
    // next press of the button, with the same number and code, goes through.
    ui->Web().Script("/common/checksms", AccountService::Json(R"({"code":10102})"));
    ProveNumber();
    EXPECT_EQ(ui->Toast(), "验证码已经过期，请重新输入");
    EXPECT_TRUE(ui->Visible(P(kPanel, "PanelInputPhone")));
    Press(P(kPhone, "ButtonNext"));
    ASSERT_TRUE(ui->Visible(P(kPanel, "PanelInputNewPassword")));

    // sent is the running total of change requests, not the number per row. "abc_12" has an
    // allowed length and fails for its underscore alone. "old123" passes the checks on the device
    // and reaches the service, which refuses it because it is the account's present password.
    const struct {
        const char* password;
        const char* toast;
        size_t sent;
    } passwordCases[] = {
        {"  ", "请输入新密码", 0},
        {"abc_12", "密码只能由6-16个的数字或字母组成", 0},
        {"old123", "新密码不能与旧密码相同", 1},
    };
    for (const auto& c : passwordCases) {
        SCOPED_TRACE(c.toast);
        ui->Type(P(kNew, "InputFieldPassword"), c.password);
        Press(P(kNew, "ButtonConfirm"));
        EXPECT_EQ(ui->Toast(), c.toast);
        EXPECT_EQ(ui->Web().Count("/urs/modify_password_by_mobile"), c.sent);
        EXPECT_TRUE(ui->Visible(P(kPanel, "PanelInputNewPassword")));
        EXPECT_EQ(ui->TopDialog(), "DialogResetPassword");
    }
}

INSTANTIATE_TEST_SUITE_P(BothVariants, ResetByPhoneChecks,
                         ::testing::Values(AccountUiHarness::Profile::Taiwan,
                                           AccountUiHarness::Profile::MainlandDefault),
                         [](const auto& info) {
                             // Becomes the end of the test's name. GoogleTest wants these names
                             // unique, and every profile other than Taiwan is called Mainland
                             // here, so a third profile in the list needs a name of its own.
                             return info.param == AccountUiHarness::Profile::Taiwan ? "Overseas" : "Mainland";
                         });

TEST_F(ResetByPhoneJourney, BackKeepsThePhoneStepAndANewOpeningStartsAfresh) {
    Start(AccountUiHarness::Profile::Taiwan);
    ui->Web().AddAccount("0886912345678", {Md5("old123"), true, "912345678"});
    OpenByPhone("0886912345678", "0886", "912345678");
    ProveNumber();
    ASSERT_TRUE(ui->Visible(P(kPanel, "PanelInputNewPassword")));

    // Back from the new password keeps the number, the code and the key, so the player can go on
    // without another SMS. Going on does check the code again, hence the count of 2.
    Press(kBack);
    EXPECT_EQ(DialogResetPassword::mode, DialogResetPassword::Mode::InputPhone);
    EXPECT_TRUE(ui->Visible(P(kPanel, "PanelInputPhone")));
    EXPECT_FALSE(ui->Visible(P(kPanel, "PanelInputNewPassword")));
    EXPECT_EQ(Input(P(kPhone, "InputFieldPhoneNumber")).Text(), "******5678");
    EXPECT_EQ(Input(P(kPhone, "InputFieldVerificationCode")).Text(), "123456");
    Press(P(kPhone, "ButtonNext"));
    EXPECT_EQ(ui->Web().Count("/common/checksms"), 2u);
    EXPECT_EQ(Sent("/common/checksms"), (Pairs{{"smskey", "K1"}, {"smscode", "123456"}}))
        << "the key is kept";
    EXPECT_TRUE(ui->Visible(P(kPanel, "PanelInputNewPassword")));

    // Back from the phone step: an empty account step; what was typed for the phone step is gone.
    Press(kBack);
    // The first Back led from the new password to the phone step; this one leaves the phone step,
    // which clears the fields of both sub-steps.
    Press(kBack);
    EXPECT_TRUE(ui->Visible("DialogResetPassword/PanelResetPassword/ResetPasswordPanelInputAccount"));
    EXPECT_FALSE(ui->Visible("DialogResetPassword/PanelResetPassword/ResetPasswordPhoneNumber"));
    EXPECT_EQ(Input(P(kAccount, "ImageInputBg/InputFieldAccount")).Text(), "");
    EXPECT_EQ(Input(P(kPhone, "InputFieldVerificationCode")).Text(), "");
    EXPECT_EQ(Input(P(kNew, "InputFieldPassword")).Text(), "");
    EXPECT_FALSE(ui->Visible(P(kPhone, "ButtonGetVerificationCode")));

    // Opened again (the cooldown of the get-code button runs on): the key of the earlier opening is gone.
    OpenByPhone("0886912345678", "0886", "912345678");
    EXPECT_TRUE(ui->Visible(P(kPanel, "PanelInputPhone")));
    EXPECT_EQ(Input(P(kPhone, "InputFieldPhoneNumber")).Text(), "******5678");
    EXPECT_FALSE(ui->Interactable(P(kPhone, "ButtonGetVerificationCode"))) << "still cooling down";
    // No code was asked for since this opening, so there is no key and the check falls back to the
    // number with its area code. A K1 here would mean that the key had leaked from the earlier
    // opening.
    ui->Type(P(kPhone, "InputFieldVerificationCode"), "123456");
    Press(P(kPhone, "ButtonNext"));
    EXPECT_EQ(Sent("/common/checksms"), (Pairs{{"smskey", "0886912345678"}, {"smscode", "123456"}}));
}

TEST_F(ResetByPhoneJourney, AReplyAfterTheScreensAreGoneIsDropped) {
    // One pass for each request that can still be under way: the check of the code, and the change
    // of the password, which lies one sub-step further on.
    for (const bool confirming : {false, true}) {
        SCOPED_TRACE(confirming ? "the change" : "the code check");
        Start(AccountUiHarness::Profile::Taiwan);
        ui->Web().AddAccount("0886912345678", {Md5("old123"), true, "912345678"});
        OpenByPhone("0886912345678", "0886", "912345678");
        Press(P(kPhone, "ButtonGetVerificationCode"));
        ui->Type(P(kPhone, "InputFieldVerificationCode"), "123456");
        if (confirming) {
            Press(P(kPhone, "ButtonNext"));
            ui->Type(P(kNew, "InputFieldPassword"), "abc123");
        }
        // A bare click without settling, so the reply is still to come when the scene is replaced.
        // With Press it would be handled before the load and the test would show nothing.
        ASSERT_TRUE(ui->Click(P(confirming ? kNew : kPhone, confirming ? "ButtonConfirm" : "ButtonNext")));
        ui->Player().Scenes().Load("Other");
        ASSERT_TRUE(ui->Settle());
        ui->Step();
        // The count proves that the request really went out. The late reply must then neither log
        // an error nor open a dialog, such as the notice that follows a successful change.
        EXPECT_EQ(ui->Web().Count(confirming ? "/urs/modify_password_by_mobile" : "/common/checksms"), 1u);
        EXPECT_THAT(Problems(), ::testing::IsEmpty());
        EXPECT_EQ(ui->TopDialog(), "");
        ui.reset();
        AccountUiTest::Clear();
    }
}

TEST_F(ResetByPhoneJourney, MainlandThePlayerProvesTheKnownNumberWithTheMainlandWidgets) {
    Start(AccountUiHarness::Profile::MainlandDefault);
    ui->Web().AddAccount("13812345678", {Md5("old123"), true, "13812345678"});
    // A panel never opened has no controller: Back and Close leave it as it is.
    auto* panel = OLUIManager::OpenDialog<DialogResetPassword>()->GetPanel<ResetPasswordPhoneNumber>();
    // Both calls come before any Open on this panel and must pass without an error or exception in
    // the log.
    panel->BackToInputMobileFromInputNewPassword();
    panel->Close();
    ui->Step();
    EXPECT_THAT(Problems(), ::testing::IsEmpty());

    // The player asks for the reset of a phone account on the account step.
    OLUIManager::OpenDialog<DialogResetPassword>();
    ui->Step(2);
    ui->Type(P(kAccount, "ImageInputBg/InputFieldAccount"), "13812345678");
    Press(P(kAccount, "ButtonNext"));
    // On the mainland the account goes out just as typed, with no area code put before it.
    EXPECT_EQ(Sent("/urs/get_pass_method"), (Pairs{{"acct", "13812345678"}}));
    ui->Step(2);
    EXPECT_EQ(Input(P(kPhone, "InputFieldPhoneNumber")).Text(), "******5678");
    EXPECT_FALSE(ui->Visible(P(kPhone, "DropdownAreaCode")));
    EXPECT_EQ(Marked(P(kPhone, "TextTips3")), "你正在为帐号  <color=#D93C2FFF>******5678</color>  找回密码");
    EXPECT_FALSE(ui->Visible(P(kPhone, "ButtonNoGetSMS"))) << "until a first cooldown has run out";

    Press(P(kPhone, "ButtonGetVerificationCode"));
    EXPECT_THAT(
        Sent("/common/send_smscode"),
        ::testing::ElementsAre(::testing::Pair("phone", "13812345678"), ::testing::Pair("type", "1"),
                               ::testing::Pair("useMore", "False"), ::testing::Pair("useAction", "-1")));
    EXPECT_EQ(ui->Toast(), "短信已发送成功, 请注意查收");
    // Runs the cooldown of the get-code button out, which brings up the button that was hidden
    // until now. The code sent before the wait is still accepted afterwards.
    ui->Advance(60);
    EXPECT_TRUE(ui->Visible(P(kPhone, "ButtonNoGetSMS")));

    ui->Type(P(kPhone, "InputFieldVerificationCode"), "123456");
    Press(P(kPhone, "ButtonNext"));
    EXPECT_EQ(Sent("/common/checksms"), (Pairs{{"smskey", "K1"}, {"smscode", "123456"}}));
    EXPECT_EQ(Marked(P(kNew, "TextTips3")), "你正在为帐号  <color=#D93C2FFF>******5678</color>  设置新密码");
    // The surrounding spaces are cut before hashing: the pass value expected below is the same as
    // in the overseas test, where the password is typed without them.
    ui->Type(P(kNew, "InputFieldPassword"), " abc123 ");
    Press(P(kNew, "ButtonConfirm"));
    EXPECT_EQ(Sent("/urs/modify_password_by_mobile"), (Pairs{{"acct", "13812345678"},
                                                             {"phone", "13812345678"},
                                                             {"pass", "e99a18c428cb38d5f260853678922e03"},
                                                             {"smscode", "123456"},
                                                             {"smskey", "K1"}}));
    EXPECT_EQ(ui->TopDialog(), "DialogRemind");
    EXPECT_TRUE(ui->Visible("DialogRemind/RemindPanelResetPassword"));
    EXPECT_FALSE(ui->Visible("DialogResetPassword"));
    EXPECT_THAT(Problems(), ::testing::IsEmpty());
}

}  // namespace
}  // namespace accountuitest
