// Binding a phone to a mail account and finding the device's guest roles, as the player meets them: the
// phone-binding dialog against the test account web service (code request, bind, refusals, the placeholder
// key, the did-not-get-the-SMS button after a cooldown) in both variants, the already-bound notice, and the
// guest-role search with a finder the test answers when it likes.
#include <gmock/gmock.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "accounts/olsdk/GuestAccountData.h"
#include "accounts/olsdk/OLAccountSystem.h"
#include "accounts/olsdk/OLConfig.h"
#include "accounts/olsdk/OLDelegate.h"
#include "accountui/UiUtils.h"
#include "accountui/tests/AccountUiFixture.h"
#include "accountui/tests/WidgetFixture.h"
#include "accountui/ui/BindPhoneBase.h"
#include "accountui/ui/DialogBindPhone.h"
#include "accountui/ui/DialogFindGuest.h"
#include "accountui/ui/DialogRemind.h"
#include "accountui/ui/PanelRoleInfo.h"
#include "accountui/ui/RemindPanelBindPhone.h"
#include "accountui/ui/RemindPanelSuccessfulBind.h"
#include "engine/anim/Animator.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "testkit/UiDriver.h"

namespace accountuitest {
namespace {

using KVPublic::OlSdk::GuestAccountData;
using KVPublic::OlSdk::OLDelegate;
using KVPublic::OlSdk::Plinth::DialogBindPhone;
using Side = testkit::AccountService::Side;

// Ends in a slash, as does kFind, because P adds none between the panel and the child.
constexpr const char* kBind = "DialogBindPhone/PanelBindPhone/";
// Reaches down to the part that holds the find button and the searching image. The dialog's close
// button lies one level higher, so the tests write its path in full.
constexpr const char* kFind = "DialogFindGuest/PanelFindGuest/PanelFind/";
constexpr const char* kMail = "abcdefg@x.com";

std::string P(const char* panel, const char* child) {
    return std::string(panel) + child;
}

// A test calls Start with its profile before anything else; until then there is no harness, and
// the helpers have nothing to work on.
class BindPhoneJourney : public ::testing::Test {
protected:
    void Start(AccountUiHarness::Profile profile) {
        ui = HarnessWithAreaCodes(profile);
        // This is the key a bind carries as long as no code request has brought one. Giving it a
        // known value lets the tests tell it from a key such as K1.
        VAvivozozo::Secrets::Set(KVPublic::OlSdk::Plinth::UiUtils::kSmsKeyPlaceholderSetting, "000000");
        // Known to the service without a phone, so that a bind on it can succeed.
        AddMailAccount(kMail);
    }
    // Drops the harness before the static state its dialogs may use, then puts a fresh area-code
    // loader in place for the next test.
    void TearDown() override {
        ui.reset();
        AccountUiTest::Clear();
        TaiwanAreaCodeFacade::UseLoader(std::make_shared<AreaCodeJsonLoader>());
    }
    // The phone decides what a bind does: with an empty one the account is free, with any other it
    // is already bound and the service refuses.
    void AddMailAccount(const std::string& mail, const std::string& phone = "") {
        ui->Web().AddAccount(mail, {.passMd5 = "e99a18c428cb38d5f260853678922e03", .phone = phone});
    }
    // The bound panel opens the dialog for the mail account in the build's variant; one frame starts it.
    void OpenBindPhone(const std::string& account = kMail) {
        // The variant is read from the configuration at the time of the call, so one helper serves
        // both profiles.
        OLUIManager::GetDialog<DialogBindPhone>()->Open(KVPublic::OlSdk::OLConfig::IsOverseaVersion, account);
        ui->Step();
    }
    // Types the number, asks for a code and waits for the answer.
    void RequestCode(const char* number) {
        // A failed ASSERT ends only this helper. The number stays in its field, so Confirm can
        // follow at once and bind the same number.
        ui->Type(P(kBind, "ImageInputBg/InputFieldAccount"), number);
        ASSERT_TRUE(ui->Click(P(kBind, "ButtonGetCode"))) << ui->Why();
        ASSERT_TRUE(ui->Settle());
    }
    // Types only the code and asks for none. A test can therefore leave out RequestCode and see
    // what goes out with the placeholder key.
    void Confirm(const char* code) {
        ui->Type(P(kBind, "InputFieldVerificationCode"), code);
        ASSERT_TRUE(ui->Click(P(kBind, "ButtonConfirm"))) << ui->Why();
        ASSERT_TRUE(ui->Settle());
    }
    // The last bind request's pairs but the signature's, as "name=value".
    std::vector<std::string> LastBind() const {
        const auto calls = ui->Web().Calls("/urs/set_bind_phone", Side::Main);
        std::vector<std::string> out;
        // Without a bind request there is no last call to read; the empty list then fails the
        // caller's comparison instead of crashing.
        if (calls.empty()) return out;
        // Keeps the order in which the pairs were sent, so ElementsAre also pins the order and
        // shows whether "phonecode" is missing. Pairs with other names are skipped.
        for (const auto& [name, value] : calls.back().pairs)
            if (name == "acct" || name == "phone" || name == "smskey" || name == "smscode" ||
                name == "phonecode")
                out.push_back(name + "=" + value);
        return out;
    }
    // The bind notice over the reminder dialog, for `account`.
    bool BindNoticeShown(const std::string& account) const {
        // All three must hold: the reminder dialog on top, the success panel showing in it, and
        // the text naming this account, as in "13812345678绑定成功！".
        return ui->TopDialog() == "DialogRemind" && ui->Visible("DialogRemind/RemindPanelSuccessfulBind") &&
               ui->Label("DialogRemind/RemindPanelSuccessfulBind/TextDesc1") == account + "绑定成功！";
    }
    // Tells two cases apart: an empty string for a known account without a phone, and no value for
    // an account the service does not know.
    std::optional<std::string> BoundPhone(const std::string& mail) const {
        auto account = ui->Web().FindAccount(mail);
        return account ? std::optional<std::string>(account->phone) : std::nullopt;
    }

