/*
 * Records immediate-mode GUI calls as a list of controls and answers the interactive ones from a
 * scripted user. RunPass opens a pass, calls OnGui on each registered behaviour that is active and
 * enabled, and then moves the recorded controls to the list that LastPass and LastTexts read. In
 * between, each control function goes through Record, which gives the control its key, and the
 * interactive ones use that key, or the window id, to take a queued answer from the current
 * script. All of it shares one global state without locking, and drawing a control outside a pass
 * throws.
 */
#include "engine/ui/ImGui.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/Component.h"
#include "engine/Errors.h"
#include "engine/Log.h"
#include "engine/text/Format.h"

namespace engine::imgui {

namespace {

// Lives for one pass: RunPass replaces it at the start, which also restarts the ordinals, so
// unnamed controls keep the same keys from pass to pass as long as the same calls are made in the
// same order.
struct PassState {
    bool active = false;
    std::vector<Control> controls;
    std::vector<ControlKind> groups;  // open groups, innermost last
    std::vector<int> windows;         // windows being drawn, innermost last
    std::map<std::string, int> ordinals;
    const Skin* skin = nullptr;
    Mat4 matrix = Mat4::Identity();
};

// The behaviour and script pointers are borrowed, not owned. Behaviours remove themselves in
// OnDisabled; a script must outlive its use here or be unset with SetScript(nullptr).
struct State {
    std::vector<GuiBehaviour*> behaviours;
    Script* script = nullptr;
    PassState pass;
    std::vector<Control> last;
};

State& S() {
    // Allocated once and never deleted, so it is still there for components that are disabled
    // during static destruction.
    static State* s = new State();
    return *s;
}

// Indexed by the enum value, so the order must match ControlKind exactly. The names also form the
// script keys of controls without text.
constexpr const char* kKindNames[] = {"Label",         "Box",           "Button",          "RepeatButton",
                                      "Toggle",        "Toolbar",       "SelectionGrid",   "HorizontalSlider",
                                      "Space",         "FlexibleSpace", "BeginHorizontal", "EndHorizontal",
                                      "BeginVertical", "EndVertical",   "BeginScrollView", "EndScrollView",
                                      "Window",        "DragWindow"};

PassState& Pass() {
    PassState& p = S().pass;
    if (!p.active) throw InvalidOperation("imgui: controls are drawn only inside the drawing pass");
    return p;
}

std::string VecText(Vec2 v) {
    return "(" + text::Shortest(v.x) + ", " + text::Shortest(v.y) + ")";
}
std::string RectText(Rect r) {
    return "(" + text::Shortest(r.x) + ", " + text::Shortest(r.y) + ", " + text::Shortest(r.width) + ", " +
           text::Shortest(r.height) + ")";
}

// Requires a running pass. The returned reference points into the pass's vector, and the next
// Record may reallocate it, so callers must finish with it before anything else is recorded.
Control& Record(ControlKind kind, std::string_view text, Options options, std::string_view style = {}) {
    PassState& p = Pass();
    Control c;
    c.kind = kind;
    c.text = std::string(text);
    c.style = std::string(style);
    for (const Option& o : options) {
        switch (o.kind) {
            case Option::Kind::Width:
                c.width = o.value;
                break;
            case Option::Kind::Height:
                c.height = o.value;
                break;
            case Option::Kind::MinWidth:
                c.minWidth = o.value;
                break;
            case Option::Kind::MaxWidth:
                c.maxWidth = o.value;
                break;
            case Option::Kind::MinHeight:
                c.minHeight = o.value;
                break;
            case Option::Kind::MaxHeight:
                c.maxHeight = o.value;
                break;
            case Option::Kind::ExpandWidth:
                c.expandWidth = o.value != 0;
                break;
            case Option::Kind::ExpandHeight:
                c.expandHeight = o.value != 0;
                break;
        }
    }
    // Only the innermost window is noted; -1 stands for none.
    c.window = p.windows.empty() ? -1 : p.windows.back();
    c.depth = static_cast<int>(p.groups.size());
    // Just the x scale is kept; the rest of the matrix is not recorded.
    c.scale = p.matrix.m[0][0];
    // Controls with the same text share a key, and the script's answers go to them in call order.
    if (!c.text.empty()) {
        c.key = c.text;
    } else {
        std::string name(ControlKindName(kind));
        // Scripts name the scroll view itself, not its opening call, so the first one without text
        // is "ScrollView#0".
        if (kind == ControlKind::BeginScrollView) name = "ScrollView";
        // Each name has its own counter, shared by all behaviours of the pass: two sliders and a
        // toolbar become "HorizontalSlider#0", "HorizontalSlider#1" and "Toolbar#0".
        c.key = name + "#" + std::to_string(p.ordinals[name]++);
    }
    p.controls.push_back(std::move(c));
    return p.controls.back();
}

// Removes the oldest entry with this key, so answers queued twice for one control are used in the
// order they were given. `out` is written only when true is returned.
template <class T>
bool TakeFirst(std::vector<std::pair<std::string, T>>& list, const std::string& key, T& out) {
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->first == key) {
            out = it->second;
            list.erase(it);
            return true;
        }
    return false;
}

// Called after the opening control has been recorded, so that control carries the depth outside
// its group.
void OpenGroup(ControlKind open) {
    Pass().groups.push_back(open);
}

void CloseGroup(ControlKind open, ControlKind close) {
    PassState& p = Pass();
    // Only the innermost group can be closed. A mismatched end is logged and dropped: it is not
    // recorded and the stack stays as it was.
    if (p.groups.empty() || p.groups.back() != open) {
        log::Error(std::string("imgui: ") + std::string(ControlKindName(close)) + " without a matching " +
                   std::string(ControlKindName(open)));
        return;
    }
    // Popped before recording, so begin and end share a depth: an outermost group has 0 at both
    // ends and its direct children have 1.
    p.groups.pop_back();
    Record(close, {}, {});
}

}  // namespace

