#pragma once
// KVPublic::OlSdk::Plinth::UI::DialogVerfication: the password re-check dialog the account system opens when
// the game server asks again for the password of the bound account-system account.
//
// Open(account) opens it with the password input "PanelVerification/InputFieldPassword" empty (so a
// password typed for an earlier re-check never waits there for whoever holds the device), shows the account
// without its trailing maker mail suffix in "PanelVerification/TextAccount" and keeps it; a second Open
// replaces the account. Close hides it and empties the password too.
//
// The buttons of "PanelVerification", attached when the component starts (one frame after the first Open):
//   ButtonClose          close, then the game's OLDelegate::OnCloseDialogVerification when set
//   ButtonResetPassword  the password-reset dialog, on its empty account step
//   ButtonRegister       the registration dialog on its phone step, opened afresh ("", "", no bind, normal
//                        back, not from the login dialog), whatever an earlier opening asked for
//   ButtonChangeAccount  the account-change dialog
//   ButtonNext           the trimmed password: empty raises "w4001", one Utilities::ValidateLoginPassword
//                        refuses "w4005", else OLImplGS::RecheckOrlanPassword(account, password). The flow
//                        answers only an accepted password: the dialog closes and logs in
//                        (OLImplGS::LogInWithOrlan) with the account and the password that was sent.
//                        Refusals come back as error toasts and the dialog stays as it is.
// The answer holds the dialog weakly: one that comes after the dialog is gone is dropped. Main thread only.
#include <string>

#include "accountui/ui/DialogBase.h"

namespace engine::ui {
class Button;
class InputField;
}  // namespace engine::ui

namespace KVPublic::OlSdk::Plinth::UI {

class DialogVerfication : public DialogBase {
public:
    using DialogBase::Open;
    virtual void Open(const std::string& account);
    void Close() override;
    // The account of the last Open, as shown.
    const std::string& Account() const { return m_account; }

protected:
    void OnFirstFrame() override;

private:
    void OnNext();
    void OnRecheckOrlanPasswordResponse(const std::string& password);
    engine::ui::InputField* PasswordInput() const;
    engine::ui::Button* ButtonAt(const char* name) const;

    std::string m_account;
};

}  // namespace KVPublic::OlSdk::Plinth::UI
