#include "engine/assets/Material.h"

#include <map>
#include <mutex>

namespace engine {
namespace {
std::map<std::string, Ref<Shader>>& Shaders() {
    static auto* m = new std::map<std::string, Ref<Shader>>();
    return *m;
}
}  // namespace

Shader* Shader::Find(const std::string& name) {
    auto it = Shaders().find(name);
    return it == Shaders().end() ? nullptr : it->second.get();
}

void Shader::Register(Shader* shader) {
    if (shader) Shaders()[shader->Name()] = shader;
}

Material::Material(const Material& o)
    : Asset(o.Name()), floats(o.floats), vectors(o.vectors), colors(o.colors), textures(o.textures),
      matrices(o.matrices), vectorArrays(o.vectorArrays), m_shader(o.m_shader) {}

float Material::GetFloat(const std::string& name) const {
    auto it = floats.find(name);
    return it == floats.end() ? 0.0f : it->second;
}

Vec4 Material::GetVector(const std::string& name) const {
    auto it = vectors.find(name);
    return it == vectors.end() ? Vec4{} : it->second;
}

Color Material::GetColor(const std::string& name) const {
    auto it = colors.find(name);
    return it == colors.end() ? Color::White() : it->second;
}

Texture* Material::GetTexture(const std::string& name) const {
    auto it = textures.find(name);
    return it == textures.end() ? nullptr : it->second.get();
}

bool Material::HasProperty(const std::string& name) const {
    return floats.count(name) || vectors.count(name) || colors.count(name) || textures.count(name) ||
           matrices.count(name) || vectorArrays.count(name);
}

}  // namespace engine
