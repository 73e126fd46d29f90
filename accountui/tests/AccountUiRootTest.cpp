// The account UI's root: made from the package's template on first use and again after a scene change, its
// dialogs found by type, the mask rule, panel switching, the management entry and the account system's
// errors shown as toasts.
#include <gmock/gmock.h>

#include "accounts/olsdk/IAccountUi.h"
#include "accounts/olsdk/OLAccountSystem.h"
#include "accounts/plinth/gameserver/GSOrlanLoader.h"
#include "accountui/templates/AccountTemplate.h"
#include "accountui/tests/AccountUiFixture.h"
#include "accountui/ui/BindPanelBound.h"
#include "accountui/ui/BindPanelUnBound.h"
#include "accountui/ui/DialogBind.h"
#include "accountui/ui/DialogLogin.h"
#include "accountui/ui/DialogLoginChoice.h"
#include "accountui/ui/DialogRemind.h"
#include "accountui/ui/DialogService.h"
#include "accountui/ui/DialogVerfication.h"
#include "accountui/ui/OLUILoading.h"
#include "accountui/ui/RemindPanelBindPhone.h"
#include "accountui/ui/RemindPanelSuccessfulBind.h"
#include "engine/Errors.h"
#include "engine/Scene.h"
#include "engine/anim/Animator.h"
#include "engine/device/Device.h"
#include "engine/io/Files.h"
#include "framework/sdk/PubABManager.h"
#include "testkit/AssetFolder.h"

namespace accountuitest {

// A dialog type the template lacks.
class DialogAbsent : public DialogBase {};

namespace {

using RootTest = AccountUiTest;

// The test tells two accesses apart: ui->Root() only looks, so it stays null until a root exists,
// while OLUIManager::OrlanAccount() makes the root when there is none to be found.
TEST_F(RootTest, TheRootIsMadeOnceFromThePackageAndAgainAfterASceneChange) {
    EXPECT_EQ(ui->Root(), nullptr);
    engine::GameObject* root = OLUIManager::OrlanAccount();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->Name(), "OrlanAccount2");
    EXPECT_EQ(root->Parent(), nullptr);
    EXPECT_NE(root->GetComponent<OLUIManager>(), nullptr);
    // A second access with the root still in place must hand back the same object; otherwise each
    // caller would get a dialog tree of its own.
    EXPECT_EQ(OLUIManager::OrlanAccount(), root);
    // goMask and goMsg are static handles filled while the root is made. They must be the children
    // the template names, because the mask rule and the toasts work through them.
    EXPECT_EQ(OLUIManager::goMask.get(), root->Find("Mask"));
    EXPECT_EQ(OLUIManager::goMsg.get(), root->Find("tips_item"));

    // A root renamed away is no longer the root: the next access makes another.
    root->Name("Elsewhere");
    engine::GameObject* second = OLUIManager::OrlanAccount();
    EXPECT_NE(second, root);
    EXPECT_EQ(second->Name(), "OrlanAccount2");

