#pragma once
// A text input: the text, what its label shows (masked for passwords), a placeholder shown while empty, a
// character limit, and two events: value-changed on every change of the text (typed or set) and end-edit
// whenever an editing session ends, changed or not.
#include <string>
#include <string_view>

#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace engine::ui {

class InputField : public Selectable,
                   public IPointerClickHandler,
                   public ISubmitHandler,
                   public IUpdateSelectedHandler {
public:
    enum class ContentType { Standard, Password };
    enum class LineType { SingleLine, MultiLineSubmit, MultiLineNewline };

    // The label that shows the text, and the graphic shown while the text is empty.
    Ref<ui::Text> textComponent;
    Ref<Graphic> placeholder;
    ContentType contentType = ContentType::Standard;
    LineType lineType = LineType::SingleLine;
    // Most characters (code points) the text may hold; 0 for no limit.
    int characterLimit = 0;
    std::string asteriskChar = "*";
    bool readOnly = false;

    UiEvent<const std::string&> onValueChanged;
    UiEvent<const std::string&> onEndEdit;

    const std::string& Text() const { return m_text; }
    // Cut to the character limit (and to one line for a single-line field); notifies when the text changes.
    void Text(std::string text) { SetText(std::move(text), true); }
    void SetTextWithoutNotify(std::string text) { SetText(std::move(text), false); }
    // The label's text: the text, or one asterisk per character for a password.
    std::string ShownText() const;
    // The placeholder when it is a text label.
    ui::Text* PlaceholderText() const;

    bool IsFocused() const { return m_focused; }
    // Starts an editing session (refused when inactive or not interactable); the whole text is selected, so
    // the first typed character replaces it.
    void ActivateInputField();
    // Ends the session: end-edit with the text.
    void DeactivateInputField();
    // Clears the selection so that typing appends (the caret goes to the end).
    void MoveTextEnd() { m_selectAll = false; }
    // Keys typed during a session, in order: characters are added (within the limit), "\b" removes the last
    // one (or the selection), a line break ends a single-line session. Each change notifies once.
    void ProcessTyped(std::string_view typed);
    // Refreshes the label and the placeholder now.
    void ForceLabelUpdate();

    void OnPointerDown(PointerEventData& e) override;
    void OnPointerClick(PointerEventData&) override {}
    void OnSelect(BaseEventData& e) override;
    void OnDeselect(BaseEventData& e) override;
    void OnSubmit(BaseEventData& e) override;
    // The frame's typed text (engine::input) while focused.
    void OnUpdateSelected(BaseEventData& e) override;

    void Reflect(FieldVisitor& v) override;

protected:
    void OnEnabled() override;
    void OnDisabled() override;

private:
    void SetText(std::string text, bool notify);
    std::string Limited(std::string text) const;
    std::string m_text;
    bool m_focused = false;
    bool m_selectAll = false;
};

}  // namespace engine::ui
