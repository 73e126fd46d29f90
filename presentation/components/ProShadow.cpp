/*
 * Draws the casters from a fixed orthographic view into a texture, blurs it and passes it to the
 * receivers' material, all in one command list that is rebuilt each frame. OnFirstFrame makes the
 * materials, quad and list that Record needs; OnFrame runs Record, then hangs the list on the main
 * camera. The view matrix and the intensity are taken once at the start, so later changes to those
 * fields or to the object's pose have no effect, while the renderer arrays and blurSpread are read
 * again at each recording.
 */
#include "presentation/components/ProShadow.h"

#include <algorithm>

#include "engine/Fields.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/assets/Asset.h"
#include "engine/assets/Font.h"
#include "engine/assets/Material.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/CommandList.h"
#include "engine/gfx/GraphicsFacts.h"
#include "engine/gfx/Renderer.h"

using engine::CommandList;
using engine::RenderTargetId;

namespace {

// The caller becomes the owner: OnDestroyed has to destroy every material made here.
engine::Material* NewMaterial(engine::Shader* shader) {
    auto* m = engine::NewAsset<engine::Material>(shader);
    m->Name("ProShadow material");
    return m;
}

}  // namespace

// Constructor and destructor are defined here because the header only forward-declares
// CommandList, and the unique_ptr member needs the complete type to delete it.
ProShadow::ProShadow() = default;
ProShadow::~ProShadow() = default;

void ProShadow::Reflect(engine::FieldVisitor& v) {
    v.Field("proRenderers", proRenderers);
    v.Field("recRenderers", recRenderers);
    v.Field("orthographicSize", orthographicSize);
    v.Field("nearClipPlane", nearClipPlane);
    v.Field("farClipPlane", farClipPlane);
    v.Field("intensity", intensity);
    v.Field("blurSpread", blurSpread);
    v.Field("camShadowShader", camShadowShader);
    v.Field("blurShader", blurShader);
    v.Field("proShadowShader", proShadowShader);
}

void ProShadow::AddMeshRender(engine::Renderer* oMesh) {
    if (oMesh) proRenderers.emplace_back(oMesh);
}

// The search compares plain pointers, so a null argument could match an empty entry; testing oMesh
// before the erase leaves such entries where they are.
void ProShadow::PopMeshRender(engine::Renderer* oMesh) {
    auto it = std::find_if(proRenderers.begin(), proRenderers.end(),
                           [&](const engine::Ref<engine::Renderer>& r) { return r.get() == oMesh; });
    if (oMesh && it != proRenderers.end()) proRenderers.erase(it);
}

void ProShadow::OnFirstFrame() {
    // A zero size or equal planes would make the orthographic matrix divide by zero. The flag only
    // holds back the caster and receiver draws; the rest of the setup still runs, so Record finds
    // its materials and quad.
    m_viewValid = orthographicSize > 0 && farClipPlane > nearClipPlane;
    if (!m_viewValid)
        engine::log::Error("ProShadow on \"" + Owner().Name() +
                           "\": the shadow view is degenerate (orthographicSize <= 0 or farClipPlane <= "
                           "nearClipPlane); casters and receivers are not drawn");
    // View space looks along negative z while the object's forward is positive z, so z is flipped
    // after the world-to-local step: a point 3 units ahead of an unscaled object gets z = -3.
    const engine::Mat4 view = engine::Mat4::Scale({1, 1, -1}) * GetTransform().WorldToLocalMatrix();
    const engine::Mat4 projection = engine::Mat4::GpuProjection(
        engine::Mat4::Ortho(-orthographicSize, orthographicSize, -orthographicSize, orthographicSize,
                            nearClipPlane, farClipPlane),
        true);
    // The view applies first, then the projection. Casters and receivers get this same matrix,
    // which keeps both in one shadow space.
    const engine::Mat4 vp = projection * view;

    m_camShadowMat = NewMaterial(camShadowShader.get());
    m_camShadowMat->SetMatrix("_Matrix_VP", vp);
    m_blurMaterial = NewMaterial(blurShader.get());
    m_proShadowMat = NewMaterial(proShadowShader.get());
    // The percentage becomes a factor: the default 50 gives 0.5.
    m_proShadowMat->SetFloat("_Intensity", intensity / 100.0f);
    m_proShadowMat->SetMatrix("_Matrix_VP", vp);

    m_quadMesh = engine::NewAsset<engine::Mesh>();
    // The corners span -1 to 1, the full width and height of clip space, which is why Record draws
    // the quad with an identity matrix. Both triangles wind the same way and share the edge
    // between vertices 1 and 2.
    m_quadMesh->vertices = {{-1, -1, 0}, {1, -1, 0}, {-1, 1, 0}, {1, 1, 0}};
    m_quadMesh->uv = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    m_quadMesh->triangles = {0, 1, 2, 2, 1, 3};
    m_commandBuffer = std::make_unique<CommandList>("ProShadow");
    // Set last, as OnFrame must not record before the list, materials and quad exist.
    m_started = true;
}