    ui->Player().Scenes().Load("Other");
    // The scene change takes effect over the stepped frames. The static handles outlive the root,
    // so they must read as null afterwards and not point at destroyed children.
    ui->Step(2);
    EXPECT_EQ(ui->Root(), nullptr);
    EXPECT_EQ(OLUIManager::goMask.get(), nullptr);
    engine::GameObject* third = OLUIManager::OrlanAccount();
    // Checked against null only: the third root may be given the address of a destroyed one, so
    // comparing it with the earlier pointers would prove nothing.
    EXPECT_NE(third, nullptr);
    EXPECT_EQ(ui->Root(), third);
}

// A reader that finds nothing.
class EmptyReader : public ILoadAsset {
public:
    using ILoadAsset::Load;
    // Null for every name and type makes this a reader that is present but finds nothing, a
    // different failure from having no reader. The using-declaration above keeps the base's other
    // Load overloads visible, which this override would hide.
    engine::Asset* Load(std::string_view, const engine::AssetType&) override { return nullptr; }
};

// Three failures are told apart: no reader set gives InvalidOperation, while a reader that finds
// nothing and an asset of the wrong kind both give NotFound.
TEST_F(RootTest, WithoutATemplateTheAccessFailsAndNoRootIsMade) {
    // The reader is static state, so it outlasts this test; the fixture's TearDown puts an
    // ABLoadAsset back for the next one.
    AssetLoader::SetLoadAsset(nullptr);
    EXPECT_THAT([] { OLUIManager::OrlanAccount(); },
                ::testing::ThrowsMessage<engine::InvalidOperation>("loadAsset was null"));
    AssetLoader::SetLoadAsset(std::make_shared<EmptyReader>());
    EXPECT_THROW(OLUIManager::OpenDialog<DialogLogin>(), engine::NotFound);

    // The package's "OrlanAccount2" is a text, not a template.
    AssetLoader::SetLoadAsset(std::make_shared<ABLoadAsset>());
    // The asset written here has the template's name but is a text, so the access has to fail on
    // the kind of the asset and not on its name.
    testkit::AssetFolder folder(engine::files::Combine(engine::Device().persistentDataPath, "PubUI"));
    folder.NoManifest().Bundle("com.kovalt.olsdk").Text("OrlanAccount2", "{}");
    folder.Write();
    KVPublic::PubABManager::Clean();
    EXPECT_THROW(OLUIManager::OrlanAccount(), engine::NotFound);
    EXPECT_EQ(ui->Root(), nullptr);
}

TEST_F(RootTest, LookupsByTypeNameTheMissingDialogOrPanel) {
    // The message is compared in full and spells the type with its namespace, dots for colons.
    // DialogAbsent is declared outside the unnamed namespace, which keeps its name free of an
    // unnamed part.
    EXPECT_THAT(
        [] { OLUIManager::GetDialog<DialogAbsent>(); },
        ::testing::ThrowsMessage<engine::NotFound>("Dialog:accountuitest.DialogAbsent is not exits."));
    EXPECT_THAT([] { OLUIManager::CloseDialog<DialogAbsent>(); }, ::testing::Throws<engine::NotFound>());
    // The template builds its dialogs inactive, so the lookup has to search inactive objects too
    // and must leave them that way.
    auto* login = OLUIManager::GetDialog<DialogLogin>();
    EXPECT_FALSE(login->Owner().ActiveSelf()) << "found, not opened";
    EXPECT_THAT(
        [&] { login->GetPanel<BindPanelBound>(); },
        ::testing::ThrowsMessage<engine::NotFound>("The dialog:DialogLogin doesn't have the "
                                                   "type:KVPublic.OlSdk.Plinth.UI.BindPanelBound of panel."));
}

// The mask stands directly before the top dialog, whichever side it came from, and hides when only the
// login choice (or nothing) is open.
TEST_F(RootTest, TheMaskStandsDirectlyBeforeTheTopDialog) {
    // The steps build on each other: each starts from the dialogs the one before left open, so
    // reordering or removing one changes what the later ones test. The actions are plain function
    // pointers, so their lambdas can capture nothing.
    struct Step {
        const char* what;
        void (*act)();
        const char* top;  // "" none open
        bool mask;
    };
    const Step steps[] = {
        {"login choice alone", [] { OLUIManager::OpenWelcomDialogDefault(); }, "loginchoice", false},
        {"login over it", [] { OLUIManager::OpenDialog<DialogLogin>(); }, "DialogLogin", true},
        {"management over both", [] { OLUIManager::OpenDialog<DialogBind>(); }, "DialogBind", true},
        // The mask now stands after the login dialog: the second pass brings it back before it.
        {"management closed", [] { OLUIManager::CloseDialog<DialogBind>(); }, "DialogLogin", true},
        {"login closed", [] { OLUIManager::CloseDialog<DialogLogin>(); }, "loginchoice", false},
        {"login choice closed", [] { OLUIManager::CloseDialog<DialogLoginChoice>(); }, "", false},
        {"management alone", [] { OLUIManager::OpenDialog<DialogBind>(); }, "DialogBind", true},
        // The mask stands before the management dialog, earlier than the login dialog's new place.
        {"login over it", [] { OLUIManager::OpenDialog<DialogLogin>(); }, "DialogLogin", true},
    };
    for (const Step& s : steps) {
        s.act();
        EXPECT_EQ(ui->TopDialog(), s.top) << s.what;
        // The mask ends one place before the top dialog from either side. From mask, A, B with B
        // on top it becomes A, mask, B: places 1 and 2. From A, B, mask with A on top it becomes
        // mask, A, B: places 0 and 1. A hidden mask reads as -1.
        if (s.mask)
            EXPECT_EQ(ui->MaskIndex(), ui->IndexOf(s.top) - 1) << s.what;
        else
            EXPECT_EQ(ui->MaskIndex(), -1) << s.what;
    }
}

TEST_F(RootTest, CloseAllClosesEveryOpenDialogWithTheLoadingIndicatorAndHidesTheMask) {
    OLUIManager::OpenWelcomDialogDefault();
    OLUIManager::OpenDialog<DialogBind>();
    auto* loading = OLUIManager::OpenDialog<OLUILoading>();
    EXPECT_EQ(ui->TopDialog(), "OLUILoading");
    OLUIManager::CloseAllDialog();
    EXPECT_EQ(ui->TopDialog(), "");
    EXPECT_EQ(ui->MaskIndex(), -1);
    // The pointer is still good here because closing a dialog deactivates its object and does not
    // destroy it.
    EXPECT_FALSE(loading->Owner().ActiveSelf());
}

TEST_F(RootTest, PanelsSwitchWithoutOpeningAndKeepTheirStateWhenTheDialogCloses) {
    // The notice dialog closes as every dialog does (the management dialog's own Close closes a panel).
    auto* dialog = OLUIManager::OpenDialog<DialogRemind>();
    auto* first = dialog->OpenPanel<RemindPanelSuccessfulBind>();
    // Taken by its path and not through GetPanel, which closes the panel on show, so the next two
    // checks see what OpenPanel alone did.
    auto* second = dialog->Owner().Find("RemindPanelBindPhone")->GetComponent<RemindPanelBindPhone>();
    EXPECT_TRUE(first->Owner().ActiveSelf());
    EXPECT_FALSE(second->Owner().ActiveSelf()) << "switching to the first panel closed the other";

    // GetPanel is not a plain lookup: it closes the open panel as well, leaving the dialog with
    // none of these panels showing until OpenPanel is called.
    EXPECT_EQ(dialog->GetPanel<RemindPanelBindPhone>(), second);
    EXPECT_FALSE(first->Owner().ActiveSelf());
    EXPECT_FALSE(second->Owner().ActiveSelf()) << "GetPanel does not open";

    dialog->OpenPanel<RemindPanelBindPhone>();
    // Close and Open change the dialog's own object only. The panel keeps its active flag through
    // both, so it shows again without another OpenPanel.
    dialog->Close();
    dialog->Open();
    EXPECT_TRUE(second->Owner().ActiveSelf()) << "reopened on the panel it showed last";

    // A panel added after the first switch is not in the cache, so switching leaves it alone.
    auto* late = AccountTemplate::PanelObject<RemindPanelSuccessfulBind>(dialog->Owner(), "LatePanel");
    // The late panel has the same class as the first one and was made active, so it stays up only
    // because the switch goes through the cached panels.
    dialog->OpenPanel<RemindPanelBindPhone>();
    EXPECT_TRUE(late->Owner().ActiveSelf());
    EXPECT_FALSE(first->Owner().ActiveSelf());
}

TEST_F(RootTest, TheManagementEntryOpensTheBoundPanelWithTheAccountWithoutTheMakerSuffix) {
    VAvivozozo::Secrets::Set(OLImplGS::kMakerMailSuffixSetting, "@mk.test");
    // The loader is not ready on return from Init; frames have to run first, hence the steps
    // before the check.
    OL::Init<GameServer::GSOrlanLoader>("G01", nullptr);
    ui->Step(2);
    ASSERT_NE(OL::Loaded(), nullptr);

    OLUIManager::OpenManageDialogDefault();
    auto* bind = OLUIManager::GetDialog<DialogBind>();
    EXPECT_EQ(ui->TopDialog(), "DialogBind");
    EXPECT_TRUE(bind->Owner().Find("BindPanelUnBound")->ActiveSelf()) << "no account bound";
    EXPECT_FALSE(bind->Owner().Find("BindPanelBound")->ActiveSelf());

    // Only the trailing suffix goes.
    AccessAuthentication::SetCurrent(
        std::make_shared<AccessAuthentication>("kvt-name1234@mk.test", "m1@mobile", "p1"));
    // The dialog is still open from the first call. Calling the entry again chooses the panel anew
    // from the current account.
    OLUIManager::OpenManageDialogDefault();
    auto* bound = bind->Owner().Find("BindPanelBound")->GetComponent<BindPanelBound>();
    EXPECT_TRUE(bound->Owner().ActiveSelf());
    EXPECT_FALSE(bind->Owner().Find("BindPanelUnBound")->ActiveSelf());
    EXPECT_EQ(bound->Account(), "kvt-name1234");
    AccessAuthentication::SetCurrent(
        std::make_shared<AccessAuthentication>("a@mk.test.b@mk.test", "m1@mobile", "p1"));
    OLUIManager::OpenManageDialogDefault();
    EXPECT_EQ(bound->Account(), "a@mk.test.b");
}

TEST_F(RootTest, AccountErrorsShowAsToastsAndAGoneRootHearsNoMore) {
    // Reporting an error must not make the root as a side effect, so without one the error passes
    // unseen.
    OLImplGS::ErrorOccuredHandler().Invoke({"x1", ""});
    EXPECT_EQ(ui->Toast(), std::nullopt) << "no root yet: nothing shows";

    OLUIManager::OpenWelcomDialogDefault();
    // An error with an empty message falls back to a general text carrying its code; one with a
    // message, as in the next call, shows that message without the code.
    OLImplGS::ErrorOccuredHandler().Invoke({"x1", ""});
    EXPECT_EQ(ui->Toast(), "发生错误（x1）");
    OLImplGS::ErrorOccuredHandler().Invoke({"w1001", "请输入手机号"});
    EXPECT_EQ(ui->Toast(), "请输入手机号");
    ui->Host().lan = AccountHost::Lan::Marked;
    OLImplGS::ErrorOccuredHandler().Invoke({"x2", ""});
    EXPECT_EQ(ui->Toast(), "⟦发生错误（x2）⟧") << "translated with the placeholder inside, then formatted";

    // Counted while the root lives, so its own subscription is included. The checks are relative
    // to this number: one less once the root is destroyed, and the same again with a new root,
    // which shows that each root subscribes exactly once.
    const size_t handlers = OLImplGS::ErrorOccuredHandler().Count();
    ui->Player().Scenes().Load("Other");
    ui->Step(2);
    EXPECT_EQ(OLImplGS::ErrorOccuredHandler().Count(), handlers - 1) << "the destroyed root unsubscribed";
    // With the subscriber destroyed, this call must neither reach it nor bring a new root into
    // being.
    OLImplGS::ErrorOccuredHandler().Invoke({"x1", ""});
    EXPECT_EQ(ui->Root(), nullptr);

    OLUIManager::OpenWelcomDialogDefault();
    EXPECT_EQ(OLImplGS::ErrorOccuredHandler().Count(), handlers);
}

TEST_F(RootTest, UpdateActionsRunEveryFrameInOrderUntilTheRootIsGone) {
    std::string ran;
    OLUIManager::OrlanAccount();
    // The handle is kept for the first action alone, since the second is never unregistered and
    // has to go with the root. Both hold the local string by reference, so they must not run after
    // the test body ends.
    auto a = OLUIManager::RegisterUpdateAction([&] { ran += 'a'; });
    OLUIManager::RegisterUpdateAction([&] { ran += 'b'; });
    ui->Step(2);
    // Two frames with both actions give "ab" twice. After the first is removed, one more frame
    // adds a single "b", giving "ababb".
    EXPECT_EQ(ran, "abab");
    OLUIManager::UnRegisterUpdateAction(a);
    ui->Step();
    EXPECT_EQ(ran, "ababb");
    ui->Player().Scenes().Load("Other");
    ui->Step(2);
    EXPECT_EQ(OLUIManager::UpdateActionCount(), 0u);
}

// The account system reaches the dialogs through the registered account UI.
TEST_F(RootTest, TheAccountSystemOpensTheRealDialogs) {
    using KVPublic::OlSdk::IAccountUi;
    ASSERT_NE(IAccountUi::Registered(), nullptr);
    KVPublic::OlSdk::OLAccountSystem::OpenWelcomDialogDefault();
    EXPECT_EQ(ui->TopDialog(), "loginchoice");

    IAccountUi::Registered()->OpenLoading();
    EXPECT_EQ(ui->TopDialog(), "OLUILoading");
    // The loading indicator counts as a dialog for the mask rule, so the mask moves up to stand
    // before it.
    EXPECT_EQ(ui->MaskIndex(), ui->IndexOf("OLUILoading") - 1);
    auto* spinner =
        ui->Root()->Find("OLUILoading/ImageLoadingBg/ImageLoading")->GetComponent<engine::Animator>();
    EXPECT_TRUE(spinner->Enabled());
    IAccountUi::Registered()->CloseLoading();
    EXPECT_FALSE(spinner->Enabled());
    EXPECT_EQ(ui->TopDialog(), "loginchoice");

    bool agreed = false;
    IAccountUi::Registered()->OpenServiceTerms([&](bool yes) { agreed = yes; });
    auto* terms = OLUIManager::GetDialog<DialogService>();
    EXPECT_EQ(ui->TopDialog(), "DialogService");
    ASSERT_TRUE(terms->onSelect);
    // Calling the stored callback directly stands in for the player's choice. The flag starts
    // false, so it can only turn true if the caller's own function was kept and run.
    terms->onSelect(true);
    EXPECT_TRUE(agreed);

    IAccountUi::Registered()->OpenRecheck("kvt-name1234");
    EXPECT_EQ(ui->TopDialog(), "DialogVerfication");
    EXPECT_EQ(OLUIManager::GetDialog<DialogVerfication>()->Account(), "kvt-name1234");

    KVPublic::OlSdk::OLAccountSystem::CloseAllDialog();
    EXPECT_EQ(ui->TopDialog(), "");

    // A failing dialog is an error line; the caller carries on.
    AssetLoader::SetLoadAsset(std::make_shared<EmptyReader>());
    // The scene change is needed for the failure: while a root exists the dialogs are taken from
    // it and the template is not read again. Once it is gone, opening has to load the template and
    // finds nothing.
    ui->Player().Scenes().Load("Other");
    ui->Step(2);
    IAccountUi::Registered()->OpenLoading();
    EXPECT_TRUE(ui->Log().Contains("Account UI: open the loading indicator"));
}

}  // namespace
}  // namespace accountuitest
