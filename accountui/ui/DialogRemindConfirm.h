#pragma once
// KVPublic::OlSdk::Plinth::UI::DialogRemindConfirm: the confirm/cancel question. Open(confirm, cancel,
// countdown, confirmText, cancelText) opens it, labels its buttons "PanelRemind/ButtonConfirm" and
// "PanelRemind/ButtonCancel", sets the confirm button up with its countdown (ButtonCountdownConfirm::Reg: 5
// seconds when `RemindConfirmPanelChangeAccount1` is true, else 0) and `confirm` as its one action, adds
// `cancel` to the cancel button's actions (a second Open without a Close adds a second), shows both buttons
// and returns the dialog. The dialog never closes itself: the callers' actions do. Close also removes every
// action of the cancel button.
#include <functional>
#include <string>

#include "accountui/ui/DialogBase.h"

namespace engine::ui {
class Button;
}

namespace KVPublic::OlSdk::Plinth::UI {

class DialogRemindConfirm : public DialogBase {
public:
    static constexpr float kCountdownSeconds = 5;

    using DialogBase::Open;
    DialogRemindConfirm* Open(std::function<void()> confirmAction, std::function<void()> cancleAction,
                              bool RemindConfirmPanelChangeAccount1, const std::string& confirmText,
                              const std::string& cancleText);
    void Close() override;

    // Sets the first label below the button.
    static void SetButtonContent(engine::ui::Button* button, const std::string& text);

private:
    engine::ui::Button* ButtonAt(const char* path) const;
};

}  // namespace KVPublic::OlSdk::Plinth::UI
