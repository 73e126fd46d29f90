/*
 * Edits text through UI events and keeps a label and placeholder in step with it. Selecting the
 * object or pressing on it starts a session, in which OnUpdateSelected gathers the frame's keys
 * and ProcessTyped applies them one character at a time. Typed and assigned text both go through
 * SetText, which limits and stores it and refreshes the label before it notifies. Event handlers
 * can call back into the field, so flags and text are settled before an event is raised.
 */
#include "engine/ui/InputField.h"

#include "engine/Fields.h"
#include "engine/input/Input.h"

namespace engine::ui {

namespace {

// Byte length of the UTF-8 sequence that starts with `lead` (1 for a stray byte).
size_t SequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead >> 5) == 6) return 2;
    if ((lead >> 4) == 14) return 3;
    if ((lead >> 3) == 30) return 4;
    return 1;
}

// Splits UTF-8 text into its characters (a damaged sequence counts byte by byte).
std::vector<std::string_view> Characters(std::string_view s) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < s.size()) {
        size_t n = SequenceLength(static_cast<unsigned char>(s[i]));
        // A sequence cut off by the end of the text, or with a following byte that does not start
        // with the bits 10, yields only its first byte. The views point into `s`, so they must not
        // be used once it changes.
        if (i + n > s.size()) n = 1;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) n = 1;
        out.push_back(s.substr(i, n));
        i += n;
    }
    return out;
}

}  // namespace

std::string InputField::Limited(std::string text) const {
    // Line breaks go first so that they do not use up the limit.
    if (lineType == LineType::SingleLine) std::erase_if(text, [](char c) { return c == '\n' || c == '\r'; });
    if (characterLimit > 0) {
        std::vector<std::string_view> chars = Characters(text);
        if (chars.size() > static_cast<size_t>(characterLimit)) {
            // The limit counts characters but resize takes bytes: a limit of 2 on "héllo" keeps 1
            // + 2 = 3 bytes.
            size_t bytes = 0;
            for (size_t i = 0; i < static_cast<size_t>(characterLimit); ++i)
                bytes += chars[i].size();
            text.resize(bytes);
        }
    }
    return text;
}

void InputField::SetText(std::string text, bool notify) {
    text = Limited(std::move(text));
    // Compared after limiting, so input that is cut back to the present text raises no event.
    if (text == m_text) return;
    m_text = std::move(text);
    ForceLabelUpdate();
    if (notify) onValueChanged.Invoke(m_text);
}

std::string InputField::ShownText() const {
    if (contentType != ContentType::Password) return m_text;
    std::string out;
    for (size_t n = Characters(m_text).size(); n > 0; --n)
        out += asteriskChar;
    return out;
}

ui::Text* InputField::PlaceholderText() const {
    return dynamic_cast<ui::Text*>(placeholder.get());
}

void InputField::ForceLabelUpdate() {
    if (textComponent) textComponent->SetText(ShownText());
    if (placeholder) placeholder->Enabled(m_text.empty());
}

void InputField::ActivateInputField() {
    if (m_focused || !IsActive() || !IsInteractable()) return;
    // Set before the object is selected, so that a call coming back through OnSelect stops at the
    // check above.
    m_focused = true;
    m_selectAll = !m_text.empty();
    if (EventSystem* es = EventSystem::Current();
        es && es->CurrentSelectedGameObject() != &Owner() && !es->AlreadySelecting())
        es->SetSelectedGameObject(&Owner());
}

void InputField::DeactivateInputField() {
    if (!m_focused) return;
    // Cleared before the event, so a handler that calls this again does not raise end-edit twice.
    m_focused = false;
    m_selectAll = false;
    onEndEdit.Invoke(m_text);
}

void InputField::ProcessTyped(std::string_view typed) {
    // A value-changed handler can destroy the field, so each round tests this reference before it
    // touches a member.
    Ref<InputField> self(this);
    for (std::string_view ch : Characters(typed)) {
        if (!self || !m_focused || readOnly) return;
        std::string next = m_selectAll ? std::string() : m_text;
        if (ch == "\b") {
            // With everything selected `next` is already empty, so backspace deletes the whole
            // text.
            if (!m_selectAll && !next.empty()) {
                std::vector<std::string_view> chars = Characters(next);
                next.resize(next.size() - chars.back().size());
            }
        } else if (ch == "\n" || ch == "\r") {
            if (lineType != LineType::MultiLineNewline) {
                DeactivateInputField();
                return;
            }
            next += '\n';
        } else {
            // Selected text does not count: with a limit of 3, typing "d" over a selected "abc"
            // gives "d".
            if (characterLimit > 0 && Characters(next).size() >= static_cast<size_t>(characterLimit))
                continue;
            next += ch;
        }
        m_selectAll = false;
        SetText(std::move(next), true);
    }
}

void InputField::OnPointerDown(PointerEventData& e) {
    Selectable::OnPointerDown(e);
    if (e.button == PointerEventData::InputButton::Left) ActivateInputField();
}

void InputField::OnSelect(BaseEventData& e) {
    Selectable::OnSelect(e);
    ActivateInputField();
}

void InputField::OnDeselect(BaseEventData& e) {
    DeactivateInputField();
    Selectable::OnDeselect(e);
}

void InputField::OnSubmit(BaseEventData&) {
    if (!m_focused) ActivateInputField();
}

void InputField::OnUpdateSelected(BaseEventData& e) {
    if (!m_focused) return;
    std::string typed;
    const std::string& in = input::InputString();
    // A key is added only if the input string lacks its character, so one press does not count
    // twice. Return goes last, so that the frame's other characters are entered before it can end
    // the session.
    if (input::GetKeyDown(input::Key::Backspace) && in.find('\b') == std::string::npos) typed += '\b';
    typed += in;
    if (input::GetKeyDown(input::Key::Return) && in.find_first_of("\r\n") == std::string::npos) typed += '\n';
    e.Use();
    if (!typed.empty()) ProcessTyped(typed);
}

void InputField::OnEnabled() {
    Selectable::OnEnabled();
    ForceLabelUpdate();
}

void InputField::OnDisabled() {
    DeactivateInputField();
    Selectable::OnDisabled();
}

void InputField::Reflect(FieldVisitor& v) {
    Selectable::Reflect(v);
    // Visited directly, without the limit or an event; the label catches up in OnEnabled.
    v.Field("text", m_text);
    v.Field("textComponent", textComponent);
    v.Field("placeholder", placeholder);
    v.Field("contentType", contentType);
    v.Field("lineType", lineType);
    v.Field("characterLimit", characterLimit);
    v.Field("asteriskChar", asteriskChar);
    v.Field("readOnly", readOnly);
    v.Field("onValueChanged", onValueChanged.persistent);
    v.Field("onEndEdit", onEndEdit.persistent);
}

}  // namespace engine::ui
