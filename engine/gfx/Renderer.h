#pragma once
// Renderers as data: what would be drawn (a material, a mesh or a sprite) and in which order (sorting layer
// name and order). Nothing is drawn headless, but visibility is worked out: after the cameras of a frame have
// rendered, a renderer whose object's position came into or left the view of every active camera raises
// OnVisible / OnInvisible on the components of its object (see docs/engine.md, "Renderer visibility").
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/assets/Font.h"
#include "engine/assets/Material.h"
#include "engine/assets/Sprite.h"

namespace engine {

class Renderer : public Component {
public:
    ~Renderer() override;

    // The material shared with other users (a bundle's).
    Material* SharedMaterial() const { return m_shared.get(); }
    void SharedMaterial(Material* material);
    // The renderer's own material: the first read copies the shared material into a new material named
    // "<name> (Instance)" that this renderer uses and destroys with itself; later reads return that copy.
    // A material set here counts as the renderer's own (read back as it is, never destroyed by it).
    Material* GetMaterial();
    void SetMaterial(Material* material);

    std::string sortingLayerName = "Default";
    int sortingOrder = 0;

    // Every renderer enabled in this run and not destroyed, in the order they were first enabled (some may be
    // disabled or inactive now: ask IsActiveAndEnabled).
    static const std::vector<Renderer*>& All();

    // Seen by some camera at the last visibility pass.
    bool IsVisible() const { return m_visible; }

    void Reflect(FieldVisitor& v) override;

protected:
    void OnEnabled() override;

private:
    friend struct VisibilitySystem;
    bool m_visible = false;
    Ref<Material> m_shared;
    Ref<Material> m_assigned;  // set through SetMaterial
    Ref<Material> m_instance;  // copied by GetMaterial
};

// The mesh a mesh renderer draws.
class MeshFilter : public Component {
public:
    Ref<Mesh> mesh;
    void Reflect(FieldVisitor& v) override;
};

class MeshRenderer : public Renderer {};

// A mesh deformed by a list of bone transforms.
class SkinnedMeshRenderer : public Renderer {
public:
    Ref<Mesh> sharedMesh;
    Ref<Transform> rootBone;
    std::vector<Ref<Transform>> bones;
    void Reflect(FieldVisitor& v) override;
};

class SpriteRenderer : public Renderer {
public:
    Ref<Sprite> sprite;
    Color color = Color::White();
    bool flipX = false;
    bool flipY = false;
    void Reflect(FieldVisitor& v) override;
};

// Draws the particles of the particle system on its object (engine/particles) as squares facing the camera,
// sorted as any renderer.
class ParticleSystemRenderer : public Renderer {};

// The drawing data's part of the engine's install (engine/EngineInstall.h): the component types Camera,
// MeshFilter, MeshRenderer and SkinnedMeshRenderer, so that templates can name them.
void InstallGraphics();

}  // namespace engine
