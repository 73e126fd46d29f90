/*
 * Copies a material's values into maps of its own and answers lookups by name from that copy, so
 * readers do not depend on the material's later state; a null material gives empty maps.
 */
#include "engine/gfx/MaterialValues.h"

#include "engine/assets/Material.h"

namespace engine {

MaterialValues MaterialValues::Of(const Material* m) {
    MaterialValues v;
    if (!m) return v;
    v.floats = m->floats;
    v.vectors = m->vectors;
    v.colors = m->colors;
    v.textures = m->textures;
    v.matrices = m->matrices;
    v.vectorArrays = m->vectorArrays;
    return v;
}

float MaterialValues::Float(const std::string& name) const {
    auto it = floats.find(name);
    return it == floats.end() ? 0.0f : it->second;
}

Vec4 MaterialValues::Vector(const std::string& name) const {
    auto it = vectors.find(name);
    return it == vectors.end() ? Vec4{} : it->second;
}

// A missing colour reads as white, whereas a missing float reads as 0.
Color MaterialValues::ColorOf(const std::string& name) const {
    auto it = colors.find(name);
    return it == colors.end() ? Color::White() : it->second;
}

}  // namespace engine
