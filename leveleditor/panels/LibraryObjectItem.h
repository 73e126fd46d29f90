#pragma once
// LevelEditor::LibraryObjectItem: what the rows of the editor's library dialogs share (a boss library entry,
// a chip object): a select button whose label shows the record's name, an edit button that opens the record
// in the dialog's settings pane and a remove button. The row marks itself while its record is being edited
// (background and select button grey, label white) and returns to the template's label colour after. Each
// kind connects the three buttons to its dialog when it is created (Connect) and they are disconnected when
// it is destroyed. Main thread only.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace engine::ui {
class Button;
class Image;
class Text;
}  // namespace engine::ui

namespace LevelEditor {

class LibraryObjectItem : public engine::Component {
public:
    // The marks of the row being edited.
    static constexpr engine::Color kGrey{0.5f, 0.5f, 0.5f, 1};
    static constexpr engine::Color kWhite{1, 1, 1, 1};

    // ---- set in the scene
    engine::Ref<engine::ui::Button> editButton, selectButton, removeButton;

    void HighLight();
    void CancelHighLight();

    void Reflect(engine::FieldVisitor& v) override;

protected:
    // Takes the label inside selectButton (and its colour) and the row's own image, and connects the buttons.
    void Connect(std::function<void()> onEdit, std::function<void()> onSelect,
                 std::function<void()> onRemove);
    void OnDestroyed() override;
    void ShowName(const std::string& name);

private:
    engine::Ref<engine::ui::Text> m_DisplayNameText;  // the label inside selectButton
    engine::Ref<engine::ui::Image> m_BgImage;
    engine::Color m_TextColor = engine::Color::White();
    uint64_t m_editListener = 0, m_selectListener = 0, m_removeListener = 0;
};

}  // namespace LevelEditor
