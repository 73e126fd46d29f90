#pragma once
// Coord: the position of one board cell, x counted from 0 at the left, y from 0 at the bottom. (-1, -1) means
// unset in the teleport and rail-jump fields of the level records. In the level file a coord is an object
// with "x" then "y".
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

struct Coord {
    int32_t x = 0;
    int32_t y = 0;

    constexpr Coord() = default;
    constexpr Coord(int32_t x_, int32_t y_) : x(x_), y(y_) {}

    // The test for a set coord: both parts 0 or more.
    constexpr bool GreaterEqualsThanZero() const { return x >= 0 && y >= 0; }

    constexpr bool operator==(const Coord&) const = default;
    constexpr Coord operator+(Coord o) const { return {x + o.x, y + o.y}; }
    constexpr Coord operator-(Coord o) const { return {x - o.x, y - o.y}; }

    // "(x,y)" in decimal: (3,4).
    std::string ToString() const { return "(" + std::to_string(x) + "," + std::to_string(y) + ")"; }
    // The file's fields: "x" then "y" (see LevelConfig.h).
    template <class Self, class V>
    static void Fields(Self& c, V& v) {
        v("x", c.x);
        v("y", c.y);
    }

    // x XOR (y shifted left by 2 bits), computed on the unsigned values so that a negative y is defined.
    constexpr int32_t GetHashCode() const {
        return static_cast<int32_t>(static_cast<uint32_t>(x) ^ (static_cast<uint32_t>(y) << 2));
    }
};

template <>
struct std::hash<Coord> {
    size_t operator()(const Coord& c) const noexcept {
        return static_cast<size_t>(static_cast<uint32_t>(c.GetHashCode()));
    }
};
