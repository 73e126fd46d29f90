/*
 * Turns board directions into names and opposites, and palette indices into translucent colours.
 * The two Mirrior overloads share one table: the enum version casts to a number, asks the int
 * version and casts back. Input outside the known values gets a fallback result, not a failure.
 */
#include "leveleditor/MatchUtils.h"

#include <array>

#include "framework/Utility.h"

std::string SideName(Side side) {
    switch (side) {
        case Side::Null:
            return "Null";
        case Side::Top:
            return "Top";
        case Side::Bottom:
            return "Bottom";
        case Side::Right:
            return "Right";
        case Side::Left:
            return "Left";
        case Side::TopRight:
            return "TopRight";
        case Side::TopLeft:
            return "TopLeft";
        case Side::BottomRight:
            return "BottomRight";
        case Side::BottomLeft:
            return "BottomLeft";
    }
    // The switch has no default, so a compiler can warn when a new enumerator lacks a name. Only
    // values cast from outside the enumeration get here, such as static_cast<Side>(9), which gives
    // "9".
    return std::to_string(static_cast<int32_t>(side));
}

int MatchUtils::Mirrior(int dir) {
    switch (dir) {
        case 1:
            return 2;
        case 2:
            return 1;
        case 3:
            return 4;
        case 4:
            return 3;
        // Diagonals flip both parts: 5 (TopRight) pairs with 8 (BottomLeft), 6 (TopLeft) with 7
        // (BottomRight). These numbers must stay in step with Side.
        case 5:
            return 8;
        case 8:
            return 5;
        case 6:
            return 7;
        case 7:
            return 6;
        default:
            return -1;
    }
}

Side MatchUtils::Mirrior(Side side) {
    int opposite = Mirrior(static_cast<int>(side));
    // Side::Null is 0 and has no pair, so it comes back as -1 and maps to Null again. The sign
    // test is enough because no paired value is negative.
    return opposite < 0 ? Side::Null : static_cast<Side>(opposite);
}

engine::Color MatchUtils::GetColorByIndex(int index) {
    // Red, green and blue in 255ths, round the colour wheel from red through yellow, green, cyan, blue and
    // magenta.
    static constexpr std::array<std::array<int, 3>, 15> kPalette{{{255, 0, 0},
                                                                  {255, 100, 0},
                                                                  {255, 200, 0},
                                                                  {200, 255, 0},
                                                                  {100, 255, 0},
                                                                  {0, 255, 0},
                                                                  {0, 255, 100},
                                                                  {0, 255, 200},
                                                                  {0, 200, 255},
                                                                  {0, 100, 255},
                                                                  {0, 0, 255},
                                                                  {100, 0, 255},
                                                                  {200, 0, 255},
                                                                  {255, 0, 100},
                                                                  {255, 0, 200}}};
    // A negative index would read before the palette: it gets the answer of an index past its end.
    if (index < 0 || index >= static_cast<int>(kPalette.size())) {
        VAvivozozo::Utility::LogError("Color kind too less! Use default Black");
        return engine::Color::Black();
    }
    const auto& c = kPalette[static_cast<size_t>(index)];
    // Scales 0-255 channels to 0-1: index 1 gives red 1, green about 0.39, blue 0 and alpha about
    // 0.39.
    return {c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, 100 / 255.0f};
}
