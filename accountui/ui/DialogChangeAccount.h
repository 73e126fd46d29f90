#pragma once
// KVPublic::OlSdk::Plinth::UI::DialogChangeAccount: logs in with another account-system account (switch
// account). It is opened from the re-check dialog, the account management and, in the store-review profile,
// by the game (OLUIManager::OpenSwitchDialogReview).
//
// Open opens it, hides the area-code dropdown "PanelChangeAccount/ImageInputBg/DropdownAreaCode" and builds
// a new controller for the build (ChangeAccountTW overseas, with the dropdown; ChangeAccountCN otherwise,
// ChangeAccountBase.h) over the inputs "PanelChangeAccount/ImageInputBg/InputFieldAccount" and
// "PanelChangeAccount/InputFieldPassword" and the buttons ButtonConfirm, ButtonResetPassword, ButtonRegister,
// ButtonBack and ButtonClose of "PanelChangeAccount", then opens it; the previous controller goes, with its
// actions. Close hides the dialog and empties both inputs. Main thread only.
#include <memory>

#include "accountui/ui/ChangeAccountBase.h"
#include "accountui/ui/DialogBase.h"

namespace KVPublic::OlSdk::Plinth::UI {

class DialogChangeAccount : public DialogBase {
public:
    void Open() override;
    void Close() override;

private:
    std::unique_ptr<ChangeAccountBase> m_changeAccountBase;
};

}  // namespace KVPublic::OlSdk::Plinth::UI
