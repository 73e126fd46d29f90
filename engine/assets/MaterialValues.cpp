/*
 * Copies a material's values into a separate record, empty for a null material, and looks them up
 * with find, so asking for a missing name gives a default and adds no map entry.
 */
#include "engine/assets/MaterialValues.h"

#include "engine/assets/Material.h"

namespace engine {

MaterialValues MaterialValues::Of(const Material* m) {
    return m ? MaterialValues(*m) : MaterialValues{};
}

float MaterialValues::Float(const std::string& name) const {
    auto it = floats.find(name);
    return it == floats.end() ? 0.0f : it->second;
}

Vec4 MaterialValues::Vector(const std::string& name) const {
    auto it = vectors.find(name);
    return it == vectors.end() ? Vec4{} : it->second;
}

Color MaterialValues::ColorOf(const std::string& name) const {
    auto it = colors.find(name);
    return it == colors.end() ? Color::White() : it->second;
}

}  // namespace engine
