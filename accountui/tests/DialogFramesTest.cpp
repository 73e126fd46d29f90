// The frames of the dialogs the management, registration and reset flows open: each is in the root template
// under its class's name with its panels, opens on top, switches between its panels, and its panels' Open
// forms keep what the opener handed in and say which step was shown last.
#include <gmock/gmock.h>

#include <functional>
#include <string>

#include "accountui/tests/AccountUiFixture.h"
#include "accountui/ui/DialogBindPhone.h"
#include "accountui/ui/DialogFindGuest.h"
#include "accountui/ui/DialogLoginAndBind.h"
#include "accountui/ui/DialogRegist.h"
#include "accountui/ui/DialogRemind.h"
#include "accountui/ui/DialogRemindConfirm.h"
#include "accountui/ui/DialogResendMail.h"
#include "accountui/ui/DialogResetPassword.h"
#include "accountui/ui/PanelFind.h"
#include "accountui/ui/PanelRoleInfo.h"
#include "accountui/ui/RegisterPanelMailRegister.h"
#include "accountui/ui/RegisterPanelMailRegister2.h"
#include "accountui/ui/RegisterPanelMailRegisterTW.h"
#include "accountui/ui/RegisterPanelPhoneRegister.h"
#include "accountui/ui/RegisterPanelPhoneRegister2.h"
#include "accountui/ui/RemindConfirmPanelChangeAccount1.h"
#include "accountui/ui/RemindConfirmPanelRegAndBind.h"
#include "accountui/ui/RemindPanelBindPhone.h"
#include "accountui/ui/RemindPanelFindPassword.h"
#include "accountui/ui/RemindPanelRegisterSuccessfullyEmail.h"
#include "accountui/ui/RemindPanelRegisterSuccessfullyEmailWithoutActive.h"
#include "accountui/ui/RemindPanelRegisterSuccessfullyMobile.h"
#include "accountui/ui/RemindPanelResetPassword.h"
#include "accountui/ui/RemindPanelSuccessfulBind.h"
#include "accountui/ui/ResetPasswordInputNewPassword.h"
#include "accountui/ui/ResetPasswordInputPhone.h"
#include "accountui/ui/ResetPasswordPanelInputAccount.h"
#include "accountui/ui/ResetPasswordPhoneNumber.h"
#include "accountui/ui/ResetPasswordSelectMode.h"

