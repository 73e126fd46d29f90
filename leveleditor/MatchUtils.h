#pragma once
// The board's directions and the small helpers the editor's board views and panels share: the opposite of a
// direction, the list position a dropdown preselects, and the palette of translucent cover tints. Plain
// functions without state; not exposed to Lua.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Math.h"

// Directions on the board. The straight ones use the numbers of the level records' direction fields (gravity
// and rail direction: 1 top, 2 bottom, 3 right, 4 left). The board's y axis grows upwards: Top is the
// neighbour at y + 1, Right the one at x + 1. Member names appear in sprite names.
enum class Side : int32_t {
    Null = 0,
    Top = 1,
    Bottom = 2,
    Right = 3,
    Left = 4,
    TopRight = 5,
    TopLeft = 6,
    BottomRight = 7,
    BottomLeft = 8,
};

// The member name of a side ("Top", "BottomLeft"); a value outside the enumeration gives its decimal text
// ("-1", "9").
std::string SideName(Side side);

class MatchUtils {
public:
    // The opposite direction: 1 and 2, 3 and 4, 5 and 8, 6 and 7 swap; any other value gives -1.
    static int Mirrior(int dir);
    // The same pairs of sides; any other value gives Side::Null.
    static Side Mirrior(Side side);

    // The position of the first element equal to `value`; 0 when none is (so a dropdown falls back to its
    // first entry) or the list is empty.
    template <class T, class U>
    static int GetListIndex(const U& value, const std::vector<T>& list) {
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i] == value) return static_cast<int>(i);
        return 0;
    }

    // Entry `index` (0 to 14) of the cover palette, alpha 100/255. Any other index logs the error "Color kind
    // too less! Use default Black" through VAvivozozo::Utility::LogError and gives opaque black.
    static engine::Color GetColorByIndex(int index);
};
