#pragma once
// KVPublic::OlSdk::Plinth::UI::RegisterPanelMailRegisterTW: registration by mail on overseas builds, a panel
// of DialogRegist: an address ("InputFieldMailBox"), a password ("InputFieldPassword1", with its
// show-password button "ButtonViewPassword1") and, once the service has asked for one, an image code (the
// captcha "PanelVerificationCode", Common::PanelCaptcha).
//
// Open(regAcct, regAndBind, normalBack, isOpenedByDialogLogin) shows it, keeps the flags, sets
// DialogRegist::mode to Level2, shows "ButtonRegister" when not regAndBind and "ButtonRegisterAndBind" when
// it is, and puts regAcct into the address when it is not empty. Close() (the dialog taking another panel)
// hides it, empties address and password and closes the captcha; Close(clearInput) empties them only when
// asked.
//
// Set up at the first Open, once: "ButtonTerms" opens the overseas site's registration terms; the
// show-password button over the password; both register buttons (their other actions removed) register:
//   the trimmed address: "" raises "w2001", not a mail address "w2002"; the trimmed password through
//   RegistPasswordValidator ("w4001", "w4004"); the captcha showing and no image code "w3001"; an address
//   of the maker's mail domain "w2005"; then
//   - register and bind: DialogRemindConfirm asks ("确认正确" / "输入有误" translated, no countdown) with
//     RemindConfirmPanelRegAndBind for the address; cancel closes it, confirm closes it and registers and
//     binds the address to the current mobile account (OLImplGS::SignUpAndBindMail). Done: every dialog
//     closes, the account management opens and the notice RemindPanelSuccessfulBind for the address over it;
//     refusals are raised by the flow and the panel stays;
//   - otherwise: OLImplGS::SignUp by mail with the image code and its key (sent when not empty). Refused:
//     the reply's "data" goes to the captcha first (a new picture when it carries one), then "d" and the
//     code. Accepted: the notice RemindPanelRegisterSuccessfullyEmailWithoutActive (address, password, the
//     login button when opened from the login dialog) and DialogRegist closes.
// A reply after the panel is gone is dropped. Main thread only.
#include <string>

#include "accountui/ui/DialogRegist.h"
#include "accountui/ui/PanelBase.h"
#include "engine/text/Json.h"

namespace engine::ui {
class InputField;
}

namespace KVPublic::OlSdk::Plinth::UI {

namespace Common {
class PanelCaptcha;
}

class RegisterPanelMailRegisterTW : public PanelBase {
public:
    using PanelBase::Open;
    virtual void Open(const std::string& regAcct, bool regAndBind, bool normalBack,
                      bool isOpenedByDialogLogin);
    void Close() override;
    virtual void Close(bool clearInput);

    // The captcha is showing.
    bool NeedImgCode() const;
    void OnClickButtonTerms();
    void OnClickButtonReg();

private:
    void SetUp();
    void SignUpAndBind(const std::string& account, const std::string& password);
    void OnSignUpEmailResponse(const std::string& account, const std::string& password, int64_t code,
                               const engine::Json* data);
    engine::ui::InputField* Input(const char* name) const;
    Common::PanelCaptcha* Captcha() const;

    bool m_setUp = false;
    bool m_regAndBind = false, m_normalBack = true, m_isOpenedByDialogLogin = false;
};

}  // namespace KVPublic::OlSdk::Plinth::UI
