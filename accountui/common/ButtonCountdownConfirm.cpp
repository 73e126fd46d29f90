/*
 * Runs a confirm button through a timed lock. Reg hands three callbacks to a Ticker, OnFrame feeds
 * it the frame's time, and the callbacks restyle the button and rewrite the label. `buttonContent`
 * holds the plain text from which both the countdown label and the final label are built.
 */
#include "accountui/common/ButtonCountdownConfirm.h"

#include "accountui/UiUtils.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace KVPublic::OlSdk::Plinth::UI::Common {

engine::ui::Button* ButtonCountdownConfirm::ButtonOf() const {
    return GetComponent<engine::ui::Button>();
}

engine::ui::Text* ButtonCountdownConfirm::Label() const {
    return Owner().GetComponentInChildren<engine::ui::Text>(true);
}

void ButtonCountdownConfirm::Reg(std::function<void()> action, float countdownTime) {
    engine::ui::Text* label = Label();
    buttonContent = label ? label->GetText() : std::string();
    if (engine::ui::Button* button = ButtonOf()) {
        button->onClick.RemoveAllListeners();
        button->onClick.AddListener(std::move(action));
    }
    m_shown = -1;
    // The callbacks capture `this`; the component owns the ticker, so they are destroyed along
    // with it.
    ticker = std::make_unique<Ticker>(
        countdownTime, [this] { OnCooldownStart(); }, [this](int left) { OnCooldownUpdate(left); },
        [this] { OnCooldownEnd(); });
    ticker->Start();
}

void ButtonCountdownConfirm::OnCooldownStart() {
    UiUtils::DisableButton(ButtonOf());
}

void ButtonCountdownConfirm::OnCooldownUpdate(int left) {
    // With 3 seconds set, steps to 2.9 and 2.8 both round up to 3, so "OK(3)" is written once.
    if (left == m_shown) return;
    m_shown = left;
    if (engine::ui::Text* label = Label()) label->SetText(buttonContent + "(" + std::to_string(left) + ")");
}

void ButtonCountdownConfirm::OnCooldownEnd() {
    UiUtils::EnableButton(ButtonOf());
    m_shown = -1;
    if (engine::ui::Text* label = Label()) label->SetText(buttonContent);
}

void ButtonCountdownConfirm::OnFrame() {
    if (ticker) ticker->Step(engine::GetTime().deltaTime);
}

}  // namespace KVPublic::OlSdk::Plinth::UI::Common