    std::unique_ptr<AccountUiHarness> ui;
};

TEST_F(BindPhoneJourney, MainlandBindsTheNumberWithTheKeyOfItsCodeRequest) {
    Start(AccountUiHarness::Profile::MainlandDefault);
    OpenBindPhone();
    EXPECT_EQ(ui->TopDialog(), "DialogBindPhone");
    auto* input = testkit::UiDriver(ui->Root())
                      .Object(P(kBind, "ImageInputBg/InputFieldAccount"))
                      .GetComponent<engine::ui::RectTransform>();
    // On the mainland the area-code list is hidden, and the number field is 460 wide.
    EXPECT_EQ(input->Size(), (engine::Vec2{460, 63}));
    EXPECT_FALSE(ui->Visible(P(kBind, "ImageInputBg/DropdownAreaCode")));
    EXPECT_FALSE(ui->Visible(P(kBind, "ButtonNoSMS")));

    RequestCode("13812345678");
    // The request has to arrive exactly once. Its parameters are compared as text, so "False" with
    // a capital and "-1" are the very strings sent.
    const auto sent = ui->Web().Calls("/common/send_smscode", Side::Main);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].Param("phone"), "13812345678");
    EXPECT_EQ(sent[0].Param("type"), "1");
    EXPECT_EQ(sent[0].Param("useMore"), "False");
    EXPECT_EQ(sent[0].Param("useAction"), "-1");

    // The spaces around the code are not sent. The request carries K1, the key from the reply to
    // the code request, and no "phonecode", since the mainland variant has no area code.
    Confirm(" 123456 ");
    EXPECT_THAT(LastBind(), ::testing::ElementsAre("acct=abcdefg@x.com", "phone=13812345678", "smskey=K1",
                                                   "smscode=123456"));
    EXPECT_EQ(BoundPhone(kMail), "13812345678");
    EXPECT_TRUE(BindNoticeShown("13812345678"));
    // The dialog closes itself after a successful bind and leaves only the notice.
    EXPECT_FALSE(OLUIManager::GetDialog<DialogBindPhone>()->Owner().ActiveSelf());

    // The next opening starts empty, from the placeholder key again.
    OpenBindPhone();
    EXPECT_EQ(ui->Label(P(kBind, "ImageInputBg/InputFieldAccount")), "");
    // A key belongs to one opening: K1 must not be used again for a number the player enters
    // later.
    EXPECT_EQ(OLUIManager::GetDialog<DialogBindPhone>()->Controller()->SmsKey(), "000000");
}