void ProShadow::OnFrame() {
    if (!m_started) return;
    Record();
    if (engine::Camera* camera = engine::Camera::Main()) {
        // Removing before adding keeps the list from piling up on the camera, where it would run
        // once more with each frame.
        camera->RemoveAllCommandBuffers();
        camera->AddCommandBuffer(engine::CameraEvent::AfterOpaque, m_commandBuffer.get());
    }
}

void ProShadow::Record() {
    CommandList& cb = *m_commandBuffer;
    // One channel is enough for a shadow value; ARGB32 takes four times the memory and serves
    // devices that cannot render to R8.
    const auto format = engine::GraphicsDevice().SupportsRenderTextureFormat(engine::RenderTextureFormat::R8)
                            ? engine::RenderTextureFormat::R8
                            : engine::RenderTextureFormat::ARGB32;
    const int rt0 = engine::PropertyToID("_TempRT0");
    const int rt1 = engine::PropertyToID("_TempRT1");
    const int rt2 = engine::PropertyToID("_TempRT2");
    const int mainTex = engine::PropertyToID("_CB_MainTex");
    const engine::Mat4 identity = engine::Mat4::Identity();

    cb.Clear();
    cb.GetTemporaryRT(rt0, rtSize, rtSize, 0, engine::FilterMode::Bilinear, format);
    cb.SetRenderTarget(rt0);
    // A temporary target may hold old contents, so it is cleared; black is what the blur reads
    // wherever no caster lands.
    cb.ClearRenderTarget(false, true, engine::Color::Black());
    if (m_viewValid)
        for (const auto& r : proRenderers)
            if (r) cb.DrawRenderer(r.get(), m_camShadowMat.get(), 0, -1);

    // 512 / 2 = 256 texels a side, a quarter of the area, so each blur draw touches fewer texels.
    const int small = rtSize / downSample;
    cb.GetTemporaryRT(rt1, small, small, 0, engine::FilterMode::Bilinear, format);
    cb.GetTemporaryRT(rt2, small, small, 0, engine::FilterMode::Bilinear, format);
    cb.SetRenderTarget(rt1);
    cb.SetGlobalTexture(mainTex, rt0);
    cb.DrawMesh(m_quadMesh.get(), identity, m_blurMaterial.get(), 0, 0);
    // With the default blurSpread of 1 the two rounds use the sizes 0 x 1 + 1 = 1 and 1 x 1 + 1 =
    // 2. A draw must not read the target it writes, so pass 1 goes from rt1 to rt2 and pass 2
    // back; every round ends in rt1, where the next round and the copy below expect the result.
    for (int i = 0; i < blurCnt; ++i) {
        // Set before each draw: the list keeps the material's values with each draw, so each iteration
        // draws with its own size.
        m_blurMaterial->SetFloat("_BlurSize", static_cast<float>(i) * blurSpread + 1.0f);
        cb.SetRenderTarget(rt2);
        cb.SetGlobalTexture(mainTex, rt1);
        cb.DrawMesh(m_quadMesh.get(), identity, m_blurMaterial.get(), 0, 1);
        cb.SetRenderTarget(rt1);
        cb.SetGlobalTexture(mainTex, rt2);
        cb.DrawMesh(m_quadMesh.get(), identity, m_blurMaterial.get(), 0, 2);
    }
    // The blurred image replaces the sharp one in rt0. Nothing reads the two small targets after
    // this, so they are released before the receivers are drawn.
    cb.SetRenderTarget(rt0);
    cb.SetGlobalTexture(mainTex, rt1);
    cb.DrawMesh(m_quadMesh.get(), identity, m_blurMaterial.get(), 0, 0);
    cb.ReleaseTemporaryRT(rt1);
    cb.ReleaseTemporaryRT(rt2);

    cb.SetRenderTarget(RenderTargetId::CameraTarget());
    cb.SetGlobalTexture("_CB_ShadowTex", rt0);
    if (m_viewValid)
        for (const auto& r : recRenderers)
            if (r) cb.DrawRenderer(r.get(), m_proShadowMat.get(), 0, -1);
    // Released only after the receiver draws, which read it through the global texture.
    cb.ReleaseTemporaryRT(rt0);
}

// The camera still refers to the list, so emptying it is what stops the drawing. The list is null
// when the first frame never came.
void ProShadow::OnDisabled() {
    if (m_commandBuffer) m_commandBuffer->Clear();
}

// Each pointer is tested because a component destroyed before its first frame has made none of
// these objects.
void ProShadow::OnDestroyed() {
    for (engine::Object* o :
         {static_cast<engine::Object*>(m_camShadowMat.get()),
          static_cast<engine::Object*>(m_blurMaterial.get()),
          static_cast<engine::Object*>(m_proShadowMat.get()), static_cast<engine::Object*>(m_quadMesh.get())})
        if (o) engine::Destroy(o);
}
