#pragma once
// The login dialog's controllers (KVPublic::OlSdk::Plinth::UI), plain objects that DialogLogin builds once
// for its lifetime: LoginCn on mainland builds, LoginTw overseas (with the area-code dropdown).
//
// - Built: with OLConfig::IsReviewVersion the close, reset-password and register buttons are hidden (shown
//   otherwise). LoginCn puts an InputAccount over the account input in its plain form (full width, no
//   dropdown).
// - Open attaches one handler to each of the login, reset-password, register and close buttons (a second
//   Open while attached adds nothing) and puts the account placeholder (PlaceHolder::AccountPlaceHolderCN /
//   _TW) into the account input; LoginTw also builds a new InputAccount over the input and the dropdown in
//   AccountMode (the dropdown shows while the text is all digits). Close detaches the four and empties both
//   inputs.
// - Login: account and password trimmed; the account validator (AccountValidatorCN; overseas
//   AccountValidatorTW, with the dropdown's caption when the dropdown shows), then LoginPasswordValidator;
//   a refusal has raised its code (the toast) and nothing is sent. Then OLImplGS::LogInWithOrlan with the
//   account (overseas the InputAccount's form: "0886912345678", the number alone under +86) and the password.
//   The overseas account is logged masked (Utilities::EncodeOrlanAccount, debug builds only).
// - Reset password: DialogResetPassword opened on its account step ResetPasswordPanelInputAccount (overseas
//   pre-filled with the number and its area code, or the account when no dropdown shows). Register:
//   DialogRegist opened over the login dialog on RegisterPanelPhoneRegister::Open("", "", false, true, true).
//   Close: OLUIManager::CloseDialog<DialogLogin>.
// The controls are held weakly and every handler holds its controller weakly. Main thread only.
#include <cstdint>
#include <memory>
#include <optional>

#include "accountui/widgets/InputAccount.h"
#include "engine/Object.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Selectable.h"

namespace KVPublic::OlSdk::Plinth::UI {

class LoginBase : public std::enable_shared_from_this<LoginBase> {
public:
    struct Controls {
        engine::ui::InputField* inputAcct = nullptr;
        engine::ui::InputField* inputPwd = nullptr;
        engine::ui::Button* btnLogin = nullptr;
        engine::ui::Button* btnFindPwd = nullptr;
        engine::ui::Button* btnRegister = nullptr;
        engine::ui::Button* btnClose = nullptr;
    };

    explicit LoginBase(const Controls& controls);
    virtual ~LoginBase() = default;
    LoginBase(const LoginBase&) = delete;
    LoginBase& operator=(const LoginBase&) = delete;

    virtual void Open();
    virtual void Close();
    virtual void OnBtnLoginClick() {}
    virtual void OnBtnResetPwdClick() = 0;
    void OnBtnRegistClick();
    void OnBtnCloseClick();

protected:
    // The two inputs' texts, trimmed.
    std::string Account() const;
    std::string Password() const;
    // The password check, then the login request.
    static void LogIn(const std::string& account, const std::string& password);
    void SetPlaceholder(const std::string& text);

    engine::Ref<engine::ui::InputField> inputAcct, inputPwd;
    engine::Ref<engine::ui::Button> btnLogin, btnFindPwd, btnRegister, btnClose;

private:
    struct Attached {
        engine::Ref<engine::ui::Button>* button;
        void (LoginBase::*handler)();
        std::optional<uint64_t> token;
    };
    std::vector<Attached> m_attached;
};

class LoginCn : public LoginBase {
public:
    explicit LoginCn(const Controls& controls);
    void Open() override;
    void OnBtnLoginClick() override;
    void OnBtnResetPwdClick() override;

private:
    std::unique_ptr<Common::InputAccount> inputAccount;
};

class LoginTw : public LoginBase {
public:
    LoginTw(const Controls& controls, engine::ui::Dropdown* ddDropdown);
    void Open() override;
    void OnBtnLoginClick() override;
    void OnBtnResetPwdClick() override;

private:
    engine::Ref<engine::ui::Dropdown> ddDropdown;
    std::unique_ptr<Common::InputAccount> inputAccount;
};

}  // namespace KVPublic::OlSdk::Plinth::UI
