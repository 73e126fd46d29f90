#pragma once
// KVPublic::OlSdk::Plinth::UI::DialogLoginAndBind: logs in with an existing account-system account to bind
// it to the current mobile account. Open(acct) opens it for an account without area code, Open(areaCode,
// phone) for an overseas number with its area code ("+" and digits).
//
// Its panel "PanelLoginAndBind" holds the account label "TextOrlanAccountTW" with the area-code label
// "TextOrlanAccountTW/TextAreaCodeTW" inside it, the password input "InputFieldPassword" and the buttons
// ButtonLoginAndBind, ButtonResetPassword, ButtonBack and ButtonClose. When created, and at every Open and
// Close, both labels are hidden. Each Open opens the dialog and builds a new controller (LoginAndBindTW, on
// every build; LoginAndBindBase.h) over them, which then opens for the account; the previous one goes, with
// its actions. Close closes the dialog and the controller (the password emptied). Main thread only.
#include <memory>
#include <string>

#include "accountui/ui/DialogBase.h"
#include "accountui/ui/LoginAndBindBase.h"

namespace KVPublic::OlSdk::Plinth::UI {

class DialogLoginAndBind : public DialogBase {
public:
    using DialogBase::Open;
    virtual void Open(const std::string& acct);
    virtual void Open(const std::string& areaCode, const std::string& phone);
    void Close() override;

    // The controller of the last Open (null before one).
    const LoginAndBindBase* Controller() const { return m_loginAndBindBase.get(); }

protected:
    void OnCreate() override;

private:
    LoginAndBindBase& Build();
    void HideLabels();

    std::unique_ptr<LoginAndBindBase> m_loginAndBindBase;
};

}  // namespace KVPublic::OlSdk::Plinth::UI
