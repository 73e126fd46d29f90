#pragma once
// KVPublic::OlSdk::Plinth::UI::DialogLoginChoice: the login-choice dialog (object "loginchoice"), the
// player's way in: a guest login or an account login; the mask stays hidden while it is the only open
// dialog. Its controls: "PanelLoginChoice/ButtonGuestLogin", "PanelLoginChoice/ButtonAccountLogin", the
// terms toggle "PanelLoginChoice/ToggleService" (ticked as the template authors it) and below it the terms
// link "Label/ButtonOpenPermission".
//
// Open opens the dialog, hides the link and the toggle, closes the controller of the previous opening and
// builds a new one by OLConfig::IsOverseaVersion (LoginChoiceTW, or LoginChoiceCN with the link and the
// toggle, accountui/ui/LoginChoiceBase.h) and opens it; so the buttons never carry handlers of an earlier
// opening. Close closes the dialog, then the controller. There is no close button: the game closes it (or
// OLUIManager::CloseAllDialog). Main thread only.
#include <memory>

#include "accountui/ui/DialogBase.h"

namespace KVPublic::OlSdk::Plinth::UI {

class LoginChoiceBase;

class DialogLoginChoice : public DialogBase {
public:
    static constexpr const char* kGuestPath = "PanelLoginChoice/ButtonGuestLogin";
    static constexpr const char* kAccountPath = "PanelLoginChoice/ButtonAccountLogin";
    static constexpr const char* kTogglePath = "PanelLoginChoice/ToggleService";
    static constexpr const char* kLinkPath = "PanelLoginChoice/ToggleService/Label/ButtonOpenPermission";

    void Open() override;
    void Close() override;
    // The controller of the current opening (null before the first).
    LoginChoiceBase* Controller() const { return loginChoice.get(); }

private:
    std::shared_ptr<LoginChoiceBase> loginChoice;
};

}  // namespace KVPublic::OlSdk::Plinth::UI