TEST_F(BindPhoneJourney, RefusalsAreToastsAndTheDialogStaysWithItsInputs) {
    Start(AccountUiHarness::Profile::MainlandDefault);
    AddMailAccount("bound@x.com", "13900000000");
    // The first account already has a phone and is refused even with a proper key. The second is
    // free but never asked for a code, so its key is the placeholder, although the case before it
    // did get K1.
    const struct {
        const char* account;
        bool requestCode;
        const char* toast;
        const char* smskey;
    } cases[] = {
        {"bound@x.com", true, "帐号与手机已绑定", "K1"},
        // Before any code request the placeholder goes, and the service refuses the code with it.
        {kMail, false, "验证码不正确", "000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.account);
        OpenBindPhone(c.account);
        if (c.requestCode) {
            RequestCode("13812345678");
        } else {
            // Types the number without asking for a code, so the missing request is the only thing
            // wrong.
            ui->Type(P(kBind, "ImageInputBg/InputFieldAccount"), "13812345678");
        }
        Confirm("123456");
        EXPECT_EQ(ui->Toast(), c.toast);
        EXPECT_THAT(LastBind(), ::testing::Contains(std::string("smskey=") + c.smskey));
        EXPECT_EQ(ui->TopDialog(), "DialogBindPhone");
        // Both inputs survive the refusal, so the player can correct one of them without typing
        // the other again.
        EXPECT_EQ(ui->Label(P(kBind, "ImageInputBg/InputFieldAccount")), "13812345678");
        EXPECT_EQ(ui->Label(P(kBind, "InputFieldVerificationCode")), "123456");
        ASSERT_TRUE(ui->Click(P(kBind, "ButtonClose")));
        // Lets the toast run out, so that the next case is judged by its own.
        ui->Advance(3);
    }
    // The refused bind changed nothing at the service: the account is there and still has no
    // phone.
    EXPECT_EQ(BoundPhone(kMail), "");
}

// A code reply without a key leaves the placeholder: the bind never goes with an empty key.
TEST_F(BindPhoneJourney, ACodeReplyWithoutAKeyKeepsThePlaceholder) {
    Start(AccountUiHarness::Profile::MainlandDefault);
    // The code request succeeds, but its reply carries no key.
    ui->Web().Set({.omitSmsKey = true});
    OpenBindPhone();
    RequestCode("13812345678");
    Confirm("123456");
    EXPECT_THAT(LastBind(), ::testing::Contains("smskey=000000"));
    // The service does not accept the placeholder, so no notice comes and the dialog stays open.
    EXPECT_EQ(ui->TopDialog(), "DialogBindPhone");
}

TEST_F(BindPhoneJourney, WrongInputIsRefusedBeforeAnyRequestInBothVariants) {
    for (auto profile : {AccountUiHarness::Profile::MainlandDefault, AccountUiHarness::Profile::Taiwan}) {
        const bool overseas = profile == AccountUiHarness::Profile::Taiwan;
        SCOPED_TRACE(overseas ? "overseas" : "mainland");
        Start(profile);
        OpenBindPhone();
        if (overseas) {
            // Overseas the number is judged together with an area code, so one is chosen before
            // the cases run.
            ASSERT_TRUE(ui->Choose(P(kBind, "ImageInputBg/DropdownAreaCode"), "R886")) << ui->Why();
        }
        // Stands inside the profile loop because the numbers depend on it. Each row has one wrong
        // input: a blank number, a number that is too short, and a blank code behind a good
        // number.
        const struct {
            const char* number;
            const char* code;
            const char* toast;
        } cases[] = {
            {"  ", "123456", "请输入手机号"},
            {overseas ? "1234" : "12345", "123456", "请输入正确的手机号"},
            {overseas ? "912345678" : "13812345678", " ", "请输入验证码"},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.number);
            ui->Type(P(kBind, "ImageInputBg/InputFieldAccount"), c.number);
            Confirm(c.code);
            EXPECT_EQ(ui->Toast(), c.toast);
            ui->Advance(3);
        }
        // Counted after all three rows, so it shows that not one of them reached the service.
        EXPECT_EQ(ui->Web().Count("/urs/set_bind_phone"), 0u);
        // The second profile needs a harness of its own; TearDown only clears up after the last
        // one.
        ui.reset();
        AccountUiTest::Clear();
    }
}

