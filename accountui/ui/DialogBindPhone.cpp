/*
 * Gathers the template's controls at each opening and hands them to a freshly built controller,
 * which does the binding work. Init and UnInit bracket one opening, while the dialog itself
 * handles only visibility and the back and close buttons.
 */
#include "accountui/ui/DialogBindPhone.h"

#include "accountui/ui/DialogControls.h"
#include "accountui/widgets/ButtonNoGetSMS.h"
#include "accountui/widgets/ButtonRequestSMSCode.h"
#include "engine/GameObject.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Selectable.h"

namespace KVPublic::OlSdk::Plinth {

namespace {

template <class T>
T* At(const engine::GameObject& dialog, const char* path) {
    // "ButtonConfirm" is looked up as "PanelBindPhone/ButtonConfirm". A missing control throws, so
    // callers use the result without a null check.
    return UI::ControlAt<T>(dialog, std::string("PanelBindPhone/") + path);
}

}  // namespace

void DialogBindPhone::OnFirstFrame() {
    engine::Ref<DialogBindPhone> self(this);
    for (const char* name : {"ButtonBack", "ButtonClose"})
        At<engine::ui::Button>(Owner(), name)->onClick.AddListener([self] {
            if (DialogBindPhone* d = self.get()) d->Close();
        });
}

void DialogBindPhone::Open(bool isOversea, const std::string& account) {
    UI::DialogBase::Open();
    auto* dropdown = At<engine::ui::Dropdown>(Owner(), "ImageInputBg/DropdownAreaCode");
    auto* noSms = At<UI::Common::ButtonNoGetSMS>(Owner(), "ButtonNoSMS");
    // Each variant is given only one of these two controls, so both are hidden here before either
    // controller is built.
    dropdown->Owner().SetActive(false);
    noSms->Owner().SetActive(false);
    UI::BindPhoneBase::Controls c;
    c.ifMobile = At<engine::ui::InputField>(Owner(), "ImageInputBg/InputFieldAccount");
    c.smsCodeInputField = At<engine::ui::InputField>(Owner(), "InputFieldVerificationCode");
    c.requestSMSCodeButton = At<UI::Common::ButtonRequestSMSCode>(Owner(), "ButtonGetCode");
    c.confirmButton = At<engine::ui::Button>(Owner(), "ButtonConfirm");
    if (isOversea)
        m_bindPhoneBase = std::make_unique<BindPhoneTW>(account, c, dropdown);
    else
        m_bindPhoneBase = std::make_unique<UI::BindPhoneCN>(account, c, noSms);
    // Runs once the member is set, so Controller() already returns the new controller during Init.
    m_bindPhoneBase->Init();
}

void DialogBindPhone::Close() {
    UI::DialogBase::Close();
    // The controller is kept after closing, so Controller() stays non-null; a Close before the
    // first Open skips this.
    if (m_bindPhoneBase) m_bindPhoneBase->UnInit();
}

}  // namespace KVPublic::OlSdk::Plinth
