#pragma once
// Shaders by name and materials with named properties. Headless nothing is drawn; the values are kept so
// that command lists and tests can read what would be drawn.
#include <map>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/assets/MaterialValues.h"
#include "engine/assets/Texture.h"

namespace engine {

class Shader : public Asset {
public:
    using Asset::Asset;
    const char* KindName() const override { return "Shader"; }
    bool IsSupported() const { return supported; }
    bool supported = true;
    // A shader known to the engine by name (the built-in set plus those loaded); null when unknown.
    static Shader* Find(const std::string& name);
    static void Register(Shader* shader);
};

// The property values live in the MaterialValues base, which is also what a draw records of a material.
class Material : public Asset, public MaterialValues {
public:
    Material() = default;
    explicit Material(Shader* shader) : m_shader(shader) {}
    // A copy with the same shader and property values.
    Material(const Material& other);
    const char* KindName() const override { return "Material"; }

    Shader* GetShader() const { return m_shader.get(); }
    void SetShader(Shader* s) { m_shader = s; }

    void SetFloat(const std::string& name, float v) { floats[name] = v; }
    float GetFloat(const std::string& name) const;
    void SetInt(const std::string& name, int v) { floats[name] = static_cast<float>(v); }
    int GetInt(const std::string& name) const { return static_cast<int>(GetFloat(name)); }
    void SetVector(const std::string& name, Vec4 v) { vectors[name] = v; }
    Vec4 GetVector(const std::string& name) const;
    void SetColor(const std::string& name, Color c) { colors[name] = c; }
    Color GetColor(const std::string& name) const;
    void SetTexture(const std::string& name, Texture* t) { textures[name] = t; }
    Texture* GetTexture(const std::string& name) const;
    void SetMatrix(const std::string& name, const Mat4& m) { matrices[name] = m; }
    void SetVectorArray(const std::string& name, std::vector<Vec4> v) { vectorArrays[name] = std::move(v); }
    bool HasProperty(const std::string& name) const;

    Texture* MainTexture() const { return GetTexture("_MainTex"); }
    void MainTexture(Texture* t) { SetTexture("_MainTex", t); }
    Color GetMainColor() const { return GetColor("_Color"); }

private:
    Ref<Shader> m_shader;
};

}  // namespace engine
