/*
 * Prepares the dialog that sends an activation mail again. Each opening refills the address input,
 * and the first one also wires the buttons. Sending is left to the send button's own component,
 * which is handed the input during that setup.
 */
#include "accountui/ui/DialogResendMail.h"

#include "accounts/plinth/Utilities.h"
#include "accountui/ui/DialogControls.h"
#include "accountui/widgets/ButtonResendEmail.h"
#include "engine/Errors.h"
#include "engine/GameObject.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Selectable.h"

namespace KVPublic::OlSdk::Plinth::UI {

namespace {
constexpr const char* kPanel = "Panel_ResendMail/";
}

engine::ui::InputField* DialogResendMail::MailInput() const {
    return ControlAt<engine::ui::InputField>(Owner(), std::string(kPanel) + "InputFieldMail");
}

void DialogResendMail::Open(const std::string& acct) {
    DialogBase::Open();
    // The flag keeps a reopening from adding a second pair of close listeners.
    if (!m_setUp) SetUp();
    // Another kind of account, such as a phone number, empties the field, so the text of an
    // earlier opening does not stay.
    MailInput()->Text(Utilities::FindAccountType(acct) == OrlanAccountType::EMail ? acct : std::string());
}

void DialogResendMail::SetUp() {
    m_setUp = true;
    ControlAt<Common::ButtonResendEmail>(Owner(), std::string(kPanel) + "ButtonSend")->Reg(MailInput());
    engine::Ref<DialogResendMail> self(this);
    for (const char* name : {"ButtonBack", "ButtonClose"}) {
        ControlAt<engine::ui::Button>(Owner(), std::string(kPanel) + name)->onClick.AddListener([self] {
            if (DialogResendMail* d = self.get()) d->Close();
        });
    }
}

}  // namespace KVPublic::OlSdk::Plinth::UI
