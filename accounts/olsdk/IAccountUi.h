#pragma once
// KVPublic::OlSdk::IAccountUi: what the account system asks of the account UI. The account UI stands above
// the account system and implements this interface; the account system reaches it only through the one
// registered instance, so the dependency points one way:
//
//   OpenLoading / CloseLoading       the loading indicator around a request
//   OpenServiceTerms(choice)         the service-terms dialog; `choice` gets whether the player agreed
//   OpenRecheck(account)             the password re-check dialog for the bound account
//   OpenWelcome, OpenManage, OpenSignInReview, OpenSwitchReview, CloseAll
//                                    the dialogs the game opens through the facade (CloseAll also hides the
//                                    mask)
//   SetChangeAccountTipActive, SetChangeAccountTipContent
//                                    the change-account tip of the account dialogs
//
// Register does not take ownership: the instance must outlive its registration (null clears it). Without a
// registered UI, nothing is shown: callers warn and go on as the player had closed the dialog.
// Main thread only.
#include <functional>
#include <string>

namespace KVPublic::OlSdk {

class IAccountUi {
public:
    virtual ~IAccountUi() = default;

    virtual void OpenLoading() = 0;
    virtual void CloseLoading() = 0;
    virtual void OpenServiceTerms(std::function<void(bool agreed)> choice) = 0;
    virtual void OpenRecheck(const std::string& account) = 0;
    virtual void OpenWelcome() = 0;
    virtual void OpenManage() = 0;
    virtual void OpenSignInReview() = 0;
    virtual void OpenSwitchReview() = 0;
    virtual void CloseAll() = 0;
    virtual void SetChangeAccountTipActive(bool active) = 0;
    virtual void SetChangeAccountTipContent(const std::string& content) = 0;

    static void Register(IAccountUi* ui) { registered = ui; }
    // The registered UI, or null.
    static IAccountUi* Registered() { return registered; }

private:
    static inline IAccountUi* registered = nullptr;
};

}  // namespace KVPublic::OlSdk
