#include "accountui/widgets/ButtonResendEmail.h"

#include "accounts/plinth/OLImplGS.h"
#include "accounts/plinth/Utilities.h"
#include "accountui/AccountTexts.h"
#include "accountui/widgets/WidgetReply.h"
#include "accountui/widgets/WidgetTexts.h"
#include "engine/anim/Animator.h"
#include "engine/text/Text.h"

namespace KVPublic::OlSdk::Plinth::UI::Common {

void ButtonResendEmail::Reg(engine::ui::InputField* inputMail) {
    m_inputMail = engine::Ref<engine::ui::InputField>(inputMail);
    if (m_counter) OLUIManager::UnRegisterUpdateAction(m_updateToken);
    m_counter = std::make_unique<CooldownCounter>(
        GetComponent<engine::ui::Button>(), [this] { OnCooldownStart(); },
        [this](int n) { OnCooldownUpdate(n); }, [this] { OnCooldownEnd(); },
        [this](std::function<void()> start) { OnBtnSendClick(std::move(start)); }, kCooldownSeconds);
    if (engine::ui::Text* label = Label()) m_rawText = label->GetText();
    engine::Ref<ButtonResendEmail> self(this);
    m_updateToken = OLUIManager::RegisterUpdateAction([self] {
        if (ButtonResendEmail* b = self.get()) b->MyUpdate();
    });
}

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
                                   if (!self.get()) return;
                                   std::optional<WidgetReply> reply = ReadReply(*result);
                                   if (!reply) return;
                                   if (*reply->code != 0) {
                                       OLImplGS::OccurError(reply->Refusal());
                                       return;
                                   }
                                   if (start) start();
                                   Toast("邮件发送成功，请注意查收");
                               });
}

void ButtonResendEmail::OnCooldownStart() {
    if (auto* button = GetComponent<engine::ui::Button>()) {
        button->Interactable(false);
        FireTrigger(button->animationTriggers.disabledTrigger);
    }
    m_shownSeconds = -1;
    if (engine::ui::Text* label = Label()) label->SetText(AccountTexts::GetLan("已发送"));
}

void ButtonResendEmail::OnCooldownUpdate(int ticker) {
    if (ticker == m_shownSeconds) return;
    m_shownSeconds = ticker;
    if (engine::ui::Text* label = Label())
        label->SetText(std::to_string(ticker) + AccountTexts::GetLan("秒后可重试"));
}

void ButtonResendEmail::OnCooldownEnd() {
    if (auto* button = GetComponent<engine::ui::Button>()) {
        button->Interactable(true);
        FireTrigger(button->animationTriggers.normalTrigger);
    }
    m_shownSeconds = -1;
    RestoreLabel(Label(), m_rawText);
}

void ButtonResendEmail::FireTrigger(const std::string& trigger) {
    // As the button's own animation transitions do: the engine message reaches the state machine.
    if (GetComponent<engine::Animator>()) Owner().SendMessage("SetTrigger", trigger);
}

engine::ui::Text* ButtonResendEmail::Label() const {
    return Owner().GetComponentInChildren<engine::ui::Text>(true);
}

}  // namespace KVPublic::OlSdk::Plinth::UI::Common
