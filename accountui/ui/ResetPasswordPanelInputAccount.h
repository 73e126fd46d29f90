#pragma once
// KVPublic::OlSdk::Plinth::UI::ResetPasswordPanelInputAccount: the account step of the password reset.
// Open() is Open("", "", ""); Open(acct, areaCode, mobile) opens it for what the opener knows (an account, or
// an overseas number with its area code), which Args() keeps: DialogResetPassword::mode = InputAccount, and a
// new controller for the build (InputAccountTW overseas, over the input "ImageInputBg/InputFieldAccount" and
// the dropdown "ImageInputBg/DropdownAreaCode"; InputAccountCN otherwise, the dropdown hidden;
// InputAccountBase.h) with acct as its default account, the button "ButtonNext" and the captcha
// "PanelVerificationCode", opened with (areaCode, mobile). The previous controller goes, with its action.
// Close hides the step, closes the captcha and empties the input. Main thread only.
#include <memory>
#include <string>

#include "accountui/ui/DialogResetPassword.h"
#include "accountui/ui/InputAccountBase.h"
#include "accountui/ui/PanelBase.h"

namespace KVPublic::OlSdk::Plinth::UI {

class ResetPasswordPanelInputAccount : public PanelBase {
public:
    // The arguments of the last Open.
    struct OpenArgs {
        std::string acct, areaCode, mobile;
        bool operator==(const OpenArgs&) const = default;
    };

    void Open() override { Open("", "", ""); }
    virtual void Open(const std::string& acct, const std::string& areaCode, const std::string& mobile);
    void Close() override;
    const OpenArgs& Args() const { return m_args; }
    // The controller of the last Open; none before it.
    InputAccountBase* Controller() const { return inputAccountBase.get(); }

private:
    OpenArgs m_args;
    std::unique_ptr<InputAccountBase> inputAccountBase;
};

}  // namespace KVPublic::OlSdk::Plinth::UI