TEST_F(BindPhoneJourney, OverseasSendsTheAreaCodeAndTheNoticeNamesThePaddedNumber) {
    // For 886 the code is sent as 0886, and the full number is 0886912345678. For 86 the code goes
    // without a leading 0, and the full number is just the number itself, 13812345678.
    const struct {
        const char* region;
        const char* number;
        const char* phonecode;
        const char* codeFor;
    } cases[] = {
        {"R886", "912345678", "0886", "0886912345678"},
        {"R86", "13812345678", "86", "13812345678"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.region);
        Start(AccountUiHarness::Profile::Taiwan);
        OpenBindPhone();
        EXPECT_TRUE(ui->Visible(P(kBind, "ImageInputBg/DropdownAreaCode")));
        EXPECT_FALSE(ui->Visible(P(kBind, "ButtonNoSMS")));
        ASSERT_TRUE(ui->Choose(P(kBind, "ImageInputBg/DropdownAreaCode"), c.region)) << ui->Why();
        RequestCode(c.number);
        // The code request has no separate area code, so it needs the joined number.
        EXPECT_EQ(ui->Web().Calls("/common/send_smscode", Side::Main).back().Param("phone"), c.codeFor);
        Confirm("123456");
        // The bind splits what the code request joined: the bare number as "phone" and the area
        // code as "phonecode". Each round has a harness of its own, so its first key is K1 again.
        EXPECT_THAT(LastBind(), ::testing::ElementsAre("acct=abcdefg@x.com", std::string("phone=") + c.number,
                                                       "smskey=K1", "smscode=123456",
                                                       std::string("phonecode=") + c.phonecode));
        // The service keeps the bare number, while the notice shows the player the joined one. For
        // 86 the two are the same.
        EXPECT_EQ(BoundPhone(kMail), c.number);
        EXPECT_TRUE(BindNoticeShown(c.codeFor));
        ui.reset();
        AccountUiTest::Clear();
    }
}

// The did-not-get-the-SMS button shows once a cooldown of the get-code button has ended, and from then on at
// every opening.
TEST_F(BindPhoneJourney, TheNoSmsButtonShowsAfterTheFirstCooldown) {
    Start(AccountUiHarness::Profile::MainlandDefault);
    OpenBindPhone();
    RequestCode("13812345678");
    // The cooldown has only just begun, and asking for a code does not bring up the button by
    // itself.
    EXPECT_FALSE(ui->Visible(P(kBind, "ButtonNoSMS")));
    ui->Advance(30);
    ASSERT_TRUE(ui->Click(P(kBind, "ButtonClose")));
    OpenBindPhone();
    EXPECT_FALSE(ui->Visible(P(kBind, "ButtonNoSMS"))) << "the cooldown runs on while closed";
    // Thirty seconds before and thirty-one after the reopening make 61, which is past the end of
    // the cooldown. The time that passed before the reopening has to count.
    ui->Advance(31);
    EXPECT_TRUE(ui->Visible(P(kBind, "ButtonNoSMS")));
    ASSERT_TRUE(ui->Click(P(kBind, "ButtonClose")));
    OpenBindPhone();
    // No new code was requested, so the button shows because a cooldown has ended before, not
    // because one is ending now.
    EXPECT_TRUE(ui->Visible(P(kBind, "ButtonNoSMS")));
}

TEST_F(BindPhoneJourney, TheAlreadyBoundNoticeNamesThePhone) {
    Start(AccountUiHarness::Profile::MainlandDefault);
    // Opens the reminder dialog and then the panel inside it. The phone is already masked when it
    // is handed over, and the text shows it unchanged.
    OLUIManager::OpenDialog<DialogRemind>()->GetPanel<RemindPanelBindPhone>()->Open("138****5678");
    EXPECT_EQ(ui->Label("DialogRemind/RemindPanelBindPhone/TextDesc5"),
              "你的Orlan帐号已经绑定手机138****5678,");
}

