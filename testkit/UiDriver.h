#pragma once
// Drives the UI the way a user does, for tests: every action finds the control by its object path, looks at
// the point a user would press (the centre of the control's rectangle on the screen), and goes through the
// current event system with pointer presses, moves and releases, so that hit testing, blockers and event
// delivery are those of a real tap. Queries read what the user would see.
//
// Actions return true when they reached a usable control. They return false, with the reason in Why(), when
// they refuse (no active event system, the control is inactive, covered by another object at its point, or
// not reachable by the pointer at all; nothing is delivered then) and when the control took the pointer but
// is not interactable (the pointer events are delivered and change nothing). A path that names no object is a
// NotFound error.
#include <string>
#include <string_view>

#include "engine/GameObject.h"
#include "engine/Math.h"

namespace engine::ui {
class EventSystem;
}

namespace testkit {

class UiDriver {
public:
    // Paths below `root` when given (its own name not included; "" is the root), else scene-wide paths whose
    // first segment is a root object (inactive objects included).
    explicit UiDriver(engine::GameObject* root = nullptr) : m_root(root) {}

    // ---- actions
    [[nodiscard]] bool Click(std::string_view path);
    // A tap at a screen point, whatever is there.
    [[nodiscard]] bool ClickAt(engine::Vec2 screen);
    // Presses on the control and keeps the pointer down; Release lifts it where it is (or over another path).
    [[nodiscard]] bool Hold(std::string_view path);
    [[nodiscard]] bool Release(std::string_view path = {});
    // Taps the input field, types the text character by character (each change notifies), then taps away
    // (editing ends once). With `replace` the typed text replaces what was there, else it is appended.
    [[nodiscard]] bool Type(std::string_view path, std::string_view text, bool replace = true);
    // Opens the dropdown and taps the option (by index or by its text).
    [[nodiscard]] bool Choose(std::string_view path, int index);
    [[nodiscard]] bool Choose(std::string_view path, std::string_view option);
    [[nodiscard]] bool Toggle(std::string_view path) { return Click(path); }
    // Taps the toggle only when it is not already `on`; false when it ends otherwise.
    [[nodiscard]] bool SetToggle(std::string_view path, bool on);
    // Drags the slider's handle (or taps its track) to the value.
    [[nodiscard]] bool Slide(std::string_view path, float value);
    // Presses on the control, moves by `delta` in `steps` moves and releases there.
    [[nodiscard]] bool Drag(std::string_view path, engine::Vec2 delta, int steps = 5);
    // Turns the wheel over the control.
    [[nodiscard]] bool Scroll(std::string_view path, engine::Vec2 delta);
    // The reason of the last refusal ("" after a success).
    const std::string& Why() const { return m_why; }

    // ---- queries
    bool Exists(std::string_view path) const { return Find(path) != nullptr; }
    engine::GameObject& Object(std::string_view path) const;
    // The text shown: a label's text without markup, an input field's shown text, a dropdown's caption, or
    // the first label below the object.
    std::string Text(std::string_view path) const;
    // Active in the tree, its graphic (if it has one) enabled, and not faded out (alpha above 0).
    bool Visible(std::string_view path) const;
    // The nearest selectable on the object or above it is interactable (an error when there is none).
    bool Interactable(std::string_view path) const;
    // The name of the sprite an image (or sprite renderer) shows; "" for none.
    std::string Sprite(std::string_view path) const;
    // The rectangle in screen pixels.
    engine::Rect ScreenRect(std::string_view path) const;
    // The point a user presses.
    engine::Vec2 PressPoint(std::string_view path) const;
    // One line per active object (two spaces of indent per level): its name and what its enabled UI
    // components show. Without a path (and without a root), every active root canvas in scene order.
    std::string Dump(std::string_view path = {}) const;

private:
    engine::GameObject* Find(std::string_view path) const;
    engine::ui::EventSystem* System();
    bool Refuse(std::string why);
    bool Ok();
    // The point of the object when the pointer reaches it there (else a refusal in m_why).
    bool Reach(engine::GameObject& o, engine::Vec2& point);
    bool ReachPoint(engine::GameObject& o, engine::Vec2 point);
    bool ClickObject(engine::GameObject& o);
    bool Usable(engine::GameObject& o);

    engine::GameObject* m_root;
    std::string m_why;
    bool m_holding = false;
    engine::Vec2 m_heldAt;
};

}  // namespace testkit
