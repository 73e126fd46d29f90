#pragma once
// ProShadow: soft shadows of chosen casters on chosen receivers. At start it makes its materials (caster,
// blur, receiver), the full-target quad and its command list, and takes the shadow view once from its
// object's pose: orthographic, looking along the object's forward axis. Every frame it records into the list:
// the casters into a single-channel 512 x 512 target, a copy into a 256 x 256 target, two blur iterations
// ping-ponging between two such targets ("_BlurSize" i x blurSpread + 1 travelling with each draw), the blur
// back into the shadow target, then the receivers drawn with the shadow as the global "_CB_ShadowTex"; and
// attaches the list to the main camera after the opaque geometry, removing every other list there (the
// component is the camera's only user of lists). Disabled, the list is cleared and stays attached.
//
// Dead renderers in the arrays are skipped. A degenerate view at start (orthographicSize <= 0, or the far
// plane not beyond the near one) is one engine error, and no caster or receiver draw is recorded (the targets
// still come and go). Main thread only.
#include <memory>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {
class CommandList;
class Material;
class Mesh;
class Renderer;
class Shader;
}  // namespace engine

class ProShadow : public engine::Component {
public:
    ProShadow();
    ~ProShadow() override;

    std::vector<engine::Ref<engine::Renderer>> proRenderers;  // casters
    std::vector<engine::Ref<engine::Renderer>> recRenderers;  // receivers
    float orthographicSize = 5.0f;
    float nearClipPlane = 0.01f;
    float farClipPlane = 20.0f;
    float intensity = 50.0f;  // percent
    float blurSpread = 1.0f;
    engine::Ref<engine::Shader> camShadowShader;
    engine::Ref<engine::Shader> blurShader;
    engine::Ref<engine::Shader> proShadowShader;

    static constexpr int rtSize = 512;
    static constexpr int downSample = 2;
    static constexpr int blurCnt = 2;

    // Appends a caster (duplicates allowed); null does nothing.
    void AddMeshRender(engine::Renderer* oMesh);
    // Removes the first occurrence of the caster; unchanged when absent.
    void PopMeshRender(engine::Renderer* oMesh);

    engine::CommandList* CommandBuffer() const { return m_commandBuffer.get(); }
    engine::Material* CasterMaterial() const { return m_camShadowMat.get(); }
    engine::Material* BlurMaterial() const { return m_blurMaterial.get(); }
    engine::Material* ReceiverMaterial() const { return m_proShadowMat.get(); }
    engine::Mesh* QuadMesh() const { return m_quadMesh.get(); }

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void OnFirstFrame() override;
    void OnFrame() override;
    void OnDisabled() override;
    void OnDestroyed() override;

private:
    void Record();

    engine::Ref<engine::Material> m_camShadowMat;
    engine::Ref<engine::Material> m_blurMaterial;
    engine::Ref<engine::Material> m_proShadowMat;
    engine::Ref<engine::Mesh> m_quadMesh;
    std::unique_ptr<engine::CommandList> m_commandBuffer;  // owned; the camera holds it by reference
    bool m_viewValid = false;
    bool m_started = false;
};
