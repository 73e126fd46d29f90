#pragma once
// KVPublic::OlSdk::Plinth::UI::LoginAndBindBase and its form LoginAndBindTW: the controller of one opening
// of DialogLoginAndBind (a plain object the dialog owns until its next opening; the dialog builds the
// LoginAndBindTW form on every build).
//
// - Construction registers the clear-input button with the password input when one is given (none is in
//   this system), then for back, close, log-in-and-bind and reset-password removes every action the button
//   has (the template's too) and attaches its own, so a new controller replaces the previous one's: back
//   and close close the dialog.
// - Open(areaCode, mobile): the area-code label shows areaCode exactly when it is not empty, the account
//   label mobile exactly when it is not empty, and the account label is 437 × 49.5, or 357 × 49.5 beside an
//   area code. Open(mobile) is Open("", mobile). LoginAndBindTW: without an area code the account bound is
//   mobile; with one ("+886") the area-code label shows "+" and its digits and the account is the digits
//   padded with "0" to 4 followed by mobile ("0886912345678"), mobile alone under 86.
// - Log in and bind: the trimmed password; "" raises "w4001", one Utilities::ValidateLoginPassword refuses
//   "w4005", and nothing is sent; else OLImplGS::BindOrlanToCurMoible (account, password), logged masked as
//   "loginAndBind: " (debug builds only). Its answer comes only on success: every account dialog closes, the
//   management dialog opens again (now on its bound panel) and DialogRemind shows RemindPanelSuccessfulBind
//   for the account. Refusals are the account flow's toasts and the dialog stays.
// - Reset password: DialogResetPassword on its account step (account, "", ""), over this dialog.
// - Close empties the password input and hides both labels.
// The controls are held weakly and every action holds its controller weakly. Main thread only.
#include <memory>
#include <string>

#include "accountui/widgets/ButtonEmptyInput.h"
#include "engine/Object.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace KVPublic::OlSdk::Plinth::UI {

class LoginAndBindBase {
public:
    struct Controls {
        engine::ui::Text* areaCode = nullptr;
        engine::ui::Text* mobile = nullptr;
        engine::ui::InputField* ifPassword = nullptr;
        Common::ButtonEmptyInput* btnEmptyPwd = nullptr;
        engine::ui::Button* btnLoginAndBind = nullptr;
        engine::ui::Button* btnFindPassword = nullptr;
        engine::ui::Button* btnBack = nullptr;
        engine::ui::Button* btnClose = nullptr;
    };

    // The account label's sizes without and beside an area code.
    static constexpr float kWideWidth = 437, kNarrowWidth = 357, kHeight = 49.5f;

    explicit LoginAndBindBase(const Controls& controls);
    virtual ~LoginAndBindBase() = default;
    LoginAndBindBase(const LoginAndBindBase&) = delete;
    LoginAndBindBase& operator=(const LoginAndBindBase&) = delete;

    void Open(const std::string& mobile) { Open("", mobile); }
    virtual void Open(const std::string& areaCode, const std::string& mobile);
    virtual void Close();
    virtual void OnBtnLoginAndBindClick() = 0;
    virtual void OnBtnFindPasswordClick() = 0;
    // The bind's answer: every dialog closed, the management dialog again, the notice for `account`.
    static void OnBindOrlanToCurMobileResponse(const std::string& account);

    // The account the bind sends.
    const std::string& Account() const { return account; }

protected:
    engine::Ref<engine::ui::Text> areaCode, mobile;
    engine::Ref<engine::ui::InputField> ifPassword;
    engine::Ref<engine::ui::Button> btnLoginAndBind, btnFindPassword, btnBack, btnClose;
    std::string account;

private:
    std::shared_ptr<LoginAndBindBase*> m_self = std::make_shared<LoginAndBindBase*>(this);
};

class LoginAndBindTW : public LoginAndBindBase {
public:
    using LoginAndBindBase::LoginAndBindBase;
    using LoginAndBindBase::Open;
    void Open(const std::string& areaCode, const std::string& mobile) override;
    void OnBtnLoginAndBindClick() override;
    void OnBtnFindPasswordClick() override;

private:
    std::string areaCodeNumber;
};

}  // namespace KVPublic::OlSdk::Plinth::UI