// The whole way as the player goes it, from the management dialog of a mail account: bind a phone, then find
// the device's guest roles and pick one.
TEST_F(BindPhoneJourney, FromTheManagementDialogAPlayerBindsAPhoneAndRecoversAGuestRole) {
    Start(AccountUiHarness::Profile::MainlandDefault);
    ui->Game().AddAccount({kMail, "abc123", "m1@mobile", "p1", kMail, ""});
    std::vector<std::string> picked;
    // Needed for the find-guest button to show on the bound panel, where the test presses it
    // later.
    KVPublic::OlSdk::OLAccountSystem::EnableFindGuestAccount(true);
    // This finder answers inside the call, before it returns, unlike the one in the guest-role
    // tests below that holds its answers back.
    KVPublic::OlSdk::OLAccountSystem::SetFindGuestAccountAsyncDelegate(
        [](OLDelegate::GuestAccountsReceived found) {
            found({{"A", "1", "12", "m7@mobile", "p7"}, {"B", "2", "", "m8@mobile", "p8"}});
        });
    // The handler refers to the local list, so it may only be called while this test runs.
    OLDelegate::OnSelectGuestAccountDataHandler = [&](const GuestAccountData& role) {
        picked.push_back(role.MobileAccount());
    };
    KVPublic::OlSdk::OLAccountSystem::SetCurrentAccessAuthentication("kvt-abcdefg@x.com");
    KVPublic::OlSdk::OLAccountSystem::OpenManageDialogDefault();
    ui->Step();

    ASSERT_TRUE(ui->Click("DialogBind/BindPanelBound/ButtonBindPhone")) << ui->Why();
    // The click first asks the game server for the mail's phone; the binding dialog opens once the
    // answer has come and named none.
    ASSERT_TRUE(ui->Settle());
    EXPECT_EQ(ui->TopDialog(), "DialogBindPhone");
    RequestCode("13812345678");
    Confirm("123456");
    EXPECT_TRUE(BindNoticeShown("13812345678"));
    EXPECT_EQ(BoundPhone(kMail), "13812345678");
    ASSERT_TRUE(ui->Click("DialogRemind/PanelRemind/ButtonClose")) << ui->Why();
    // The binding dialog has closed itself, so closing the notice brings the management dialog
    // back to the top.
    EXPECT_EQ(ui->TopDialog(), "DialogBind");

    ASSERT_TRUE(ui->Click("DialogBind/BindPanelBound/ButtonFindGuest")) << ui->Why();
    ui->Step();
    ASSERT_TRUE(ui->Click(P(kFind, "ButtonFind"))) << ui->Why();
    // The finder has already answered, but the rows are read one frame later.
    ui->Step();
    auto* roles = ui->Root()->GetComponentInChildren<PanelRoleInfo>(true);
    ASSERT_EQ(roles->Rows().size(), 2u);
    // The driver is rooted at the second row, so the click goes to the row itself and picks B with
    // m8@mobile.
    ASSERT_TRUE(testkit::UiDriver(roles->Rows()[1].get()).Click(""));
    EXPECT_THAT(picked, ::testing::ElementsAre("m8@mobile"));
    EXPECT_EQ(ui->TopDialog(), "DialogFindGuest");
}

// ---- guest roles

class GuestRoleJourney : public AccountUiTest {
protected:
    // The base class sets up first, and the handlers are then replaced with ones that record. A
    // test can still put in another finder before it searches.
    void SetUp() override {
        AccountUiTest::SetUp();
        OLDelegate::FindGuestAccountHandler = Recorder();
        OLDelegate::OnSelectGuestAccountDataHandler = [this](const GuestAccountData& role) {
            picked.push_back(role.RoleName() + "/" + role.MobileAccount());
        };
    }
    // The handlers refer to this fixture, so they are taken away before the base class clears up
    // and the object ends.
    void TearDown() override {
        OLDelegate::ResetForTest();
        AccountUiTest::TearDown();
    }
    // A finder that keeps each answer callback for the test to call.
    OLDelegate::FindGuestAccountAsyncDelegate Recorder() {
        // Each search adds one callback, so the index in pending is the number of the search,
        // counted from 0. The callbacks stay in the list, and a test may call one again later.
        return [this](OLDelegate::GuestAccountsReceived found) { pending.push_back(std::move(found)); };
    }
    void OpenFindGuest() {
        OLUIManager::OpenDialog<DialogFindGuest>();
        ui->Step();
    }
    // Only presses the button and does not wait, because the answer comes when the test calls a
    // callback from pending.
    void Find() { ASSERT_TRUE(ui->Click(P(kFind, "ButtonFind"))) << ui->Why(); }
    PanelRoleInfo& Roles() const { return *ui->Root()->GetComponentInChildren<PanelRoleInfo>(true); }
    // The live rows under the list, in order.
    std::vector<engine::GameObject*> Rows() const {
        // Rows already marked for destruction can still be in the panel's list, so they are left
        // out. Otherwise the rows of an earlier search would be counted with the new ones.
        std::vector<engine::GameObject*> out;
        for (const auto& row : Roles().Rows())
            if (row && !row->DestroyRequested()) out.push_back(row.get());
        return out;
    }
    // Joins name, id and level with spaces, as in "A 1 12". A role without a level shows a dash,
    // so the second of ThreeRoles reads "B 2 -".
    static std::string Shown(engine::GameObject& row) {
        testkit::UiDriver d(&row);
        return d.Text("RoleName") + " " + d.Text("RoleID") + " " + d.Text("RoleLevel");
    }
    // The second role has an empty level on purpose, to cover the dash.
    static std::vector<GuestAccountData> ThreeRoles() {
        return {{"A", "1", "12", "m1@mobile", "p1"},
                {"B", "2", "", "m2@mobile", "p2"},
                {"C", "3", "30", "m3@mobile", "p3"}};
    }

