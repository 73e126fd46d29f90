#pragma once
// Draws the immediate-mode windows on top of the screen: after the UI canvases are drawn (Draw phase, "ui
// drawing"'s place, after it), the controls the last immediate-mode pass recorded (engine/ui/ImGui.h) are
// laid out and painted, so the debug console and other immediate-mode pages can be looked at.
//
// The recorder keeps what each control was, not where: the drawer lays the record out the way an
// immediate-mode layout does, into a draw list of filled rectangles, frames and texts, then paints it. A
// window is a panel at its rectangle with its title centred in a bar at the top; its controls stack
// downwards inside it (horizontal groups left to right), each as wide as the space it is in unless a width
// is given (in a horizontal group: its text's width), as high as a line unless a height is given, limited by
// the min and max options; controls outside windows stack from the screen's top left (on past a window).
// Labels are text, boxes and buttons a panel with their text centred, toggles a check square before their
// text, toolbars and grids a row of buttons with the chosen one lit, sliders a track, groups with a style a
// panel behind them.
// Everything drawn in a window stays inside its rectangle. The drawing matrix's scale enlarges what it
// draws; texts are the UI's glyphs (rich-text colours included) at 12 pixels times that scale.
//
// Coordinates are the immediate mode's: pixels from the screen's top left, y downwards.
#include <string_view>
#include <vector>

#include "engine/Math.h"

namespace engine {
class PixelSurface;
}

namespace engine::render {

class ImGuiDrawer {
public:
    enum class Kind { Fill, Frame, Text };
    enum class Align { Left, Centre };
    struct Command {
        Kind kind;
        Rect rect;  // immediate-mode pixels before the scale
        Color colour;
        std::string_view text;  // into the last pass's record
        Align align = Align::Left;
        float scale = 1;
        Rect clip;  // the window's rectangle (the screen outside windows), before the scale
    };

    // Registers the drawing system ("immediate-mode drawing", Draw phase, at the UI drawing's place, after
    // it) that every player runs.
    static void Install();

    // Lays the last pass out on the screen into its draw list (valid until the next pass) and returns it.
    static const std::vector<Command>& Layout();
    // The same on a surface of another size than the screen.
    static const std::vector<Command>& LayoutOn(const PixelSurface& surface);
    // Lays the last pass out and paints it onto the surface (the screen's size in pixels).
    static void Draw(PixelSurface& surface);

    // The look of the default skin.
    static constexpr float kFontPixels = 12;
    static constexpr float kLine = 20;      // height of a control without a height option
    static constexpr float kTitleBar = 18;  // a window's title bar
    static constexpr float kPadding = 4;    // inside a window or a styled group
    static constexpr float kSpacing = 2;    // between two controls
};

}  // namespace engine::render
