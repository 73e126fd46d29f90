#pragma once
// KVPublic::OlSdk::Plinth::UI::ResetPasswordPanelInputAccount: the account step of the password reset.
// Open() is Open("", "", ""); Open(acct, areaCode, mobile) opens it for what the opener knows (an account, or
// an overseas number with its area code), which Args() keeps. This is the frame: it opens as every panel
// opens; its inputs and buttons come with its own flows.
#include <string>

#include "accountui/ui/DialogResetPassword.h"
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
    virtual void Open(const std::string& acct, const std::string& areaCode, const std::string& mobile) {
        PanelBase::Open();
        DialogResetPassword::mode = DialogResetPassword::Mode::InputAccount;
        m_args = {acct, areaCode, mobile};
    }
    const OpenArgs& Args() const { return m_args; }

private:
    OpenArgs m_args;
};

}  // namespace KVPublic::OlSdk::Plinth::UI
