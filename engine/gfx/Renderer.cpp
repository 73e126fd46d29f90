#include "engine/gfx/Renderer.h"

#include "engine/Fields.h"
#include "engine/GameObject.h"

namespace engine {

Renderer::~Renderer() {
    if (m_instance) DestroyImmediate(m_instance.get());
}

void Renderer::SharedMaterial(Material* material) {
    m_shared = material;
}

Material* Renderer::GetMaterial() {
    Material* current = m_shared.get();
    if (!current) return nullptr;
    if (current == m_assigned.get() || current == m_instance.get()) return current;
    Material* copy = NewAsset<Material>(*current);
    copy->Name(current->Name() + " (Instance)");
    if (m_instance) DestroyImmediate(m_instance.get());
    m_instance = copy;
    m_shared = copy;
    return copy;
}

void Renderer::SetMaterial(Material* material) {
    m_shared = material;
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

}  // namespace engine
