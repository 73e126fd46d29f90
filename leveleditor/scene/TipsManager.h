#pragma once
// LevelEditor::TipsManager: the editor's message overlay. While it shows a message the editor is busy and
// ignores board input; the close button (shown only when asked) hides it again. The overlay registers itself
// as `instance` when it is created, hides itself and wires the close button. Main thread only.
#include <string>

#include "engine/Component.h"
#include "engine/Object.h"

namespace engine::ui {
class Button;
class Text;
}  // namespace engine::ui

namespace LevelEditor {

class TipsManager : public engine::Component {
public:
    static engine::Ref<TipsManager> instance;

    engine::Ref<engine::ui::Text> tipsText;
    engine::Ref<engine::ui::Button> closeBtn;

    // Marks the editor busy, shows the text (the close button only when asked) and the overlay above its
    // siblings.
    void ShowTips(const std::string& text, bool showCloseBtn);
    // Hides the overlay and clears the busy mark.
    void HideTips();

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void OnCreate() override;
};

}  // namespace LevelEditor
