/*
 * Swaps the materials of a model's renderers for pulsing ones and puts the old ones back. The
 * vectors sized in OnCreate share one index: backup, highlight and tween i belong to renderer i.
 * The m_Playing flag pairs Play with Stop, which keeps a second Play from storing a highlight as
 * the backup.
 */
#include "presentation/components/HighlightComponent.h"

#include "engine/GameObject.h"
#include "engine/assets/Asset.h"
#include "engine/assets/Material.h"
#include "engine/gfx/Renderer.h"

void HighlightComponent::OnCreate() {
    for (engine::MeshRenderer* r : Owner().GetComponentsInChildren<engine::MeshRenderer>(false))
        m_Renderers.emplace_back(r);
    m_TargetShader = engine::Shader::Find(kShaderName);
    m_BackupMaterials.assign(m_Renderers.size(), {});
    m_Highlights.assign(m_Renderers.size(), {});
    m_Tweeners.assign(m_Renderers.size(), {});
}

void HighlightComponent::Play() {
    if (m_Playing) return;
    m_Playing = true;
    for (size_t i = 0; i < m_Renderers.size(); ++i) {
        engine::MeshRenderer* r = m_Renderers[i].get();
        if (!r) continue;
        engine::Material* own = r->GetMaterial();
        m_BackupMaterials[i] = own;
        auto* highlight = engine::NewAsset<engine::Material>(m_TargetShader.get());
        // A renderer without a material still gets a highlight, with no main texture; its null
        // backup is what Stop gives back.
        highlight->MainTexture(own ? own->MainTexture() : nullptr);
        highlight->SetColor("_HighlightColor", {0.13f, 0.13f, 0.13f, 1.0f});
        highlight->SetFloat("_LightValue", 0);
        r->SetMaterial(highlight);
        m_Highlights[i] = highlight;
        // Yoyo reverses direction on each loop, so one rise and fall takes 1.6 s. The count of -1
        // means no end, so the tween runs until it is killed.
        m_Tweeners[i] = engine::tween::Float(*highlight, "_LightValue", 1.0f, kPulseSeconds)
                            .SetLoops(-1, engine::tween::LoopType::Yoyo)
                            .SetEase(engine::tween::Ease::InQuad);
    }
}

void HighlightComponent::Stop() {
    if (!m_Playing) return;
    m_Playing = false;
    for (size_t i = 0; i < m_BackupMaterials.size(); ++i) {
        // The tween goes first because it writes to the highlight destroyed below. The renderer
        // also gets its own material back before that, so it is not left pointing at a destroyed
        // one.
        m_Tweeners[i].Kill(false);
        if (engine::MeshRenderer* r = m_Renderers[i].get()) r->SetMaterial(m_BackupMaterials[i].get());
        if (m_Highlights[i]) engine::DestroyImmediate(m_Highlights[i].get());
        m_BackupMaterials[i] = nullptr;
        m_Highlights[i] = nullptr;
    }
}

void HighlightComponent::OnDestroyed() {
    Stop();
}
