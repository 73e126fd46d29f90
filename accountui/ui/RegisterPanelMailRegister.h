#pragma once
// KVPublic::OlSdk::Plinth::UI::RegisterPanelMailRegister: step 1 of registration by mail on mainland builds,
// a panel of DialogRegist: an address ("InputFieldMailBox") and a password ("InputFieldPassword1", with its
// show-password button "ButtonViewPassword1").
//
// Open() shows it, "ButtonNoGetMail" exactly on mainland builds, and sets DialogRegist::mode to Level2 (the
// phone step's mail button and the Back rule open it so, keeping its inputs); Open(acct, flags) also puts
// acct into the address and empties the password; the flags are stored and not read. Close(clearInput)
// hides it and, when asked, empties both inputs.
//
// Set up at the first Open, once: the show-password button over the password; "ButtonNoGetMail" opens
// DialogResendMail for the address as typed; "ButtonNext" (its other actions removed) registers:
//   the trimmed address: "" raises "w2001", not a mail address "w2002"; the trimmed password through
//   RegistPasswordValidator ("w4001", "w4004"); an address of the maker's mail domain (MakerMailSuffix)
//   "w2005"; then the service is asked whether it knows the address (OLImplGS::CheckAccountState):
//     10300            the address is free: DialogRegist opens on mail step 2 for the address and password
//     0, activated     the login-and-bind dialog for the address ("isactive" an integer or a decimal text,
//                      anything else not activated)
//     0, otherwise     DialogResendMail for the address and the toast "该邮箱帐号未激活"
//     other codes      "d" and the code; a reply without a usable code "n1001"
// In the last three cases the registration dialog stays beneath. A reply after the panel is gone is dropped.
// Main thread only.
#include <string>

#include "accountui/ui/DialogRegist.h"
#include "accountui/ui/PanelBase.h"

namespace engine::ui {
class InputField;
}

namespace KVPublic::OlSdk::Plinth::UI {

class RegisterPanelMailRegister : public PanelBase {
public:
    void Open() override;
    virtual void Open(const std::string& acct, bool regAndBind, bool normalBack, bool isOpenedByDialogLogin);
    virtual void Close(bool clearInput);
    using PanelBase::Close;

    void RegisterByMail();

    // The checks of a new mail account: the address ("w2001" empty, "w2002" not a mail address), then the
    // password (RegistPasswordValidator); false after raising. RefuseMakerMail raises "w2005" for an
    // address of the maker's mail domain and answers whether it did.
    static bool ValidateNewAccount(const std::string& account, const std::string& password);
    static bool RefuseMakerMail(const std::string& account);

private:
    void SetUp();
    void OnCheckAcctStateResponse(const std::string& account, const std::string& password, int64_t code,
                                  bool active);
    engine::ui::InputField* Input(const char* name) const;

    bool m_setUp = false;
    bool m_regAndBind = false, m_normalBack = true, m_isOpenedByDialogLogin = false;
};

}  // namespace KVPublic::OlSdk::Plinth::UI