    // Outlives the dialog's closing, so a test can answer a search whose dialog is gone.
    std::vector<OLDelegate::GuestAccountsReceived> pending;
    std::vector<std::string> picked;
};

TEST_F(GuestRoleJourney, TheRolesFoundAreListedInOrderAndAPickGoesToTheGame) {
    OpenFindGuest();
    Find();
    EXPECT_FALSE(ui->Visible(P(kFind, "ButtonFind")));
    EXPECT_TRUE(ui->Visible(P(kFind, "ImageSearching")));
    auto* animator = ui->Root()->Find(P(kFind, "ImageSearching"))->GetComponent<engine::Animator>();
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("loading"));

    // Five frames pass without an answer: the search just waits, and the finder is not asked a
    // second time.
    ui->Step(5);
    ASSERT_EQ(pending.size(), 1u);
    pending[0](ThreeRoles());
    ui->Step();
    EXPECT_EQ(ui->TopDialog(), "DialogFindGuest");
    EXPECT_FALSE(ui->Visible("DialogFindGuest/PanelFindGuest/PanelFind"));
    const auto rows = Rows();
    ASSERT_EQ(rows.size(), 3u);
    std::vector<std::string> shown;
    for (engine::GameObject* row : rows) {
        shown.push_back(Shown(*row));
        // The rows are placed under the list at run time; their scale must still be 1 there.
        EXPECT_EQ(row->GetTransform().LocalScale(), (engine::Vec3{1, 1, 1}));
    }
    EXPECT_THAT(shown, ::testing::ElementsAre("A 1 12", "B 2 -", "C 3 30"));

    testkit::UiDriver second(rows[1]);
    ASSERT_TRUE(second.Click("")) << second.Why();
    // The pick reports the role of the row that was pressed and does so once. It does not close
    // the dialog.
    EXPECT_THAT(picked, ::testing::ElementsAre("B/m2@mobile"));
    EXPECT_EQ(ui->TopDialog(), "DialogFindGuest");

    // Reopened: the old rows are gone and the find button is back.
    ASSERT_TRUE(ui->Click("DialogFindGuest/PanelFindGuest/ButtonClose"));
    OpenFindGuest();
    // The first answer's rows must not survive into a new opening, which starts again with the
    // button and an empty list.
    EXPECT_TRUE(Rows().empty());
    EXPECT_TRUE(ui->Visible(P(kFind, "ButtonFind")));
    EXPECT_FALSE(ui->Visible(P(kFind, "ImageSearching")));

    // Without a pick handler a row does nothing.
    Find();
    pending.back()(ThreeRoles());
    // Cleared after the answer has been given but before the row is pressed, so the row has to
    // cope with a handler that is no longer there.
    OLDelegate::OnSelectGuestAccountDataHandler = {};
    ui->Step();
    ASSERT_TRUE(testkit::UiDriver(Rows()[0]).Click(""));
    // Still the one pick from before, so the press added nothing.
    EXPECT_EQ(picked.size(), 1u);
}

