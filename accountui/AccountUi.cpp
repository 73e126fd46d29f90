/*
 * Turns the account system's requests into calls on OLUIManager and the dialogs it hands out,
 * keeping no state of its own. The opening and closing requests go through Guarded, which runs the
 * call at once and turns a standard exception into a log line. The tip setters call OLUIManager
 * directly.
 */
#include "accountui/AccountUi.h"

#include <exception>
#include <utility>

#include "accountui/ui/DialogService.h"
#include "accountui/ui/DialogVerfication.h"
#include "accountui/ui/OLUILoading.h"
#include "accountui/ui/OLUIManager.h"
#include "engine/Log.h"

namespace KVPublic::OlSdk::Plinth::UI {

namespace {

// `what` follows "Account UI: " in the log line, so word it as an action, as in "open the service
// terms". Exceptions not derived from std::exception pass through.
template <class F>
void Guarded(const char* what, F&& call) {
    try {
        call();
    } catch (const std::exception& e) {
        engine::log::Error(std::string("Account UI: ") + what + ": " + e.what());
    }
}

}  // namespace

AccountUi& AccountUi::Instance() {
    static AccountUi ui;
    return ui;
}

void AccountUi::OpenLoading() {
    Guarded("open the loading indicator", [] { OLUIManager::OpenDialog<OLUILoading>(); });
}

void AccountUi::CloseLoading() {
    Guarded("close the loading indicator", [] { OLUIManager::CloseDialog<OLUILoading>(); });
}

// The lambda may capture by reference because Guarded calls it before returning. If GetDialog
// throws, `choice` is destroyed without being called, so the caller gets no answer.
void AccountUi::OpenServiceTerms(std::function<void(bool agreed)> choice) {
    Guarded("open the service terms",
            [&] { OLUIManager::GetDialog<DialogService>()->Open(std::move(choice)); });
}

void AccountUi::OpenRecheck(const std::string& account) {
    Guarded("open the password re-check",
            [&] { OLUIManager::GetDialog<DialogVerfication>()->Open(account); });
}

void AccountUi::OpenWelcome() {
    Guarded("open the login choice", [] { OLUIManager::OpenWelcomDialogDefault(); });
}

void AccountUi::OpenManage() {
    Guarded("open the account management", [] { OLUIManager::OpenManageDialogDefault(); });
}

void AccountUi::OpenSignInReview() {
    Guarded("open the login dialog", [] { OLUIManager::OpenSignInDialogReview(); });
}

void AccountUi::OpenSwitchReview() {
    Guarded("open the account change", [] { OLUIManager::OpenSwitchDialogReview(); });
}

void AccountUi::CloseAll() {
    Guarded("close the dialogs", [] { OLUIManager::CloseAllDialog(); });
}

void AccountUi::SetChangeAccountTipActive(bool active) {
    OLUIManager::SetChangeAccountTipActive(active);
}

void AccountUi::SetChangeAccountTipContent(const std::string& content) {
    OLUIManager::SetChangeAccountTipContent(content);
}

}  // namespace KVPublic::OlSdk::Plinth::UI
