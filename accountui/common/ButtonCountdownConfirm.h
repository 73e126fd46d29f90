#pragma once
// KVPublic::OlSdk::Plinth::UI::Common::ButtonCountdownConfirm: a confirm button that can wait out a
// countdown. Reg(action, seconds) keeps the label's text (the first label below the button), replaces every
// click action of the button (on the same object) with `action`, and starts a new Ticker: at its start the
// button turns grey and inert (UiUtils::DisableButton); while it runs the label reads "<text>(<seconds left,
// rounded up>)", written only when that number changes; at its end the button turns red and clickable
// (UiUtils::EnableButton) with the label's text alone. The ticker steps in the component's own frame, on
// scaled time, while its object is active.
#include <functional>
#include <memory>
#include <string>

#include "accountui/common/Ticker.h"
#include "engine/Component.h"

namespace engine::ui {
class Button;
class Text;
}  // namespace engine::ui

namespace KVPublic::OlSdk::Plinth::UI::Common {

class ButtonCountdownConfirm : public engine::Component {
public:
    void Reg(std::function<void()> action, float countdownTime);

    void OnCooldownStart();
    void OnCooldownUpdate(int ticker);
    void OnCooldownEnd();

    std::unique_ptr<Ticker> ticker;
    std::string buttonContent;

protected:
    void OnFrame() override;

private:
    engine::ui::Button* ButtonOf() const;
    engine::ui::Text* Label() const;

    int m_shown = -1;  // the number the label shows, -1 for none
};

}  // namespace KVPublic::OlSdk::Plinth::UI::Common
