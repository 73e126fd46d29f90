/*
 * Joins a get-code button, a request strategy and a cooldown counter. Either Reg picks the
 * mainland or overseas strategy, then FirstReg builds the counter and hooks it to the UI update. A
 * click goes to the counter, which passes it to the strategy along with a start callback; the
 * update then steps the counter, whose callbacks change the button and label.
 */
#include "accountui/widgets/ButtonRequestSMSCode.h"

#include "accountui/UiUtils.h"
#include "accountui/widgets/WidgetTexts.h"

namespace KVPublic::OlSdk::Plinth::UI::Common {

void ButtonRequestSMSCode::Reg(engine::ui::InputField* mobile, std::string defalutMobile,
                               ResponseHandler responseHandler, std::function<void()> onCooldownEndedAction,
                               UseScene useScene) {
    m_onCooldownEndedAction = std::move(onCooldownEndedAction);
    m_strategy = std::make_unique<RequestSmsCodeCN>(this, mobile, std::move(defalutMobile),
                                                    std::move(responseHandler), useScene);
    FirstReg();
}

void ButtonRequestSMSCode::Reg(engine::ui::Dropdown* ddAreaCode, engine::ui::InputField* ifMobile,
                               std::string defalultMobileWithoutAreaCode, ResponseHandler responseHandler,
                               std::function<void()> onCooldownEndedAction, UseScene useScene) {
    m_onCooldownEndedAction = std::move(onCooldownEndedAction);
    m_strategy = std::make_unique<RequestSmsCodeTW>(this, ddAreaCode, ifMobile,
                                                    std::move(defalultMobileWithoutAreaCode),
                                                    std::move(responseHandler), useScene);
    FirstReg();
}

void ButtonRequestSMSCode::FirstReg() {
    // A later Reg swaps only the strategy and the end action. The counter and its running cooldown
    // survive, and since its closures read the members when called, they use the new ones.
    if (m_counter) return;
    m_counter = std::make_unique<CooldownCounter>(
        Button(), [this] { OnCooldownStart(); }, [this](int n) { OnCooldownUpdate(n); },
        [this] { OnCooldownEnd(); },
        [this](std::function<void()> start) {
            if (m_strategy) m_strategy->OnBtnRequestSmsCodeClick(std::move(start));
        },
        kCooldownSeconds);
    // Take comes before any cooldown callback can write to the label.
    m_label.Take(Label());
    engine::Ref<ButtonRequestSMSCode> self(this);
    m_updateToken = OLUIManager::RegisterUpdateAction([self] {
        if (ButtonRequestSMSCode* b = self.get()) b->MyUpdate();
    });
}

void ButtonRequestSMSCode::Open() {
    OLDialogBehavior::Open();
    // Reopening during a cooldown must not make the button usable early, so its state follows the
    // ticker.
    if (GetTicker() > 0)
        UiUtils::DisableSmsButton(Button());
    else
        UiUtils::EnableSmsButton(Button());
}

void ButtonRequestSMSCode::OnClick() {
    if (m_counter) m_counter->StartCooldown();
}

void ButtonRequestSMSCode::MyUpdate() {
    if (m_counter) m_counter->Step();
}

void ButtonRequestSMSCode::OnDestroyed() {
    // The counter doubles as the sign that FirstReg ran; without it no update action was
    // registered and the token means nothing.
    if (m_counter) OLUIManager::UnRegisterUpdateAction(m_updateToken);
    OLDialogBehavior::OnDestroyed();
}

void ButtonRequestSMSCode::OnCooldownStart() {
    UiUtils::DisableSmsButton(Button());
    m_label.Start(Label());
}

void ButtonRequestSMSCode::OnCooldownUpdate(int ticker) {
    m_label.Update(Label(), ticker);
}

void ButtonRequestSMSCode::OnCooldownEnd() {
    UiUtils::EnableSmsButton(Button());
    m_label.End(Label());
    // Set before the end action runs, so an action that opens ButtonNoGetSMS already finds the
    // cooldown ended.
    m_cooldownEnded = true;
    if (m_onCooldownEndedAction) m_onCooldownEndedAction();
}

engine::ui::Text* ButtonRequestSMSCode::Label() const {
    return Owner().GetComponentInChildren<engine::ui::Text>(true);
}

}  // namespace KVPublic::OlSdk::Plinth::UI::Common