std::string_view ControlKindName(ControlKind kind) {
    auto i = static_cast<size_t>(kind);
    return i < std::size(kKindNames) ? kKindNames[i] : "?";
}

// ---------------------------------------------------------------- skins and matrix

Style Skin::Get(std::string_view n) const {
    auto it = styles.find(n);
    if (it != styles.end()) return it->second;
    // An unknown name yields a temporary style with default values; it is not added to the skin.
    Style s;
    s.name = std::string(n);
    return s;
}

Skin& DefaultSkin() {
    static Skin* skin = new Skin();
    return *skin;
}

const Skin& CurrentSkin() {
    const Skin* s = S().pass.skin;
    return s ? *s : DefaultSkin();
}

// Keeps the pointer without copying, so the skin must stay alive while it is in use. RunPass drops
// it before each behaviour and at the end of the pass.
void SetSkin(const Skin* skin) {
    S().pass.skin = skin;
}
const Mat4& Matrix() {
    return S().pass.matrix;
}
void Matrix(const Mat4& m) {
    S().pass.matrix = m;
}

// ---------------------------------------------------------------- script

void Script::Click(std::string key) {
    m_clicks.push_back(std::move(key));
}
void Script::Hold(std::string key) {
    m_holds.push_back(std::move(key));
}
void Script::Release(std::string key) {
    // Removes every hold of that key, so one release ends repeated holds.
    std::erase(m_holds, key);
}
void Script::SetToggle(std::string key, bool on) {
    m_toggles.emplace_back(std::move(key), on);
}
void Script::Choose(std::string entry) {
    // An index of -1 marks the entry as chosen by text; TakeChoice tells the two forms apart by
    // the sign.
    m_choices.emplace_back(std::move(entry), -1);
}
void Script::Choose(std::string key, int index) {
    m_choices.emplace_back(std::move(key), index);
}
void Script::Slide(std::string key, float value) {
    m_slides.emplace_back(std::move(key), value);
}
void Script::Scroll(std::string key, Vec2 position) {
    m_scrolls.emplace_back(std::move(key), position);
}
void Script::MoveWindow(int id, Rect rect) {
    m_windows.emplace_back(id, rect);
}

