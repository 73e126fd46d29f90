/*
 * Turns a click into a resend request and the service's answer into a cooldown. The counter's
 * click action enters OnBtnSendClick with a start action, which travels on into the reply handler;
 * calling it there brings control back through OnCooldownStart. From then on the per-frame action
 * reaches MyUpdate, whose step leads to the update and end hooks. Reg has to come first, since
 * OnClick and MyUpdate do nothing without a counter.
 */
#include "accountui/widgets/ButtonResendEmail.h"

#include "accounts/plinth/OLImplGS.h"
#include "accounts/plinth/Utilities.h"
#include "accountui/widgets/WidgetReply.h"
#include "accountui/widgets/WidgetTexts.h"
#include "engine/anim/Animator.h"
#include "engine/text/Text.h"

namespace KVPublic::OlSdk::Plinth::UI::Common {

void ButtonResendEmail::Reg(engine::ui::InputField* inputMail) {
    m_inputMail = engine::Ref<engine::ui::InputField>(inputMail);
    // A counter exists exactly when an earlier Reg stored a token. If the old entry stayed, both
    // would call MyUpdate and the new counter would lose two frame times per frame.
    if (m_counter) OLUIManager::UnRegisterUpdateAction(m_updateToken);
    // The new counter starts ready, so a repeated Reg drops a cooldown that is still running.
    m_counter = std::make_unique<CooldownCounter>(
        GetComponent<engine::ui::Button>(), [this] { OnCooldownStart(); },
        [this](int n) { OnCooldownUpdate(n); }, [this] { OnCooldownEnd(); },
        [this](std::function<void()> start) { OnBtnSendClick(std::move(start)); }, kCooldownSeconds);
    m_label.Take(Label());
    engine::Ref<ButtonResendEmail> self(this);
    m_updateToken = OLUIManager::RegisterUpdateAction([self] {
        if (ButtonResendEmail* b = self.get()) b->MyUpdate();
    });
}

// Starts the cooldown without checking the mail or asking the service; while one is running the
// counter ignores the call.
void ButtonResendEmail::OnClick() {
    if (m_counter) m_counter->StartCooldown();
}

void ButtonResendEmail::MyUpdate() {
    if (m_counter) m_counter->Step();
}

void ButtonResendEmail::OnDestroyed() {
    if (m_counter) OLUIManager::UnRegisterUpdateAction(m_updateToken);
    OLDialogBehavior::OnDestroyed();
}

void ButtonResendEmail::OnBtnSendClick(std::function<void()> start) {
    engine::ui::InputField* field = m_inputMail.get();
    const std::string mail = field ? std::string(engine::text::Trim(field->Text())) : std::string();
    // Tested before the account type so that an empty field gets its own message. Both early
    // returns leave `start` uncalled, and the button can be pressed again at once.
    if (mail.empty()) {
        Toast("请输入邮箱");
        return;
    }
    if (Utilities::FindAccountType(mail) != OrlanAccountType::EMail) {
        Toast("请输入正确帐号");
        return;
    }
    engine::Ref<ButtonResendEmail> self(this);
    OLImplGS::ResendActiveMail(mail,
                               [self, start = std::move(start)](const std::shared_ptr<IOLResult>& result) {
                                   // The reply may come after the button is gone; then neither the
                                   // cooldown nor the success toast follows.
                                   if (!self.get()) return;
                                   std::optional<WidgetReply> reply = AcceptedReply(*result);
                                   // A refused request ends here with the counter still ready, so
                                   // the user need not wait before retrying.
                                   if (!reply) return;
                                   if (start) start();
                                   Toast("邮件发送成功，请注意查收");
                               });
}

void ButtonResendEmail::OnCooldownStart() {
    if (auto* button = GetComponent<engine::ui::Button>()) {
        button->Interactable(false);
        FireTrigger(button->animationTriggers.disabledTrigger);
    }
    m_label.Start(Label());
}

void ButtonResendEmail::OnCooldownUpdate(int ticker) {
    m_label.Update(Label(), ticker);
}

void ButtonResendEmail::OnCooldownEnd() {
    if (auto* button = GetComponent<engine::ui::Button>()) {
        button->Interactable(true);
        FireTrigger(button->animationTriggers.normalTrigger);
    }
    m_label.End(Label());
}

void ButtonResendEmail::FireTrigger(const std::string& trigger) {
    // As the button's own animation transitions do: the engine message reaches the state machine.
    if (GetComponent<engine::Animator>()) Owner().SendMessage("SetTrigger", trigger);
}

engine::ui::Text* ButtonResendEmail::Label() const {
    return Owner().GetComponentInChildren<engine::ui::Text>(true);
}

}  // namespace KVPublic::OlSdk::Plinth::UI::Common
