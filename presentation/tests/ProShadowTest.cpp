// The projected shadow: what it records every frame (targets, passes, the blur size of each draw, casters and
// receivers), where the list goes (the main camera, after the opaque geometry, alone), the shadow view taken
// at start, the caster list's add and remove, and a degenerate view.
#include <gtest/gtest.h>

#include <vector>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Player.h"
#include "engine/assets/Material.h"
#include "engine/device/Device.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/CommandList.h"
#include "engine/gfx/GraphicsFacts.h"
#include "engine/gfx/Renderer.h"
#include "presentation/components/ProShadow.h"

using engine::CommandList;
using engine::GameObject;
using Op = engine::CommandList::Op;

namespace {

// Sets up a main camera, two casters, a receiver and a ProShadow, then steps single frames and
// reads the command list the component records, so nothing has to be drawn. Cases change the
// component or the scene, call Frame and compare the operations, their arguments, the materials or
// the lists attached to the camera. The view is fixed by the first frame, so settings that shape
// it must be made before that; the blur spread and the renderer lists are read again in later
// frames.
class ProShadowTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::ResetDevice();
        engine::ResetGraphics();
        player.Boot();
        GameObject* cam = GameObject::Create("Main Camera");
        cam->Tag("MainCamera");
        camera = cam->AddComponent<engine::Camera>();
        for (const char* name : {"CasterA", "CasterB", "Ground"})
            renderers.push_back(GameObject::Create(name)->AddComponent<engine::MeshRenderer>());
        GameObject* o = GameObject::Create("Shadow");
        o->GetTransform().Position({0, 10, 0});
        shadow = o->AddComponent<ProShadow>();
        shadow->AddMeshRender(renderers[0]);
        shadow->AddMeshRender(renderers[1]);
        shadow->recRenderers = {renderers[2]};
    }
    void TearDown() override {
        // One case replaces the supported texture formats; the reset keeps that from reaching the
        // next test.
        engine::ResetGraphics();
        engine::ResetDevice();
    }
    void Frame() { player.Step(1.0 / 64); }
    // Reduces the recorded list to its operation kinds, so that a whole frame can be compared in
    // order. The component must have a command list already, so a Frame comes first.
    std::vector<Op> Ops() const {
        std::vector<Op> ops;
        for (const auto& c : shadow->CommandBuffer()->Commands())
            ops.push_back(c.op);
        return ops;
    }

    engine::Player player;
    engine::Camera* camera = nullptr;
    std::vector<engine::Renderer*> renderers;
    ProShadow* shadow = nullptr;
};

TEST_F(ProShadowTest, EveryFrameRecordsTheShadowTheBlurAndTheReceivers) {
    Frame();
    ASSERT_NE(shadow->CommandBuffer(), nullptr);
    // The order carries the dependencies: casters are drawn before the blur reads their texture,
    // and the two blur targets are released once the result is copied back. The shadow texture is
    // released last because the receiver still samples it. Three targets are taken and three given
    // back.
    const std::vector<Op> expected = {Op::GetTemporary,     Op::SetTarget,        Op::ClearTarget,
                                      Op::DrawRenderer,     Op::DrawRenderer,  // casters
                                      Op::GetTemporary,     Op::GetTemporary,  // blur targets
                                      Op::SetTarget,        Op::SetGlobalTexture, Op::DrawMesh,  // copy
                                      Op::SetTarget,        Op::SetGlobalTexture, Op::DrawMesh,
                                      Op::SetTarget,        Op::SetGlobalTexture, Op::DrawMesh,
                                      Op::SetTarget,        Op::SetGlobalTexture, Op::DrawMesh,
                                      Op::SetTarget,        Op::SetGlobalTexture, Op::DrawMesh,
                                      Op::SetTarget,        Op::SetGlobalTexture, Op::DrawMesh,  // back
                                      Op::ReleaseTemporary, Op::ReleaseTemporary, Op::SetTarget,
                                      Op::SetGlobalTexture, Op::DrawRenderer,  // receiver
                                      Op::ReleaseTemporary};
    EXPECT_EQ(Ops(), expected);

    // The arguments are read through pointers to commands, and these reads all come before the
    // next Frame rebuilds the list.
    const CommandList& cb = *shadow->CommandBuffer();
    auto temps = cb.CommandsOf(Op::GetTemporary);
    ASSERT_EQ(temps.size(), 3u);
    EXPECT_EQ(temps[0]->nameId, engine::PropertyToID("_TempRT0"));
    EXPECT_EQ(temps[0]->width, 512);
    EXPECT_EQ(temps[0]->height, 512);
    // The blur works at half the shadow texture's width and height, 512 / 2 = 256.
    for (const auto* t : {temps[1], temps[2]}) {
        EXPECT_EQ(t->width, 256);
        EXPECT_EQ(t->height, 256);
    }
    for (const auto* t : temps) {
        EXPECT_EQ(t->depth, 0);
        EXPECT_EQ(t->filter, engine::FilterMode::Bilinear);
        EXPECT_EQ(t->format, engine::RenderTextureFormat::R8);
    }
    auto clears = cb.CommandsOf(Op::ClearTarget);
    EXPECT_TRUE(clears[0]->clearColor);
    EXPECT_FALSE(clears[0]->clearDepth);
    EXPECT_EQ(clears[0]->color, engine::Color::Black());

    auto draws = cb.CommandsOf(Op::DrawRenderer);
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_EQ(draws[0]->renderer.get(), renderers[0]);
    EXPECT_EQ(draws[0]->material.get(), shadow->CasterMaterial());
    EXPECT_EQ(draws[0]->submesh, 0);
    EXPECT_EQ(draws[0]->pass, -1);
    EXPECT_EQ(draws[2]->renderer.get(), renderers[2]);
    EXPECT_EQ(draws[2]->material.get(), shadow->ReceiverMaterial());
    auto globals = cb.CommandsOf(Op::SetGlobalTexture);
    // The last global texture set is the one the receiver sees: the shadow texture, holding the
    // blurred result after the copy back.
    EXPECT_EQ(globals.back()->nameId, engine::PropertyToID("_CB_ShadowTex"));
    EXPECT_EQ(globals.back()->target, engine::RenderTargetId(engine::PropertyToID("_TempRT0")));

    // The list runs on the main camera after the opaque geometry, and is the camera's only one.
    EXPECT_EQ(camera->GetCommandBuffers(engine::CameraEvent::AfterOpaque),
              (std::vector<CommandList*>{shadow->CommandBuffer()}));
    // A foreign list on another camera event must be gone after one frame. That also takes the
    // local list off the camera before it goes out of scope.
    CommandList other("other");
    camera->AddCommandBuffer(engine::CameraEvent::BeforeOpaque, &other);
    Frame();
    EXPECT_TRUE(camera->GetCommandBuffers(engine::CameraEvent::BeforeOpaque).empty());
    EXPECT_EQ(Ops(), expected);  // rebuilt, not appended

    // Disabled: the list is emptied and stays attached.
    shadow->Enabled(false);
    // Checked before another frame runs, so the emptying happens in the disabling itself.
    EXPECT_EQ(shadow->CommandBuffer()->Count(), 0u);
    Frame();
    EXPECT_EQ(camera->GetCommandBuffers(engine::CameraEvent::AfterOpaque),
              (std::vector<CommandList*>{shadow->CommandBuffer()}));
}

