/*
 * Turns single values into the row texts shared by the information pages. The functions are
 * stateless, so equal input reads the same on whichever page shows it.
 */
#include "presentation/debugger/InformationText.h"

#include "engine/text/Format.h"

namespace VAvivozozo {

using engine::text::Format;

std::string InformationText::Bool(bool value) {
    return engine::text::BoolText(value);
}

// Takes 64 bits so that narrower integers and container sizes fit one overload.
std::string InformationText::Int(int64_t value) {
    return std::to_string(value);
}

std::string InformationText::Decimal(float value) {
    return Format("{0}", value);
}

std::string InformationText::Decimal(double value) {
    return Format("{0}", value);
}

std::string InformationText::Vector(engine::Vec2 value) {
    return Format("({0:F1}, {1:F1})", value.x, value.y);
}

std::string InformationText::Vector(engine::Vec3 value) {
    return Format("({0:F1}, {1:F1}, {2:F1})", value.x, value.y, value.z);
}

std::string InformationText::Area(engine::Rect value) {
    return Format("(x:{0:F2}, y:{1:F2}, width:{2:F2}, height:{3:F2})", value.x, value.y, value.width,
                  value.height);
}

// The separator goes before every item except the first, so an empty list gives an empty text and
// a single item stands alone.
std::string InformationText::List(const std::vector<std::string>& items) {
    std::string out;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i) out += "; ";
        out += items[i];
    }
    return out;
}

}  // namespace VAvivozozo
