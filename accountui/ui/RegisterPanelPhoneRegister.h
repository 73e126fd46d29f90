#pragma once
// KVPublic::OlSdk::Plinth::UI::RegisterPanelPhoneRegister: step 1 of registration by phone (a phone number
// and its SMS code). Open() shows it as it was; the forms with arguments open it for a number (with an area
// code overseas) and the opener's three flags, which Args() keeps. This is the frame: it opens as every panel
// opens; its inputs and buttons come with its own flows.
#include <string>

#include "accountui/ui/DialogRegist.h"
#include "accountui/ui/PanelBase.h"

namespace KVPublic::OlSdk::Plinth::UI {

class RegisterPanelPhoneRegister : public PanelBase {
public:
    // The arguments of the last Open with arguments.
    struct OpenArgs {
        std::string areaCode, mobile;
        bool regAndBind = false, normalBack = true, isOpenedByDialogLogin = false;
        bool operator==(const OpenArgs&) const = default;
    };

    void Open() override {
        PanelBase::Open();
        DialogRegist::mode = DialogRegist::Mode::Level1;
    }
    virtual void Open(const std::string& mobile, bool regAndBind, bool normalBack,
                      bool isOpenedByDialogLogin) {
        Open("", mobile, regAndBind, normalBack, isOpenedByDialogLogin);
    }
    virtual void Open(const std::string& areaCode, const std::string& mobile, bool regAndBind,
                      bool normalBack, bool isOpenedByDialogLogin) {
        Open();
        m_args = {areaCode, mobile, regAndBind, normalBack, isOpenedByDialogLogin};
    }
    const OpenArgs& Args() const { return m_args; }

private:
    OpenArgs m_args;
};

}  // namespace KVPublic::OlSdk::Plinth::UI
