#pragma once
// HighlightComponent: makes every mesh of a model pulse with a highlight. When it wakes it takes the active
// mesh renderers of its object and all descendants and the shader "K27/Unlit/Highlight". Play gives each
// renderer a highlight material of its own (the renderer's main texture, "_HighlightColor" (0.13, 0.13, 0.13,
// 1), "_LightValue" pulsing 0 → 1 → 0 over 0.8 s each way, quadratic ease-in, without end); Stop puts every
// renderer's own material back and destroys the highlight materials.
//
// Play while playing does nothing and Stop without Play does nothing, so the renderers' own materials are
// never lost nor a shared material destroyed; renderers destroyed in between are skipped. Destroying the
// component stops it. Main thread only.
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/tween/Tween.h"

namespace engine {
class Material;
class MeshRenderer;
class Shader;
}  // namespace engine

class HighlightComponent : public engine::Component {
public:
    static constexpr const char* kShaderName = "K27/Unlit/Highlight";
    static constexpr float kPulseSeconds = 0.8f;

    void Play();
    void Stop();
    bool Playing() const { return m_Playing; }
    size_t RendererCount() const { return m_Renderers.size(); }

protected:
    void OnCreate() override;
    void OnDestroyed() override;

private:
    std::vector<engine::Ref<engine::MeshRenderer>> m_Renderers;
    std::vector<engine::Ref<engine::Material>> m_BackupMaterials;
    std::vector<engine::Ref<engine::Material>> m_Highlights;
    std::vector<engine::tween::Tween> m_Tweeners;
    engine::Ref<engine::Shader> m_TargetShader;
    bool m_Playing = false;
};
