/*
 * Asks again for the password of a known account and logs in once it is accepted. Open stores and
 * shows the account, OnNext checks the typed password locally and sends it, and the response
 * handler closes the dialog and starts the login. The other buttons either close the dialog or
 * open one for resetting, registering or changing the account.
 */
#include "accountui/ui/DialogVerfication.h"

#include "accounts/olsdk/OLDelegate.h"
#include "accounts/plinth/OLImplGS.h"
#include "accounts/plinth/PasswordValidator.h"
#include "accountui/ui/DialogChangeAccount.h"
#include "accountui/ui/DialogRegist.h"
#include "accountui/ui/DialogResetPassword.h"
#include "accountui/ui/OLUIManager.h"
#include "accountui/ui/RegisterPanelPhoneRegister.h"
#include "engine/Errors.h"
#include "engine/GameObject.h"
#include "engine/text/Text.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace KVPublic::OlSdk::Plinth::UI {

namespace {
constexpr const char* kPanel = "PanelVerification/";
}

// Throws rather than returning null, so Open and OnNext can use the result directly.
engine::ui::InputField* DialogVerfication::PasswordInput() const {
    engine::GameObject* o = Owner().Find(std::string(kPanel) + "InputFieldPassword");
    auto* input = o ? o->GetComponent<engine::ui::InputField>() : nullptr;
    if (!input) throw engine::NotFound("The re-check dialog has no password input");
    return input;
}

// Takes the name below the panel: "ButtonNext" is looked up as "PanelVerification/ButtonNext". A
// button that is not found throws, which stops the wiring in OnFirstFrame at that point.
engine::ui::Button* DialogVerfication::ButtonAt(const char* name) const {
    engine::GameObject* o = Owner().Find(std::string(kPanel) + name);
    auto* button = o ? o->GetComponent<engine::ui::Button>() : nullptr;
    if (!button) throw engine::NotFound(std::string("The re-check dialog has no button ") + name);
    return button;
}

void DialogVerfication::Open(const std::string& account) {
    DialogBase::Open();
    // Close empties the field too, but a second Open can come without a Close in between.
    PasswordInput()->Text("");
    // This shortened form, not the caller's string, is what the re-check and the login receive
    // later.
    m_account = OLImplGS::WithoutMakerMailSuffix(account);
    engine::GameObject* o = Owner().Find(std::string(kPanel) + "TextAccount");
    auto* label = o ? o->GetComponent<engine::ui::Text>() : nullptr;
    if (!label) throw engine::NotFound("The re-check dialog has no account label");
    label->SetText(m_account);
}

void DialogVerfication::Close() {
    DialogBase::Close();
    // Closing never fails (close-all closes every dialog in a row): a missing input has nothing to empty.
    engine::GameObject* o = Owner().Find(std::string(kPanel) + "InputFieldPassword");
    if (auto* input = o ? o->GetComponent<engine::ui::InputField>() : nullptr) input->Text("");
}

void DialogVerfication::OnFirstFrame() {
    engine::Ref<DialogVerfication> self(this);
    ButtonAt("ButtonClose")->onClick.AddListener([self] {
        DialogVerfication* d = self.get();
        if (!d) return;
        // Closing comes before the game's callback, so a callback that opens this dialog again is
        // not undone by the Close.
        d->Close();
        if (OLDelegate::OnCloseDialogVerification) OLDelegate::OnCloseDialogVerification();
    });
    // This listener and the next two go through OLUIManager and use nothing of this dialog, so
    // they hold no reference to it.
    ButtonAt("ButtonResetPassword")->onClick.AddListener([] {
        OLUIManager::OpenDialog<DialogResetPassword>();
    });
    ButtonAt("ButtonRegister")->onClick.AddListener([] {
        OLUIManager::OpenDialog<DialogRegist>()->GetPanel<RegisterPanelPhoneRegister>()->Open("", "", false,
                                                                                              true, false);
    });
    ButtonAt("ButtonChangeAccount")->onClick.AddListener([] {
        OLUIManager::OpenDialog<DialogChangeAccount>();
    });
    ButtonAt("ButtonNext")->onClick.AddListener([self] {
        if (DialogVerfication* d = self.get()) d->OnNext();
    });
}

void DialogVerfication::OnNext() {
    // A separate copy, so typing on while the request runs does not change the password used for
    // the login.
    const std::string password(engine::text::Trim(PasswordInput()->Text()));
    // A refused password ends here: nothing is sent and the dialog stays open.
    if (!PasswordValidatorBuilder::Build<LoginPasswordValidator>()->Validate(password)) return;
    engine::Ref<DialogVerfication> self(this);
    // The result goes unread because the flow calls back just for an accepted password; being
    // called is the answer.
    OLImplGS::RecheckOrlanPassword(m_account, password, [self, password](const std::shared_ptr<IOLResult>&) {
        if (DialogVerfication* d = self.get()) d->OnRecheckOrlanPasswordResponse(password);
    });
}

void DialogVerfication::OnRecheckOrlanPasswordResponse(const std::string& password) {
    // Held locally because a new Open, set off by anything that runs from here on, would replace
    // m_account.
    const std::string account = m_account;
    // Close empties the input, which is why the password arrives as a parameter instead of being
    // read from the field here.
    Close();
    OLImplGS::LogInWithOrlan(account, password);
}

}  // namespace KVPublic::OlSdk::Plinth::UI
