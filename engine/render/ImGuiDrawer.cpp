/*
 * Turns the controls recorded by the last immediate-mode pass into a draw list and paints that
 * list onto a surface. LayoutOn walks the record: a window, or a return to the screen outside
 * windows, starts a new layout through Area, and Lay places the other controls in the innermost
 * open group and adds their commands in painting order. Draw then runs down the list, turns the
 * rectangles into surface pixels and hands them to the painter. The list, group stack, clip and
 * scale live in one shared state, so a new layout overwrites the list returned before.
 */
#include "engine/render/ImGuiDrawer.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/Log.h"
#include "engine/Player.h"
#include "engine/gfx/Graphics.h"
#include "engine/gfx/PixelSurface.h"
#include "engine/render/Painter.h"
#include "engine/ui/GlyphCache.h"
#include "engine/ui/ImGui.h"
#include "engine/ui/Text.h"

namespace engine::render {

namespace {

using imgui::Control;
using imgui::ControlKind;
using Command = ImGuiDrawer::Command;
using Kind = ImGuiDrawer::Kind;
using Align = ImGuiDrawer::Align;

constexpr float kPad = ImGuiDrawer::kPadding, kGap = ImGuiDrawer::kSpacing, kLine = ImGuiDrawer::kLine;
constexpr Color kWindow{0.16f, 0.16f, 0.17f, 0.92f};
constexpr Color kTitle{0.24f, 0.25f, 0.3f, 1};
constexpr Color kBorder{0.5f, 0.5f, 0.52f, 1};
constexpr Color kButton{0.32f, 0.32f, 0.34f, 1};
constexpr Color kLit{0.3f, 0.45f, 0.7f, 1};
constexpr Color kBox{0.22f, 0.22f, 0.24f, 0.9f};
constexpr Color kInk{0.9f, 0.9f, 0.9f, 1};

// A layout group: where the next control goes and how much it has used.
struct Group {
    bool horizontal = false;
    Rect area;  // x, y: top left; width: what its controls may take
    // The cursor: the top left corner of the next control, moved on by Place and by spaces.
    float x = 0, y = 0;
    float extent = 0;                             // widest control (vertical) or highest (horizontal)
    size_t background = static_cast<size_t>(-1);  // the fill drawn behind a styled group
    // The size options given when the group began, kept because End is what settles its size.
    std::optional<float> width, height;
};

struct State {
    std::vector<Command> list;
    std::vector<Group> groups;
    std::vector<Group> outside;  // the layout outside windows while a window is laid out
    ui::TextGenerator generator;
    Painter* painter = nullptr;
    Rect clip;
    float scale = 1;
};

State& S() {
    static auto* s = new State();
    return *s;
}

// Sizes here are before the scale, which PaintText applies to the finished glyph positions. Both
// directions overflow, so a long text is not wrapped but runs on until the clip cuts it.
ui::TextGenerationSettings TextSettings(Vec2 extents, Align align) {
    ui::TextGenerationSettings st;
    st.fontSize = static_cast<int>(ImGuiDrawer::kFontPixels);
    st.richText = true;
    st.color = kInk;
    st.textAnchor = align == Align::Centre ? ui::TextAnchor::MiddleCenter : ui::TextAnchor::MiddleLeft;
    st.horizontalOverflow = ui::HorizontalWrapMode::Overflow;
    st.verticalOverflow = ui::VerticalWrapMode::Overflow;
    st.generationExtents = extents;
    return st;
}

float TextWidth(std::string_view text) {
    return ui::TextGenerator::GetPreferredWidth(text, TextSettings({0, 0}, Align::Left));
}

// Stamps the command with the current clip and scale, so Area must have set them first. The text
// is kept as a view: pass strings of the record, not temporaries.
void Add(Kind kind, Rect rect, Color colour, std::string_view text = {}, Align align = Align::Left) {
    State& s = S();
    s.list.push_back({kind, rect, colour, text, align, s.scale, s.clip});
}

// The lower limit is applied last and wins a conflict: 50 with a maximum of 30 and a minimum of 40
// gives 40.
float Clamp(float v, const std::optional<float>& lo, const std::optional<float>& hi) {
    if (hi) v = std::min(v, *hi);
    if (lo) v = std::max(v, *lo);
    return v;
}

// The control's size in its group: a given width, else its natural width in a horizontal group and the
// group's width in a vertical one; a given height, else a line.
Vec2 SizeOf(const Control& c, const Group& g, float natural) {
    float w = c.width ? *c.width : g.horizontal ? natural : g.area.width;
    float h = c.height ? *c.height : kLine;
    return {Clamp(w, c.minWidth, c.maxWidth), Clamp(h, c.minHeight, c.maxHeight)};
}

// Gives out the rectangle at the cursor and moves the cursor past it along the group's direction.
// In a vertical group at y 24, a control 20 high puts the next one at 24 + 20 + 2 = 46.
Rect Place(Group& g, Vec2 size) {
    const Rect r{g.x, g.y, size.x, size.y};
    if (g.horizontal) {
        g.x += size.x + kGap;
        g.extent = std::max(g.extent, size.y);
    } else {
        g.y += size.y + kGap;
        g.extent = std::max(g.extent, size.x);
    }
    return r;
}

// Adds exactly two commands, the fill and then its frame; End counts on the frame following
// directly.
void Panel(Rect r, Color fill) {
    Add(Kind::Fill, r, fill);
    Add(Kind::Frame, r, kBorder);
}

void Begin(const Control& c, bool horizontal) {
    State& s = S();
    const Group& parent = s.groups.back();
    Group g;
    g.horizontal = horizontal;
    g.width = c.width;
    g.height = c.height;
    // In a row only what is left to the right of the cursor is free; in a column the whole width
    // is.
    const float room = parent.horizontal ? parent.area.x + parent.area.width - parent.x : parent.area.width;
    g.area = {parent.x, parent.y, c.width ? *c.width : room, 0};
    g.x = g.area.x;
    g.y = g.area.y;
    if (!c.style.empty()) {
        // The panel must come before the group's contents to be painted behind them, but its size
        // is not known yet. An empty one is added here and End fills in the rectangle.
        g.background = s.list.size();
        Panel({}, kBox);
        g.x += kPad;
        g.y += kPad;
        g.area.width -= 2 * kPad;
    }
    // Pushed last, because growing the vector may move the groups and leave `parent` dangling.
    s.groups.push_back(g);
}

void End() {
    State& s = S();
    // The root group always stays, so a stray end is ignored and Lay finds a group to place into.
    if (s.groups.size() < 2) return;
    const Group g = s.groups.back();
    s.groups.pop_back();
    Group& parent = s.groups.back();
    const float pad = g.background == static_cast<size_t>(-1) ? 0 : kPad;
    // Place leaves a gap after the last control, which is taken off again: two buttons 50 wide in
    // a plain row move the cursor by 104 and use 102. The max keeps an empty group at 0 instead of
    // -2.
    const float usedX = g.horizontal ? std::max(0.0f, g.x - g.area.x - kGap) : g.extent;
    const float usedY = g.horizontal ? g.extent : std::max(0.0f, g.y - g.area.y - kGap);
    float w = g.width ? *g.width : parent.horizontal ? usedX + 2 * pad : g.area.width + 2 * pad;
    float h = g.height ? *g.height : usedY + 2 * pad;
    // The parent's cursor has not moved while the group was open, so this rectangle starts where
    // Begin started the contents.
    const Rect r = Place(parent, {w, h});
    if (g.background != static_cast<size_t>(-1)) {
        s.list[g.background].rect = r;
        s.list[g.background + 1].rect = r;
    }
}

// A row (or grid) of buttons, the chosen one lit.
void Buttons(const Control& c, Group& g) {
    const int n = static_cast<int>(c.texts.size());
    if (n == 0) return;
    // The early return above keeps the clamp's bounds in order. Rows round up: five texts with an
    // xCount of 2 make two columns and three rows.
    const int columns = std::clamp(c.xCount, 1, n), rows = (n + columns - 1) / columns;
    float natural = 0;
    for (const std::string& t : c.texts)
        natural = std::max(natural, TextWidth(t) + 2 * kPad);
    // Cells are equally wide, so the natural width is the widest text's times the columns. The
    // height from SizeOf is that of one row and is multiplied afterwards.
    Vec2 size = SizeOf(c, g, natural * columns);
    const float rowHeight = size.y;
    size.y *= static_cast<float>(rows);
    const Rect r = Place(g, size);
    const float cell = r.width / static_cast<float>(columns);
    int chosen = -1;
    try {
        // An empty or non-numeric value throws, which leaves -1 and so no button lit.
        chosen = std::stoi(c.value);
    } catch (const std::exception&) {
    }
    for (int i = 0; i < n; ++i) {
        const Rect b{r.x + cell * static_cast<float>(i % columns),
                     r.y + rowHeight * static_cast<float>(i / columns), cell, rowHeight};
        Panel(b, i == chosen ? kLit : kButton);
        Add(Kind::Text, b, kInk, c.texts[static_cast<size_t>(i)], Align::Centre);
    }
}

void Lay(const Control& c) {
    State& s = S();
    Group& g = s.groups.back();
    switch (c.kind) {
        case ControlKind::Label: {
            const Rect r = Place(g, SizeOf(c, g, TextWidth(c.text) + kPad));
            Add(Kind::Text, {r.x + kPad / 2, r.y, r.width - kPad / 2, r.height}, kInk, c.text);
            break;
        }
        case ControlKind::Box:
        case ControlKind::Button:
        case ControlKind::RepeatButton: {
            const Rect r = Place(g, SizeOf(c, g, TextWidth(c.text) + 2 * kPad));
            Panel(r, c.kind == ControlKind::Box ? kBox : c.value == "True" ? kLit : kButton);
            Add(Kind::Text, r, kInk, c.text, Align::Centre);
            break;
        }
        case ControlKind::Toggle: {
            // The text starts at 18, after the 2 pixel margin, the 12 pixel square and a gap of 4;
            // 16 + kPad leaves 2 more pixels behind it.
            const Rect r = Place(g, SizeOf(c, g, TextWidth(c.text) + 16 + kPad));
            const Rect check{r.x + 2, r.y + (r.height - 12) / 2, 12, 12};
            Panel(check, kButton);
            if (c.value == "True") Add(Kind::Fill, {check.x + 3, check.y + 3, 6, 6}, kInk);
            Add(Kind::Text, {r.x + 18, r.y, r.width - 18, r.height}, kInk, c.text);
            break;
        }
        case ControlKind::Toolbar:
        case ControlKind::SelectionGrid:
            Buttons(c, g);
            break;
        case ControlKind::HorizontalSlider: {
            const Rect r = Place(g, SizeOf(c, g, 100));
            Panel({r.x, r.y + r.height / 2 - 2, r.width, 4}, kButton);
            break;
        }
        // Moves only the cursor, without the usual gap; End measures from the cursor, so the space
        // counts towards the group's size.
        case ControlKind::Space:
            (g.horizontal ? g.x : g.y) += c.space;
            break;
        case ControlKind::BeginHorizontal:
            Begin(c, true);
            break;
        case ControlKind::BeginVertical:
        case ControlKind::BeginScrollView:
            Begin(c, false);
            break;
        case ControlKind::EndHorizontal:
        case ControlKind::EndVertical:
        case ControlKind::EndScrollView:
            End();
            break;
        case ControlKind::FlexibleSpace:
        case ControlKind::DragWindow:
        // LayoutOn handles windows itself before it calls Lay.
        case ControlKind::Window:
            break;
    }
}

// Starts laying out in a new area: a window's inside, or the screen outside windows.
void Area(Rect clip, Rect inside, float scale) {
    State& s = S();
    s.clip = clip;
    s.scale = scale;
    s.groups.clear();
    Group root;
    root.area = inside;
    root.x = inside.x;
    root.y = inside.y;
    s.groups.push_back(root);
}

// Draws the text of a command: the UI's glyphs placed as the generator lays them out in the rectangle.
void PaintText(Painter& painter, const Command& c, Rect px) {
    ui::GlyphCache& glyphs = ui::GlyphCache::Instance();
    if (!glyphs.Available() || c.text.empty()) return;
    ui::TextGenerator& generator = S().generator;
    generator.Populate(c.text, TextSettings({c.rect.width, c.rect.height}, c.align));
    // Glyphs are fetched at their final size rather than stretched: a scale of 2 asks for 24
    // pixels.
    const float pixels = ImGuiDrawer::kFontPixels * c.scale;
    for (const ui::PlacedGlyph& g : generator.Glyphs()) {
        const ui::GlyphCache::Glyph& glyph = glyphs.Get(g.code, pixels);
        if (glyph.coverage.empty()) continue;
        // Clamped first, because rounding a value too large for the integer type has no defined
        // result.
        auto onGrid = [](float v) { return static_cast<int>(std::lround(std::clamp(v, -1.0e6f, 1.0e6f))); };
        const int pen = onGrid(px.x + g.pen.x * c.scale), baseline = onGrid(px.y + g.pen.y * c.scale);
        painter.DrawCoverage(pen + glyph.left, baseline + glyph.top - 1,
                             {glyph.coverage.data(), glyph.width, glyph.height}, g.color);
    }
}

}  // namespace

void ImGuiDrawer::Install() {
    AddStandingSystem("immediate-mode drawing", SystemPhase::Draw, SystemOrder::kUiDrawing,
                      [] { log::Guard("ImGuiDrawer", [] { Draw(Graphics::Screen()); }); });
}

const std::vector<ImGuiDrawer::Command>& ImGuiDrawer::Layout() {
    return LayoutOn(Graphics::Screen());
}

const std::vector<ImGuiDrawer::Command>& ImGuiDrawer::LayoutOn(const PixelSurface& screen) {
    State& s = S();
    s.list.clear();
    const Rect whole{0, 0, static_cast<float>(screen.Width()), static_cast<float>(screen.Height())};
    int window = -2;  // the window being laid out; -1 outside windows, -2 before the first control
    std::vector<Group>& outside = s.outside;
    outside.clear();
    for (const Control& c : imgui::LastPass()) {
        // The screen's size is divided by the scale below, so zero, negative and non-finite scales
        // become 1.
        const float scale = c.scale > 0 && std::isfinite(c.scale) ? c.scale : 1;
        if (c.kind == ControlKind::Window) {
            // Saved only when coming from outside windows; a window straight after another must
            // not overwrite the saved layout with window groups.
            if (window == -1) outside = s.groups;  // the controls outside windows go on after it
            window = -3;                           // its content follows with its id
            // Contents start below the title bar: a window at (10, 10) and 200 wide has its first
            // control at (14, 32) with 192 of width.
            Area(c.rect, {c.rect.x + kPad, c.rect.y + kTitleBar + kPad, c.rect.width - 2 * kPad, 0}, scale);
            Panel(c.rect, kWindow);
            Add(Kind::Fill, {c.rect.x + 1, c.rect.y + 1, c.rect.width - 2, kTitleBar - 1}, kTitle);
            Add(Kind::Text, {c.rect.x, c.rect.y, c.rect.width, kTitleBar}, kInk, c.text, Align::Centre);
            continue;
        }
        if (c.window == -1 && window != -1) {
            window = -1;
            // Divided by the scale so that the clip covers the screen once Draw multiplies it
            // again: 1920 pixels at scale 2 are 960 here.
            Area({whole.x, whole.y, whole.width / scale, whole.height / scale},
                 {0, 0, whole.width / scale, 0}, scale);
            // Replaces the fresh root with the saved groups, so that rows left open before the
            // window continue at their old cursor.
            if (!outside.empty()) s.groups = outside;
        } else if (c.window != -1) {
            window = c.window;
        }
        Lay(c);
    }
    return s.list;
}

void ImGuiDrawer::Draw(PixelSurface& surface) {
    if (imgui::LastPass().empty()) return;
    State& s = S();
    const std::vector<Command>& list = LayoutOn(surface);
    // Created on the first draw and kept for later ones; Target then points it at the surface of
    // this call.
    if (!s.painter) s.painter = new Painter(surface);
    Painter& painter = *s.painter;
    painter.Target(surface);
    const float height = static_cast<float>(surface.Height());
    // Immediate-mode rectangles (top left origin, y down, before the scale) in the surface's pixels.
    auto pixels = [height](Rect r, float scale) {
        // The surface's y runs upwards, so the rectangle's bottom edge becomes its y: on a height
        // of 600, y 10 and height 20 at scale 2 give 600 - 60 = 540, with a height of 40.
        return Rect{r.x * scale, height - (r.y + r.height) * scale, r.width * scale, r.height * scale};
    };
    for (const Command& c : list) {
        // Set anew for each command, since neighbours in the list may belong to different windows
        // or scales.
        painter.Clip(pixels(c.clip, c.scale));
        const Rect px = pixels(c.rect, c.scale);
        switch (c.kind) {
            case Kind::Fill:
                painter.Fill(px, c.colour);
                break;
            case Kind::Frame:
                // Lines stay one pixel thick at any scale. The sides leave out the top and bottom
                // rows, so a corner is not painted twice.
                painter.Fill({px.x, px.y, px.width, 1}, c.colour);
                painter.Fill({px.x, px.yMax() - 1, px.width, 1}, c.colour);
                painter.Fill({px.x, px.y + 1, 1, px.height - 2}, c.colour);
                painter.Fill({px.xMax() - 1, px.y + 1, 1, px.height - 2}, c.colour);
                break;
            case Kind::Text:
                PaintText(painter, c, px);
                break;
        }
    }
}

}  // namespace engine::render
