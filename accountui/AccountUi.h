#pragma once
// KVPublic::OlSdk::Plinth::UI::AccountUi: what the account system asks of its UI (IAccountUi), answered by
// the account UI's root and dialogs: the loading indicator (OLUILoading), the service-terms dialog
// (DialogService), the password re-check dialog (DialogVerfication), the dialogs the game opens through the
// facade and the change-account tip (OLUIManager). InstallAccountUi registers the one instance. Each call
// runs inside a guard: a failure (a template or dialog missing) is an engine error line, and the account
// system carries on as without a dialog. Main thread only.
#include <functional>
#include <string>

#include "accounts/olsdk/IAccountUi.h"

namespace KVPublic::OlSdk::Plinth::UI {

class AccountUi final : public IAccountUi {
public:
    // The program's instance.
    static AccountUi& Instance();

    void OpenLoading() override;
    void CloseLoading() override;
    void OpenServiceTerms(std::function<void(bool agreed)> choice) override;
    void OpenRecheck(const std::string& account) override;
    void OpenWelcome() override;
    void OpenManage() override;
    void OpenSignInReview() override;
    void OpenSwitchReview() override;
    void CloseAll() override;
    void SetChangeAccountTipActive(bool active) override;
    void SetChangeAccountTipContent(const std::string& content) override;
};

}  // namespace KVPublic::OlSdk::Plinth::UI