// No finder, or a finder that finds nothing (at once or later): the toast after 0.5 s and the button back.
TEST_F(GuestRoleJourney, NothingFoundIsToldAfterHalfASecond) {
    // Three ways to find nothing, all of which must look the same to the player: no finder at all,
    // an empty answer inside the call, and an empty answer some frames later.
    const struct {
        const char* name;
        bool finder;
        bool answerAtOnce;
    } cases[] = {{"no finder", false, false}, {"empty at once", true, true}, {"empty later", true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.finder)
            OLDelegate::FindGuestAccountHandler = {};
        else if (c.answerAtOnce)
            OLDelegate::FindGuestAccountHandler = [](OLDelegate::GuestAccountsReceived found) { found({}); };
        else
            OLDelegate::FindGuestAccountHandler = Recorder();
        OpenFindGuest();
        Find();
        // Only the recording finder leaves a callback to call. The wait is counted from this
        // answer, not from the press of the button.
        if (c.finder && !c.answerAtOnce) {
            ui->Step(3);
            pending.back()({});
        }
        // After 31 frames there is still no toast and no button; the next frame brings both. The
        // test thus pins the exact frame, and a change that shifts the wait by one frame fails
        // here.
        ui->Step(31);
        EXPECT_FALSE(ui->Toast().has_value());
        EXPECT_FALSE(ui->Visible(P(kFind, "ButtonFind")));
        ui->Step();
        EXPECT_EQ(ui->Toast(), "没有找到游客角色");
        EXPECT_TRUE(ui->Visible(P(kFind, "ButtonFind")));
        EXPECT_FALSE(ui->Visible(P(kFind, "ImageSearching")));
        EXPECT_TRUE(Rows().empty());
        // The toast must have run out, or the next case would find it where it expects none.
        ui->Advance(3);
        ASSERT_TRUE(ui->Click("DialogFindGuest/PanelFindGuest/ButtonClose"));
    }
}

// An answer counts only for the latest search of a dialog still open: a late one neither reopens a closed
// dialog nor overrides the search that followed.
TEST_F(GuestRoleJourney, ALateAnswerOfAnOlderSearchIsDropped) {
    OpenFindGuest();
    Find();
    ASSERT_TRUE(ui->Click("DialogFindGuest/PanelFindGuest/ButtonClose"));
    // The dialog was closed during the search, but the finder still holds its callback and may
    // call it at any time.
    pending[0](ThreeRoles());
    ui->Step();
    EXPECT_EQ(ui->TopDialog(), "");
    EXPECT_TRUE(Rows().empty());

    OpenFindGuest();
    Find();
    // The same old callback again, now with a dialog open and a second search running. An open
    // dialog is not enough; the answer also has to belong to the latest search.
    pending[0](ThreeRoles());
    ui->Step();
    EXPECT_TRUE(Rows().empty());
    EXPECT_FALSE(ui->Visible(P(kFind, "ButtonFind"))) << "still searching";
    // The second search was not disturbed and takes its own answer, so exactly one row appears.
    pending[1]({{"Z", "9", "1", "m9@mobile", "p9"}});
    ui->Step();
    ASSERT_EQ(Rows().size(), 1u);
    EXPECT_EQ(Shown(*Rows()[0]), "Z 9 1");
}

TEST_F(GuestRoleJourney, AVeryLongListIsCutWithAWarning) {
    OpenFindGuest();
    Find();
    std::vector<GuestAccountData> many;
    // Goes five past the limit, with names and ids that follow the index, so the last row shown
    // tells where the list was cut.
    for (size_t i = 0; i < PanelRoleInfo::kMaxRows + 5; ++i)
        many.emplace_back("R" + std::to_string(i), std::to_string(i), "1", "m@mobile", "p");
    // Empties the log, so that the count below covers only this answer.
    ui->Log().Clear();
    pending[0](many);
    ui->Step();
    const auto rows = Rows();
    ASSERT_EQ(rows.size(), PanelRoleInfo::kMaxRows);
    // The rows start at R0, so R99 as the last means a hundred were kept from the front, and R100
    // to R104 were left out.
    EXPECT_EQ(Shown(*rows.back()), "R99 99 1");
    // One warning for the whole cut, not one for each role that was dropped.
    EXPECT_EQ(ui->Log().Count(engine::log::Type::Warning), 1u);
}

}  // namespace
}  // namespace accountuitest
