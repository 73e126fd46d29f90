#pragma once
// KVPublic::OlSdk::Plinth::UI::ChangeAccountBase and its mainland (ChangeAccountCN) and overseas
// (ChangeAccountTW) forms: the controller of one opening of DialogChangeAccount (a plain object the dialog
// owns until its next opening).
//
// Construction registers each clear-input button given with its input (none is given in this system), then,
// for back, close, confirm, reset-password and register, removes every action the button has (the template's
// too) and attaches its own, so a new controller replaces the previous one's: back and close close the
// dialog; confirm validates and asks OLImplGS::RequestSwitchAccount; reset-password opens the reset dialog
// on its account step; register opens the registration dialog on its phone step ("", "", no bind, normal
// back, not from the login dialog). The actions hold the controller weakly.
//
// Open: the reset-password button hidden in the store-review profile (shown otherwise), the account input's
// placeholder set (AccountPlaceHolderCN / AccountPlaceHolder_TW). Close empties both inputs.
//
// Confirm, mainland: the trimmed account through AccountValidatorCN, the trimmed password through
// LoginPasswordValidator (each raises its own code and stops), then the switch. Overseas: the account through
// AccountValidatorTW (with the dropdown's caption while the dropdown shows), the password likewise, then the
// switch for InputAccount::GetAccount() (the padded area code and the number). The switch's answer comes only
// on success: every account dialog closes (OLUIManager::CloseAllDialog), and the flow then switches the game.
// Reset-password overseas hands the reset step the number and its area code, or the whole account when no
// area code shows.
#include <memory>
#include <string>

#include "accountui/widgets/ButtonEmptyInput.h"
#include "accountui/widgets/InputAccount.h"
#include "engine/Object.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Selectable.h"

namespace KVPublic::OlSdk::Plinth::UI {

class ChangeAccountBase {
public:
    struct Controls {
        engine::ui::InputField* ifAccount = nullptr;
        engine::ui::InputField* ifPassword = nullptr;
        Common::ButtonEmptyInput* btnEmptyAccount = nullptr;
        Common::ButtonEmptyInput* btnEmptyPassword = nullptr;
        engine::ui::Button* btnConfirm = nullptr;
        engine::ui::Button* btnFindPassword = nullptr;
        engine::ui::Button* btnRegAccount = nullptr;
        engine::ui::Button* btnBack = nullptr;
        engine::ui::Button* btnClose = nullptr;
    };

    explicit ChangeAccountBase(const Controls& controls);
    virtual ~ChangeAccountBase() = default;
    ChangeAccountBase(const ChangeAccountBase&) = delete;
    ChangeAccountBase& operator=(const ChangeAccountBase&) = delete;

    virtual void OnBtnConfirmClick() = 0;
    virtual void OnBtnFindPasswordClick() = 0;
    virtual void Open();
    virtual void Close();
    void OnBtnRegAccountClick();

protected:
    // The trimmed texts of the inputs ("" once an input is gone).
    std::string Account() const;
    std::string Password() const;
    // The password check and the switch request for `account`.
    void Switch(const std::string& account);
    // The account input's placeholder text.
    virtual std::string PlaceholderText() const = 0;

    engine::Ref<engine::ui::InputField> ifAccount, ifPassword;
    engine::Ref<engine::ui::Button> btnConfirm, btnFindPassword, btnRegAccount, btnBack, btnClose;

private:
    std::shared_ptr<ChangeAccountBase*> m_self = std::make_shared<ChangeAccountBase*>(this);
};

class ChangeAccountCN : public ChangeAccountBase {
public:
    using ChangeAccountBase::ChangeAccountBase;
    void OnBtnConfirmClick() override;
    void OnBtnFindPasswordClick() override;

protected:
    std::string PlaceholderText() const override;
};

class ChangeAccountTW : public ChangeAccountBase {
public:
    ChangeAccountTW(const Controls& controls, engine::ui::Dropdown* ddAreaCode);
    void OnBtnConfirmClick() override;
    void OnBtnFindPasswordClick() override;

protected:
    std::string PlaceholderText() const override;

private:
    engine::Ref<engine::ui::Dropdown> m_ddAreaCode;
    Common::InputAccount m_inputAccount;
};

}  // namespace KVPublic::OlSdk::Plinth::UI