void Script::Clear() {
    m_clicks.clear();
    m_holds.clear();
    m_toggles.clear();
    m_choices.clear();
    m_slides.clear();
    m_scrolls.clear();
    m_windows.clear();
}

// Holds are left out because they are never used up; counting them would keep this true until
// their release.
bool Script::Pending() const {
    return !m_clicks.empty() || !m_toggles.empty() || !m_choices.empty() || !m_slides.empty() ||
           !m_scrolls.empty() || !m_windows.empty();
}

bool Script::TakeClick(const std::string& key) {
    auto it = std::find(m_clicks.begin(), m_clicks.end(), key);
    if (it == m_clicks.end()) return false;
    m_clicks.erase(it);
    return true;
}

bool Script::Held(const std::string& key) const {
    return std::find(m_holds.begin(), m_holds.end(), key) != m_holds.end();
}

std::optional<bool> Script::TakeToggle(const std::string& key) {
    bool v;
    if (TakeFirst(m_toggles, key, v)) return v;
    return std::nullopt;
}

// The oldest matching choice wins, whichever form it has; those that don't match stay queued for
// other controls. With entries {"Easy", "Hard"}, a choice of "Hard" returns 1.
std::optional<int> Script::TakeChoice(const std::string& key, const std::vector<std::string>& entries) {
    for (auto it = m_choices.begin(); it != m_choices.end(); ++it) {
        if (it->second >= 0 && it->first == key) {
            // Copied out before the erase, which invalidates the iterator. The index is returned
            // as given, without a check against the number of entries.
            int v = it->second;
            m_choices.erase(it);
            return v;
        }
        if (it->second < 0) {
            auto e = std::find(entries.begin(), entries.end(), it->first);
            if (e != entries.end()) {
                m_choices.erase(it);
                return static_cast<int>(e - entries.begin());
            }
        }
    }
    return std::nullopt;
}

std::optional<float> Script::TakeSlide(const std::string& key) {
    float v;
    if (TakeFirst(m_slides, key, v)) return v;
    return std::nullopt;
}

std::optional<Vec2> Script::TakeScroll(const std::string& key) {
    Vec2 v;
    if (TakeFirst(m_scrolls, key, v)) return v;
    return std::nullopt;
}

std::optional<Rect> Script::TakeWindow(int id) {
    for (auto it = m_windows.begin(); it != m_windows.end(); ++it)
        if (it->first == id) {
            Rect r = it->second;
            m_windows.erase(it);
            return r;
        }
    return std::nullopt;
}

void SetScript(Script* script) {
    S().script = script;
}
Script* CurrentScript() {
    return S().script;
}

// ---------------------------------------------------------------- pass

void GuiBehaviour::OnEnabled() {
    auto& b = S().behaviours;
    // The check keeps a behaviour from being listed, and so drawn, twice. One that was disabled
    // and enabled again goes to the end of the drawing order.
    if (std::find(b.begin(), b.end(), this) == b.end()) b.push_back(this);
}

void GuiBehaviour::OnDisabled() {
    std::erase(S().behaviours, this);
}

