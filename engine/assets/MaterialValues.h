#pragma once
// The property values of a material at one moment. Command lists and blit records keep one with every draw,
// so that a material changed after recording does not change what was recorded.
#include <map>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {

class Material;
class Texture;

struct MaterialValues {
    std::map<std::string, float> floats;
    std::map<std::string, Vec4> vectors;
    std::map<std::string, Color> colors;
    std::map<std::string, Ref<Texture>> textures;
    std::map<std::string, Mat4> matrices;
    std::map<std::string, std::vector<Vec4>> vectorArrays;

    static MaterialValues Of(const Material* material);
    // 0 / zero / white / null when the material had no such value, as Material's getters answer.
    float Float(const std::string& name) const;
    Vec4 Vector(const std::string& name) const;
    Color ColorOf(const std::string& name) const;
};

}  // namespace engine
