#pragma once
// Scene objects and their transforms.
//
// A scene owns its root objects; an object owns its children and its components. Every object has a
// Transform as its first component. An object outside any scene (the tree of a template) is dormant: no hook
// of its components runs until a clone of it is placed in a scene.
//
// Scene objects sit below scenes in the engine core: an object keeps its scene as an opaque pointer, and the
// few members that work on a scene's list of root objects (finding an object's siblings, adding a root, the
// scene new objects go to, keeping a tree across scene loads) are defined with the scenes in
// engine/Scene.cpp, which own that list. Objects reach the frame loop through engine/FrameLoop.h.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {

class FrameLoop;
class Scene;

enum class Space { Self, World };

class Transform final : public Component {
public:
    Vec3 LocalPosition() const { return m_position; }
    void LocalPosition(Vec3 p) { m_position = p; }
    Quat LocalRotation() const { return m_rotation; }
    void LocalRotation(Quat q) { m_rotation = q.Normalized(); }
    Vec3 LocalScale() const { return m_scale; }
    void LocalScale(Vec3 s) { m_scale = s; }
    Vec3 LocalEulerAngles() const { return m_rotation.EulerAngles(); }
    void LocalEulerAngles(Vec3 deg) { m_rotation = Quat::Euler(deg); }

    Vec3 Position() const;
    void Position(Vec3 world);
    Quat Rotation() const;
    void Rotation(Quat world);
    Vec3 EulerAngles() const { return Rotation().EulerAngles(); }
    void EulerAngles(Vec3 deg) { Rotation(Quat::Euler(deg)); }
    // Product of the scales up the tree (exact for unrotated trees).
    Vec3 LossyScale() const;

    Vec3 Forward() const { return Rotation() * Vec3::Forward(); }
    Vec3 Up() const { return Rotation() * Vec3::Up(); }
    Vec3 Right() const { return Rotation() * Vec3::Right(); }

    // Rotates by `degrees` about `axis`, the axis taken in the object's own space or in world space.
    void Rotate(Vec3 axis, float degrees, Space space = Space::Self);
    void Translate(Vec3 delta, Space space = Space::Self);

    Mat4 LocalMatrix() const { return Mat4::TRS(m_position, m_rotation, m_scale); }
    Mat4 LocalToWorldMatrix() const;
    Mat4 WorldToLocalMatrix() const { return LocalToWorldMatrix().Inverse(); }
    // The same products as the matrices above, computed level by level without building them.
    Vec3 TransformPoint(Vec3 local) const;
    Vec3 InverseTransformPoint(Vec3 world) const;
    Vec3 TransformDirection(Vec3 local) const { return Rotation() * local; }
    Vec3 InverseTransformDirection(Vec3 world) const { return Rotation().Inverse() * world; }

    void Reflect(FieldVisitor& v) override;

private:
    Vec3 m_position;
    Quat m_rotation;
    Vec3 m_scale = Vec3::One();
};

class GameObject final : public Object {
public:
    // A new object: under `parent` (keeping local placement) or at the root of the scene being built or the
    // active scene. Main thread only.
    static GameObject* Create(std::string name = "GameObject", GameObject* parent = nullptr,
                              bool active = true);
    // A dormant object outside any scene, owned by the caller (template trees).
    static std::unique_ptr<GameObject> CreateDormant(std::string name = "GameObject", bool active = true);

    ~GameObject() override;

    using Object::Name;
    void Name(std::string name);

    Transform& GetTransform() const { return *m_transform; }
    Scene* GetScene() const { return m_scene; }
    bool InScene() const { return m_scene != nullptr; }

    // ---- hierarchy
    GameObject* Parent() const { return m_parent; }
    size_t ChildCount() const { return m_children.size(); }
    GameObject* Child(size_t index) const {
        return index < m_children.size() ? m_children[index].get() : nullptr;
    }
    GameObject* Root();
    bool IsChildOf(const GameObject* ancestor) const;  // true for itself
    // Re-parents (to the scene root when null), appending as the last child. With keepWorld the world
    // position, rotation and scale are kept; otherwise the local ones.
    void SetParent(GameObject* parent, bool keepWorld = true);
    int SiblingIndex() const;
    // Removes the object from its siblings and inserts it at the index (clamped to the valid range).
    void SiblingIndex(int index);
    void SetAsFirstSibling() { SiblingIndex(0); }
    void SetAsLastSibling() { SiblingIndex(1 << 30); }
    // Child by name or by relative slash path ("ImageBg/ButtonExit"), inactive children included; first match
    // in sibling order; an empty segment matches nothing.
    GameObject* Find(std::string_view path) const;
    // Slash path from the root ("Root/Canvas/Tip").
    std::string Path() const;

    // ---- activation
    bool ActiveSelf() const { return m_activeSelf; }
    bool ActiveInHierarchy() const { return m_activeInTree; }
    void SetActive(bool active);

    int Layer() const { return m_layer; }
    void Layer(int layer) { m_layer = layer; }
    const std::string& Tag() const { return m_tag; }
    void Tag(std::string tag) { m_tag = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return m_tag == tag; }

    // ---- components
    template <class T, class... A>
    T* AddComponent(A&&... args);
    // By dotted type name (the type must be registered); null when unknown.
    Component* AddComponent(std::string_view typeName);
    size_t ComponentCount() const { return m_components.size(); }
    Component* ComponentAt(size_t i) const {
        return i < m_components.size() ? m_components[i].get() : nullptr;
    }

    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    // Calls fn(T*) for each of them, in the same order, without making a list (per-frame walks).
    template <class T, class F>
    void ForEachComponent(F&& fn) const;
    template <class T>
    T* GetOrAddComponent();
    // Pre-order over the subtree with the object itself first; inactive objects skipped unless asked.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;