void RunPass() {
    State& s = S();
    // A nested pass would reset the groups, windows and controls of the one still running.
    if (s.pass.active) throw InvalidOperation("imgui: a pass is already running");
    if (s.behaviours.empty()) {
        // Otherwise LastPass would go on showing controls of behaviours that are gone.
        s.last.clear();
        return;
    }
    s.pass = PassState{};
    s.pass.active = true;
    // OnGui may enable or disable behaviours, which changes the registered list; iterating over a
    // copy keeps the loop valid. A behaviour enabled during the pass first draws in the next one.
    std::vector<Ref<GuiBehaviour>> list(s.behaviours.begin(), s.behaviours.end());
    for (const auto& b : list) {
        // Checked just before the call, since an earlier OnGui may have disabled or destroyed this
        // one.
        if (!b || !b->IsActiveAndEnabled()) continue;
        // Skin and matrix are reset for each behaviour so that one's settings don't leak into the
        // next.
        s.pass.skin = nullptr;
        s.pass.matrix = Mat4::Identity();
        size_t depth = s.pass.groups.size();
        CallHook(b.get(), "OnGui", [&] { b->OnGui(); });
        if (s.pass.groups.size() != depth) {
            // The reference is tested again because the behaviour may have been destroyed by its
            // own OnGui.
            log::Error("imgui: " + (b ? b->SimpleName() : std::string("a component")) + " left " +
                       std::to_string(s.pass.groups.size() - depth) + " group(s) open");
            // Drops the unclosed groups, so the next behaviour's controls don't inherit their
            // depth.
            s.pass.groups.resize(depth);
        }
        // An exception out of a window's content skips the pop in Window; clearing here keeps that
        // id from being attached to later controls.
        s.pass.windows.clear();
    }
    s.pass.active = false;
    s.pass.skin = nullptr;
    s.pass.matrix = Mat4::Identity();
    // Published only now, so during a pass LastPass still returns the previous one.
    s.last = std::move(s.pass.controls);
    // A moved-from vector is only guaranteed to be valid, so it is emptied explicitly.
    s.pass.controls.clear();
}

const std::vector<Control>& LastPass() {
    return S().last;
}

std::vector<std::string> LastTexts() {
    std::vector<std::string> out;
    for (const Control& c : S().last) {
        if (!c.text.empty()) out.push_back(c.text);
        for (const std::string& t : c.texts)
            out.push_back(t);
    }
    return out;
}

bool InPass() {
    return S().pass.active;
}

// ---------------------------------------------------------------- controls

void Label(std::string_view text, Options options) {
    Record(ControlKind::Label, text, options);
}

void Label(std::string_view text, std::string_view style, Options options) {
    Record(ControlKind::Label, text, options, style);
}

void Box(std::string_view text, Options options) {
    Record(ControlKind::Box, text, options);
}

bool Button(std::string_view text, Options options) {
    Control& c = Record(ControlKind::Button, text, options);
    Script* s = CurrentScript();
    // Taking the click uses it up: with two buttons of the same text, one click reaches only the
    // first one drawn.
    bool clicked = s && s->TakeClick(c.key);
    c.value = text::BoolText(clicked);
    return clicked;
}

bool RepeatButton(std::string_view text, Options options) {
    Control& c = Record(ControlKind::RepeatButton, text, options);
    Script* s = CurrentScript();
    // A hold is checked first, so a click queued for the same key is not used up while the button
    // is held.
    bool on = s && (s->Held(c.key) || s->TakeClick(c.key));
    c.value = text::BoolText(on);
    return on;
}

bool Toggle(bool value, std::string_view text, Options options) {
    Control& c = Record(ControlKind::Toggle, text, options);
    if (Script* s = CurrentScript()) {
        // An explicit state takes precedence over a click; a click queued beside it remains for a
        // later control with this key.
        if (auto v = s->TakeToggle(c.key))
            value = *v;
        else if (s->TakeClick(c.key))
            value = !value;
    }
    c.value = text::BoolText(value);
    return value;
}

namespace {
int Choice(ControlKind kind, int selected, const std::vector<std::string>& texts, Options options,
           std::string_view style, int xCount) {
    // Recorded without text, so the key comes from kind and ordinal; the entries are matched
    // separately by TakeChoice.
    Control& c = Record(kind, {}, options, style);
    c.texts = texts;
    c.xCount = xCount;
    if (Script* s = CurrentScript())
        if (auto v = s->TakeChoice(c.key, texts)) selected = *v;
    c.value = std::to_string(selected);
    return selected;
}
}  // namespace

