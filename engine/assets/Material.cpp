/*
 * Keeps a process-wide table of shaders by name and looks up material properties in the maps
 * inherited from MaterialValues.
 */
#include "engine/assets/Material.h"

#include <map>
#include <mutex>

namespace engine {
namespace {
std::map<std::string, Ref<Shader>>& Shaders() {
    // Allocated once and not deleted, so the table stays usable while other static objects are
    // destroyed at exit.
    static auto* m = new std::map<std::string, Ref<Shader>>();
    return *m;
}
}  // namespace

Shader* Shader::Find(const std::string& name) {
    auto it = Shaders().find(name);
    return it == Shaders().end() ? nullptr : it->second.get();
}

void Shader::Register(Shader* shader) {
    // Null is ignored, and a second shader of the same name replaces the first.
    if (shader) Shaders()[shader->Name()] = shader;
}

Material::Material(const Material& o) : Asset(o.Name()), MaterialValues(o), m_shader(o.m_shader) {}

float Material::GetFloat(const std::string& name) const {
    return Float(name);
}

Vec4 Material::GetVector(const std::string& name) const {
    return Vector(name);
}

Color Material::GetColor(const std::string& name) const {
    return ColorOf(name);
}

Texture* Material::GetTexture(const std::string& name) const {
    auto it = textures.find(name);
    // Null means either no entry or an entry set to null; HasProperty tells them apart, since it
    // counts entries.
    return it == textures.end() ? nullptr : it->second.get();
}

bool Material::HasProperty(const std::string& name) const {
    return floats.count(name) || vectors.count(name) || colors.count(name) || textures.count(name) ||
           matrices.count(name) || vectorArrays.count(name);
}

}  // namespace engine