    // Calls the method of that name on every component of the object that has one; false when none has.
    bool SendMessage(std::string_view method, const std::string& argument = {});

    // Visits the subtree in pre-order (self first); the visitor returns false to skip an object's children.
    template <class F>
    void Visit(F&& visitor);

private:
    friend class Component;
    friend class Scene;
    friend class Player;
    friend class TreeBuilder;
    friend void KeepAcrossSceneLoads(GameObject*);

    explicit GameObject(std::string name);
    Component* Attach(std::unique_ptr<Component> c);
    void DestroyNow() override;
    void RefreshActive(bool parentActive);
    void AttachToScene(Scene* scene);
    std::unique_ptr<GameObject> Detach();
    // The list the object sits in: its parent's children, or its scene's roots; null for the root of a
    // template.
    std::vector<std::unique_ptr<GameObject>>* Siblings() const;
    // Appends a parentless tree to the roots of `scene` (not null).
    static void AddRoot(Scene* scene, std::unique_ptr<GameObject> root);
    // The scene new root objects go to: the one being built, else the active one.
    static Scene* SceneForNewRoots(FrameLoop& loop);
    // For searches without inactive objects: the start object counts by its state in the tree (its own flag
    // when dormant), the objects below it by their own flags (the search stops at an inactive one).
    bool VisibleForSearch(const GameObject* o) const {
        if (o != this) return o->m_activeSelf;
        return m_scene ? m_activeInTree : m_activeSelf;
    }
    void AdoptChild(std::unique_ptr<GameObject> child);

    std::vector<std::unique_ptr<Component>> m_components;
    std::vector<std::unique_ptr<GameObject>> m_children;
    GameObject* m_parent = nullptr;
    Scene* m_scene = nullptr;
    Transform* m_transform = nullptr;
    std::string m_tag = "Untagged";
    int m_layer = 0;
    bool m_activeSelf = true;
    bool m_activeInTree = false;
    bool m_destroying = false;
};

// Clones an object tree (a template's root or any object). The clone keeps the original's name, is placed
// under `parent` (or at the scene root), and its creation and enable hooks run before this returns.
// References between objects and components inside the tree point into the clone.
GameObject* Instantiate(const GameObject& original, GameObject* parent = nullptr, bool keepWorld = false);
GameObject* Instantiate(const GameObject& original, Vec3 position, Quat rotation,
                        GameObject* parent = nullptr);

// Keeps the object's whole tree (its root) alive across single scene loads.
void KeepAcrossSceneLoads(GameObject* object);

// ---- component type registry: dotted name -> factory, for templates and cloning.
using ComponentFactory = std::unique_ptr<Component> (*)();
void RegisterComponentType(const std::type_info& type, ComponentFactory factory);
// The same under a dotted name of the caller's choosing: a test stands in for a component type of a later
// folder that a shipped template names. A name registered already keeps its factory.
void RegisterComponentType(std::string dottedName, ComponentFactory factory);
ComponentFactory FindComponentFactory(std::string_view dottedName);
template <class T>
void RegisterComponent() {
    if constexpr (std::is_default_constructible_v<T>)
        RegisterComponentType(typeid(T),
                              []() -> std::unique_ptr<Component> { return std::make_unique<T>(); });
}

// Layer numbers by name (0 "Default", 1 "TransparentFX", 2 "Ignore Raycast", 4 "Water", 5 "UI"; others
// settable); -1 for an unknown name.
int NameToLayer(std::string_view name);
std::string LayerToName(int layer);
void SetLayerName(int layer, std::string name);

// ---- template definitions

template <class T, class... A>
T* GameObject::AddComponent(A&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    static_assert(!std::is_same_v<T, Transform>, "every object has exactly one Transform");
    RegisterComponent<T>();
    return static_cast<T*>(Attach(std::make_unique<T>(std::forward<A>(args)...)));
}

template <class T>
T* GameObject::GetComponent() const {
    for (const auto& c : m_components)
        if (!c->m_destroying)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : m_components)
        if (!c->m_destroying)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
}

template <class T, class F>
void GameObject::ForEachComponent(F&& fn) const {
    for (size_t i = 0; i < m_components.size(); ++i)
        if (!m_components[i]->m_destroying)
            if (auto* t = dynamic_cast<T*>(m_components[i].get())) fn(t);
}

template <class T>
T* GameObject::GetOrAddComponent() {
    if (T* t = GetComponent<T>()) return t;
    return AddComponent<T>();
}

template <class F>
void GameObject::Visit(F&& visitor) {
    if (!visitor(this)) return;
    for (size_t i = 0; i < m_children.size(); ++i)
        m_children[i]->Visit(visitor);
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    T* found = nullptr;
    const_cast<GameObject*>(this)->Visit([&](GameObject* o) {
        if (found || (!includeInactive && !VisibleForSearch(o))) return false;
        found = o->GetComponent<T>();
        return !found;
    });
    return found;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    const_cast<GameObject*>(this)->Visit([&](GameObject* o) {
        if (!includeInactive && !VisibleForSearch(o)) return false;
        for (T* t : o->GetComponents<T>())
            out.push_back(t);
        return true;
    });
    return out;
}

template <class T>
T* GameObject::GetComponentInParent() const {
    for (const GameObject* o = this; o; o = o->m_parent)
        if (T* t = o->GetComponent<T>()) return t;
    return nullptr;
}

template <class T>
T* Component::GetComponent() const {
    return m_owner ? m_owner->GetComponent<T>() : nullptr;
}

}  // namespace engine