TEST_F(ProShadowTest, EachBlurDrawCarriesItsOwnBlurSize) {
    struct Case {
        float spread;
        std::vector<float> sizes;  // of the pass 1 and 2 draws, in order
    };
    // The size is 1 in the first round and 1 plus the spread in the second, used by both passes of
    // a round: a spread of 0.5 gives 1, 1, 1.5, 1.5. These values are exact as floats, so they can
    // be compared directly.
    const Case cases[] = {{1.0f, {1, 1, 2, 2}}, {0.5f, {1, 1, 1.5f, 1.5f}}, {0.0f, {1, 1, 1, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spread);
        shadow->blurSpread = c.spread;
        Frame();
        std::vector<float> sizes;
        std::vector<int> passes;
        for (const auto* d : shadow->CommandBuffer()->CommandsOf(Op::DrawMesh)) {
            passes.push_back(d->pass);
            // Pass 0 is the plain copy at either end and is left out. The size is read from the
            // draw's own values; at() throws if a blur draw has none. A size kept in one shared
            // place would show the last value for all draws.
            if (d->pass != 0) sizes.push_back(d->values.floats.at("_BlurSize"));
            EXPECT_EQ(d->mesh.get(), shadow->QuadMesh());
        }
        EXPECT_EQ(passes, (std::vector<int>{0, 1, 2, 1, 2, 0}));
        EXPECT_EQ(sizes, c.sizes);
    }
}

TEST_F(ProShadowTest, TheViewIsTakenOnceAtStart) {
    Frame();
    // The z axis is flipped because the view looks along negative z. The product is built in full
    // here, since both materials are compared with it exactly, not within a tolerance.
    const engine::Mat4 view = engine::Mat4::Scale({1, 1, -1}) * shadow->GetTransform().WorldToLocalMatrix();
    const engine::Mat4 vp =
        engine::Mat4::GpuProjection(engine::Mat4::Ortho(-5, 5, -5, 5, 0.01f, 20), true) * view;
    EXPECT_EQ(shadow->CasterMaterial()->matrices.at("_Matrix_VP"), vp);
    EXPECT_EQ(shadow->ReceiverMaterial()->matrices.at("_Matrix_VP"), vp);
    EXPECT_FLOAT_EQ(shadow->ReceiverMaterial()->GetFloat("_Intensity"), 0.5f);
    const auto* quad = shadow->QuadMesh();
    // The corners run from -1 to 1 and the texture coordinates are (corner + 1) / 2, so (-1, 1)
    // maps to (0, 1). The two triangles share the edge between vertices 1 and 2.
    EXPECT_EQ(quad->vertices, (std::vector<engine::Vec3>{{-1, -1, 0}, {1, -1, 0}, {-1, 1, 0}, {1, 1, 0}}));
    EXPECT_EQ(quad->uv, (std::vector<engine::Vec2>{{0, 0}, {1, 0}, {0, 1}, {1, 1}}));
    EXPECT_EQ(quad->triangles, (std::vector<int>{0, 1, 2, 2, 1, 3}));

    // Position, size and intensity all change after the first frame; the matrix and the intensity
    // in the materials must stay as they were.
    shadow->GetTransform().Position({3, 3, 3});
    shadow->orthographicSize = 1;
    shadow->intensity = 10;
    Frame();
    EXPECT_EQ(shadow->CasterMaterial()->matrices.at("_Matrix_VP"), vp);
    EXPECT_FLOAT_EQ(shadow->ReceiverMaterial()->GetFloat("_Intensity"), 0.5f);
}

TEST_F(ProShadowTest, WithoutSingleChannelTargetsOrAMainCamera) {
    // The single-channel format is missing from this list, so ARGB32 has to be chosen, although
    // Default comes first. Both changes are made before the first frame, so the component never
    // meets the camera.
    engine::GraphicsDevice().renderTextureFormats = {engine::RenderTextureFormat::Default,
                                                     engine::RenderTextureFormat::ARGB32};
    engine::DestroyImmediate(&camera->Owner());
    Frame();
    for (const auto* t : shadow->CommandBuffer()->CommandsOf(Op::GetTemporary))
        EXPECT_EQ(t->format, engine::RenderTextureFormat::ARGB32);
    // Also keeps the loop above from passing merely because nothing was recorded.
    EXPECT_GT(shadow->CommandBuffer()->Count(), 0u);  // built, attached nowhere
}

TEST_F(ProShadowTest, TheCasterListAndDeadRenderers) {
    shadow->AddMeshRender(nullptr);
    // Null is ignored but a repeat is kept, so the list becomes A, B, A: three entries.
    shadow->AddMeshRender(renderers[0]);  // a duplicate
    EXPECT_EQ(shadow->proRenderers.size(), 3u);
    shadow->PopMeshRender(renderers[2]);  // not a caster
    shadow->PopMeshRender(nullptr);
    EXPECT_EQ(shadow->proRenderers.size(), 3u);
    shadow->PopMeshRender(renderers[0]);  // the first occurrence
    ASSERT_EQ(shadow->proRenderers.size(), 2u);
    // Removing the first A leaves B, A; removing the last would have left A, B, so the order tells
    // the two apart.
    EXPECT_EQ(shadow->proRenderers[0].get(), renderers[1]);
    EXPECT_EQ(shadow->proRenderers[1].get(), renderers[0]);

    // The dead renderer's entry is still in the list, and recording has to pass over it.
    engine::DestroyImmediate(&renderers[1]->Owner());
    Frame();
    auto draws = shadow->CommandBuffer()->CommandsOf(Op::DrawRenderer);
    ASSERT_EQ(draws.size(), 2u);  // the live caster and the receiver
    EXPECT_EQ(draws[0]->renderer.get(), renderers[0]);

    shadow->proRenderers.clear();
    shadow->recRenderers.clear();
    Frame();
    EXPECT_TRUE(shadow->CommandBuffer()->CommandsOf(Op::DrawRenderer).empty());
}

TEST_F(ProShadowTest, ADegenerateViewDrawsNoCastersOrReceivers) {
    struct Case {
        float size, nearPlane, farPlane;
    };
    // A size of 0 or equal clip planes would divide by zero in the projection, as in 2 / (0 - 0)
    // or 1 / (20 - 20); a negative size or a near plane beyond the far one would turn it inside
    // out.
    for (const Case& c : {Case{0, 0.01f, 20}, Case{-1, 0.01f, 20}, Case{5, 20, 20}, Case{5, 30, 20}}) {
        SCOPED_TRACE(testing::Message() << c.size << " " << c.nearPlane << " " << c.farPlane);
        auto* s = GameObject::Create("Degenerate")->AddComponent<ProShadow>();
        s->orthographicSize = c.size;
        s->nearClipPlane = c.nearPlane;
        s->farClipPlane = c.farPlane;
        s->AddMeshRender(renderers[0]);
        s->recRenderers = {renderers[2]};
        // The fixture's own shadow is silenced, so the single error counted below comes from the
        // degenerate one.
        shadow->Enabled(false);
        engine::log::Capture log;
        Frame();
        EXPECT_EQ(log.Count(engine::log::Type::Error), 1u);
        EXPECT_TRUE(s->CommandBuffer()->CommandsOf(Op::DrawRenderer).empty());
        // The shadow and blur targets are still requested; just the renderer draws drop out.
        EXPECT_EQ(s->CommandBuffer()->CommandsOf(Op::GetTemporary).size(), 3u);
        engine::DestroyImmediate(&s->Owner());
    }
}

}  // namespace
