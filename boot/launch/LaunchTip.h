#pragma once
// LaunchTip: the launch screen's modal dialog, a text and up to four buttons (close, left, centre, right).
// Widgets below the dialog object: the text "Tips/TipText", the buttons "Buttons/ButtonClose",
// "Buttons/ButtonLeft", "Buttons/ButtonCenter" and "Buttons/ButtonRight"; each found on first use and cached.
//
// Open() returns the one dialog, shown: the object at "Root/Canvas/Tip" when there is one (a dialog that
// Close hid is shown again rather than cloned anew), else a clone under "Root/Canvas" of the built-in
// template "Launch/Prefab/Tip" while the resource manager has no bundle manifest, or of the template "Tip" of
// the bundle "UI_Launch_Prefab" once it has one. Without "Root/Canvas" it writes "Unable to find tip canvas"
// through VAvivozozo::Log.Error and returns null. A dialog found open keeps its text, buttons and actions
// until Close. On the dialog's first frame its four buttons are wired to the click operations.
//
// A shown dialog reports itself (BootStatus::DialogShown) at the drawing point of the frame in
// which it was opened or changed, so the line has the text and buttons its opener gave it in that frame; the
// same content is not reported twice in a row. Main thread only.
#include <functional>
#include <string>
#include <string_view>

#include "boot/BootStatus.h"
#include "engine/Component.h"
#include "engine/Object.h"

namespace engine {
class GameObject;
}
namespace engine::ui {
class Button;
class Text;
}  // namespace engine::ui

class LaunchTip : public engine::Component {
public:
    using Action = std::function<void()>;

    static constexpr const char* kCanvasPath = "Root/Canvas";
    static constexpr const char* kDialogPath = "Root/Canvas/Tip";
    static constexpr const char* kDialogName = "Tip";
    static constexpr const char* kBuiltInTemplate = "Launch/Prefab/Tip";
    static constexpr const char* kBundle = "UI_Launch_Prefab";
    static constexpr const char* kBundleTemplate = "Tip";
    static constexpr const char* kTextPath = "Tips/TipText";
    static constexpr const char* kClosePath = "Buttons/ButtonClose";
    static constexpr const char* kLeftPath = "Buttons/ButtonLeft";
    static constexpr const char* kCenterPath = "Buttons/ButtonCenter";
    static constexpr const char* kRightPath = "Buttons/ButtonRight";

    static LaunchTip* Open();
    // A dialog laid out as the launch dialogs are (the text "Tips/TipText", the buttons below "Buttons") as
    // BootStatus reports it: the object's name as the title, the text, and the caption of each shown button
    // in the template's order ("X" for the close button).
    static BootStatus::Dialog ReadDialog(const engine::GameObject& dialog);

    void SetText(std::string_view tip);
    // Shows the button, sets the first text widget below it (when there is one) to `name` and keeps the
    // action.
    void SetBtnLeft(std::string_view name, Action onClick);
    void SetBtnCenter(std::string_view name, Action onClick);
    void SetBtnRight(std::string_view name, Action onClick);
    // The close button's action (the close button is always shown).
    void SetClose(Action onClick);
    // SetDefault, then hides the dialog object.
    void Close();
    // Hides the left, centre and right buttons and forgets all four actions.
    void SetDefault();
    // Destroys this component (not its object).
    void DestroySelf();

    void OnCloseClick();
    void OnBtnLeftClick();
    void OnBtnCenterClick();
    void OnBtnRightClick();

    // The cached widgets (null when missing).
    engine::ui::Text* TextWidget();
    engine::ui::Button* CloseButton();
    engine::ui::Button* LeftButton();
    engine::ui::Button* CenterButton();
    engine::ui::Button* RightButton();

protected:
    void OnFirstFrame() override;

private:
    // The report of this dialog at the next drawing point (one pending at a time).
    void AnnounceAtDraw();
    void SetButton(engine::ui::Button* button, std::string_view name, Action onClick, Action& slot);
    static void Run(const Action& action);

    engine::Ref<engine::ui::Text> _text;
    engine::Ref<engine::ui::Button> _btn_close;
    engine::Ref<engine::ui::Button> _btn_Left;
    engine::Ref<engine::ui::Button> _btn_center;
    engine::Ref<engine::ui::Button> _btn_right;
    Action _onCloseClick;
    Action _onLeftBtnClick;
    Action _onCenterBtnClick;
    Action _onRightBtnClick;
    bool _announcePending = false;
    std::string _announced;  // the last content reported, as described
};