namespace accountuitest {
namespace {

using FramesTest = AccountUiTest;
using Common::ResetPasswordPhoneNumber;

// Opens dialog D on its panel P and answers the panel's path below the root ("" when it is not shown).
template <class D, class P>
std::string OpenOn() {
    // The dialog is opened first and the panel through it, so the panel counts as shown only if it
    // and everything above it are active. The path returned includes the root's own name,
    // OrlanAccount2.
    auto* panel = OLUIManager::OpenDialog<D>()->template OpenPanel<P>();
    return panel->Owner().ActiveInHierarchy() ? panel->Owner().Path() : "";
}

TEST_F(FramesTest, EveryDialogOpensOnTopOnEachOfItsPanels) {
    struct Case {
        const char* dialog;
        std::function<std::string()> open;
        // An empty path marks a dialog opened without choosing a panel. Its opener returns an
        // empty string through the comma operator, and the path check is skipped for that row.
        const char* panelPath;  // below the root
    };
    const Case cases[] = {
        {"DialogRegist", OpenOn<DialogRegist, RegisterPanelPhoneRegister>,
         "DialogRegist/PanelRegister/RegisterPanelPhoneRegister"},
        {"DialogRegist", OpenOn<DialogRegist, RegisterPanelPhoneRegister2>,
         "DialogRegist/PanelRegister/RegisterPanelPhoneRegister2"},
        {"DialogRegist", OpenOn<DialogRegist, RegisterPanelMailRegister>,
         "DialogRegist/PanelRegister/RegisterPanelMailRegister"},
        {"DialogRegist", OpenOn<DialogRegist, RegisterPanelMailRegister2>,
         "DialogRegist/PanelRegister/RegisterPanelMailRegister2"},
        {"DialogRegist", OpenOn<DialogRegist, RegisterPanelMailRegisterTW>,
         "DialogRegist/PanelRegister/RegisterPanelMailRegisterTW"},
        {"DialogResetPassword", OpenOn<DialogResetPassword, ResetPasswordPanelInputAccount>,
         "DialogResetPassword/PanelResetPassword/ResetPasswordPanelInputAccount"},
        {"DialogResetPassword", OpenOn<DialogResetPassword, ResetPasswordSelectMode>,
         "DialogResetPassword/PanelResetPassword/ResetPasswordSelectMode"},
        {"DialogResetPassword", OpenOn<DialogResetPassword, ResetPasswordPhoneNumber>,
         "DialogResetPassword/PanelResetPassword/ResetPasswordPhoneNumber"},
        {"DialogFindGuest", OpenOn<DialogFindGuest, PanelFind>, "DialogFindGuest/PanelFindGuest/PanelFind"},
        {"DialogFindGuest", OpenOn<DialogFindGuest, PanelRoleInfo>,
         "DialogFindGuest/PanelFindGuest/PanelRoleInfo"},
        {"DialogBindPhone", [] { return (OLUIManager::OpenDialog<DialogBindPhone>(), std::string()); }, ""},
        {"DialogLoginAndBind", [] { return (OLUIManager::OpenDialog<DialogLoginAndBind>(), std::string()); },
         ""},
        {"DialogResendMail", [] { return (OLUIManager::OpenDialog<DialogResendMail>(), std::string()); }, ""},
        {"DialogRemind", OpenOn<DialogRemind, RemindPanelSuccessfulBind>,
         "DialogRemind/RemindPanelSuccessfulBind"},
        {"DialogRemind", OpenOn<DialogRemind, RemindPanelBindPhone>, "DialogRemind/RemindPanelBindPhone"},
        {"DialogRemind", OpenOn<DialogRemind, RemindPanelRegisterSuccessfullyMobile>,
         "DialogRemind/RemindPanelRegisterSuccessfullyMobile"},
        {"DialogRemind", OpenOn<DialogRemind, RemindPanelRegisterSuccessfullyEmail>,
         "DialogRemind/RemindPanelRegisterSuccessfullyEmail"},
        {"DialogRemind", OpenOn<DialogRemind, RemindPanelRegisterSuccessfullyEmailWithoutActive>,
         "DialogRemind/RemindPanelRegisterSuccessfullyEmailWithoutActive"},
        {"DialogRemind", OpenOn<DialogRemind, RemindPanelFindPassword>,
         "DialogRemind/RemindPanelFindPassword"},
        {"DialogRemind", OpenOn<DialogRemind, RemindPanelResetPassword>,
         "DialogRemind/RemindPanelResetPassword"},
        {"DialogRemindConfirm", OpenOn<DialogRemindConfirm, RemindConfirmPanelRegAndBind>,
         "DialogRemindConfirm/RemindConfirmPanelRegAndBind"},
        {"DialogRemindConfirm", OpenOn<DialogRemindConfirm, RemindConfirmPanelChangeAccount1>,
         "DialogRemindConfirm/RemindConfirmPanelChangeAccount1"},
    };
    for (const Case& c : cases) {
        // Several rows share a dialog, so a failure is labelled with the panel path, which tells
        // them apart; rows without a panel fall back to the dialog's name.
        SCOPED_TRACE(c.panelPath[0] ? c.panelPath : c.dialog);
        const std::string shown = c.open();
        EXPECT_EQ(ui->TopDialog(), c.dialog);
        // The mask has to sit directly beneath the top dialog, one index lower, so that it covers
        // everything else but not the dialog itself. A dialog at index 5 needs the mask at 4.
        EXPECT_EQ(ui->MaskIndex(), ui->IndexOf(c.dialog) - 1);
        if (c.panelPath[0]) {
            EXPECT_EQ(shown, std::string("OrlanAccount2/") + c.panelPath);
        }
        // Everything is closed before the next row. Otherwise a dialog or panel left open by one
        // row could let the next one pass, above all where neighbouring rows use the same dialog.
        OLUIManager::CloseAllDialog();
    }
}

TEST_F(FramesTest, TheResetDialogOpensOnItsEmptyAccountStepAndTheStepsSayWhichWasShownLast) {
    // GetDialog hands out the dialog without opening it on a step, so the test picks the first
    // step itself and can later compare that with what a plain Open does.
    auto* reset = OLUIManager::GetDialog<DialogResetPassword>();
    auto* select = reset->OpenPanel<ResetPasswordSelectMode>();
    EXPECT_EQ(DialogResetPassword::mode, DialogResetPassword::Mode::SelectMode);
    // The account step is filled with real values first. The empty arguments expected further down
    // then prove that the dialog's Open cleared them, not that they had never been set.
    reset->GetPanel<ResetPasswordPanelInputAccount>()->Open("a@x.com", "0886", "912345678");

    // A plain Open goes back to the account step whichever step was shown before: it hides the
    // mode selection, empties the account arguments and sets the mode to match.
    reset->Open();
    auto* account = reset->GetPanel<ResetPasswordPanelInputAccount>();
    EXPECT_TRUE(account->Owner().ActiveSelf());
    EXPECT_FALSE(select->Owner().ActiveSelf());
    EXPECT_EQ(account->Args(), (ResetPasswordPanelInputAccount::OpenArgs{"", "", ""}));
    EXPECT_EQ(DialogResetPassword::mode, DialogResetPassword::Mode::InputAccount);
    // Closing leaves the mode as the last step set it.
    reset->OpenPanel<ResetPasswordSelectMode>();
    // The mode is static and belongs to no single opening, so code that reads it after Close still
    // sees the last step shown, here the mode selection.
    reset->Close();
    EXPECT_EQ(DialogResetPassword::mode, DialogResetPassword::Mode::SelectMode);
}

TEST_F(FramesTest, TheRegistrationPanelsSetTheModeAndStepOneKeepsItsOpenersArguments) {
    using Mode = DialogRegist::Mode;
    auto* regist = OLUIManager::GetDialog<DialogRegist>();
    // Open returns the dialog itself, which lets callers chain a panel call onto it. GetPanel
    // below only looks a panel up; the mode changes when that panel's own Open runs.
    EXPECT_EQ(regist->Open(true, false, false), regist);
    auto* step1 = regist->GetPanel<RegisterPanelPhoneRegister>();
    const struct {
        const char* what;
        std::function<void()> open;
        Mode mode;
    } steps[] = {
        {"phone step 2", [&] { regist->GetPanel<RegisterPanelPhoneRegister2>()->Open("a", "1", 0, 1, 0); },
         Mode::Level2},
        {"phone step 1", [&] { step1->Open("+886", "912345678", true, true, false); }, Mode::Level1},
        {"mail step 2", [&] { regist->GetPanel<RegisterPanelMailRegister2>()->Open("a", "p", 0, 0, 0); },
         Mode::Level3},
        {"mail step 1", [&] { regist->GetPanel<RegisterPanelMailRegister>()->Open(); }, Mode::Level2},
        {"phone step 1 again", [&] { step1->Open(); }, Mode::Level1},
        {"overseas mail", [&] { regist->GetPanel<RegisterPanelMailRegisterTW>()->Open("a", 0, 1, 0); },
         Mode::Level2},
    };
    // Neighbouring rows expect different modes (Level2, Level1, Level3, Level2, Level1, Level2),
    // so a panel that failed to set the mode would be caught by its predecessor's value; keep that
    // when adding rows. Level2 is shared by phone step 2, mail step 1 and overseas mail, so the
    // mode alone does not name the panel. The order also matters for the arguments: the second row
    // hands values to phone step 1, and the fifth opens it again without any.
    for (const auto& s : steps) {
        s.open();
        EXPECT_EQ(DialogRegist::mode, s.mode) << s.what;
    }
    // Open() keeps the arguments of the last Open with arguments; the four-argument form has no area code.
    EXPECT_EQ(step1->Args(), (RegisterPanelPhoneRegister::OpenArgs{"+886", "912345678", true, true, false}));
    // The four-argument form replaces all the stored values, not just the ones it names: the
    // earlier +886 gives way to an empty area code, and the three flags change from true, true,
    // false to false, true, true.
    step1->Open("13812345678", false, true, true);
    EXPECT_EQ(step1->Args(), (RegisterPanelPhoneRegister::OpenArgs{"", "13812345678", false, true, true}));
    regist->Close();
    // Level1 is the mode that belongs to phone step 1, the last panel opened, and it is what a
    // reader of the static mode finds once the dialog is closed.
    EXPECT_EQ(DialogRegist::mode, Mode::Level1);
}

}  // namespace
}  // namespace accountuitest
