/*
 * Finds or builds the single root of the account UI and reaches every dialog through it. The
 * static entry points go through OpenDialog to GetDialog to OrlanAccount, so a call to any of them
 * may instantiate the root or throw NotFound. The root's component fills the static toast and mask
 * handles when it is created, which SoftMask, CloseAllDialog and PopMsg then use. Update actions
 * are kept in a static event, which the component runs each frame and empties when it is
 * destroyed.
 */
#include "accountui/ui/OLUIManager.h"

#include <vector>

#include "accounts/plinth/AccessAuthentication.h"
#include "accounts/plinth/OL.h"
#include "accounts/plinth/OLImplGS.h"
#include "accountui/AccountTexts.h"
#include "accountui/AssetLoader.h"
#include "accountui/ui/BindPanelBound.h"
#include "accountui/ui/BindPanelUnBound.h"
#include "accountui/ui/DialogBind.h"
#include "accountui/ui/DialogChangeAccount.h"
#include "accountui/ui/DialogLogin.h"
#include "accountui/ui/DialogLoginChoice.h"
#include "accountui/ui/RemindConfirmPanelChangeAccount1.h"
#include "engine/Errors.h"
#include "engine/Scene.h"
#include "engine/assets/Template.h"

namespace KVPublic::OlSdk::Plinth::UI {

engine::GameObject* OLUIManager::OrlanAccount() {
    // The kept root stands only while it is what the search would find: alive, active and so named.
    if (engine::GameObject* kept = cachedRoot.get())
        if (kept->ActiveInHierarchy() && kept->Name() == kRootName && !kept->DestroyRequested()) return kept;
    engine::GameObject* root = engine::scene::Find(kRootName);
    if (!root) {
        std::string path = AccountTexts::Format(kRootTemplate, kRootName);
        auto* tmpl = AssetLoader::LoadAsset<engine::Template>(path);
        if (!tmpl) throw engine::NotFound("The account UI template " + path + " is missing from its package");
        root = tmpl->Instantiate(nullptr);
        // Both the kept-handle test and the search go by this name; an instance left under a
        // different one would not be recognised, and the next call would build a second root.
        root->Name(kRootName);
    }
    cachedRoot = root;
    return root;
}

void OLUIManager::NoDialog(const std::type_info& type) {
    throw engine::NotFound("Dialog:" + engine::DottedTypeName(type) + " is not exits.");
}

void OLUIManager::CloseAllDialog() {
    // Closing one dialog may change or destroy others, so the list is taken first and held by weak
    // handles that are tested again before each Close.
    std::vector<engine::Ref<DialogBase>> open;
    for (DialogBase* d : OrlanAccount()->GetComponentsInChildren<DialogBase>(false))
        open.emplace_back(d);
    for (const auto& d : open)
        if (d) d->Close();
    // Hides the mask outright, whatever state the Close calls above left it in.
    if (engine::GameObject* mask = goMask.get()) mask->SetActive(false);
}

void OLUIManager::SoftMask() {
    std::vector<DialogBase*> activeDlgs = OrlanAccount()->GetComponentsInChildren<DialogBase>(false);
    engine::GameObject* mask = goMask.get();
    if (!mask) return;
    // The login choice goes without a mask only while it is alone: with a second dialog open the
    // list has two entries and the mask shows.
    if (activeDlgs.empty() || (activeDlgs.size() == 1 && activeDlgs[0]->Owner().Name() == kLoginChoiceName)) {
        mask->SetActive(false);
        return;
    }
    engine::GameObject& top = activeDlgs.back()->Owner();
    mask->SetActive(true);
    // Example with the mask last, in the order A, B, top, Mask: top is at 2, so the mask moves to
    // 1 and gives A, Mask, B, top. Now top is at 3, and the second pass moves the mask to 2,
    // directly before it.
    mask->SiblingIndex(top.SiblingIndex() - 1);
    // Taking the mask from before the dialog shifted the dialog's place: the second pass corrects it.
    mask->SiblingIndex(top.SiblingIndex() - 1);
}

engine::Event<>& OLUIManager::UpdateEventHandler() {
    // Created at first use and independent of a root, so actions can be registered before the UI
    // exists.
    static engine::Event<> actions;
    return actions;
}

OLUIManager::UpdateToken OLUIManager::RegisterUpdateAction(std::function<void()> action) {
    return UpdateEventHandler().Add(std::move(action));
}

void OLUIManager::UnRegisterUpdateAction(UpdateToken token) {
    UpdateEventHandler().Remove(token);
}

void OLUIManager::OpenWelcomDialogDefault() {
    OpenDialog<DialogLoginChoice>();
}

void OLUIManager::OpenManageDialogDefault() {
    if (OL::OrlanImpl().LoggedIn()) {
        const auto& current = AccessAuthentication::Current();
        // Stays empty when there is no current authentication or it carries no account; the bound
        // panel then opens with an empty name.
        std::string account = current && current->OrlanAccount() ? *current->OrlanAccount() : std::string();
        account = OLImplGS::WithoutMakerMailSuffix(account);
        OpenDialog<DialogBind>()->GetPanel<BindPanelBound>()->Open(account);
    } else {
        OpenDialog<DialogBind>()->GetPanel<BindPanelUnBound>()->Open();
    }
}

void OLUIManager::OpenSignInDialogReview() {
    OpenDialog<DialogLogin>();
}

void OLUIManager::OpenSwitchDialogReview() {
    OpenDialog<DialogChangeAccount>();
}

void OLUIManager::SetChangeAccountTipActive(bool active) {
    RemindConfirmPanelChangeAccount1::SetTipButtonActive(active);
}

void OLUIManager::SetChangeAccountTipContent(const std::string& customContent) {
    RemindConfirmPanelChangeAccount1::SetTipContent(customContent);
}

void OLUIManager::OnErrorOccurred(const ErrorEventArgs& e) {
    if (!e.errorMsg.empty())
        OLDialogBehavior::PopMsg(e.errorMsg, OLDialogBehavior::kToastSeconds);
    else
        OLDialogBehavior::PopMsg(AccountTexts::Format(AccountTexts::GetLan("发生错误（{0}）"), e.errorCode),
                                 OLDialogBehavior::kToastSeconds);
}

void OLUIManager::OnCreate() {
    goMsg = Owner().Find("tips_item");
    goMask = Owner().Find("Mask");
    // The handler holds the component weakly: an event raised after the root is gone reaches nothing.
    engine::Ref<OLUIManager> self(this);
    m_errorToken = OLImplGS::ErrorOccuredHandler().Add([self](const ErrorEventArgs& e) {
        if (OLUIManager* ui = self.get()) ui->OnErrorOccurred(e);
    });
    // Records that m_errorToken was really issued, since its initial 0 is not used as a marker;
    // OnDestroyed removes the handler only when this is set.
    m_subscribed = true;
}

void OLUIManager::OnFrame() {
    if (!UpdateEventHandler().Empty()) UpdateEventHandler().Invoke();
}

void OLUIManager::OnDestroyed() {
    if (m_subscribed) OLImplGS::ErrorOccuredHandler().Remove(m_errorToken);
    m_subscribed = false;
    // Actions do not carry over to a later root; a caller that still needs one has to register it
    // again.
    UpdateEventHandler().Clear();
}

}  // namespace KVPublic::OlSdk::Plinth::UI