int Toolbar(int selected, const std::vector<std::string>& texts, Options options) {
    // All entries form one row, so the count per row is the number of entries.
    return Choice(ControlKind::Toolbar, selected, texts, options, {}, static_cast<int>(texts.size()));
}

int SelectionGrid(int selected, const std::vector<std::string>& texts, int xCount, std::string_view style,
                  Options options) {
    return Choice(ControlKind::SelectionGrid, selected, texts, options, style, xCount);
}

float HorizontalSlider(float value, float left, float right, Options options) {
    Control& c = Record(ControlKind::HorizontalSlider, {}, options);
    if (Script* s = CurrentScript())
        if (auto v = s->TakeSlide(c.key)) value = *v;
    // The ends may be given in reverse: for left 10 and right 0 the range is still 0 to 10, and a
    // scripted 12 becomes 10. std::clamp requires the lower bound first.
    float lo = std::min(left, right), hi = std::max(left, right);
    // NaN and infinities are passed through unclamped.
    if (std::isfinite(value)) value = std::clamp(value, lo, hi);
    c.value = text::Shortest(value);
    return value;
}

void Space(float pixels) {
    // The reference from Record is used at once, before another control can invalidate it.
    Record(ControlKind::Space, {}, {}).space = pixels;
}
void FlexibleSpace() {
    Record(ControlKind::FlexibleSpace, {}, {});
}

void BeginHorizontal(std::string_view style, Options options) {
    Record(ControlKind::BeginHorizontal, {}, options, style);
    OpenGroup(ControlKind::BeginHorizontal);
}

void EndHorizontal() {
    CloseGroup(ControlKind::BeginHorizontal, ControlKind::EndHorizontal);
}

void BeginVertical(std::string_view style, Options options) {
    Record(ControlKind::BeginVertical, {}, options, style);
    OpenGroup(ControlKind::BeginVertical);
}

void EndVertical() {
    CloseGroup(ControlKind::BeginVertical, ControlKind::EndVertical);
}

Vec2 BeginScrollView(Vec2 position, Options options) {
    Control& c = Record(ControlKind::BeginScrollView, {}, options);
    if (Script* s = CurrentScript())
        if (auto v = s->TakeScroll(c.key)) position = *v;
    // Must be written before the caller draws the contents, since their records may move the
    // vector and leave `c` dangling.
    c.value = VecText(position);
    OpenGroup(ControlKind::BeginScrollView);
    return position;
}

void EndScrollView() {
    CloseGroup(ControlKind::BeginScrollView, ControlKind::EndScrollView);
}

// Runs the content inside the call, with the window's id on the stack. The rectangle is settled
// first, so a scripted move shows in the record and in the return value of the same pass.
Rect Window(int id, Rect rect, const std::function<void(int)>& content, std::string_view title) {
    Control& c = Record(ControlKind::Window, title, {});
    if (Script* s = CurrentScript())
        if (auto r = s->TakeWindow(id)) rect = *r;
    c.rect = rect;
    c.value = RectText(rect);
    // Replaces the key made by Record, which would be the title: windows are addressed by id, so
    // id 3 gives "Window#3". This is the last use of `c`, because the content's records may
    // reallocate the vector.
    c.key = "Window#" + std::to_string(id);
    PassState& p = Pass();
    // Pushed after recording, so the window's own record names the enclosing window, if any, and
    // the content's records name this one.
    p.windows.push_back(id);
    size_t depth = p.groups.size();
    if (content) content(id);
    if (p.groups.size() != depth) {
        log::Error("imgui: window " + std::to_string(id) + " left " +
                   std::to_string(p.groups.size() - depth) + " group(s) open");
        // Groups left open in the content end with the window and don't deepen the controls after
        // it.
        p.groups.resize(depth);
    }
    p.windows.pop_back();
    return rect;
}

// Only notes the area; a window's rectangle changes through Script::MoveWindow.
void DragWindow(Rect area) {
    Control& c = Record(ControlKind::DragWindow, {}, {});
    c.rect = area;
    c.value = RectText(area);
}

}  // namespace engine::imgui
