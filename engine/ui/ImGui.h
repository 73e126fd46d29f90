#pragma once
// The immediate-mode recorder: components that draw with immediate-mode calls (windows, labels, buttons,
// toggles, toolbars, sliders, groups, scroll views) once per frame. Headless nothing is drawn; every call is
// recorded in order, and a scripted user (a test) answers the interactive ones: which button is clicked,
// which entry of a toolbar is chosen, where a slider or a window goes. See docs/engine.md, "UI", immediate
// mode.
//
// The pass runs in the frame's drawing phase: every active and enabled GuiBehaviour, in the order they were
// enabled, has OnGui called with the identity matrix and the default skin. Controls called outside a pass are
// an InvalidOperation. Main thread only.
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Math.h"

namespace engine::imgui {

// ---- layout options
struct Option {
    enum class Kind { Width, Height, MinWidth, MaxWidth, MinHeight, MaxHeight, ExpandWidth, ExpandHeight };
    Kind kind;
    float value;
};
inline Option Width(float v) {
    return {Option::Kind::Width, v};
}
inline Option Height(float v) {
    return {Option::Kind::Height, v};
}
inline Option MinWidth(float v) {
    return {Option::Kind::MinWidth, v};
}
inline Option MaxWidth(float v) {
    return {Option::Kind::MaxWidth, v};
}
inline Option MinHeight(float v) {
    return {Option::Kind::MinHeight, v};
}
inline Option MaxHeight(float v) {
    return {Option::Kind::MaxHeight, v};
}
inline Option ExpandWidth(bool v) {
    return {Option::Kind::ExpandWidth, v ? 1.0f : 0.0f};
}
inline Option ExpandHeight(bool v) {
    return {Option::Kind::ExpandHeight, v ? 1.0f : 0.0f};
}
using Options = std::initializer_list<Option>;

// ---- skins: named styles (record-only)
struct Style {
    std::string name;
    int fontSize = 0;
    bool richText = true;
    bool wordWrap = false;
};

struct Skin {
    std::string name = "default";
    std::map<std::string, Style, std::less<>> styles;
    // The style of that name; a plain style of that name when the skin has none.
    Style Get(std::string_view name) const;
};

Skin& DefaultSkin();
// The skin in use (the default one unless set); SetSkin(nullptr) goes back to the default.
const Skin& CurrentSkin();
void SetSkin(const Skin* skin);
// The drawing matrix (a scale enlarges everything drawn after it).
const Mat4& Matrix();
void Matrix(const Mat4& m);

// ---- the record
enum class ControlKind {
    Label,
    Box,
    Button,
    RepeatButton,
    Toggle,
    Toolbar,
    SelectionGrid,
    HorizontalSlider,
    Space,
    FlexibleSpace,
    BeginHorizontal,
    EndHorizontal,
    BeginVertical,
    EndVertical,
    BeginScrollView,
    EndScrollView,
    Window,
    DragWindow
};
std::string_view ControlKindName(ControlKind kind);

struct Control {
    ControlKind kind;
    std::string text;                // label, button text, window title
    std::vector<std::string> texts;  // entries of a toolbar or selection grid
    std::string style;               // style name, "" for the control's own
    std::optional<float> width, height, minWidth, maxWidth, minHeight, maxHeight;
    std::optional<bool> expandWidth, expandHeight;
    float space = 0;    // pixels of a Space
    int xCount = 0;     // entries per row of a selection grid
    Rect rect;          // window rectangle (as returned) or drag area
    int window = -1;    // id of the window it is drawn in, -1 outside windows
    int depth = 0;      // open groups around it
    float scale = 1;    // x scale of the drawing matrix
    std::string value;  // what the call returned, as text ("True", "2", "0.5", "(0, 10)")
    std::string key;    // how a script names it (see Script)
};

// The scripted user. Controls are named by their text; controls without one by kind and ordinal in the pass
// ("HorizontalSlider#0", "ScrollView#1", "Toolbar#0"); windows by id. An answer is used once, by the first
// matching control of the next pass, except holds, which last until released.
class Script {
public:
    void Click(std::string key);  // a button or repeat button returns true; a toggle flips
    void Hold(std::string key);   // a repeat button returns true in every pass until released
    void Release(std::string key);
    void SetToggle(std::string key, bool on);
    void Choose(std::string entry);           // the toolbar or grid holding this entry returns its index
    void Choose(std::string key, int index);  // the toolbar or grid of that key returns `index`
    void Slide(std::string key, float value);
    void Scroll(std::string key, Vec2 position);
    void MoveWindow(int id, Rect rect);
    void Clear();
    bool Pending() const;

    // Asked by the controls.
    bool TakeClick(const std::string& key);
    bool Held(const std::string& key) const;
    std::optional<bool> TakeToggle(const std::string& key);
    std::optional<int> TakeChoice(const std::string& key, const std::vector<std::string>& entries);
    std::optional<float> TakeSlide(const std::string& key);
    std::optional<Vec2> TakeScroll(const std::string& key);
    std::optional<Rect> TakeWindow(int id);

private:
    std::vector<std::string> m_clicks;
    std::vector<std::string> m_holds;
    std::vector<std::pair<std::string, bool>> m_toggles;
    std::vector<std::pair<std::string, int>> m_choices;  // index -1: choose by entry text
    std::vector<std::pair<std::string, float>> m_slides;
    std::vector<std::pair<std::string, Vec2>> m_scrolls;
    std::vector<std::pair<int, Rect>> m_windows;
};

// The script the controls ask; null for none (every control keeps its value).
void SetScript(Script* script);
Script* CurrentScript();

// Components that draw in the pass.
class GuiBehaviour : public Component {
public:
    virtual void OnGui() = 0;

protected:
    void OnEnabled() override;
    void OnDisabled() override;
};

// Runs one pass now (the frame runs it in its drawing phase).
void RunPass();
// The controls of the last pass, in call order.
const std::vector<Control>& LastPass();
// The texts of the last pass, in order (labels, boxes, buttons, toggles, entries, window titles).
std::vector<std::string> LastTexts();
bool InPass();

// ---- controls
void Label(std::string_view text, Options options = {});
void Label(std::string_view text, std::string_view style, Options options);
void Box(std::string_view text, Options options = {});
bool Button(std::string_view text, Options options = {});
bool RepeatButton(std::string_view text, Options options = {});
bool Toggle(bool value, std::string_view text, Options options = {});
int Toolbar(int selected, const std::vector<std::string>& texts, Options options = {});
int SelectionGrid(int selected, const std::vector<std::string>& texts, int xCount,
                  std::string_view style = {}, Options options = {});
float HorizontalSlider(float value, float left, float right, Options options = {});
void Space(float pixels);
void FlexibleSpace();
void BeginHorizontal(std::string_view style = {}, Options options = {});
void EndHorizontal();
void BeginVertical(std::string_view style = {}, Options options = {});
void EndVertical();
Vec2 BeginScrollView(Vec2 position, Options options = {});
void EndScrollView();
// Draws a window with the content drawn by `content(id)`; returns the rectangle, moved when the script moved
// the window.
Rect Window(int id, Rect rect, const std::function<void(int)>& content, std::string_view title);
void DragWindow(Rect area);

}  // namespace engine::imgui
