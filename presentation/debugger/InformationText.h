#pragma once
// The value texts of the console's information pages, culture-invariant ("." as the decimal point):
// yes/no "True"/"False"; whole numbers in decimal digits; decimals in their default text ("0.5", "1E+20",
// "NaN", "Infinity", "-Infinity"); 2D and 3D vectors with one decimal, "(1.0, 2.5)" and "(1.0, 2.5, -3.0)";
// rectangles with two, "(x:0.00, y:0.00, width:1366.00, height:768.00)"; lists joined with "; ". A fact the
// platform does not keep shows Unavailable.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"

namespace VAvivozozo {

class InformationText {
public:
    static constexpr std::string_view Unavailable = "Unavailable";

    static std::string Bool(bool value);
    static std::string Int(int64_t value);
    static std::string Decimal(float value);
    static std::string Decimal(double value);
    static std::string Vector(engine::Vec2 value);
    static std::string Vector(engine::Vec3 value);
    static std::string Area(engine::Rect value);
    static std::string List(const std::vector<std::string>& items);
};

}  // namespace VAvivozozo
