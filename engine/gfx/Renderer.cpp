/*
 * Tells objects when their renderers come into or go out of a camera's sight, and manages each
 * renderer's private material copy. OnEnabled puts a renderer on a process-wide list; the Draw
 * pass tests the listed ones against the cameras and calls the hooks of all the owner's created
 * components when the answer differs from m_visible. A disabled renderer stays listed until the
 * next pass, which removes it, while a destroyed one leaves at once without hooks.
 */
#include "engine/gfx/Renderer.h"

#include <algorithm>

#include "engine/Fields.h"
#include "engine/FrameSystem.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/gfx/Camera.h"

namespace engine {

// Renderers that have been enabled in this run and not destroyed; each Draw phase, after the cameras, works
// out which of them some camera sees and tells their objects when that changed.
struct VisibilitySystem {
    static std::vector<Renderer*>& Live() {
        static auto* live = new std::vector<Renderer*>();
        return *live;
    }
    static FrameSystem& System() {
        static auto* s =
            new FrameSystem("renderer visibility", SystemPhase::Draw, SystemOrder::kVisibility, Tick, [] {
                Live().clear();
                Scratch().clear();
            });
        return *s;
    }
    // Reused from frame to frame, so that a steady scene allocates nothing here.
    static std::vector<Ref<Renderer>>& Scratch() {
        static auto* scratch = new std::vector<Ref<Renderer>>();
        return *scratch;
    }
    static bool Seen(const Renderer& r) {
        // Only the object's position is tested, not the extent of what it draws.
        Vec3 p = r.Owner().GetTransform().Position();
        int layer = r.Owner().Layer();
        for (const Camera* c : Camera::AllCameras())
            if (c->IsActiveAndEnabled() && c->Sees(p, layer)) return true;
        return false;
    }
    static void Raise(Renderer& r, bool visible) {
        // Set before the hooks, so one that asks for the visibility gets the new state.
        r.m_visible = visible;
        GameObject& owner = r.Owner();
        // The count is read again at each step because a hook may add or remove components.
        for (size_t i = 0; i < owner.ComponentCount(); ++i) {
            Ref<Component> c = owner.ComponentAt(i);
            if (!c || !c->Created()) continue;
            if (visible)
                log::Guard(std::string(c->TypeName()) + ".OnVisible", [&] { c->OnVisible(); });
            else
                log::Guard(std::string(c->TypeName()) + ".OnInvisible", [&] { c->OnInvisible(); });
        }
    }
    static void Tick() {
        // Hooks may enable, disable or destroy renderers: the pass walks a snapshot of weak handles.
        auto& snapshot = Scratch();
        snapshot.assign(Live().begin(), Live().end());
        for (Ref<Renderer>& ref : snapshot) {
            Renderer* r = ref.get();
            // Null when a hook earlier in this pass destroyed the renderer.
            if (!r) continue;
            if (!r->IsActiveAndEnabled()) {
                // Off since the last pass: it leaves the list, invisible.
                std::erase(Live(), r);
                // Comes after the erase: if a hook enables the renderer again, OnEnabled puts it
                // back on the list, and a later erase would undo that.
                if (r->m_visible) Raise(*r, false);
                continue;
            }
            bool seen = Seen(*r);
            if (seen != r->m_visible) Raise(*r, seen);
        }
        // Drops the handles but keeps the capacity for the next frame.
        snapshot.clear();
    }
};

Renderer::~Renderer() {
    // The list holds raw pointers, so the entry must go before the object does.
    std::erase(VisibilitySystem::Live(), this);
    if (m_instance) DestroyImmediate(m_instance.get());
}

void Renderer::OnEnabled() {
    auto& live = VisibilitySystem::Live();
    // A renderer switched off and on between two passes is still listed and must not be entered
    // twice.
    if (std::find(live.begin(), live.end(), this) == live.end()) live.push_back(this);
    VisibilitySystem::System().Join();
}

const std::vector<Renderer*>& Renderer::All() {
    return VisibilitySystem::Live();
}

void Renderer::SharedMaterial(Material* material) {
    m_shared = material;
}

// Gives a material this renderer can change without affecting others. If two renderers share
// "Stone", the first call on one makes "Stone (Instance)" for it and later calls return that copy,
// while the other keeps "Stone". A material given through SetMaterial is returned as it is.
Material* Renderer::GetMaterial() {
    Material* current = m_shared.get();
    if (!current) return nullptr;
    if (current == m_assigned.get() || current == m_instance.get()) return current;
    Material* copy = NewAsset<Material>(*current);
    copy->Name(current->Name() + " (Instance)");
    // An older instance is left when SharedMaterial replaced it after an earlier copy. It cannot
    // be `current`, which the test above has ruled out.
    if (m_instance) DestroyImmediate(m_instance.get());
    m_instance = copy;
    m_shared = copy;
    return copy;
}

void Renderer::SetMaterial(Material* material) {
    m_shared = material;
    // Marks the material as this renderer's own, so GetMaterial does not copy it; SharedMaterial
    // leaves this mark alone.
    m_assigned = material;
}

void Renderer::Reflect(FieldVisitor& v) {
    v.Field("material", m_shared);
    v.Field("sortingLayerName", sortingLayerName);
    v.Field("sortingOrder", sortingOrder);
}

void MeshFilter::Reflect(FieldVisitor& v) {
    v.Field("mesh", mesh);
}

void SkinnedMeshRenderer::Reflect(FieldVisitor& v) {
    Renderer::Reflect(v);
    v.Field("sharedMesh", sharedMesh);
    v.Field("rootBone", rootBone);
    v.Field("bones", bones);
}

void SpriteRenderer::Reflect(FieldVisitor& v) {
    Renderer::Reflect(v);
    v.Field("sprite", sprite);
    v.Field("color", color);
    v.Field("flipX", flipX);
    v.Field("flipY", flipY);
}

void InstallGraphics() {
    RegisterComponent<Camera>();
    RegisterComponent<MeshFilter>();
    RegisterComponent<MeshRenderer>();
    RegisterComponent<SkinnedMeshRenderer>();
}

}  // namespace engine
